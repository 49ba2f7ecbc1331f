// Tasks' stored local date-times against the local clock, over the zone table: plan starts ahead
// of today in the sort and the rows, the count-down of days, and the release of tasks on hold.
#include <gtest/gtest.h>
#include <wx/datetime.h>

#include "app/refresh_rules.h"
#include "core/constants.h"
#include "core/plan_time.h"
#include "core/task_rules.h"
#include "core/value_print.h"
#include "local_days.h"
#include "tasklist/progress_icons.h"
#include "tasklist/task_index.h"
#include "tasklist/task_rows.h"

namespace zones {
namespace {

using core::Value;

Value task(const std::string& name, std::string_view status) {
    Value t = Value::list();
    for (size_t i = 0; i < core::C_TASK_SLOTS; ++i) t.push_back(Value(""));
    t[core::C_TASK_NAME] = Value(name);
    t[core::C_TASK_STATUS] = Value(std::string(status));
    t[core::C_IMPORTANCE] = Value("7");
    t[core::C_URGENCY] = Value("2");
    t[core::C_UUID] = Value(name);
    t[core::C_UPDATED_TIME] = Value(1);
    return t;
}

// A to-do task with a plan start; urgent ones weigh more than any other once they are due.
Value planned(const std::string& name, const std::string& plan_start, bool urgent = false) {
    Value t = task(name, core::C_STATUS_TODO);
    t[core::C_PLAN_START] = Value(plan_start);
    if (urgent) t[core::C_URGENCY] = Value("9");
    return t;
}

wxDateTime at(double epoch) { return wxDateTime(static_cast<time_t>(epoch)); }

using TaskDates = LocalDayTest;

TEST_P(TaskDates, APlanStartLaterTodaySinksTheTaskUntilTheDayIsOver) {
    const std::string day = d.date, previous = d.previous_date;
    // The list as the window sorts it, one index kept over the whole day and into the next.
    tasklist::TaskIndex index;
    Value tasks = Value::list({planned("a second after midnight", day + "T00:00:01", true),
                               planned("after the change", d.resume_text, true),
                               planned("at midnight", day + "T00:00:00"),
                               planned("the evening before", previous + "T23:59:59")});
    const auto order = [&] {
        std::vector<std::string> names;
        for (const Value& t : tasks.items()) names.push_back(t[core::C_TASK_NAME].as_str());
        return names;
    };
    const auto red_rows = [&](double now) {
        tasklist::RowOptions opt;
        opt.filter = core::C_FILTER_ALL;
        opt.today = core::civil_of(at(now));
        std::vector<bool> red;
        for (const tasklist::TaskRow& row : tasklist::build_rows(tasks, opt))
            red.push_back(row.images[2] == level_icon_index(7, true));
        return red;
    };
    for (double now : {d.midnight + 1, d.before, d.after, d.next_midnight - 1}) {
        index.sort(tasks, false, at(now));
        EXPECT_EQ(order(), (std::vector<std::string>{"at midnight", "the evening before", "a second after midnight",
                                                     "after the change"}))
            << std::fixed << now;
        EXPECT_EQ(red_rows(now), (std::vector<bool>{true, true, false, false})) << std::fixed << now;
    }
    // From the next midnight on every plan start has come.
    index.sort(tasks, false, at(d.next_midnight));
    EXPECT_EQ(order(), (std::vector<std::string>{"a second after midnight", "after the change", "at midnight",
                                                 "the evening before"}));
    EXPECT_EQ(red_rows(d.next_midnight), (std::vector<bool>{true, true, true, true}));
    EXPECT_DOUBLE_EQ(core::rate_task(planned("x", d.resume_text), at(d.after)).to_double(), 7 * 1.2 + 2 - 20000);
    EXPECT_DOUBLE_EQ(core::rate_task(planned("x", d.resume_text), at(d.next_midnight)).to_double(), 7 * 1.2 + 2);
}

TEST_P(TaskDates, TheCountDownCountsDaysFromTheLocalMidnight) {
    const std::string previous = std::string(d.previous_date) + "T00:00:00";
    struct Case {
        double now;
        std::string plan_end, text;
    };
    const Case cases[] = {
        {d.before, d.done_text, " 0"},
        {d.after, d.done_text, " 0"},
        {d.after, previous, " -1"},
        {d.next_midnight - 1, previous, " -1"},
        {d.next_midnight, previous, " -2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tasklist::count_down_text(Value(c.plan_end), 60, core::civil_of(at(c.now))), c.text)
            << c.plan_end << " at " << std::fixed << c.now;
}

TEST_P(TaskDates, ATaskOnHoldComesBackOnceItsLocalResumeTimeHasPassed) {
    Value on_hold = task("读论文", core::C_STATUS_ON_HOLD);
    on_hold[core::C_PENDING_TO] = Value(d.resume_text);
    refresh::ResumeTimes kept;
    struct Case {
        double now;
        bool released;
    };
    // The checks run on tenth seconds; the resume instant is one.
    const Case cases[] = {
        {d.before - 9, false}, {d.resume_at - 10, false}, {d.resume_at, false}, {d.resume_at + 10, true},
    };
    for (const Case& c : cases) {
        for (refresh::ResumeTimes* times : {static_cast<refresh::ResumeTimes*>(nullptr), &kept}) {
            Value tasks = Value::list({on_hold.deep_copy()});
            EXPECT_EQ(refresh::release_on_hold(tasks, static_cast<int64_t>(c.now), times), c.released)
                << std::fixed << c.now << (times ? ", kept instants" : "");
            const std::string_view status = c.released ? core::C_STATUS_TODO : core::C_STATUS_ON_HOLD;
            EXPECT_EQ(tasks[0][core::C_TASK_STATUS], Value(std::string(status)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, TaskDates, testing::ValuesIn(kLocalDays), day_name);

}  // namespace
}  // namespace zones
