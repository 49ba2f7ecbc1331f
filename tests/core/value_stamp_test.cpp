// Change stamps: what a cache of derived data may rely on.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "core/value.h"

using core::Value;

TEST(ChangeStamp, ReadsKeepItAndEveryWritingAccessDrawsANewOne) {
    Value row = Value::list({"a", "b"});
    const Value& view = row;
    const uint64_t first = row.change_stamp();
    EXPECT_NE(first, 0u);
    (void)view.items();
    (void)view[0];
    (void)core::slot(view, 1);
    (void)view.size();
    EXPECT_EQ(row.change_stamp(), first);

    std::set<uint64_t> seen{first};
    core::set_slot(row, 5, Value("x"));
    EXPECT_TRUE(seen.insert(row.change_stamp()).second);
    row[0] = Value("c");
    EXPECT_TRUE(seen.insert(row.change_stamp()).second);
    row.push_back(Value(1));
    EXPECT_TRUE(seen.insert(row.change_stamp()).second);
    (void)row.items();
    EXPECT_TRUE(seen.insert(row.change_stamp()).second);

    Value map = Value::dict();
    const uint64_t m = map.change_stamp();
    map.as_dict().set("k", Value(1));
    EXPECT_NE(map.change_stamp(), m);
}

TEST(ChangeStamp, SharedNodeSharesItACopyGetsItsOwn) {
    Value row = Value::list({Value::list({1})});
    Value same = row;
    EXPECT_EQ(same.change_stamp(), row.change_stamp());
    Value copy = row.deep_copy();
    EXPECT_NE(copy.change_stamp(), row.change_stamp());
    // An inner change leaves the outer node's stamp: the caller looks at what it reads.
    const uint64_t outer = row.change_stamp();
    const Value& view = row;
    Value inner = view[0];
    inner.push_back(Value(2));
    EXPECT_EQ(row.change_stamp(), outer);
}

TEST(ChangeStamp, ScalarsAndTextsHaveNone) {
    EXPECT_EQ(Value().change_stamp(), 0u);
    EXPECT_EQ(Value(3).change_stamp(), 0u);
    EXPECT_EQ(Value("text that is long enough").change_stamp(), 0u);
}

TEST(ChangeStamp, NeverDrawnTwiceAcrossThreads) {
    std::vector<std::vector<uint64_t>> drawn(4);
    std::vector<std::thread> threads;
    for (auto& out : drawn)
        threads.emplace_back([&out] {
            Value v = Value::list();
            for (int i = 0; i < 70000; ++i) {
                v.push_back(Value(i));  // past one block of stamps
                out.push_back(v.change_stamp());
            }
        });
    for (auto& t : threads) t.join();
    std::set<uint64_t> all;
    size_t count = 0;
    for (const auto& out : drawn) {
        all.insert(out.begin(), out.end());
        count += out.size();
    }
    EXPECT_EQ(all.size(), count);
    EXPECT_EQ(all.count(0u), 0u);
}

TEST(ChangeStamp, KeepRisingWhereThirtyTwoBitsEnd) {
    // Stamps handed out to two short of 2^32, as weeks of threads taking a block each come to.
    const uint64_t now = core::skip_change_stamps_for_tests(0);
    core::skip_change_stamps_for_tests((((now >> 32) + 1) << 32) - 2 - now);
    Value row = Value::list();
    uint64_t last = row.change_stamp();
    for (int i = 0; i < 4; ++i) {
        row.push_back(Value(i));
        EXPECT_GT(row.change_stamp(), last) << i;
        last = row.change_stamp();
    }
}
