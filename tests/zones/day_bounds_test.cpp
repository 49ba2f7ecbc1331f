// Where a local day begins and ends, over the zone table: the day stamp, today's focus records
// and the names that carry the local date and time (backup folders and copies, set-aside files).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "core/backup.h"
#include "core/files.h"
#include "core/focus_store.h"
#include "core/helpers.h"
#include "core/scratch.h"
#include "core/value_print.h"
#include "local_days.h"
#include "records/records_data.h"
#include "report/report_model.h"

namespace zones {
namespace {

using core::Value;
using records_test::finished;
using records_test::record;

// "%Y,%m,%d,%H,%M,%S" of a clock reading on the case's day.
std::string moment_stamp(const LocalDay& d, const char* clock) {
    std::string s = std::string(d.stamp, 11) + clock;
    std::replace(s.begin(), s.end(), ':', ',');
    return s;
}

// "YYYYMMDD" of the case's day.
std::string compact_date(const LocalDay& d) {
    return std::string(d.date, 4) + std::string(d.date + 5, 2) + std::string(d.date + 8, 2);
}

using DayBounds = LocalDayTest;

TEST_P(DayBounds, EveryMomentOfTheDayHasItsMidnightAndStamp) {
    for (double t :
         {d.midnight, d.midnight + 1, d.before, d.after, d.period_start, d.period_end, d.next_midnight - 1}) {
        const auto now = static_cast<std::time_t>(t);
        EXPECT_EQ(core::local_midnight(now), d.midnight) << std::fixed << t;
        EXPECT_EQ(core::str_today(std::nullopt, now), d.stamp) << std::fixed << t;
    }
    EXPECT_EQ(core::local_midnight(static_cast<std::time_t>(d.next_midnight)), d.next_midnight);
    EXPECT_NE(core::str_today(std::nullopt, static_cast<std::time_t>(d.next_midnight)), d.stamp);
    // The day before each of the table's days is 24 hours long.
    EXPECT_EQ(core::local_midnight(static_cast<std::time_t>(d.midnight - 1)), d.midnight - 86400);

    EXPECT_EQ(core::str_today("t", static_cast<std::time_t>(d.before)), moment_stamp(d, d.before_clock));
    EXPECT_EQ(core::str_today("t", static_cast<std::time_t>(d.after)), moment_stamp(d, d.after_clock));

    // The day read back from its fields, as the export's date and the legacy log are read.
    EXPECT_EQ(core::local_to_epoch(d.year, d.month, d.day, 0, 0, 0), d.midnight);
    EXPECT_EQ(report::local_midnight_of(d.year, d.month, d.day), static_cast<int64_t>(d.midnight));
}

// The record dialog reads its pickers back this way, near the instants it showed.
TEST_P(DayBounds, AClockReadingComesBackAsTheInstantItWasReadFrom) {
    const auto read_back = [&](const char* clock, double near) {
        const int h = std::stoi(std::string(clock, 2)), m = std::stoi(std::string(clock + 3, 2));
        const int s = std::strlen(clock) > 5 ? std::stoi(std::string(clock + 6, 2)) : 0;
        return core::local_to_epoch_near(d.year, d.month, d.day, h, m, s, near);
    };
    EXPECT_EQ(read_back(d.before_clock, d.before), d.before);
    EXPECT_EQ(read_back(d.after_clock, d.after), d.after);
    EXPECT_EQ(read_back(d.period_start_clock, d.period_start), d.period_start);
    // Asked from either side of the change, in either order.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(read_back(d.period_end_clock, d.period_end), d.period_end);
        EXPECT_EQ(read_back(d.period_end_clock, d.period_start), d.period_end_first_read);
        EXPECT_EQ(read_back(d.period_end_clock, d.period_end - 3600), d.period_end_first_read);
    }
    EXPECT_EQ(core::local_to_epoch_near(d.year, d.month, d.day, 0, 0, 0, d.after), d.midnight);
    EXPECT_EQ(core::local_to_epoch_near(d.year, 2, 30, 0, 0, 0, d.after), std::nullopt);
}

TEST_P(DayBounds, TodaysRecordsAreThoseThatStartedSinceLocalMidnight) {
    const Value tomatos = Value::list({
        finished(d.midnight - 600, 300),                    // 23:50 the day before
        finished(d.midnight, 300),                          // midnight itself belongs to the day before
        finished(d.midnight + 1, 300),                      //
        finished(d.period_start, d.period_end - d.period_start),  // across the change
        finished(d.next_midnight - 600, 300),               // 23:50
    });
    const Value idle = core::new_idle_record();
    struct Case {
        const char* what;
        double now;
        std::vector<size_t> today;
    };
    const Case cases[] = {
        {"just before the change", d.before, {2, 3, 4}},
        {"just after the change", d.after, {2, 3, 4}},
        {"the day's last second", d.next_midnight - 1, {2, 3, 4}},
        {"the next day", d.next_midnight, {}},
    };
    for (const Case& c : cases) {
        const Value today = core::GetTodayFocusedTomatos(tomatos, idle, c.now);
        ASSERT_EQ(today.size(), c.today.size()) << c.what;
        for (size_t i = 0; i < c.today.size(); ++i)
            EXPECT_TRUE(today[i].same_instance(tomatos[c.today[i]])) << c.what << ", record " << c.today[i];
    }

    // A forward count begun before the change and still running after it is today's, up to now.
    const Value running = record(d.period_start, Value(), Value(-1));
    const Value today = core::GetTodayFocusedTomatos(Value::list(), running, d.period_end);
    ASSERT_EQ(today.size(), 1u);
    EXPECT_EQ(today[0][core::C_T_START], Value(d.period_start));
    EXPECT_EQ(today[0][core::C_T_END], Value(d.period_end));
}

TEST_P(DayBounds, BackupFoldersAndCopiesAreNamedByTheLocalClock) {
    const ScratchDir dir("zones-backup");
    write_bytes(dir / "tasks.t", "tasks");
    struct Case {
        double now;
        std::string folder, copy;
    };
    const std::string day = compact_date(d);
    const auto hhmm = [](const char* clock) { return std::string(clock, 2) + std::string(clock + 3, 2); };
    const Case cases[] = {
        {d.before, day, hhmm(d.before_clock) + "_tasks.t"},
        {d.after, day, hhmm(d.after_clock) + "_tasks.t"},
        {d.next_midnight - 1, day, "2359_tasks.t"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(core::backup_files(dir.path(), static_cast<std::time_t>(c.now)).empty());
        EXPECT_TRUE(fs::is_regular_file(dir / "Backup" / c.folder / c.copy)) << c.folder << "/" << c.copy;
    }
    // The first start of the next day opens the next day's folder: two in all.
    EXPECT_TRUE(core::backup_files(dir.path(), static_cast<std::time_t>(d.next_midnight)).empty());
    std::set<std::string> folders;
    for (const auto& e : fs::directory_iterator(dir / "Backup")) folders.insert(e.path().filename().string());
    EXPECT_EQ(folders.size(), 2u);
    EXPECT_TRUE(folders.count(day));
    EXPECT_TRUE(fs::is_regular_file(dir / "Backup" / *folders.rbegin() / "0000_tasks.t"));
}

TEST_P(DayBounds, ASetAsideFileIsNamedByTheLocalClock) {
    const ScratchDir dir("zones-aside");
    write_bytes(dir / "record.json", "not json");
    const fs::path aside = core::move_aside(dir / "record.json", static_cast<std::time_t>(d.after));
    std::string clock = d.after_clock;
    clock.erase(std::remove(clock.begin(), clock.end(), ':'), clock.end());
    EXPECT_EQ(aside.filename(), "record.json.unreadable-" + compact_date(d) + "-" + clock);
}

INSTANTIATE_TEST_SUITE_P(Zones, DayBounds, testing::ValuesIn(kLocalDays), day_name);

}  // namespace
}  // namespace zones
