// The day summary line and the time bar's tooltip.
#include <gtest/gtest.h>

#include "core/focus_store.h"
#include "core/scoped_tz.h"
#include "records/summary.h"
#include "records_data.h"

namespace {

using namespace records_test;

// The members are the neutral inputs: an idle running record and an empty task list. A test
// replaces just the part it is about.
class SummaryTest : public testing::Test {
protected:
    // As the main window calls it: today's records through GetTodayFocusedTomatos.
    records::DaySummary summary(const Value& tomatos, const Value& curr, const Value& tasks, double now) {
        // The current time goes in twice, once as the wall clock and once as the period's instant.
        // They are the same here; the test with a system time set back passes two different ones.
        return records::day_summary(core::GetTodayFocusedTomatos(tomatos, curr, now), tasks, curr, now, now);
    }

    // at() counts from midnight UTC, so the zone is pinned; in another one the records could fall
    // on a different local day.
    ScopedTz utc{"UTC"};
    Value idle = core::new_idle_record();
    Value no_tasks = Value::list();
};

// The opening sentence about the current period appears while focusing and in the break, and is
// absent when idle. The running period also counts as one of the day's sessions.
TEST_F(SummaryTest, LabelByPhase) {
    const Value two_25 = Value::list({finished(at(9), 1500), finished(at(10), 1500)});
    Value focusing = record(at(11), Value(), Value(1500));
    Value first = record(at(8), Value(), Value(1500));
    // A running record that already has an end stands for the break: 25 min 30 s were focused,
    // whatever the time is now.
    Value in_break = record(at(11), Value(at(11, 25, 30)), Value(1500));
    // Forward timing has no plan (0) and holds -1 in its duration slot. Its length therefore has
    // to come from the start and the current time.
    Value forward = record(at(11), Value(), Value(-1), items({"写周报"}), Value(0));
    struct Case {
        std::string what;
        Value tomatos, curr, tasks;
        double now;
        std::string label;
    };
    // Worked totals: two records of 25 minutes plus 12:40 make 62:40, shown as 1 hour 2 minutes.
    // With the break's 25:30 they make 75:30, shown as 1 hour 15 minutes.
    const Case cases[] = {
        {"nothing at all", Value::list(), idle, no_tasks, at(12), " 今日专注0次（0分钟），完成了0个任务"},
        {"idle, 75 minutes, one task",
         Value::list({finished(at(8), 1500), finished(at(9), 1500), finished(at(10), 1500)}), idle,
         Value::list({task("写周报", "已完成", "2024-03-01T11:00:00")}), at(12),
         " 今日专注3次（1小时15分钟），完成了1个任务"},
        {"focusing 12:40 after two of 25", two_25, focusing, no_tasks, at(11, 12, 40),
         " 此次专注了12分钟。今日专注3次（1小时2分钟），完成了0个任务"},
        {"first minute of the day", Value::list(), first, no_tasks, at(8, 0, 30),
         " 此次专注了0分钟。今日专注1次（0分钟），完成了0个任务"},
        {"the break keeps the focused length", two_25, in_break, no_tasks, at(11, 29),
         " 此次专注了25分钟。今日专注3次（1小时15分钟），完成了0个任务"},
        {"forward timing counts while it runs", Value::list(), forward, no_tasks, at(11, 42, 10),
         " 此次专注了42分钟。今日专注1次（42分钟），完成了0个任务"},
        {"a record of yesterday and one with duration 0 do not count",
         Value::list({finished(at(0) - 3600, 1500), record(at(9), Value(at(10)), Value(0))}), idle, no_tasks,
         at(12), " 今日专注0次（0分钟），完成了0个任务"},
        // Fractions add up before they are dropped: 3 × 20.4 s is a minute.
        {"fractions of seconds",
         Value::list({finished(at(9), 20.4), finished(at(10), 20.4), finished(at(11), 20.4)}), idle, no_tasks,
         at(12), " 今日专注3次（1分钟），完成了0个任务"},
    };
    for (const Case& c : cases) EXPECT_EQ(summary(c.tomatos, c.curr, c.tasks, c.now).label, c.label) << c.what;
}

TEST_F(SummaryTest, OnlyTasksDoneTodayCount) {
    // Only the first task passes both conditions, the done status and an end on the current day.
    // The others each fail one of them.
    const Value tasks = Value::list({
        task("今天完成", "已完成", "2024-03-01T09:30:00"),
        task("昨天完成", "已完成", "2024-02-29T09:30:00"),
        task("今天删除", "删除", "2024-03-01T09:30:00"),
        task("今天取消", "已取消", "2024-03-01T09:30:00"),
        task("没有结束", "已完成", ""),
    });
    const records::DaySummary s = summary(Value::list(), idle, tasks, at(12));
    EXPECT_EQ(s.label, " 今日专注0次（0分钟），完成了1个任务");
    // The tooltip applies the same choice as the count, so a single task line is left, with the
    // seconds dropped.
    EXPECT_EQ(s.tooltip, "09:30 - ✔完成今天完成\n");
}

TEST_F(SummaryTest, TooltipLines) {
    struct Case {
        std::string what;
        Value record;
        std::string line;
    };
    // Minutes are right-aligned, so the unit stays in one column from -1 up to 125. They round
    // down: -30.5 s gives -1 here, where the dialog's duration label would cut to 0. Several items
    // collapse into one fixed text, and no item leaves the place blank.
    const Case cases[] = {
        {"one item", finished(at(9), 1500), "09:00 - 09:25     25分钟  写周报\n"},
        {"no item", record(at(9), Value(at(9, 5)), Value(300), items({})), "09:00 - 09:05      5分钟  \n"},
        {"three items", record(at(9), Value(at(11, 5)), Value(7500), items({"a", "b", "c"})),
         "09:00 - 11:05    125分钟  *多项任务*\n"},
        {"an hour and more is still minutes", finished(at(9), 100 * 60 + 59.9), "09:00 - 10:40    100分钟  写周报\n"},
        {"end edited before start", record(at(9, 1), Value(at(9, 1) - 30.5), Value(1500)),
         "09:01 - 09:00     -1分钟  写周报\n"},
        {"seconds are dropped from the clock", finished(at(9, 5, 59), 1500), "09:05 - 09:30     25分钟  写周报\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(summary(Value::list({c.record}), idle, no_tasks, at(12)).tooltip, c.line) << c.what;

    // The placeholder stands in when there is neither a record nor a finished task to list.
    EXPECT_EQ(summary(Value::list(), idle, no_tasks, at(12)).tooltip, "尚未专注过");
    // The running period is listed with the current time as its end.
    Value running = record(at(8), Value(), Value(1500));
    EXPECT_EQ(summary(Value::list(), running, no_tasks, at(8, 0, 30)).tooltip, "08:00 - 08:00      0分钟  写周报\n");
}

TEST_F(SummaryTest, TheRunningLengthGoesToThePeriodsInstantAndTheDayByTheWallClock) {
    // A forward count an hour in, after the system time was set back two hours.
    const Value forward = record(at(11), Value(), Value(-1), items({"写周报"}), Value(0));
    const Value tasks = Value::list({task("写周报", "已完成", "2024-03-01T10:30:00")});
    const double wall = at(10);
    const double period = at(12);
    const records::DaySummary s =
        records::day_summary(core::GetTodayFocusedTomatos(Value::list(), forward, period), tasks, forward, wall, period);
    // The length is 12:00 minus 11:00. The task counts although its 10:30 lies after the wall
    // clock's 10:00, because only the day has to match.
    EXPECT_EQ(s.label, " 此次专注了1小时。今日专注1次（1小时），完成了1个任务");
    EXPECT_EQ(s.tooltip, "10:30 - ✔完成写周报\n11:00 - 12:00     60分钟  写周报\n");
}

TEST_F(SummaryTest, TooltipLinesRunByClockTime) {
    // The records are stored out of time order, so a tooltip that simply kept the list's order
    // would fail.
    const Value tomatos = Value::list({finished(at(14), 1500), finished(at(9), 1500),
                                       record(at(9), Value(at(9, 1)), Value(60), items({"甲"}))});
    // The later task comes first for the same reason. The 10 seconds of the first are dropped,
    // which puts it in the same minute as two of the records.
    const Value tasks = Value::list({task("乙", "已完成", "2024-03-01T09:00:10"),
                                     task("早", "已完成", "2024-03-01T08:59:00")});
    // At one minute a record line comes before a task line ("0" sorts before "✔"), and lines of
    // one kind follow the text after the clock.
    EXPECT_EQ(summary(tomatos, idle, tasks, at(20)).tooltip,
              "08:59 - ✔完成早\n"
              "09:00 - 09:01      1分钟  甲\n"
              "09:00 - 09:25     25分钟  写周报\n"
              "09:00 - ✔完成乙\n"
              "14:00 - 14:25     25分钟  写周报\n");
}

}  // namespace
