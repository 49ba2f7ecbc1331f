/*
 * Checks how task records become the rows of a list: which tasks are listed, and which texts,
 * icons and colour a row shows. Most tests walk a table of cases; make_row turns the named fields
 * of a case into a task, which then goes through build_rows or straight to the one function being
 * checked. options() fixes the filter, the count-down limit and the current time, so no result
 * depends on the real clock. The row tests tie the columns to each other, while log_text,
 * count_down_text and the others are also probed on their own edge cases.
 */
#include "tasklist/task_rows.h"

#include <gtest/gtest.h>

#include <vector>

#include "task_fixture.h"
#include "tasklist/progress_icons.h"

using core::Value;
using tasklist::RowColour;
using tasklist::RowOptions;
using tasklist::TaskRow;

namespace {

// The time is well past midnight on purpose: 2024-07-09T00:00:00 is 60 days after today's midnight
// but only 59 whole days after 15:30, so a count from the wrong moment shows up.
const core::Civil kToday{2024, 5, 10, 15, 30, 0};

// Each call gives a fresh copy, so a test can change one field without affecting the next case.
RowOptions options() {
    RowOptions o;
    o.filter = "<-全部->";
    o.count_down_limit = 60;
    o.today = kToday;
    return o;
}

// EXPECT_EQ does not stop the test, so the empty TaskRow keeps a wrong row count from becoming a
// read past the end. The task passed in must be one that the options list.
TaskRow only_row(const TaskFields& f, RowOptions o = options()) {
    const Value tasks = Value::list({make_row(f)});
    const auto rows = tasklist::build_rows(tasks, o);
    EXPECT_EQ(rows.size(), 1u);
    return rows.empty() ? TaskRow{} : rows[0];
}

// A deleted task is listed in neither view, even when hidden. Otherwise show_hide alone picks the
// view: exactly "hide" moves a task to the archive view, and a finished task that is not hidden
// stays out of it. A category that is a number matches no text filter, not even the empty one.
TEST(TaskRows, VisibilityByStatusViewAndFilter) {
    struct Case {
        TaskFields task;
        bool archive_view;
        std::string filter;
        bool listed;
    } cases[] = {
        {{.status = "删除"}, false, "<-全部->", false},
        {{.status = "删除", .show_hide = "hide"}, true, "<-全部->", false},
        {{.show_hide = "hide"}, false, "<-全部->", false},
        {{.show_hide = "hide"}, true, "<-全部->", true},
        {{.status = "已完成"}, true, "<-全部->", false},
        {{.show_hide = "HIDE"}, false, "<-全部->", true},
        {{.category = "Work"}, false, "Work", true},
        {{.category = "Work"}, false, "work", false},  // letter case counts here
        {{.category = "Work"}, false, "", false},
        {{.category = ""}, false, "", true},            // the empty filter lists the empty category
        {{.category = 3}, false, "", false},
    };
    for (const Case& c : cases) {
        RowOptions o = options();
        o.archive_view = c.archive_view;
        o.filter = c.filter;
        EXPECT_EQ(tasklist::is_listed(make_row(c.task), o), c.listed)
            << make_row(c.task).debug_string() << " archive=" << c.archive_view << " filter=" << c.filter;
    }
}

TEST(TaskRows, RowMapFollowsTheListedTasksInOrder) {
    Value tasks = Value::list();
    // Tasks 0, 2 and 5 are listed, with gaps of different sizes between them, so a row that kept
    // its own number instead of the task's position would be caught.
    for (int i = 0; i < 6; ++i)
        tasks.push_back(make_row({.name = "t" + std::to_string(i), .status = (i == 0 || i == 2 || i == 5) ? "待处理" : "删除"}));
    const auto rows = tasklist::build_rows(tasks, options());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].task, 0);
    EXPECT_EQ(rows[1].task, 2);
    EXPECT_EQ(rows[2].task, 5);
    EXPECT_EQ(rows[2].texts[0], "t5");
}

// Column 0 is the name with its line break turned into a blank, column 1 the note without its
// final line break, and column 4 the status.
TEST(TaskRows, TextsOfARow) {
    const TaskRow r = only_row({.name = "第一行\n第二行", .status = "暂搁置", .note = "做完了\n"});
    EXPECT_EQ(r.texts[0], "第一行 第二行");
    EXPECT_EQ(r.texts[1], "做完了");
    EXPECT_EQ(r.texts[2], "");
    EXPECT_EQ(r.texts[4], "暂搁置");
}

// With last_line set, the first line holding an empty box 【】 wins, wherever in the line the box
// stands; without one, the last line that is not blank is shown. Blanks at the end go, those at
// the front stay. With last_line unset, all lines are joined by single blanks and nothing is
// trimmed, so "一\n\n" keeps two blanks.
TEST(TaskRows, LogLine) {
    struct Case {
        const char* note;
        bool last_line;
        const char* shown;
    } cases[] = {
        {"计划\n【】写提纲\n【】写正文", true, "【】写提纲"},
        {"【✔】写提纲\n【✔】写正文", true, "【✔】写正文"},
        {"第一行\n第二行  \n \n\t\n", true, "第二行"},
        {"第一行\n第二行\u3000\u3000", true, "第二行"},     // full-width blanks are white space too
        {"a\r\nb\r\n", true, "b"},
        {"a\u2028【】b\u2028c", true, "【】b"},             // every line break of Python's splitlines
        {"  前面有空格【】\nx", true, "  前面有空格【】"},
        {"", true, ""},
        {" \n\n ", true, ""},
        {"一\n【】二\n三", false, "一 【】二 三"},
        {"一\n\n", false, "一  "},
    };
    for (const Case& c : cases) EXPECT_EQ(tasklist::log_text(c.note, c.last_line), c.shown) << c.note;
}

// The days are truncated toward zero before they meet the limit, so 60 days and 23:59:59 still
// count as 60. The limit only cuts off the far future: overdue tasks show however old they are. A
// missing end or one in another date format gives an empty text.
TEST(TaskRows, CountDownDays) {
    struct Case {
        Value plan_end;
        double limit;
        const char* shown;
    } cases[] = {
        {"2024-07-09T00:00:00", 60, " 60"},  // 60 days after today's midnight: at the limit
        {"2024-07-10T00:00:00", 60, ""},     // 61 days: past it
        {"2024-07-09T23:59:59", 60, " 60"},
        {"2024-05-10T23:00:00", 60, " 0"},
        {"2024-05-09T01:00:00", 60, " 0"},   // 23 hours before midnight truncates to 0
        {"2024-05-08T18:00:00", 60, " -1"},  // 30 hours before
        {"2023-05-10T00:00:00", 60, " -366"},
        {"2024-07-09T00:00:00", 0, ""},
        {"2024-05-11T00:00:00", -5, ""},
        {"2024-05-11T00:00:00", 1, " 1"},
        {"", 60, ""},
        {Value(), 60, ""},
        {"2024-05-11", 60, ""},
        {"2024/05/11T00:00:00", 60, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tasklist::count_down_text(c.plan_end, c.limit, kToday), c.shown) << c.plan_end.debug_string();
    // The status plays no part.
    EXPECT_EQ(only_row({.status = "已完成", .plan_end = "2024-05-12T08:00:00"}).texts[3], " 2");
}

// Each column adds its value to the base of its icon set: progress 44 or 145 when red, importance
// and urgency 22 or 33, risk 0 or 11. Progress is held to 0..100 and the other levels to 0..10, so
// 250 gives 145 + 100. A finished task shows 100 whatever its progress says. A plan start that
// cannot be read counts as already due, and values of an unsuitable kind read as 0.
TEST(TaskRows, IconIndicesAndTheRedOffset) {
    struct Case {
        TaskFields task;
        bool compact;
        std::array<int, 5> images;  // per column
    } cases[] = {
        // A to-do task not planned after today's midnight: red level and risk icons, red progress.
        {{.importance = "7", .urgency = "2", .progress = "40", .risk = "5"}, false, {-1, 145 + 40, 33 + 7, 33 + 2, 11 + 5}},
        {{.importance = "7", .urgency = "2", .progress = "40", .plan_start = "2024-05-10T00:00:00", .risk = "5"}, false,
         {-1, 185, 40, 35, 16}},
        {{.plan_start = "2024-01-01T08:00:00", .risk = "10"}, false, {-1, 145, 40, 35, 21}},
        {{.plan_start = "不是日期", .risk = ""}, false, {-1, 145, 40, 35, 11}},
        // Planned to start later today: grey, but the progress stays red for every to-do task.
        {{.progress = "40", .plan_start = "2024-05-10T09:00:00", .risk = "5"}, false, {-1, 145 + 40, 22 + 7, 22 + 2, 5}},
        {{.status = "暂搁置", .progress = "40", .risk = "10"}, false, {-1, 44 + 40, 29, 24, 10}},
        {{.status = "已完成", .progress = "10"}, false, {-1, 44 + 100, 29, 24, 0}},
        {{.status = "已取消", .importance = "0", .urgency = "9"}, false, {-1, 44, 22, 31, 0}},
        {{.risk = "5"}, true, {-1, 145, 40, 35, -1}},  // compact: no risk icon
        // Out-of-range values stay inside their own icon set.
        {{.importance = "15", .urgency = 12, .progress = "250", .risk = "99"}, false, {-1, 245, 43, 43, 21}},
        {{.status = "暂搁置", .importance = -3, .urgency = Value(), .progress = 2.5, .risk = true}, false,
         {-1, 44, 22, 22, 0}},
    };
    for (const Case& c : cases) {
        RowOptions o = options();
        o.compact = c.compact;
        EXPECT_EQ(only_row(c.task, o).images, c.images) << make_row(c.task).debug_string();
    }
    EXPECT_EQ(level_icon_index(10, true), 43);
}

// The status is decided before the pin: a pinned to-do task is pink, but a pinned suspended one
// stays light grey. An unknown status has no colour and an empty colour text.
TEST(TaskRows, RowColours) {
    struct Case {
        TaskFields task;
        RowColour colour;
        const char* text;
    } cases[] = {
        {{.pin = "2024,05,10,0,0,0"}, RowColour::pink, "#FFD0D0"},
        {{}, RowColour::white, "#FFFFFF"},
        {{.status = "暂搁置", .pin = "x"}, RowColour::light_grey, "#E0E0E0"},
        {{.status = "已完成"}, RowColour::grey, "#C0C0C0"},
        {{.status = "已取消"}, RowColour::grey, "#C0C0C0"},
        {{.status = "其他"}, RowColour::none, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(only_row(c.task).colour, c.colour) << c.text;
        EXPECT_EQ(tasklist::colour_text(c.colour), c.text);
    }
}

// Text is not parsed, so "60" reads as 0 although the number 60 is accepted; a bool counts as 0 or
// 1.
TEST(TaskRows, SettingsReadAsNumbers) {
    EXPECT_EQ(tasklist::number_or_zero(Value(60)), 60);
    EXPECT_EQ(tasklist::number_or_zero(Value(1.5)), 1.5);
    EXPECT_EQ(tasklist::number_or_zero(Value(true)), 1);
    EXPECT_EQ(tasklist::number_or_zero(Value("60")), 0);
    EXPECT_EQ(tasklist::number_or_zero(Value()), 0);
}

}  // namespace
