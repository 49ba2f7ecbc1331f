// What the refresh may skip: rows that are the same nodes, unchanged, in the same order.
#include "core/rows_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

using core::Value;

TEST(RowsWatch, SeesEveryChangeOfARowOrOfTheirOrder) {
    Value rows = Value::list({Value::list({"a"}), Value::list({"b"}), Value::list({"c"})});
    core::RowsWatch watch;
    EXPECT_FALSE(watch.same(rows));  // nothing seen yet
    EXPECT_TRUE(watch.same(rows));
    EXPECT_FALSE(watch.same(rows.deep_copy()));  // other nodes, equal values
    EXPECT_FALSE(watch.same(rows));               // the watch had moved on to the copy
    EXPECT_TRUE(watch.same(rows));
    core::set_slot(rows[1], 0, Value("B"));
    EXPECT_FALSE(watch.same(rows));
    EXPECT_TRUE(watch.same(rows));
    std::swap(rows.items()[0], rows.items()[2]);
    EXPECT_FALSE(watch.same(rows));
    rows.push_back(Value::list());
    EXPECT_FALSE(watch.same(rows));
    rows.items().pop_back();
    EXPECT_FALSE(watch.same(rows));
    EXPECT_TRUE(watch.same(rows));
    // A list holding the very same rows is the same.
    EXPECT_TRUE(watch.same(Value::list(rows.items())));
}

TEST(RowsWatch, ARowThatIsNoContainerIsNeverTakenAsTheSame) {
    Value rows = Value::list({Value::list({"a"}), Value(3)});
    core::RowsWatch watch;
    watch.same(rows);
    EXPECT_FALSE(watch.same(rows));
    EXPECT_FALSE(watch.same(Value(7)));
    rows.items().pop_back();
    watch.same(rows);
    EXPECT_TRUE(watch.same(rows));
}

TEST(RowsWatch, ARowChangedWhenTwoToThe32StampsHaveGoneIsSeen) {
    Value rows = Value::list({Value::list({"a"})});
    core::RowsWatch watch;
    watch.same(rows);
    Value row = std::as_const(rows)[0];
    const uint64_t was = row.change_stamp();
    // The change draws the first stamp after 2^32 more were handed out.
    const uint64_t now = core::skip_change_stamps_for_tests(0);
    core::skip_change_stamps_for_tests(was + (uint64_t(1) << 32) - now);
    row.push_back(Value("b"));
    EXPECT_FALSE(watch.same(rows));
}
