// The focus-record row format: cells, dates, colours, the recent records and the lookup by identity.
#include <gtest/gtest.h>

#include "core/focus_store.h"
#include "core/scoped_tz.h"
#include "records/focus_rows.h"
#include "records_data.h"

namespace {

using namespace records_test;
using records::FocusRow;

// Checks how focus records become rows of text and colour, which records count as recent, and how
// one is found again by its identity. The records come from helpers and the current time is passed
// in, so nothing depends on the clock. recent_records and find_recent share one rule, the newest
// 200 plus a running record, and the tests for both step just over that limit.
constexpr const char* kPink = "#FFD0D0";
constexpr const char* kLight = "#E0E0E0";
constexpr const char* kDarker = "#C0C0C0";

class FocusRowsTest : public testing::Test {
protected:
    // The cells hold local dates and times; with the zone fixed, "09:05" is the same on every
    // machine.
    ScopedTz utc{"UTC"};
};

TEST_F(FocusRowsTest, CellTexts) {
    struct Case {
        std::string what;
        Value record;
        std::array<std::string, 6> cells;
    };
    // Seconds are cut off, not rounded. The duration comes from start and end, not from the 1500
    // also passed in: an end 30.5 s early is rounded down to -1 hour, which leaves 3569.5 s, or 59
    // whole minutes, hence "-1小时59分钟".
    const Case cases[] = {
        {"a plain record", finished(at(9, 5, 59), 1500),
         {"2024-03-01", "09:05", "09:30", "25分钟", "写周报", ""}},
        {"59.9 seconds are no minute", finished(at(9), 59.9), {"2024-03-01", "09:00", "09:00", "0分钟", "写周报", ""}},
        {"119 seconds are one", finished(at(9), 119), {"2024-03-01", "09:00", "09:01", "1分钟", "写周报", ""}},
        {"an hour", finished(at(9), 3600), {"2024-03-01", "09:00", "10:00", "1小时", "写周报", ""}},
        {"an end 30.5 s before the start", record(at(9, 1), Value(at(9, 1) - 30.5), Value(1500)),
         {"2024-03-01", "09:01", "09:00", "-1小时59分钟", "写周报", ""}},
        {"running, no end yet", record(at(9), Value(), Value(1500)), {"2024-03-01", "09:00", "", "", "写周报", ""}},
        {"items and note with line feeds",
         record(at(9), Value(at(9, 25)), Value(1500), items({"a\nx", "b"}), Value(1500), Value("第一行\n第二行")),
         {"2024-03-01", "09:00", "09:25", "25分钟", "ax,b", "第一行 第二行"}},
        {"no items", record(at(9), Value(at(9, 25)), Value(1500), items({})),
         {"2024-03-01", "09:00", "09:25", "25分钟", "", ""}},
    };
    for (const Case& c : cases) {
        const auto rows = records::focus_rows({c.record}, at(12));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].cells, c.cells) << c.what;
        EXPECT_EQ(rows[0].id, core::slot(c.record, core::C_T_ID)) << c.what;
    }
}

TEST_F(FocusRowsTest, TheRecordListKeepsLineFeedsInItems) {
    const Value rec = record(at(9), Value(at(9, 25)), Value(1500), items({"a\nx", "b"}), Value(1500), Value("n\nm"));
    // The option covers the items only; a line feed in the note still becomes a space.
    const auto rows = records::focus_rows({rec}, at(12), {.keep_item_line_feeds = true});
    EXPECT_EQ(rows[0].cells[4], "a\nx,b");
    EXPECT_EQ(rows[0].cells[5], "n m");
}

TEST_F(FocusRowsTest, DatesAndColoursByDay) {
    const double day = 24 * 3600;
    // Newest first; the last one was edited back to yesterday, out of order.
    const std::vector<Value> newest_first = {
        finished(at(11), 1500),           finished(at(9), 1500),
        finished(at(15) - day, 1500),     finished(at(10) - day, 1500),
        finished(at(10) - 3 * day, 1500), finished(at(8) - day, 1500),
    };
    struct Expect {
        std::string date, colour;
    };
    // A date is written when it differs from the row above. Rows of today are pink, but today
    // still counts as the first date seen, which makes yesterday the second and so light.
    const Expect expected[] = {
        {"2024-03-01", kPink}, {"", kPink},
        {"2024-02-29", kLight}, {"", kLight},     // two dates seen: even
        {"2024-02-27", kDarker},                  // three: odd
        {"2024-02-29", kDarker},                  // shown again below another day, still three
    };
    const auto rows = records::focus_rows(newest_first, at(20));
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].cells[0], expected[k].date) << k;
        EXPECT_EQ(rows[k].colour, expected[k].colour) << k;
    }

    // Without records today the newest day is the first date seen: odd.
    const auto later = records::focus_rows(newest_first, at(20) + day);
    EXPECT_EQ(later[0].colour, kDarker);
    // Yesterday's rows are no longer pink, yet 29 February is still the second date seen and keeps
    // its colour.
    EXPECT_EQ(later[2].colour, kLight);
}

TEST_F(FocusRowsTest, RecentRecordsAreTheNewest200AndTheRunningOne) {
    Value tomatos = Value::list();
    for (int i = 0; i < 250; ++i) tomatos.push_back(finished(at(0) + 60.0 * i, 30));
    Value running = record(at(20), Value(), Value(1500));

    const auto recent = records::recent_records(tomatos, running);
    ASSERT_EQ(recent.size(), 201u);
    // 250 records less the newest 200 leaves index 50 as the first one taken. The order stays
    // oldest first, with the running record added at the end beyond the 200, and the entries are
    // the same instances, not copies.
    EXPECT_TRUE(recent.front().same_instance(tomatos[50]));
    EXPECT_TRUE(recent[199].same_instance(tomatos[249]));
    EXPECT_TRUE(recent.back().same_instance(running));

    // A zero identity of any of these kinds marks the record as idle, so it is not added.
    for (const Value& id : {Value(0), Value(0.0), Value(false)}) {
        Value idle = core::new_idle_record();
        idle[core::C_T_ID] = id;
        EXPECT_EQ(records::recent_records(tomatos, idle).size(), 200u) << id.debug_string();
    }
    // A list shorter than 200 is taken whole.
    EXPECT_EQ(records::recent_records(Value::list({tomatos[0]}), core::new_idle_record()).size(), 1u);
    EXPECT_TRUE(records::recent_records(Value::list(), core::new_idle_record()).empty());
}

TEST_F(FocusRowsTest, FindRecentTakesTheFirstWithTheIdentity) {
    Value tomatos = Value::list();
    // With 205 records the newest 200 begin at index 5, so index 2 lies outside and 100, 150 and
    // 204 inside.
    for (int i = 0; i < 205; ++i) tomatos.push_back(finished(at(0) + 60.0 * i, 30));
    tomatos[204][core::C_T_ID] = tomatos[100][core::C_T_ID];  // a duplicate identity
    tomatos[150][core::C_T_ID] = Value(int64_t(1709260000));  // an int identity
    Value running = record(at(20), Value(), Value(1500));

    // Both 100 and 204 carry this identity and the lower index wins. Addresses are compared
    // because the result points at the caller's own record, so it is good only as long as that
    // record stays in place.
    EXPECT_EQ(records::find_recent(tomatos, running, core::slot(tomatos[100], core::C_T_ID)), &tomatos[100]);
    // Identities compare as numbers: a float finds the record whose identity is an int.
    EXPECT_EQ(records::find_recent(tomatos, running, Value(1709260000.0)), &tomatos[150]);
    EXPECT_EQ(records::find_recent(tomatos, running, Value(at(20))), &running);
    EXPECT_EQ(records::find_recent(tomatos, running, core::slot(tomatos[2], core::C_T_ID)), nullptr)
        << "beyond the newest 200";
    EXPECT_EQ(records::find_recent(tomatos, running, Value(12345.0)), nullptr);

    Value idle = core::new_idle_record();
    EXPECT_EQ(records::find_recent(tomatos, idle, Value(0)), nullptr) << "the idle record is never listed";
}

TEST(FocusListWidths, TheTwoTextColumnsShareWhatIsLeft) {
    using W = std::array<int, 6>;
    // The four fixed columns take 360 and 10 more are held back: (970 - 370) / 2 = 300 each. At
    // 971 the odd pixel is dropped.
    EXPECT_EQ(records::focus_list_widths(970), (W{120, 60, 60, 120, 300, 300}));
    EXPECT_EQ(records::focus_list_widths(971), (W{120, 60, 60, 120, 300, 300}));
    EXPECT_EQ(records::focus_list_widths(372), (W{120, 60, 60, 120, 1, 1}));
    EXPECT_EQ(records::focus_list_widths(370), (W{120, 60, 60, 120, 0, 0}));
    EXPECT_EQ(records::focus_list_widths(100), (W{120, 60, 60, 120, 0, 0})) << "never a negative width";
}

}  // namespace
