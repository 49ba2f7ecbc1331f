// What the record views and the report make of local time, over the zone table: the time bar's
// axis, the summary and tooltip, the focus-record rows and the report's record and task rows.
#include <gtest/gtest.h>

#include <string>

#include "core/focus_store.h"
#include "core/value_print.h"
#include "local_days.h"
#include "records/focus_rows.h"
#include "records/records_data.h"
#include "records/summary.h"
#include "records/time_bar.h"
#include "report/report_model.h"

namespace zones {
namespace {

using core::Value;
using records_test::finished;
using records_test::record;
using records_test::task;

constexpr int kWidth = 960;

// Where the bar puts an instant: elapsed time since the day's midnight, not the clock's reading.
double bar_x(const LocalDay& d, double t) { return kWidth * (t - d.midnight) / 86400; }

std::string hh_mm(const char* clock) { return std::string(clock, 5); }

class DayViews : public LocalDayTest {
protected:
    Value period() const { return finished(d.period_start, d.period_end - d.period_start); }
    Value done_task() const { return task("写周报", "已完成", d.done_text); }
    // As the main window asks: today's records first.
    std::vector<records::BarShape> bar(double now, const Value& tomatos, const Value& tasks) const {
        const records::TimeBarInput in{kWidth,
                                       now,
                                       Value::tuple({Value(9), Value(0), Value(0)}),
                                       Value::tuple({Value(18), Value(0), Value(0)}),
                                       core::GetTodayFocusedTomatos(tomatos, core::new_idle_record(), now),
                                       tasks};
        return records::time_bar_shapes(in, [](std::string_view s) { return 6.0 * double(s.size()); });
    }
    template <class T>
    static std::vector<T> all_of(const std::vector<records::BarShape>& shapes) {
        std::vector<T> out;
        for (const records::BarShape& s : shapes)
            if (const T* t = std::get_if<T>(&s)) out.push_back(*t);
        return out;
    }
    static const draw::Rgba kRed;
};

const draw::Rgba DayViews::kRed{0xFF, 0x60, 0x60, 255};

TEST_P(DayViews, TheBarPlacesMarksByTheTimeElapsedSinceMidnight) {
    const Value tomatos = Value::list({period()});
    const Value tasks = Value::list({done_task()});
    const auto shapes = bar(d.after, tomatos, tasks);

    std::vector<draw::Box> periods;
    for (const records::BarRect& r : all_of<records::BarRect>(shapes))
        if (r.color == kRed) periods.push_back(r.box);
    ASSERT_EQ(periods.size(), 1u);
    // 40 real minutes wide, however the clock moved meanwhile.
    EXPECT_NEAR(periods[0].x0, bar_x(d, d.period_start), 1e-6);
    EXPECT_NEAR(periods[0].x1, bar_x(d, d.period_end), 1e-6);
    EXPECT_NEAR(periods[0].x1 - periods[0].x0, kWidth * 2400.0 / 86400, 1e-6);

    const auto line = all_of<records::BarLine>(shapes);
    ASSERT_EQ(line.size(), 1u);
    EXPECT_NEAR(line[0].from.x, bar_x(d, d.after), 1e-6);
    const auto dots = all_of<records::BarDot>(shapes);
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_NEAR((dots[0].box.x0 + dots[0].box.x1) / 2, bar_x(d, d.done_at), 1e-6);
    // The clock label reads the local clock, wherever the axis has the line.
    const auto texts = all_of<records::BarText>(shapes);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().text, hh_mm(d.after_clock));
    EXPECT_NEAR(texts.back().top_left.x, bar_x(d, d.after) + 5, 1e-6);

    // In the day's last second the line stands where 24 hours after midnight would be: a day of
    // 25 hours puts it past the right edge.
    const auto late = bar(d.next_midnight - 1, tomatos, tasks);
    EXPECT_NEAR(all_of<records::BarLine>(late).at(0).from.x, bar_x(d, d.next_midnight - 1), 1e-6);
    EXPECT_EQ(all_of<records::BarText>(late).back().text, "23:59");
    EXPECT_EQ(all_of<records::BarDot>(late).size(), 1u);

    // The next day has neither the period nor the finished task.
    const auto next = bar(d.next_midnight, tomatos, tasks);
    EXPECT_TRUE(all_of<records::BarDot>(next).empty());
    for (const records::BarRect& r : all_of<records::BarRect>(next)) EXPECT_NE(r.color, kRed);
    EXPECT_EQ(all_of<records::BarText>(next).back().text, "00:00");
}

TEST_P(DayViews, TheSummaryCountsRealMinutesAndListsLocalClockTimes) {
    const Value idle = core::new_idle_record();
    const Value tomatos = Value::list({finished(d.midnight - 600, 300), period()});
    const Value tasks =
        Value::list({done_task(), task("读论文", "已完成", std::string(d.previous_date) + "T23:59:59")});
    const auto summary = [&](double now, const Value& curr) {
        return records::day_summary(core::GetTodayFocusedTomatos(tomatos, curr, now), tasks, curr, now, now);
    };

    const std::string period_line =
        hh_mm(d.period_start_clock) + " - " + d.period_end_clock + "     40分钟  写周报\n";
    const std::string done_line = std::string(d.done_text + 11, 5) + " - ✔完成写周报\n";
    for (double now : {d.after, d.next_midnight - 1}) {
        const records::DaySummary s = summary(now, idle);
        EXPECT_EQ(s.label, " 今日专注1次（40分钟），完成了1个任务") << std::fixed << now;
        EXPECT_EQ(s.tooltip, period_line + done_line) << std::fixed << now;
    }
    const records::DaySummary next = summary(d.next_midnight, idle);
    EXPECT_EQ(next.label, " 今日专注0次（0分钟），完成了0个任务");
    EXPECT_EQ(next.tooltip, "尚未专注过");

    // The same period while it runs, at its last instant.
    const Value running = record(d.period_start, Value(), Value(-1), records_test::items({"写周报"}), Value(0));
    const records::DaySummary live =
        records::day_summary(core::GetTodayFocusedTomatos(Value::list(), running, d.period_end), Value::list(), running,
                             d.period_end, d.period_end);
    EXPECT_EQ(live.label, " 此次专注了40分钟。今日专注1次（40分钟），完成了0个任务");
    EXPECT_EQ(live.tooltip, period_line);
}

TEST_P(DayViews, FocusRowsShowLocalDatesAndClockTimes) {
    const std::vector<Value> newest_first = {period(), finished(d.midnight - 600, 300)};
    const auto rows = records::focus_rows(newest_first, d.after);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].cells, (std::array<std::string, 6>{d.date, d.period_start_clock, d.period_end_clock, "40分钟",
                                                          "写周报", ""}));
    EXPECT_EQ(rows[0].colour, "#FFD0D0");
    EXPECT_EQ(rows[1].cells,
              (std::array<std::string, 6>{d.previous_date, "23:50", "23:55", "5分钟", "写周报", ""}));
    EXPECT_EQ(rows[1].colour, "#E0E0E0");

    EXPECT_EQ(records::focus_rows(newest_first, d.next_midnight - 1)[0].colour, "#FFD0D0");
    EXPECT_EQ(records::focus_rows(newest_first, d.next_midnight)[0].colour, "#C0C0C0");
}

// A local date and time as the report's cells hold it.
std::string shown(const report::LocalTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02g", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}

TEST_P(DayViews, TheReportDatesRecordsAndTasksByTheLocalDay) {
    const Value tomatos = Value::list({finished(d.midnight - 600, 300), period()});
    const std::string day = std::string(d.date) + " 00:00:00";
    const std::string previous = std::string(d.previous_date) + " 00:00:00";

    const auto rows = report::record_rows(tomatos, Value::list(), std::nullopt);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(shown(rows[0].date), day);
    EXPECT_EQ(shown(rows[0].start), std::string(d.date) + " " + d.period_start_clock + ":00");
    EXPECT_EQ(shown(rows[0].end), std::string(d.date) + " " + d.period_end_clock + ":00");
    EXPECT_DOUBLE_EQ(rows[0].minutes, 40);
    EXPECT_FALSE(rows[0].day_fill);
    EXPECT_EQ(shown(rows[1].date), previous);
    EXPECT_TRUE(rows[1].day_fill) << "a second day";

    // From the chosen day's local midnight on: the evening before stays out.
    const auto since = report::record_rows(tomatos, Value::list(),
                                           double(*report::local_midnight_of(d.year, d.month, d.day)));
    ASSERT_EQ(since.size(), 1u);
    EXPECT_EQ(shown(since[0].start), shown(rows[0].start));

    Value t = done_task();
    t[core::C_IMPORTANCE] = Value("7");
    t[core::C_URGENCY] = Value("2");
    t[core::C_PROGRESS] = Value("0");
    t[core::C_RISK] = Value("0");
    t[core::C_UPDATED_TIME] = Value(d.after);
    t[core::C_CREATE_TIME] = Value(d.before);
    const report::TaskRow row = report::task_row(t);
    EXPECT_EQ(shown(row.updated), std::string(d.date) + " " + d.after_clock);
    ASSERT_TRUE(row.created);
    EXPECT_EQ(shown(*row.created), std::string(d.date) + " " + d.before_clock);
    ASSERT_TRUE(row.actual_end);
    EXPECT_EQ(shown(*row.actual_end), std::string(d.date) + " " + std::string(d.done_text + 11));
}

INSTANTIATE_TEST_SUITE_P(Zones, DayViews, testing::ValuesIn(kLocalDays), day_name);

}  // namespace
}  // namespace zones
