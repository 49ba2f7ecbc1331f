// The index against the passes it replaces: after any run of changes, its order, rows and
// categories are those of sort_for_view, build_rows and task_categories on the same tasks.
#include "tasklist/task_index.h"

#include <gtest/gtest.h>
#include <wx/datetime.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "task_fixture.h"
#include "tasklist/task_order.h"
#include "tasklist/task_rows.h"

using core::Value;
using tasklist::RowOptions;
using tasklist::TaskIndex;
using tasklist::TaskRow;

namespace {

const wxDateTime kDays[] = {wxDateTime(10, wxDateTime::May, 2024, 15, 30), wxDateTime(11, wxDateTime::May, 2024, 8, 0),
                            wxDateTime(12, wxDateTime::May, 2024, 23, 59)};

// Values of every kind a file or the service may put in a slot, weighted towards the usual.
Value pick(std::mt19937& rng, std::initializer_list<Value> choices) {
    const auto* it = choices.begin();
    return it[rng() % choices.size()];
}

Value random_field(std::mt19937& rng, size_t slot) {
    using namespace core;
    switch (slot) {
        case C_TASK_NAME: return pick(rng, {"写报告", "a\nb", "", 7, "整理\r\n纪要"});
        case C_TASK_STATUS: return pick(rng, {"待处理", "待处理", "暂搁置", "已完成", "已取消", "删除", 1, "其他"});
        case C_IMPORTANCE:
        case C_URGENCY: return pick(rng, {"0", "3", "7", "9", "12", 5, "", "x"});
        case C_PROGRESS: return pick(rng, {"", "0", "40", "100", "250", 30, "-5"});
        case C_ACTION_NOTE:
            return pick(rng, {"", "计划\n【】写提纲\n【】写正文", "第一行\n最后一行  \n", "【✔】完成\n收尾", 3});
        case C_SHOW_HIDE: return pick(rng, {"", "", "hide", "HIDE", 0});
        case C_PLAN_START:
        case C_PLAN_END:
            return pick(rng, {"", "2024-05-10T18:00:00", "2024-05-11T07:00:00", "2024-05-12T00:00:00", "2024-05-09T09:00:00",
                              "2024-06-01T09:00:00", "bad", 12});
        case C_RISK: return pick(rng, {"0", "5", "10", "", 4});
        case C_MUST_TODAY: return pick(rng, {"", "", "2024,05,10,0,0,0", 1});
        case C_CATEGORY: return pick(rng, {"", "工作", "生活", "Work", "work", 3});
        case C_UPDATED_TIME: return pick(rng, {1700000000, 1700000001, 1.7e9 + 0.5, 1700000000, "x"});
        default: return Value("");
    }
}

Value random_task(std::mt19937& rng, int serial) {
    Value t = make_row({});
    for (size_t s = 0; s < core::C_TASK_SLOTS; ++s) core::set_slot(t, s, random_field(rng, s));
    core::set_slot(t, core::C_UUID, Value("u" + std::to_string(serial)));
    return t;
}

std::vector<std::string> identities(const Value& tasks) {
    std::vector<std::string> out;
    for (const Value& t : tasks.items()) out.push_back(core::slot(t, core::C_UUID).debug_string());
    return out;
}

void expect_same_rows(const std::vector<TaskRow>& want, const tasklist::ListedRows& got, const std::string& where) {
    ASSERT_EQ(static_cast<size_t>(got.size()), want.size()) << where;
    for (size_t r = 0; r < want.size(); ++r) {
        const TaskRow row = got.row(static_cast<long>(r));
        EXPECT_EQ(got.position(static_cast<long>(r)), want[r].task) << where << " row " << r;
        EXPECT_EQ(row.task, want[r].task) << where << " row " << r;
        EXPECT_EQ(row.texts, want[r].texts) << where << " row " << r;
        EXPECT_EQ(row.images, want[r].images) << where << " row " << r;
        EXPECT_EQ(row.colour, want[r].colour) << where << " row " << r;
    }
}

RowOptions random_options(std::mt19937& rng, const wxDateTime& today) {
    RowOptions o;
    o.archive_view = rng() % 4 == 0;
    const char* filters[] = {"<-全部->", "<-全部->", "工作", "", "Work"};
    o.filter = filters[rng() % 5];
    o.show_action_last_line = rng() % 3 != 0;
    o.count_down_limit = rng() % 3 == 0 ? 0 : 60;
    o.compact = rng() % 4 == 0;
    o.today = core::civil_of(today);
    return o;
}

TEST(TaskIndex, AfterEveryChangeMatchesTheFullPasses) {
    std::mt19937 rng(20240510);
    Value tasks = Value::list();
    int serial = 0;
    for (int i = 0; i < 60; ++i) tasks.push_back(random_task(rng, serial++));
    TaskIndex index;
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // A change of the kinds the window makes: a field, a new task, one taken out, a row
        // replaced, the list reordered or replaced, or nothing at all.
        switch (rng() % 9) {
            case 0:
            case 1:
            case 2: {
                if (tasks.size() == 0) break;
                const size_t slot = rng() % core::C_TASK_SLOTS;
                core::set_slot(tasks[rng() % tasks.size()], slot, random_field(rng, slot));
                break;
            }
            case 3: tasks.push_back(random_task(rng, serial++)); break;
            case 4:
                if (tasks.size()) tasks.items().erase(tasks.items().begin() + long(rng() % tasks.size()));
                break;
            case 5:
                if (tasks.size()) tasks[rng() % tasks.size()] = random_task(rng, serial++);
                break;
            case 6: std::shuffle(tasks.items().begin(), tasks.items().end(), rng); break;
            case 7:
                if (rng() % 8 == 0) tasks = tasks.deep_copy();
                break;
            default: break;
        }
        const wxDateTime& today = kDays[rng() % 3];
        const RowOptions opt = random_options(rng, today);

        Value expected = tasks.deep_copy();
        tasklist::sort_for_view(expected, opt.archive_view, today);
        index.sort(tasks, opt.archive_view, today);
        ASSERT_EQ(identities(tasks), identities(expected));

        expect_same_rows(tasklist::build_rows(tasks, opt), *index.listed(tasks, opt), "listed");
        EXPECT_EQ(index.categories(tasks), tasklist::task_categories(tasks));
    }
}

TEST(TaskIndex, AFillShowsTheTasksAsTheyWereWhenItWasMade) {
    Value tasks = Value::list({make_row({.name = "a", .note = "旧的一行"}), make_row({.name = "b"})});
    TaskIndex index;
    RowOptions opt;
    opt.filter = "<-全部->";
    opt.today = core::civil_of(kDays[0]);
    index.sort(tasks, false, kDays[0]);
    const auto before = index.listed(tasks, opt);
    const auto rows_before = tasklist::build_rows(tasks, opt);

    // The note box writes into a task between fills.
    core::set_slot(tasks[0], core::C_ACTION_NOTE, Value("新的一行"));
    core::set_slot(tasks[0], core::C_TASK_NAME, Value("a2"));
    core::set_slot(tasks[1], core::C_TASK_STATUS, Value("删除"));
    expect_same_rows(rows_before, *before, "the earlier fill");

    const auto after = index.listed(tasks, opt);
    expect_same_rows(tasklist::build_rows(tasks, opt), *after, "a new fill");
    ASSERT_EQ(after->size(), 1);
    EXPECT_EQ(after->row(0).texts[1], "新的一行");
    EXPECT_EQ(before->row(0).texts[1], "旧的一行");
}

TEST(TaskIndex, ANewDayReordersOnlyWhatTheDayChanges) {
    // a is planned to start after the midnight of the 10th and of the 11th, not of the 12th:
    // below b on the first two days, above it on the third.
    Value tasks = Value::list({make_row({.name = "a", .importance = "9", .plan_start = "2024-05-11T07:00:00"}),
                               make_row({.name = "b", .importance = "1"})});
    const Value a = tasks[0];
    TaskIndex index;
    index.sort(tasks, false, kDays[0]);
    EXPECT_EQ(name_of(tasks[0]), "b");
    index.sort(tasks, false, kDays[1]);
    EXPECT_EQ(name_of(tasks[0]), "b");
    index.sort(tasks, false, kDays[2]);
    EXPECT_EQ(name_of(tasks[0]), "a");
    EXPECT_TRUE(tasks[0].same_instance(a));  // rows move, never copied
    index.sort(tasks, false, kDays[0]);
    EXPECT_EQ(name_of(tasks[0]), "b");
}

TEST(TaskIndex, ARowThatIsNoListFailsAsTheFullPassesDoAndLeavesTheIndexWhole) {
    Value tasks = Value::list({make_row({.name = "a"}), make_row({.name = "b"})});
    TaskIndex index;
    index.sort(tasks, false, kDays[0]);
    tasks.push_back(Value(3));
    EXPECT_THROW(index.sort(tasks, false, kDays[0]), std::logic_error);
    EXPECT_THROW(tasklist::build_rows(tasks, RowOptions{}), std::logic_error);
    tasks.items().pop_back();
    RowOptions opt;
    opt.filter = "<-全部->";
    index.sort(tasks, false, kDays[0]);
    expect_same_rows(tasklist::build_rows(tasks, opt), *index.listed(tasks, opt), "after the bad row went");
}

TEST(TaskIndex, ASyncOnAnotherThreadVouchesForNothingOnThisOne) {
    // The start-up worker makes the index; this thread then edits a task, and asks when its own
    // count of stamps drawn happens to be the worker's.
    Value tasks = Value::list({make_row({.name = "a"}), make_row({.name = "b"})});
    TaskIndex index;
    RowOptions opt;
    opt.filter = "<-全部->";
    opt.today = core::civil_of(kDays[0]);
    const uint64_t here = core::stamps_drawn_on_this_thread();
    uint64_t worker = 0;
    std::thread([&] {
        while (core::stamps_drawn_on_this_thread() < here + 100) (void)Value::list();
        index.listed(tasks, opt);
        worker = core::stamps_drawn_on_this_thread();
    }).join();
    core::set_slot(tasks[0], core::C_TASK_NAME, Value("a2"));
    while (core::stamps_drawn_on_this_thread() < worker) (void)Value::list();
    ASSERT_EQ(core::stamps_drawn_on_this_thread(), worker);
    expect_same_rows(tasklist::build_rows(tasks, opt), *index.listed(tasks, opt), "after the edit");
}

}  // namespace
