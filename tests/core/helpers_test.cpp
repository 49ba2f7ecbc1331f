/*
 * Runs the core helpers through tables of inputs and expected results, from integer parsing and
 * floor division to paths, UUIDs and local time. Some helpers depend on process-wide state, so
 * ScopedEnv and ScopedWorkingDir change it in their constructors and put the old state back in
 * their destructors, while ScopedTz names the zone. A guard must be alive before the helper is
 * called, and the inner blocks of the path test end one guard before the next begins.
 */
#include "core/helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>

#include "scoped_tz.h"

using namespace core;

namespace {

Value big(const char* decimal) { return Value(BigInt::from_decimal(decimal)); }

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old text is copied at once, because setenv and unsetenv may invalidate the pointer
        // from getenv.
        if (const char* old = std::getenv(name)) old_ = old;
        // Null removes the variable, while an empty string sets it to empty text; the path test
        // needs both.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    // Empty when the variable did not exist before, so the destructor removes it instead of
    // leaving an empty one.
    std::optional<std::string> old_;
};

class ScopedWorkingDir {
public:
    explicit ScopedWorkingDir(const fs::path& dir) : old_(get_working_dir()) { set_working_dir(dir); }
    ~ScopedWorkingDir() { set_working_dir(old_); }

private:
    fs::path old_;
};

}  // namespace

// Text counts only if it is all ASCII digits; a sign, space or point gives 0. Values beyond 64
// bits are clamped: 9223372036854775808 is one above INT64_MAX and gives INT64_MAX.
TEST(HelpersToInt, IntsAndTexts) {
    struct Case {
        Value in;
        int64_t out;
    } cases[] = {
        {25, 25},
        {-3, -3},
        {"10", 10},
        {"0", 0},
        {"007", 7},
        {"", 0},
        {"3.5", 0},
        {"-3", 0},
        {"+3", 0},
        {" 7", 0},
        {"7 ", 0},
        {"7a", 0},
        {"\xD9\xA3", 0},      // Arabic-Indic digit three
        {"\xEF\xBC\x97", 0},  // full-width seven
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", INT64_MAX},
        {"123456789012345678901234567890", INT64_MAX},
        {big("1180591620717411303424"), INT64_MAX},
        {big("-1180591620717411303424"), INT64_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(to_int(c.in), c.out) << c.in.debug_string();
}

TEST(HelpersToInt, OtherKindsThrow) {
    const Value bad[] = {true, false, 2.0, Value::none(), Value::list({1}), Value::tuple({}), Value::dict()};
    for (const auto& v : bad) EXPECT_THROW(to_int(v), std::logic_error) << v.debug_string();
}

// Hours round down and minutes stay in 0 to 59: -5 is -1 hour plus 55 minutes. A zero part is
// dropped, except that 0 itself still shows its minutes.
TEST(HelpersToHours, FloorDivision) {
    struct Case {
        int64_t m;
        const char* out;
    } cases[] = {
        {0, "0分钟"},         {45, "45分钟"},        {59, "59分钟"},         {60, "1小时"},
        {61, "1小时1分钟"},   {125, "2小时5分钟"},   {1440, "24小时"},       {-1, "-1小时59分钟"},
        {-5, "-1小时55分钟"}, {-60, "-1小时"},       {-61, "-2小时59分钟"},
    };
    for (const auto& c : cases) EXPECT_EQ(to_hours(c.m), c.out) << c.m;
}

// In each row a = b * q + r, and a nonzero r has the sign of b: 7 = -2 * -4 - 1.
TEST(HelpersFloorDiv, RoundsTowardMinusInfinity) {
    struct Case {
        int64_t a, b, q, r;
    } cases[] = {
        {7, 2, 3, 1}, {-7, 2, -4, 1}, {7, -2, -4, -1}, {-7, -2, 3, -1}, {-6, 3, -2, 0}, {0, 5, 0, 0}, {-60, 60, -1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(floor_div(c.a, c.b), c.q) << c.a << " / " << c.b;
        EXPECT_EQ(floor_mod(c.a, c.b), c.r) << c.a << " % " << c.b;
    }
}

TEST(HelpersStrToday, LocalFieldsOfAFixedTime) {
    ScopedTz tz("Asia/Shanghai");
    // 2024-01-04 23:03:07 UTC is already 5 January, 07:03:07, in Shanghai.
    const std::time_t now = 1704409387;
    EXPECT_EQ(str_today("t", now), "2024,01,05,07,03,07");
    // Without "t" the time fields are single zeros, not "00".
    EXPECT_EQ(str_today(std::nullopt, now), "2024,01,05,0,0,0");
    EXPECT_EQ(str_today("x", now), "2024,01,05,0,0,0");
}

// This one reads the real clock, so only the shape can be checked.
TEST(HelpersStrToday, DefaultIsTheDayStamp) {
    std::string stamp = str_today();
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4},\d{2},\d{2},0,0,0)"))) << stamp;
}

TEST(HelpersPaths, ResourcePathFollowsMeipass) {
    ScopedWorkingDir wd("/opt/app");
    const fs::path rel = fs::path("resource") / "favicon.ico";
    {
        ScopedEnv env("_MEIPASS", nullptr);
        EXPECT_EQ(get_resource_path(rel), fs::path("/opt/app/resource/favicon.ico"));
    }
    {
        ScopedEnv env("_MEIPASS", "/tmp/bundle");
        EXPECT_EQ(get_resource_path(rel), fs::path("/tmp/bundle/resource/favicon.ico"));
    }
    {
        // Set but empty is not the same as unset: the path stays relative and the working
        // directory is not put in front.
        ScopedEnv env("_MEIPASS", "");
        EXPECT_EQ(get_resource_path(rel), rel);
    }
}

TEST(HelpersPaths, DataPathKeepsBackslashInTheName) {
    ScopedWorkingDir wd("/opt/app");
    EXPECT_EQ(data_path("tasks.t"), fs::path("/opt/app/tasks.t"));
    // On POSIX a backslash is an ordinary name character, so this is one component.
    EXPECT_EQ(data_path("a\\b").filename(), "a\\b");
}

TEST(HelpersPaths, ExecutableDirHoldsTheTestProgram) {
    // Depends on the test binary being named core_tests.
    EXPECT_TRUE(fs::exists(executable_dir() / "core_tests")) << executable_dir();
}

TEST(HelpersUuid, Version4Form) {
    // The fixed 4 is the version digit, and [89ab] holds the variant bits.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        std::string id = new_uuid4();
        EXPECT_TRUE(std::regex_match(id, form)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 64u);
}

TEST(HelpersLocalToEpoch, BerlinAcrossSpringForward) {
    ScopedTz tz("Europe/Berlin");
    EXPECT_EQ(local_to_epoch(2024, 3, 31, 1, 30, 0), 1711845000.0);  // CET
    // The wall clock shows two hours more, but the epoch grows by only 3600 seconds because 02:00
    // to 03:00 is skipped.
    EXPECT_EQ(local_to_epoch(2024, 3, 31, 3, 30, 0), 1711848600.0);  // CEST, one hour later
    EXPECT_EQ(local_to_epoch(2024, 7, 1, 12, 0, 0), 1719828000.0);
    // Inside the gap the system moves the clock forward, as mktime does for any caller.
    EXPECT_EQ(local_to_epoch(2024, 3, 31, 2, 30, 0), 1711848600.0);
    // One second before the epoch is a real time, not the error value.
    EXPECT_EQ(local_to_epoch(1970, 1, 1, 0, 59, 59), -1.0);
    EXPECT_EQ(local_to_epoch(2024, 2, 29, 0, 0, 0), 1709161200.0);
}

// Plain mktime would turn 30 February into 1 March; here such fields must give a false result.
TEST(HelpersLocalToEpoch, RejectsFieldsOutOfRange) {
    ScopedTz tz("Europe/Berlin");
    struct Case {
        int y, mo, d, h, mi, s;
    } cases[] = {
        {2024, 13, 1, 0, 0, 0}, {2024, 0, 1, 0, 0, 0},  {2024, 2, 30, 0, 0, 0}, {2023, 2, 29, 0, 0, 0},
        {2024, 4, 31, 0, 0, 0}, {2024, 1, 0, 0, 0, 0},  {2024, 1, 1, 24, 0, 0}, {2024, 1, 1, 0, 60, 0},
        {2024, 1, 1, 0, 0, 60}, {2024, 1, 1, -1, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(local_to_epoch(c.y, c.mo, c.d, c.h, c.mi, c.s))
            << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
}

TEST(HelpersLocalMidnight, DaysOfTheChange) {
    ScopedTz tz("Europe/Berlin");
    // Noon is only 39600 seconds, or 11 hours, after midnight on this day, and 13 hours after it
    // in October, so subtracting 12 hours would miss both.
    EXPECT_EQ(local_midnight(1711879200), 1711839600.0);  // 31 March 2024, noon CEST -> 00:00 CET
    EXPECT_EQ(local_midnight(1730026800), 1729980000.0);  // 27 October 2024, noon CET -> 00:00 CEST
    EXPECT_EQ(local_midnight(1711839600), 1711839600.0);
}
