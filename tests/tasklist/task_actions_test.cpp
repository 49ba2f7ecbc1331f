/*
 * Checks which menu entries a task offers, which folder belongs to it, and what the menu's actions
 * change in its row. Rows are built from named fields by make_row, changed by the action under
 * test and read back column by column with core::slot. The current time is passed in as an
 * argument, so stamps can be compared exactly. Menu labels depend on a symbol set held outside the
 * menu code, which the menu test selects before it reads any label.
 */
#include "tasklist/task_actions.h"

#include <gtest/gtest.h>

#include <vector>

#include "task_fixture.h"

using core::Value;
using tasklist::MenuCommand;

namespace {

std::vector<std::string> labels(const std::vector<tasklist::MenuItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.label);
    return out;
}

TEST(TaskMenu, ItemsByStatusPeriodAndFolder) {
    core::set_symbols_for_version(10, 0);
    using L = std::vector<std::string>;
    struct Case {
        TaskFields task;
        // A running timer takes away the two start entries, and a known folder adds its entry at
        // the end. The folder entry does not depend on the status: a deleted task offers nothing
        // else.
        bool running, folder;
        L items;
    } cases[] = {
        {{}, false, false, L{"专注该任务，开始一个番茄🍅", "专注该任务，开始正向计时🕓", "★设置该任务置顶"}},
        {{.pin = "2020,01,01,0,0,0"}, false, true,
         L{"专注该任务，开始一个番茄🍅", "专注该任务，开始正向计时🕓", "☆取消该任务置顶", "📁打开资料库"}},
        {{}, true, true, L{"★设置该任务置顶", "📁打开资料库"}},
        {{.status = "暂搁置"}, true, false, L{"◀转为待处理"}},
        {{.status = "已完成"}, false, false, L{"✪归档该任务"}},
        {{.status = "已取消", .show_hide = "hide"}, false, true, L{"◀重审该任务", "📁打开资料库"}},
        {{.status = "删除"}, false, true, L{"📁打开资料库"}},
        {{.status = "待处理 "}, false, false, L{}},
        {{.status = 1}, false, false, L{}},
    };
    // The status is matched exactly. A trailing space, or a number in place of a text, gives an
    // empty menu rather than a guess or an exception.
    for (const Case& c : cases)
        EXPECT_EQ(labels(tasklist::menu_items(make_row(c.task), c.running, c.folder)), c.items)
            << make_row(c.task).debug_string();

    const auto items = tasklist::menu_items(make_row({}), false, true);
    std::vector<MenuCommand> commands;
    for (const auto& i : items) commands.push_back(i.command);
    EXPECT_EQ(commands, (std::vector<MenuCommand>{MenuCommand::start_tomato, MenuCommand::start_timing,
                                                  MenuCommand::must_today, MenuCommand::folder}));

    // The same menu under another symbol set loses the pictures in its labels. The first set is
    // chosen again afterwards, so later tests in the process do not inherit this one.
    core::set_symbols_for_version(6, 1);
    EXPECT_EQ(labels(tasklist::menu_items(make_row({}), false, false))[0], "专注该任务，开始一个番茄");
    core::set_symbols_for_version(10, 0);
}

TEST(TaskMenu, LocalFolderOfATask) {
    const Value task = make_row({.uuid = "u1"});
    // Folders are kept in the settings under the task's uuid, not in the task row. The second
    // entry holds a number to stand for damaged settings.
    const Value settings = Value::dict({{"local_folders", Value::dict({{"u1", "/tmp/资料"}, {"u2", 5}})}});
    EXPECT_EQ(tasklist::local_folder(settings, task), "/tmp/资料");
    EXPECT_EQ(tasklist::local_folder(settings, make_row({.uuid = "u2"})), "");  // not a text
    EXPECT_EQ(tasklist::local_folder(settings, make_row({.uuid = "u3"})), "");
    // A local_folders entry that is not a dictionary is treated like a missing one.
    EXPECT_EQ(tasklist::local_folder(Value::dict({{"local_folders", "x"}}), task), "");
    EXPECT_EQ(tasklist::local_folder(Value::dict(), task), "");
}

TEST(TaskActions, StampsOfEachAction) {
    const int64_t now = 1715350000;
    Value pinned = make_row({.pin = "2020,01,01,0,0,0", .updated = 1});
    // The task is already pinned, so this call removes the pin and the date passed plays no part.
    // The next call, on the unpinned row, stores it.
    tasklist::toggle_pin(pinned, "2024,05,10,0,0,0");
    EXPECT_EQ(core::slot(pinned, core::C_MUST_TODAY), Value(""));
    EXPECT_EQ(core::slot(pinned, core::C_UPDATED_TIME), Value(1));  // the caller stamps after its re-sort
    tasklist::toggle_pin(pinned, "2024,05,10,0,0,0");
    EXPECT_EQ(core::slot(pinned, core::C_MUST_TODAY), Value("2024,05,10,0,0,0"));

    Value on_hold = make_row({.status = "暂搁置", .updated = 1, .pending_to = "2024-06-01T09:00:00"});
    EXPECT_TRUE(tasklist::resume_on_hold(on_hold, now));
    EXPECT_EQ(core::slot(on_hold, core::C_TASK_STATUS), Value("待处理"));
    EXPECT_EQ(core::slot(on_hold, core::C_UPDATED_TIME), Value(now));
    // Resuming leaves the planned resume date in the row; the status and the update stamp are what
    // change.
    EXPECT_EQ(core::slot(on_hold, core::C_PENDING_TO), Value("2024-06-01T09:00:00"));
    Value done = make_row({.status = "已完成", .updated = 1});
    // A task that is not on hold is refused, and neither its status nor its stamp is touched, so
    // the caller can go by the return value.
    EXPECT_FALSE(tasklist::resume_on_hold(done, now));
    EXPECT_EQ(core::slot(done, core::C_TASK_STATUS), Value("已完成"));
    EXPECT_EQ(core::slot(done, core::C_UPDATED_TIME), Value(1));

    // Archiving is a flip of the show/hide column, and both directions set the update stamp. The
    // done row is reused from above, so the calls must stay in this order.
    tasklist::toggle_archive(done, now);
    EXPECT_EQ(core::slot(done, core::C_SHOW_HIDE), Value("hide"));
    EXPECT_EQ(core::slot(done, core::C_UPDATED_TIME), Value(now));
    tasklist::toggle_archive(done, now + 1);
    EXPECT_EQ(core::slot(done, core::C_SHOW_HIDE), Value(""));
    EXPECT_EQ(core::slot(done, core::C_UPDATED_TIME), Value(now + 1));

    // A row from the service may be short: the stamp pads it.
    Value short_row = Value::list({"短", "暂搁置"});
    EXPECT_TRUE(tasklist::resume_on_hold(short_row, now));
    EXPECT_EQ(core::slot(short_row, core::C_UPDATED_TIME), Value(now));
}

TEST(TaskActions, ANewTaskRecord) {
    // The first number goes to the fourteenth column and the second to the last, the nineteenth.
    // The two levels are stored as the texts 7 and 2, while the times are numbers.
    const Value t = tasklist::new_task_record("工作", "uuid-1", 100, 101);
    ASSERT_EQ(t.size(), 19u);
    EXPECT_TRUE(t.is_list());
    const Value expected = Value::list({"新任务", "待处理", "7", "2", "", "", "", "", "", "", "", "工作", "uuid-1",
                                        100, "", "", "", "", 101});
    EXPECT_EQ(t, expected);
    // This is the label that stands for all categories. It is no category itself, so the new task
    // is given none.
    EXPECT_EQ(core::slot(tasklist::new_task_record("<-全部->", "u", 1, 1), core::C_CATEGORY), Value(""));
    EXPECT_EQ(core::slot(tasklist::new_task_record("", "u", 1, 1), core::C_CATEGORY), Value(""));
}

}  // namespace
