// The zone table: one day in each of three places where the local clock is not UTC's. Shanghai
// runs eight hours ahead all year, so its mornings still carry UTC's date until 08:00; Berlin
// springs from 02:00 CET to 03:00 CEST on 2026-03-29 (a day of 23 hours) and falls back from 03:00
// CEST to 02:00 CET on 2026-10-25 (25 hours). Every instant below was worked out from the tz
// database outside the program (python3's zoneinfo), so the program's own conversions are
// checked, not repeated.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/scoped_tz.h"

namespace zones {

struct LocalDay {
    const char* name;  // in the test names
    const char* zone;  // TZ
    const char* date;  // "YYYY-MM-DD"
    const char* stamp;  // the same day as str_today writes it
    int year, month, day;
    const char* previous_date;
    double midnight, next_midnight;  // the day's first instant, and the next day's
    // The last second before the change and the first after it, one second apart; in Shanghai,
    // around UTC's midnight. Their local clock readings, "%H:%M:%S".
    double before, after;
    const char* before_clock;
    const char* after_clock;
    // A focus period of 40 real minutes, from 20 minutes before the change to 20 minutes after.
    double period_start, period_end;
    const char* period_start_clock;  // "%H:%M"
    const char* period_end_clock;
    // The first instant at which the clock read period_end_clock: an hour earlier where the clocks
    // went back through it, else period_end itself.
    double period_end_first_read;
    // A task's stored local date-time a little after the change, with its instant.
    const char* resume_text;
    double resume_at;
    const char* done_text;
    double done_at;
};

inline const LocalDay kLocalDays[] = {
    {"Shanghai", "Asia/Shanghai", "2026-03-29", "2026,03,29,0,0,0", 2026, 3, 29, "2026-03-28",
     1774713600, 1774800000,
     1774742399, 1774742400, "07:59:59", "08:00:00",
     1774741200, 1774743600, "07:40", "08:20", 1774743600,
     "2026-03-29T08:00:00", 1774742400, "2026-03-29T08:30:00", 1774744200},
    {"BerlinSpringForward", "Europe/Berlin", "2026-03-29", "2026,03,29,0,0,0", 2026, 3, 29, "2026-03-28",
     1774738800, 1774821600,
     1774745999, 1774746000, "01:59:59", "03:00:00",
     1774744800, 1774747200, "01:40", "03:20", 1774747200,
     "2026-03-29T03:00:00", 1774746000, "2026-03-29T03:30:00", 1774747800},
    // The clock reads 02:00 to 03:00 twice; the stored texts lie after that hour, so each names one
    // instant.
    {"BerlinFallBack", "Europe/Berlin", "2026-10-25", "2026,10,25,0,0,0", 2026, 10, 25, "2026-10-24",
     1792879200, 1792969200,
     1792889999, 1792890000, "02:59:59", "02:00:00",
     1792888800, 1792891200, "02:40", "02:20", 1792887600,
     "2026-10-25T03:00:00", 1792893600, "2026-10-25T03:30:00", 1792895400},
};

inline void PrintTo(const LocalDay& d, std::ostream* os) { *os << d.name << " (" << d.zone << ")"; }

inline std::string day_name(const testing::TestParamInfo<LocalDay>& info) { return info.param.name; }

// A test over the zone table: the case's zone holds from before the test's own setup.
class LocalDayTest : public testing::TestWithParam<LocalDay> {
protected:
    const LocalDay& d = GetParam();
    ScopedTz tz{GetParam().zone};
};

}  // namespace zones
