#include "cloud/sync_merge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/constants.h"
#include "sync_rows.h"

namespace {

using core::Value;

// No finite change time is too far ahead: the rules of identity and order alone.
const cloud::FarStamps kNoneFar{std::numeric_limits<double>::infinity(), 0};

std::string names(const Value& tasks) {
    std::string out;
    for (const Value& t : tasks.items()) out += (out.empty() ? "" : " ") + t[core::C_TASK_NAME].as_str();
    return out;
}

struct Case {
    const char* what;
    Value local, download;
    const char* want;  // names in order, nullptr: abandoned
};

TEST(Merge, ByIdentityAndChangeTime) {
    const Value a = row("a", "u1", Value(100));
    const Value b = row("b", "u2", Value(200));
    const Case cases[] = {
        {"tie keeps local", Value::list({a, b}), Value::list({row("A", "u1", Value(100))}), "a b"},
        {"newer replaces in place", Value::list({a, b}), Value::list({row("A", "u1", Value(101))}), "A b"},
        {"older is ignored", Value::list({a, b}), Value::list({row("B", "u2", Value(199))}), "a b"},
        {"a fraction wins over a whole", Value::list({a}), Value::list({row("A", "u1", Value(100.5))}), "A"},
        {"new identities appended in order", Value::list({a}),
         Value::list({row("x", "u8", Value(1)), row("y", "u9", Value(1))}), "a x y"},
        {"a later duplicate only when newer", Value::list({a}),
         Value::list({row("x", "u8", Value(5)), row("x2", "u8", Value(5)), row("x3", "u8", Value(6))}), "a x3"},
        {"empty download", Value::list({a, b}), Value::list(), "a b"},
        {"into an empty list", Value::list(), Value::list({row("x", "u8", Value(5))}), "x"},
        {"a row too short for an identity", Value::list({a}), Value::list({Value::list({Value("x")})}), nullptr},
        {"an identity that is no text", Value::list({a}),
         Value::list({Value::list(core::List(20, Value(1)))}), nullptr},
        {"a stamp that is no number meets a local row", Value::list({a}),
         Value::list({row("A", "u1", Value("101"))}), nullptr},
        {"the same row with a new identity is appended", Value::list({a}),
         Value::list({row("n", "u7", Value("101"))}), "a n"},
        {"a row without the stamp slot meets a local row", Value::list({a}),
         Value::list({row("A", "u1", Value(), 13)}), nullptr},
        {"a row without the stamp slot and a new identity", Value::list({a}),
         Value::list({row("n", "u7", Value(), 13)}), "a n"},
        {"a local row whose stamp is no number", Value::list({row("a", "u1", Value(""))}),
         Value::list({row("A", "u1", Value(5))}), nullptr},
        {"a bool is no change time", Value::list({a}), Value::list({row("A", "u1", Value(true))}), nullptr},
        {"duplicates in the download meet each other", Value::list({a}),
         Value::list({row("x", "u8", Value(1)), row("x2", "u8", Value("x"))}), nullptr},
    };
    for (const Case& c : cases) {
        const std::string before = c.local.debug_string();
        std::optional<Value> got = cloud::merge_in_box_tasks(c.local, c.download, kNoneFar);
        EXPECT_EQ(c.local.debug_string(), before) << c.what;  // the input list is never changed
        if (!c.want) {
            EXPECT_FALSE(got) << c.what;
            continue;
        }
        ASSERT_TRUE(got) << c.what;
        EXPECT_EQ(names(*got), c.want) << c.what;
    }
}

TEST(Merge, AReplacedRowIsReplacedWholeAndPaddedToTwentySlots) {
    Value local = Value::list({row("a", "u1", Value(100))});
    Value down = row("A", "u1", Value(101), 19);
    down.items()[core::C_TASK_STATUS] = Value("删除");
    down.items()[core::C_IMPORTANCE] = Value(42);  // kept as it came; the views clamp it
    std::optional<Value> got = cloud::merge_in_box_tasks(local, Value::list({down}), kNoneFar);
    ASSERT_TRUE(got);
    const Value& r = (*got)[0];
    ASSERT_EQ(r.size(), core::C_TASK_SLOTS);
    EXPECT_EQ(r[core::C_TASK_STATUS], Value("删除"));
    EXPECT_EQ(r[core::C_IMPORTANCE], Value(42));
    EXPECT_EQ(r[core::C_INTEREST], Value(""));
    // A copy: changing the merged row leaves the downloaded one alone.
    EXPECT_FALSE(r.same_instance(down));
}

TEST(Merge, LocalRowsSharingAnIdentityAllStay) {
    Value local = Value::list({row("a", "u1", Value(100)), row("a2", "u1", Value(300))});
    std::optional<Value> got = cloud::merge_in_box_tasks(local, Value::list({row("A", "u1", Value(200))}), kNoneFar);
    ASSERT_TRUE(got);
    EXPECT_EQ(names(*got), "A a2");
}

TEST(Merge, BigStampsCompareExactly) {
    Value local = Value::list({row("a", "u1", Value(core::BigInt::from_decimal("100000000000000000000001")))});
    std::optional<Value> got = cloud::merge_in_box_tasks(
        local, Value::list({row("A", "u1", Value(core::BigInt::from_decimal("100000000000000000000002")))}), kNoneFar);
    ASSERT_TRUE(got);
    EXPECT_EQ(names(*got), "A");
}

}  // namespace

namespace {

constexpr double kNow = 1800000000.5;
constexpr double kSyncStart = 1799999990.25;
constexpr int64_t kStandIn = 1799999989;  // the last whole second before the sync began
constexpr int64_t kDayAhead = 1800086400;  // the last whole second a day ahead of kNow

Value big(const char* digits) { return Value(core::BigInt::from_decimal(digits)); }

TEST(FarStamps, AreJudgedAgainstTheMergeAndStandInBeforeTheSync) {
    const struct {
        const char* what;
        double now;
        std::optional<double> start;
        double latest;
        int64_t stand_in;
    } cases[] = {
        {"the second before the sync began", kNow, kSyncStart, kNow + 86400, kStandIn},
        {"a sync that began on a whole second", kNow, 1799999990.0, kNow + 86400, 1799999989},
        {"no start: the merge's own second", kNow, std::nullopt, kNow + 86400, 1800000000},
        {"a clock set back since the sync began", 1000.5, 5000.0, 87400.5, 1000},
    };
    for (const auto& c : cases) {
        const cloud::FarStamps far = cloud::far_stamps(c.now, c.start);
        EXPECT_EQ(far.latest, c.latest) << c.what;
        EXPECT_EQ(far.stand_in, c.stand_in) << c.what;
    }
}

// A change time the service cannot have meant counts, and is kept, as the stand-in; every other
// one keeps its value and its kind.
TEST(FarStamps, CountAndAreKeptAsTheStandIn) {
    const cloud::FarStamps far = cloud::far_stamps(kNow, kSyncStart);
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        std::optional<Value> local;  // the local row of the same identity; nullopt: a new one
        Value down;
        const char* want;  // the name of the row that ends in the list
        Value stamp;       // and its change time
    } cases[] = {
        {"1e20 beats an older local edit", Value(1700000000), Value(1e20), "A", Value(kStandIn)},
        {"1e308", Value(1700000000), Value(1e308), "A", Value(kStandIn)},
        {"an infinity", Value(1700000000), Value(inf), "A", Value(kStandIn)},
        {"minus infinity", Value(1700000000), Value(-inf), "A", Value(kStandIn)},
        {"no number at all", Value(1700000000), Value(std::nan("")), "A", Value(kStandIn)},
        {"an int beyond 64 bits", Value(1700000000), big("100000000000000000000000000000"), "A", Value(kStandIn)},
        {"the largest 64-bit int", Value(1700000000), Value(INT64_MAX), "A", Value(kStandIn)},
        {"one second more than a day ahead", Value(1700000000), Value(kDayAhead + 1), "A", Value(kStandIn)},
        {"a local edit made while the sync ran wins", Value(kStandIn + 2), Value(1e20), "a", Value(kStandIn + 2)},
        {"a tie with the stand-in keeps the local row", Value(kStandIn), Value(1e20), "a", Value(kStandIn)},
        {"a far stamp on a new identity", std::nullopt, Value(1e20), "A", Value(kStandIn)},
        {"a day ahead is kept as it came", Value(1700000000), Value(kDayAhead), "A", Value(kDayAhead)},
        {"a float a day ahead", Value(1700000000), Value(kNow + 86400), "A", Value(kNow + 86400)},
        {"a recent int stays an int", Value(1700000000), Value(1799999999), "A", Value(1799999999)},
        {"an int far in the past stays as it came", std::nullopt, big("-100000000000000000000000000000"), "A",
         big("-100000000000000000000000000000")},
    };
    for (const auto& c : cases) {
        const Value local = c.local ? Value::list({row("a", "u1", *c.local)}) : Value::list();
        std::optional<Value> got = cloud::merge_in_box_tasks(local, Value::list({row("A", "u1", c.down)}), far);
        ASSERT_TRUE(got) << c.what;
        ASSERT_EQ(got->size(), 1u) << c.what;
        EXPECT_EQ((*got)[0][core::C_TASK_NAME], Value(c.want)) << c.what;
        EXPECT_EQ((*got)[0][core::C_UPDATED_TIME], c.stamp) << c.what;
    }
}

// A later row of the same identity meets the stand-in, not the far stamp it replaced.
TEST(FarStamps, ALaterDuplicateMeetsTheStandIn) {
    const cloud::FarStamps far = cloud::far_stamps(kNow, kSyncStart);
    std::optional<Value> got = cloud::merge_in_box_tasks(
        Value::list(), Value::list({row("x", "u8", Value(1e20)), row("x2", "u8", Value(kStandIn + 1))}), far);
    ASSERT_TRUE(got);
    ASSERT_EQ(got->size(), 1u);
    EXPECT_EQ((*got)[0][core::C_TASK_NAME], Value("x2"));
}

}  // namespace
