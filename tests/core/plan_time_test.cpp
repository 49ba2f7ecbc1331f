#include "core/plan_time.h"

#include <gtest/gtest.h>
#include <wx/datetime.h>

#include "scoped_tz.h"

namespace {

// The direct reading must agree with wxDateTime, which rate_task uses for the same slot.
TEST(PlanTime, AgreesWithWxDateTime) {
    ScopedTz tz("Europe/Berlin");
    const char* texts[] = {
        "2024-05-10T09:00:00", "2024-02-29T23:59:59", "2023-02-29T10:00:00", "2024-13-01T00:00:00",
        "2024-05-10T24:00:00", "2024-05-10T09:60:00", "2024-05-10T09:00:60", "2024-05-10 09:00:00",
        "2024-05-10T09:00", "2024-05-10T09:00:00Z", "2024-5-10T09:00:00", " 2024-05-10T09:00:00",
        "2024-03-31T02:30:00",  // inside the spring-forward gap
        "2024-10-27T02:30:00",  // inside the autumn overlap
        "0999-01-01T00:00:00", "2024-05-10T09:00:00.5", "abc", "",
    };
    for (const char* text : texts) {
        wxDateTime t;
        const bool wx_ok = t.ParseISOCombined(wxString::FromUTF8(text), 'T');
        const auto ours = core::parse_plan_time(core::Value(text));
        EXPECT_EQ(ours.has_value(), wx_ok) << text;
    }
    const auto c = core::parse_plan_time(core::Value("2024-02-29T23:58:07"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->year, 2024);
    EXPECT_EQ(c->month, 2);
    EXPECT_EQ(c->day, 29);
    EXPECT_EQ(c->hour, 23);
    EXPECT_EQ(c->minute, 58);
    EXPECT_EQ(c->second, 7);
    EXPECT_FALSE(core::parse_plan_time(core::Value(20240510)));
    EXPECT_FALSE(core::parse_plan_time(core::Value()));
}

TEST(PlanTime, WallClockSpans) {
    using core::Civil;
    using core::civil_seconds;
    EXPECT_EQ(civil_seconds(Civil{1970, 1, 1, 0, 0, 0}), 0);
    EXPECT_EQ(civil_seconds(Civil{2024, 3, 1, 0, 0, 0}) - civil_seconds(Civil{2024, 2, 28, 0, 0, 0}), 2 * 86400);
    EXPECT_EQ(civil_seconds(Civil{2025, 1, 1, 0, 0, 1}) - civil_seconds(Civil{2024, 12, 31, 23, 59, 59}), 2);
    // A day with a clock change is still 24 hours of wall clock.
    ScopedTz tz("Europe/Berlin");
    EXPECT_EQ(civil_seconds(Civil{2024, 4, 1, 0, 0, 0}) - civil_seconds(Civil{2024, 3, 31, 0, 0, 0}), 86400);
}

}  // namespace
