#include <gtest/gtest.h>

#include "core/value.h"

using core::BigInt;
using core::Dict;
using core::Value;

namespace {

std::string hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    char buf[4];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

}  // namespace

TEST(BigInt, DecimalAndTwosComplementAgree) {
    // Expected bytes are the minimal little-endian two's complement forms a pickle LONG1 holds.
    struct Case { const char* decimal; const char* le_hex; };
    const Case cases[] = {
        {"0", ""},
        {"1", "01"},
        {"-1", "ff"},
        {"127", "7f"},
        {"128", "8000"},
        {"-128", "80"},
        {"-129", "7fff"},
        {"255", "ff00"},
        {"2147483648", "0000008000"},
        {"-2147483649", "ffffff7fff"},
        {"-549755813888", "0000000080"},
        {"9223372036854775808", "000000000000008000"},
        {"-9223372036854775809", "ffffffffffffff7fff"},
        {"1208925819614629174706176", "0000000000000000000001"},  // 2**80
    };
    for (const auto& c : cases) {
        BigInt b = BigInt::from_decimal(c.decimal);
        EXPECT_EQ(b.to_decimal(), c.decimal);
        EXPECT_EQ(hex(b.to_le_bytes()), c.le_hex) << c.decimal;
        auto bytes = b.to_le_bytes();
        EXPECT_EQ(BigInt::from_le_bytes(bytes.data(), bytes.size()).to_decimal(), c.decimal);
    }
}

TEST(BigInt, Int64BoundsAndErrors) {
    EXPECT_TRUE(BigInt::from_decimal("9223372036854775807").fits_int64());
    EXPECT_TRUE(BigInt::from_decimal("-9223372036854775808").fits_int64());
    EXPECT_FALSE(BigInt::from_decimal("9223372036854775808").fits_int64());
    EXPECT_EQ(BigInt::from_decimal("-9223372036854775808").to_int64(), INT64_MIN);
    EXPECT_EQ(BigInt(INT64_MIN).to_decimal(), "-9223372036854775808");
    EXPECT_EQ(BigInt::from_decimal("+42").to_decimal(), "42");
    EXPECT_EQ(BigInt::from_decimal("-0").to_decimal(), "0");
    for (const char* bad : {"", "-", "1.5", " 1", "1e3", "0x10"})
        EXPECT_THROW(BigInt::from_decimal(bad), std::invalid_argument) << bad;
}

TEST(Value, BigIntsNormaliseToInt64WhenTheyFit) {
    Value small(BigInt::from_decimal("123"));
    EXPECT_FALSE(small.is_big_int());
    EXPECT_EQ(small.as_int(), 123);
    Value big(BigInt::from_decimal("100000000000000000000"));
    EXPECT_TRUE(big.is_int());
    EXPECT_TRUE(big.is_big_int());
    EXPECT_THROW(big.as_int(), std::overflow_error);
    EXPECT_EQ(big.as_int_clamped(), INT64_MAX);
    EXPECT_EQ(Value(BigInt::from_decimal("-100000000000000000000")).as_int_clamped(0, 9), 0);
}

TEST(Value, KindsStayApart) {
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(true), Value(1));
    EXPECT_NE(Value(0), Value(false));
    EXPECT_NE(Value::list({1, 2}), Value::tuple({1, 2}));
    EXPECT_NE(Value(""), Value());
    EXPECT_EQ(Value::list({1, "a", Value::tuple({9, 0, 0})}), Value::list({1, "a", Value::tuple({9, 0, 0})}));
    EXPECT_FALSE(Value(true).is_int());
    EXPECT_FALSE(Value(true).is_number());
    EXPECT_THROW(Value(1).as_str(), std::logic_error);
    EXPECT_THROW(Value("x").items(), std::logic_error);
}

TEST(Value, BooleanTestsDiffer) {
    struct Case { Value v; bool is_true, is_false, truth; };
    const Case cases[] = {
        {Value(true), true, false, true},   {Value(false), false, true, false}, {Value(1), true, false, true},
        {Value(0), false, true, false},     {Value(1.0), true, false, true},    {Value(0.0), false, true, false},
        {Value(2), false, false, true},     {Value(""), false, false, false},   {Value("x"), false, false, true},
        {Value(), false, false, false},     {Value::list(), false, false, false}, {Value::dict(), false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::equals_true(c.v), c.is_true) << c.v.debug_string();
        EXPECT_EQ(core::equals_false(c.v), c.is_false) << c.v.debug_string();
        EXPECT_EQ(core::truthy(c.v), c.truth) << c.v.debug_string();
    }
}

TEST(Value, ContainersAreSharedAndDeepCopyIsIndependent) {
    Value items = Value::list();
    Value record = Value::list({Value(), items});
    Value alias = record;
    alias[1].push_back("专注");
    EXPECT_EQ(record[1].size(), 1u);  // one shared node, as a memo fetch gives

    Value pair = Value::list({items, items});
    Value copy = pair.deep_copy();
    EXPECT_TRUE(copy[0].same_instance(copy[1]));  // sharing inside the value survives
    EXPECT_FALSE(copy[0].same_instance(items));
    copy[0].push_back("x");
    EXPECT_EQ(items.size(), 1u);
    EXPECT_EQ(copy[1].size(), 2u);
}

TEST(Value, ShortTextsAreSingleInstances) {
    EXPECT_TRUE(Value("").same_instance(Value(std::string())));
    EXPECT_TRUE(Value("7").same_instance(Value(std::string("7"))));
    EXPECT_TRUE(Value("é").same_instance(Value(std::string("é"))));
    EXPECT_FALSE(Value("ab").same_instance(Value("ab")));
    EXPECT_FALSE(Value("中").same_instance(Value("中")));
}

TEST(Dict, KeepsFirstInsertionOrderAndReplacesInPlace) {
    Dict d;
    for (int i = 0; i < 40; ++i) d.set("k" + std::to_string(i), i);  // past the hashed-index size
    d.set("k3", "replaced");
    EXPECT_EQ(d.size(), 40u);
    EXPECT_EQ(d.entries()[3].second, Value("replaced"));
    EXPECT_TRUE(d.erase("k0"));
    EXPECT_FALSE(d.contains("k0"));
    EXPECT_EQ(d.at("k39"), Value(39));
    EXPECT_EQ(d.entries().front().first, "k1");
    EXPECT_THROW(d.at("missing"), std::out_of_range);
    d["new"] = 1;
    EXPECT_EQ(d.entries().back().first, "new");
}

TEST(Slot, ShortRowsReadAsEmptyText) {
    Value row = Value::list({"name", "待处理"});
    EXPECT_TRUE(core::is_empty_text(core::slot(row, 19)));
    core::set_slot(row, 5, "note");
    EXPECT_EQ(row.size(), 6u);
    EXPECT_TRUE(core::is_empty_text(row[4]));
    EXPECT_EQ(row[5], Value("note"));
}
