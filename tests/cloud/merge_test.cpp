#include "cloud/sync_merge.h"

#include <gtest/gtest.h>

#include "core/constants.h"
#include "sync_rows.h"

namespace {

using core::Value;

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
        std::optional<Value> got = cloud::merge_in_box_tasks(c.local, c.download);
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
    std::optional<Value> got = cloud::merge_in_box_tasks(local, Value::list({down}));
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
    std::optional<Value> got = cloud::merge_in_box_tasks(local, Value::list({row("A", "u1", Value(200))}));
    ASSERT_TRUE(got);
    EXPECT_EQ(names(*got), "A a2");
}

TEST(Merge, BigStampsCompareExactly) {
    Value local = Value::list({row("a", "u1", Value(core::BigInt::from_decimal("100000000000000000000001")))});
    std::optional<Value> got = cloud::merge_in_box_tasks(
        local, Value::list({row("A", "u1", Value(core::BigInt::from_decimal("100000000000000000000002")))}));
    ASSERT_TRUE(got);
    EXPECT_EQ(names(*got), "A");
}

}  // namespace
