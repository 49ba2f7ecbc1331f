// The task editor's rules without its window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/constants.h"
#include "core/value.h"
#include "task_fixture.h"
#include "tasklist/task_editor_rules.h"

namespace {

using core::Value;
using tasklist::AutoProgress;
using tasklist::DateRow;

// Checks the decisions behind the editor as plain functions, with no dialog created. The first
// groups cover single rules: quadrants, milestone markers, the date row, plan dates, the closing
// question, focus, size and folders. The rest follow a task through the editor: load_task turns a
// stored row into the values the controls show, and write_back puts the edited fields into the row
// again. Stored slots hold loosely typed values, so many cases feed text, numbers and missing
// values to the same rule.
TEST(EditorQuadrant, LevelsOfFiveCountAsHigh) {
    struct Case {
        int importance, urgency, quadrant;
    };
    // The result is an index into C_URGENT_IMPORTANT_LIST. 5 is the first high level: {5,4} is
    // high in importance only and gives 1, {4,5} is high in urgency only and gives 2, and {4,4} is
    // low in both and gives 3.
    const Case cases[] = {{5, 4, 1}, {4, 5, 2}, {5, 5, 0}, {0, 0, 3}, {9, 9, 0}, {4, 4, 3}, {9, 0, 1}, {0, 9, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(tasklist::quadrant_of(c.importance, c.urgency), c.quadrant) << c.importance << "," << c.urgency;
}

TEST(EditorQuadrant, AChosenQuadrantSetsLevelsThatShowItAgain) {
    // In the order of the quadrant list. 7 and 2 lie on either side of the limit of 5, so {7,2}
    // reads back as quadrant 1.
    const tasklist::Levels expected[] = {{7, 7}, {7, 2}, {2, 7}, {2, 2}};
    for (size_t i = 0; i < core::C_URGENT_IMPORTANT_LIST.size(); ++i) {
        const auto levels = tasklist::levels_of_quadrant(core::C_URGENT_IMPORTANT_LIST[i]);
        // Asserted, not just expected, because the lines below dereference it.
        ASSERT_TRUE(levels) << i;
        EXPECT_EQ(*levels, expected[i]);
        EXPECT_EQ(tasklist::quadrant_of(levels->importance, levels->urgency), static_cast<int>(i));
    }
    EXPECT_FALSE(tasklist::levels_of_quadrant(""));
    // Part of a quadrant's name is not enough, so the levels stay as they are for text that
    // matches no entry whole.
    EXPECT_FALSE(tasklist::levels_of_quadrant("重要"));
}

TEST(EditorMilestones, MarkersDriveTheProgressOnlyWhenTicked) {
    struct Case {
        std::string note;
        bool ticked;
        AutoProgress expected;
    };
    // Each expectation reads: box enabled, box ticked, new progress. Percentages are cut, not
    // rounded: one of three is 33, two of three is 66, and three of five is 60. With markers but
    // no tick the box stays enabled and no progress is given, so the number the user entered is
    // kept.
    const std::vector<Case> cases = {
        {"【】两个【】一个【✔】", true, {true, true, 33}},
        {"【】两个【】一个【✔】", false, {true, false, std::nullopt}},
        {"【】【✔】【✔】", true, {true, true, 66}},
        {"【✔】\n【✔】", true, {true, true, 100}},
        {"【】【】", true, {true, true, 0}},
        {"a【】b【】c【✔】d【✔】e【✔】", true, {true, true, 60}},
        // No marker: the box is disabled and unticked, the progress stays.
        {"", true, {false, false, std::nullopt}},
        {"【 】 ✔ 【✔ 】 [] 【x】", true, {false, false, std::nullopt}},
        {"普通日志", false, {false, false, std::nullopt}},
        // Brackets around a marker do not hide it.
        {"【【】】", true, {true, true, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(tasklist::auto_progress(c.note, c.ticked), c.expected) << c.note;
}

TEST(EditorMilestones, OpenAndDoneAreCountedApart) {
    // The first count is the open markers and the second the done ones. A marker has to match
    // exactly, so a space inside the brackets makes it ordinary text.
    EXPECT_EQ(tasklist::count_milestones("【】【✔】【】【✔】【✔】"), (tasklist::Milestones{2, 3}));
    EXPECT_EQ(tasklist::count_milestones("【 】【✔ 】"), (tasklist::Milestones{0, 0}));
}

TEST(EditorDateRow, OnlyDoneAndOnHoldShowIt) {
    EXPECT_EQ(tasklist::date_row_of("已完成"), DateRow::completion);
    EXPECT_EQ(tasklist::date_row_of("暂搁置"), DateRow::resume);
    // Every other status hides the row, and so does an empty one.
    for (const char* s : {"待处理", "已取消", "删除", ""}) EXPECT_EQ(tasklist::date_row_of(s), DateRow::hidden) << s;
    EXPECT_EQ(tasklist::date_row_label(DateRow::completion), "实际完成时间");
    EXPECT_EQ(tasklist::date_row_label(DateRow::resume), "暂时搁置到");
}

TEST(EditorDateRow, StoredMomentsParseOnlyInTheCombinedForm) {
    const auto ok = tasklist::parse_moment(Value("2024-05-01T08:30:15"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->FormatISOCombined('T'), "2024-05-01T08:30:15");
    // A number is refused even though it could be a time in seconds, and so are a date alone and a
    // space in place of the T.
    for (const Value& v : {Value(), Value(""), Value("2024-05-01"), Value("2024-05-01 08:30:15"), Value("明天"),
                           Value(1714552215)})
        EXPECT_FALSE(tasklist::parse_moment(v)) << v.debug_string();
}

TEST(EditorDateRow, TheMomentTakesItsDayFromOnePickerAndItsTimeFromTheOther) {
    // Each picker carries a half that has to be ignored: the time 23:59:59 here, and the day in
    // the year 2000 below.
    const wxDateTime day(2, wxDateTime::May, 2024, 23, 59, 59);
    const wxDateTime time(1, wxDateTime::Jan, 2000, 9, 5, 7);
    EXPECT_EQ(tasklist::compose_moment(day, time), "2024-05-02T09:05:07");
    EXPECT_EQ(tasklist::compose_moment(wxDateTime(31, wxDateTime::Dec, 2023), wxDateTime(1, wxDateTime::Jan, 2024, 0, 0, 1)),
              "2023-12-31T00:00:01");
}

TEST(EditorDateRow, TheSaveReplacesOnlyTheMomentOfTheStatus) {
    struct Case {
        std::string status;
        Value actual_end, pending_to;
    };
    const Value before_end("2024-01-01T10:00:00");
    // The type matters here: where the status leaves this slot alone, it has to stay without a
    // value and not turn into empty text.
    const Value before_pending;  // no value, carried as it is
    const Case cases[] = {{"已完成", Value("2024-05-02T09:05:07"), before_pending},
                          {"暂搁置", before_end, Value("2024-05-02T09:05:07")},
                          {"待处理", before_end, before_pending},
                          {"已取消", before_end, before_pending}};
    for (const Case& c : cases) {
        // Fresh copies for each case, because store_moment changes both values in place.
        Value end = before_end, pending = before_pending;
        tasklist::store_moment(c.status, "2024-05-02T09:05:07", end, pending);
        EXPECT_EQ(end, c.actual_end) << c.status;
        EXPECT_EQ(pending, c.pending_to) << c.status;
    }
    // A picker without a date clears the moment.
    Value end = before_end, pending = Value("2024-06-01T00:00:00");
    tasklist::store_moment("暂搁置", "", end, pending);
    EXPECT_EQ(pending, Value(""));
}

TEST(EditorPlanDates, AreWrittenAtMidnight) {
    EXPECT_EQ(tasklist::plan_date_text(wxDateTime(10, wxDateTime::May, 2024, 13, 45, 12)), "2024-05-10T00:00:00");
    EXPECT_EQ(tasklist::plan_date_text(wxDateTime(29, wxDateTime::Feb, 2024)), "2024-02-29T00:00:00");
    // An invalid date is how a picker without a date arrives, and it is stored as empty text.
    EXPECT_EQ(tasklist::plan_date_text(wxInvalidDateTime), "");
}

TEST(EditorClose, AsksOnlyAboutTheNameAndTheLog) {
    EXPECT_FALSE(tasklist::close_question(false, false));
    EXPECT_EQ(tasklist::close_question(true, false), "任务名称已经修改，您确定不保存退出吗？");
    EXPECT_EQ(tasklist::close_question(false, true), "行动注解、日志已经修改，您确定不保存退出吗？");
    // When both have changed, a single question is asked, and it is the one about the log.
    EXPECT_EQ(tasklist::close_question(true, true), "行动注解、日志已经修改，您确定不保存退出吗？");
}

TEST(EditorFocus, GoesToTheLogOnlyForANamedTask) {
    EXPECT_TRUE(tasklist::focus_note_first("写周报"));
    // The name given to a new task counts as no name yet, just like an empty one.
    EXPECT_FALSE(tasklist::focus_note_first("新任务"));
    EXPECT_FALSE(tasklist::focus_note_first(""));
}

TEST(EditorSize, IsTruncatedNeverRounded) {
    EXPECT_EQ(tasklist::editor_size(1186.56), (tasklist::EditorSize{1115, 689}));
    // At the proportion noted below, 800 gives a height of about 464.7, so this case also tells
    // cutting from rounding.
    EXPECT_EQ(tasklist::editor_size(800), (tasklist::EditorSize{752, 464}));
    // 580.92 high: rounding would give 581.
    EXPECT_EQ(tasklist::editor_size(1000), (tasklist::EditorSize{940, 580}));
}

TEST(EditorFolder, IsKeptPerTaskInTheSettings) {
    Value settings = Value::dict();
    EXPECT_EQ(tasklist::folder_of(settings, "u1"), "");
    tasklist::set_folder(settings, "u1", "/data/a");  // the key appears when missing
    tasklist::set_folder(settings, "u2", "/data/b");
    // A second folder for the same task replaces the first and leaves the entry of u2 alone.
    tasklist::set_folder(settings, "u1", "/data/c");
    EXPECT_EQ(settings.as_dict().at("local_folders"),
              Value::dict({{"u1", Value("/data/c")}, {"u2", Value("/data/b")}}));
    EXPECT_EQ(tasklist::folder_of(settings, "u1"), "/data/c");
    EXPECT_EQ(tasklist::folder_of(settings, "u3"), "");

    // A value of the wrong kind under the key reads as no folder, and the next set_folder replaces
    // it with a usable dictionary.
    Value odd = Value::dict({{"local_folders", Value::list()}});
    EXPECT_EQ(tasklist::folder_of(odd, "u1"), "");
    tasklist::set_folder(odd, "u1", "/data/a");
    EXPECT_EQ(tasklist::folder_of(odd, "u1"), "/data/a");
}

// ---- The load table

struct RiskCase {
    // A Value and not a string, because the risk slot may hold text, a number or nothing.
    Value stored;
    int shown;
};

TEST(EditorLoad, RiskShowsTheNearestLevelAtOrAbove) {
    // The levels are 0, 5 and 10, shown as 0, 1 and 2. "3" goes up to 5 and shows 1, while "7"
    // goes up to 10 and shows 2. Empty, missing and negative values fall to 0, and a number too
    // long for an integer still ends at the highest level.
    const RiskCase cases[] = {{Value(""), 0},  {Value("0"), 0}, {Value("3"), 1}, {Value("5"), 1}, {Value("7"), 2},
                              {Value("10"), 2}, {Value(7), 2},   {Value(), 0},    {Value("-3"), 0}, {Value("99999999999999999999"), 2}};
    for (const RiskCase& c : cases) {
        TaskFields f;
        f.risk = c.stored;
        EXPECT_EQ(tasklist::load_task(make_row(f)).risk, c.shown) << c.stored.debug_string();
    }
}

TEST(EditorLoad, FillsEveryControlFromItsSlot) {
    TaskFields f;
    f.name = "写周报";
    f.importance = "8";
    // A number here, text for the importance above: both have to come out as text.
    f.urgency = Value(3);
    f.progress = "45";
    f.note = "【】一";
    f.plan_start = "2024-05-01T13:30:00";
    f.plan_end = "2024-05-20";  // not the combined form: no date
    f.pin = "2024,05,01,0,0,0";
    f.category = "工作";
    f.status = "暂搁置";
    f.pending_to = "2024-06-01T09:00:00";
    Value t = make_row(f);
    core::set_slot(t, core::C_SPONSER, Value("老王"));
    core::set_slot(t, core::C_AUTO_PROGRESS, Value(true));
    core::set_slot(t, core::C_ACTUAL_END, Value());

    const tasklist::EditorLoad load = tasklist::load_task(t);
    EXPECT_EQ(load.name, "写周报");
    EXPECT_EQ(load.sponsor, "老王");
    EXPECT_EQ(load.status, "暂搁置");
    EXPECT_EQ(load.importance, "8");
    EXPECT_EQ(load.urgency, "3");
    EXPECT_EQ(load.progress, 45);
    EXPECT_TRUE(load.auto_progress);
    EXPECT_EQ(load.note, "【】一");
    EXPECT_EQ(load.category, "工作");
    EXPECT_TRUE(load.actual_end.is_none());  // carried unparsed, no value included
    EXPECT_EQ(load.pending_to, Value("2024-06-01T09:00:00"));
    ASSERT_TRUE(load.plan_start);
    // Loading keeps the 13:30. The time is lost only when the date is written back at midnight.
    EXPECT_EQ(load.plan_start->FormatISOCombined('T'), "2024-05-01T13:30:00");
    EXPECT_FALSE(load.plan_end);
    // The pin is a yes or no taken from the slot being non-empty, so a stamp from an earlier day
    // still counts.
    EXPECT_TRUE(load.pinned);  // whatever day the stamp names
}

TEST(EditorLoad, AutoProgressOnlyForTrueAndThePinForAnyNonEmptyValue) {
    struct Case {
        Value stored;
        bool ticked;
    };
    // Only a real boolean true ticks the box. The text "True" does not.
    for (const Case& c : {Case{Value(""), false}, Case{Value(false), false}, Case{Value(true), true},
                          Case{Value("True"), false}, Case{Value(), false}}) {
        Value t = make_row({});
        core::set_slot(t, core::C_AUTO_PROGRESS, c.stored);
        EXPECT_EQ(tasklist::load_task(t).auto_progress, c.ticked) << c.stored.debug_string();
    }
    EXPECT_FALSE(tasklist::load_task(make_row({.pin = ""})).pinned);
    EXPECT_TRUE(tasklist::load_task(make_row({.pin = "2020,01,01,0,0,0"})).pinned);
}

TEST(EditorLoad, AProgressOutOfRangeIsBounded) {
    // Numbers are held within 0 to 100, and text that is not a number counts as 0.
    EXPECT_EQ(tasklist::load_task(make_row({.progress = "250"})).progress, 100);
    EXPECT_EQ(tasklist::load_task(make_row({.progress = "abc"})).progress, 0);
    EXPECT_EQ(tasklist::load_task(make_row({.progress = Value(-4)})).progress, 0);
    EXPECT_EQ(tasklist::load_task(make_row({.progress = ""})).progress, 0);
}

// ---- The write-back table

tasklist::EditorFields edited() {
    // A complete set of edits shared by the tests below. Most values differ from one another, so a
    // field written into the wrong slot shows up in the comparison.
    tasklist::EditorFields f;
    // Only the line feeds are removed on saving, so the carriage return of the second break stays
    // in the stored name.
    f.name = "改\n名\r\n字";
    f.sponsor = "老李";
    f.status = "已完成";
    f.importance = 9;
    f.urgency = 0;
    f.risk = "中风险";
    f.auto_progress = false;
    f.progress = 80;
    f.note = "日志【✔】";
    f.category = "新类别";
    f.plan_start = wxDateTime(3, wxDateTime::May, 2024, 17, 20, 0);
    f.plan_end = wxInvalidDateTime;
    f.actual_end = Value("2024-05-10T15:00:00");
    f.pending_to = Value();
    f.pinned = true;
    return f;
}

TEST(EditorWriteBack, WritesEveryFieldAndLastTheStamp) {
    Value t = make_row({.name = "旧", .show_hide = "hide", .plan_end = "2024-04-01T00:00:00", .pin = "",
                        .uuid = "u-1", .updated = 100});
    // The creation time and the slot after it have no counterpart in the editor's fields, so they
    // are set here to show that saving leaves them alone.
    core::set_slot(t, core::C_CREATE_TIME, Value(50));
    core::set_slot(t, core::C_INTEREST, Value("x"));
    tasklist::write_back(t, edited(), "2024,05,10,0,0,0", 1715355000);

    // The whole row in slot order. Levels, progress and risk become text, auto progress stays a
    // boolean, and the invalid plan end clears the old date. The hide mark, the uuid, 50 and "x"
    // come through unchanged.
    const Value expected = Value::list({"改名\r字", "已完成", "9", "0", "80", "日志【✔】", "hide", "2024-05-03T00:00:00",
                                        "", "5", "2024,05,10,0,0,0", "新类别", "u-1", 1715355000,
                                        "2024-05-10T15:00:00", "老李", Value(), false, 50, "x"});
    EXPECT_EQ(t, expected) << t.debug_string();
}

TEST(EditorWriteBack, RiskNamesAndThePin) {
    struct Case {
        std::string risk_name, stored;
    };
    // A name that is no known risk, such as the empty one, is stored as "0", the same as the low
    // level.
    for (const Case& c : {Case{"高风险", "10"}, Case{"中风险", "5"}, Case{"低风险", "0"}, Case{"", "0"}}) {
        tasklist::EditorFields f = edited();
        f.risk = c.risk_name;
        f.pinned = false;
        // The row starts out pinned, so the empty slot checked below proves that unticking clears
        // the old stamp.
        Value t = make_row({.pin = "2024,05,01,0,0,0"});
        tasklist::write_back(t, f, "2024,05,10,0,0,0", 1);
        EXPECT_EQ(core::slot(t, core::C_RISK), Value(c.stored)) << c.risk_name;
        EXPECT_EQ(core::slot(t, core::C_MUST_TODAY), Value(""));
    }
}

TEST(EditorWriteBack, ANewTaskOfNineteenSlotsIsFilledIn) {
    // One slot shorter than the full row of 20: the last one, C_INTEREST, is absent. Saving has to
    // fill the others without reading or adding it, so the size stays 19.
    Value t = Value::list({"新任务", "待处理", "7", "2", "", "", "", "", "", "", "", "", "u", 1, "", "", "", "", 1});
    tasklist::write_back(t, edited(), "2024,05,10,0,0,0", 2);
    EXPECT_EQ(t.size(), 19u);
    EXPECT_EQ(core::slot(t, core::C_AUTO_PROGRESS), Value(false));
    EXPECT_EQ(core::slot(t, core::C_UPDATED_TIME), Value(2));
}

TEST(EditorWriteBack, ARemovalChangesOnlyTheStatusAndTheStamp) {
    Value t = make_row({.name = "留着", .note = "日志", .uuid = "u-1", .updated = 100});
    // Copied before the call, since mark_removed changes the row in place. Comparing whole rows
    // then catches a change to any other slot.
    Value expected = t.deep_copy();
    core::set_slot(expected, core::C_TASK_STATUS, Value("删除"));
    core::set_slot(expected, core::C_UPDATED_TIME, Value(200));
    tasklist::mark_removed(t, 200);
    EXPECT_EQ(t, expected);
}

}  // namespace
