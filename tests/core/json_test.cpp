/*
 * Checks the JSON writer and reader, first with fixed tables and then against Python's json
 * module. For the second part, RandomValue makes values from a fixed seed, python_literal turns
 * each into one line of Python source, and python3 evaluates and dumps them. Its output lines are
 * compared with json::dump in the same order, and each text is also parsed and dumped again. The
 * comparison is skipped where python3 cannot be run.
 */
#include "core/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>

#include "scratch.h"

using core::BigInt;
using core::List;
using core::Value;
namespace json = core::json;

namespace {

TEST(JsonFloat, MatchesPythonRepr) {
    // Expected texts are python3's repr of the same doubles.
    struct Case { double d; const char* text; };
    const Case cases[] = {
        {12.25, "12.25"},
        {1500.0, "1500.0"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {1e-05, "1e-05"},
        {1.5e-05, "1.5e-05"},
        {2.5e-07, "2.5e-07"},
        {1e+16, "1e+16"},
        {1e+22, "1e+22"},
        {9999999999999998.0, "9999999999999998.0"},
        {1234567890123456.0, "1234567890123456.0"},
        {1e15, "1000000000000000.0"},
        {123456789012345678.0, "1.2345678901234568e+17"},
        {0.1, "0.1"},
        {-1.5, "-1.5"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {100.0, "100.0"},
        {12345678.9, "12345678.9"},
        {1583398800.5, "1583398800.5"},
        {5e-324, "5e-324"},
        {1.7976931348623157e+308, "1.7976931348623157e+308"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json::format_float(c.d), c.text);
        EXPECT_EQ(json::dump(Value(c.d)), c.text);
    }
}

TEST(JsonFloat, NonFiniteIsWrittenAsNullSoTheFileStaysReadable) {
    // The number is lost for good: null reads back as none, not as a float.
    EXPECT_EQ(json::dump(Value::list({std::numeric_limits<double>::infinity(), -HUGE_VAL, std::nan("")})),
              "[null, null, null]");
}

// Everything outside space to ~ is escaped, including 0x7f. Code points above U+FFFF become a
// surrogate pair: U+1F345 minus 0x10000 is 0xF345, whose upper ten bits give d83c and lower ten
// bits df45.
TEST(JsonDump, EscapesLikePython) {
    struct Case { const char* text; const char* json; };
    const Case cases[] = {
        {"中", R"("\u4e2d")"},
        {"\"", R"("\"")"},
        {"\\", R"("\\")"},
        {"a\nb", R"("a\nb")"},
        {"\b\f\r\t", R"("\b\f\r\t")"},
        {"\U0001F345", R"("\ud83c\udf45")"},
        {"\x7f", R"("\u007f")"},
        {"\x01\x1f", R"("\u0001\u001f")"},
        {"/", R"("/")"},
        {"é•", R"("\u00e9\u2022")"},
        {"plain ~ text", R"("plain ~ text")"},
    };
    for (const auto& c : cases) EXPECT_EQ(json::dump(Value(c.text)), c.json) << c.text;
    // The length is given because a plain C string would end at the zero byte.
    EXPECT_EQ(json::dump(Value(std::string("a\0b", 3))), R"("a\u0000b")");
}

// Each bad byte gives its own replacement, so the three-byte surrogate yields three. The literal
// is split after \xff because the b that follows would otherwise be read as another hex digit.
TEST(JsonDump, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    // An encoded surrogate (ED A0 80) too: a lone \ud800 would not read back.
    EXPECT_EQ(json::dump(Value(std::string("a\xff" "b\xed\xa0\x80"))), R"("a\ufffdb\ufffd\ufffd\ufffd")");
    // The first two bytes of a three-byte character, cut off by the end of the text, also count
    // one by one.
    EXPECT_EQ(json::dump(Value(std::string("\xe4\xb8"))), R"("\ufffd\ufffd")");
}

TEST(JsonDump, ContainersAndScalars) {
    core::Dict d;
    d.set("b", 1);
    d.set("a", Value::tuple({true, false, Value()}));
    // Keys keep the order in which they were set, not sorted order, and a tuple is written as an
    // array.
    EXPECT_EQ(json::dump(Value::dict(d)), R"({"b": 1, "a": [true, false, null]})");
    EXPECT_EQ(json::dump(Value::list()), "[]");
    EXPECT_EQ(json::dump(Value::dict()), "{}");
    // The magnitude of INT64_MIN does not fit in int64_t, so a writer that negates first would
    // fail here.
    EXPECT_EQ(json::dump(Value(INT64_MIN)), "-9223372036854775808");
}

TEST(JsonDump, RecordIsOneAsciiLine) {
    Value rec = Value::list({1583398800.0, 1583400300.0, 1500, Value::list({Value::list({"写周报 \"v2\"\n", Value()})}),
                             1500, 0, 1583398800.0});
    // The newline inside the text is escaped, which keeps the record on one line. Integers and
    // floats stay distinct: 1500 has no point, 1583398800.0 does.
    EXPECT_EQ(json::dump(Value::list({rec})),
              R"([[1583398800.0, 1583400300.0, 1500, [["\u5199\u5468\u62a5 \"v2\"\n", null]], 1500, 0, 1583398800.0]])");
}

TEST(JsonDump, CircularValueThrowsInsteadOfOverflowingTheStack) {
    Value loop = Value::list();
    // The pushed copy shares its items with the original, so the list now contains itself.
    loop.push_back(loop);
    EXPECT_THROW(json::dump(loop), std::invalid_argument);
    loop.items().clear();  // break the cycle

    Value deep = Value::list();
    // The starting list plus 999 wrappers makes 1000 levels, which must still be accepted; two
    // brackets each give the 2000 characters.
    for (int i = 0; i < 999; ++i) deep = Value::list({deep});
    EXPECT_EQ(json::dump(deep).size(), 2000u);
}

TEST(JsonRoundTrip, KindsSurvive) {
    BigInt two80 = BigInt::from_decimal("1208925819614629174706176");
    // Mixes values that are easily confused, such as 0 with 0.0 and 1.0 with true, and integers on
    // both sides of the 64-bit limit.
    Value v = Value::list({0, 0.0, -1, 1.0, true, Value(), "0", Value(two80),
                           Value(BigInt::from_decimal("-18446744073709551616")), Value(INT64_MAX)});
    std::string text = json::dump(v);
    EXPECT_EQ(text, "[0, 0.0, -1, 1.0, true, null, \"0\", 1208925819614629174706176, -18446744073709551616, "
                    "9223372036854775807]");
    Value back = json::parse(text);
    EXPECT_EQ(back, v);
    // The kinds are checked separately so that the test does not depend on how == treats 0 against
    // 0.0 or 1 against true.
    EXPECT_TRUE(back[0].is_int());
    EXPECT_TRUE(back[1].is_float());
    EXPECT_TRUE(back[4].is_bool());
    EXPECT_TRUE(back[7].is_big_int());
}

TEST(JsonParse, ValidTexts) {
    // Input, then our dump of what was read.
    struct Case { const char* in; const char* out; };
    // -0 is an integer and loses its sign, while -0.0 keeps it. A repeated key takes the last
    // value but stays at its first position, so a, b, a gives a: 3 before b: 2. Infinities show as
    // null only because dump writes them that way.
    const Case cases[] = {
        {" [ 1 ,2.5e3, -0, -0.0, 1E2 ] ", "[1, 2500.0, 0, -0.0, 100.0]"},
        {"18446744073709551615", "18446744073709551615"},
        {"[18446744073709551616, -9223372036854775809]", "[18446744073709551616, -9223372036854775809]"},
        {"[123456789012345678901234567890123456789]", "[123456789012345678901234567890123456789]"},
        {"-123456789012345678901234567890", "-123456789012345678901234567890"},
        {"[1e400, -1e400, 1e-400]", "[null, null, 0.0]"},  // read as +-inf like Python
        {"[1e00000000000000000000001]", "[10.0]"},
        {R"({"a": 1, "b": 2, "a": 3})", R"({"a": 3, "b": 2})"},
        {R"({"k": {"x": [null, true, false]}})", R"({"k": {"x": [null, true, false]}})"},
        {R"("\u00e9\ud83c\udf45\/\u0000")", R"("\u00e9\ud83c\udf45/\u0000")"},
        {"\"\xe4\xb8\xad\"", R"("\u4e2d")"},
        {"\"x\"", "\"x\""},
        {"null", "null"},
        {"[[[]]]", "[[[]]]"},
    };
    for (const auto& c : cases) {
        // Catching here reports the failing input and lets the remaining cases run.
        try {
            EXPECT_EQ(json::dump(json::parse(c.in)), c.out) << c.in;
        } catch (const json::ParseError& e) {
            ADD_FAILURE() << c.in << ": " << e.what();
        }
    }
}

TEST(JsonParse, InvalidTextsThrow) {
    // The entries are std::string so that the last one keeps its trailing zero byte; without it,
    // [1] would be valid.
    const std::string cases[] = {
        "", " ", "[1,]", "[1 2]", "[1,2", "[1]]", "[1] 2", "1 2", "[1]x", "{\"a\" 1}", "{\"a\":1,}", "{1:2}",
        "tru", "nul", "nulll", "\"abc", "01", "[01]", "-01", "1.", ".5", "1e", "+1", "[-]", "[12345678901234567890123x]",
        "NaN", "[Infinity]", "\"\\x\"", "[\"a\tb\"]", "\"\\ud800\"",
        "\xEF\xBB\xBF[]",          // a BOM is the caller's business
        "[\"\xff\"]",              // not UTF-8
        "[\"\xc0\xaf\"]",          // overlong
        "[\"\xed\xa0\x80\"]",      // encoded surrogate
        std::string("[1]\0", 4),
    };
    for (const auto& c : cases) EXPECT_THROW(json::parse(c), json::ParseError) << c;
}

// Python's writer puts NaN and Infinity into a file for non-finite floats; its reader takes them.
TEST(JsonParse, NonFiniteConstantsWhenAsked) {
    json::Limits limits;
    limits.non_finite_constants = true;
    // The integer 2^64 sits among the constants to check that both special forms can be read from
    // one text.
    const Value v = json::parse("[NaN, Infinity, -Infinity, [ NaN ], 18446744073709551616, {\"k\": NaN}, 1.5]", limits);
    ASSERT_EQ(v.size(), 7u);
    // NaN is not equal to itself, so it cannot be compared with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(v[0].as_float()));
    EXPECT_EQ(v[1].as_float(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(v[2].as_float(), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(v[3][0].as_float()));
    EXPECT_EQ(v[4], Value(BigInt::from_decimal("18446744073709551616")));
    EXPECT_TRUE(std::isnan(v[5].as_dict().at("k").as_float()));
    EXPECT_EQ(v[6], Value(1.5));
    EXPECT_TRUE(std::isnan(json::parse("NaN", limits).as_float()));
    // Inside quotes the same words are ordinary text and must not be converted.
    EXPECT_EQ(json::dump(json::parse("[1, \"NaN\", \"Infinity\"]", limits)), "[1, \"NaN\", \"Infinity\"]");

    // Only the exact spellings count, and a minus sign is accepted before Infinity but not before
    // NaN.
    for (const char* bad : {"[nan]", "[NaNa]", "[Inf]", "[-NaN]", "[+Infinity]", "[Infinity1]", "[NaN,]", "[NaN NaN]", "[NaN"})
        EXPECT_THROW(json::parse(bad, limits), json::ParseError) << bad;
    // Without the option they stay invalid.
    EXPECT_THROW(json::parse("[1.5, NaN]"), json::ParseError);
}

TEST(JsonParse, DepthLimit) {
    // Only containers count towards the limit: the 1 inside three of them is fine, but a fourth
    // container is refused even when empty.
    json::Limits limits{3};
    EXPECT_NO_THROW(json::parse("[[{\"a\": 1}]]", limits));
    EXPECT_THROW(json::parse("[[[[1]]]]", limits), json::ParseError);
    EXPECT_THROW(json::parse("[[{\"a\": []}]]", limits), json::ParseError);
    // The big-integer path has the same limit.
    EXPECT_NO_THROW(json::parse("[[[18446744073709551616]]]", limits));
    EXPECT_THROW(json::parse("[[[[18446744073709551616]]]]", limits), json::ParseError);
    // With the default limits, extreme nesting must end in a ParseError instead of exhausting the
    // stack.
    EXPECT_THROW(json::parse(std::string(100000, '[') + std::string(100000, ']')), json::ParseError);
}

// ---------------------------------------------------------------- python3 as the oracle

struct RandomValue {
    // Seeded by the caller, so a failing value comes up again on the next run.
    std::mt19937_64 rng;

    // Gives 0 to n - 1; n must not be zero. The slight bias of the modulo does not matter for test
    // data.
    uint64_t below(uint64_t n) { return rng() % n; }

    // Encodes whatever it is given, so the caller must keep surrogates out. For U+00E9 the
    // two-byte branch gives C3 from the upper bits and A9 from the lower six.
    std::string utf8(char32_t c) {
        std::string s;
        if (c < 0x80) s += char(c);
        else if (c < 0x800) s += {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
        else if (c < 0x10000) s += {char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
        else s += {char(0xF0 | c >> 18), char(0x80 | (c >> 12 & 0x3F)), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
        return s;
    }

    // Picks a range first so that control characters and each UTF-8 length turn up often. The
    // ranges leave out D800 to DFFF, since an encoded surrogate is not valid UTF-8 and would be
    // replaced on writing.
    char32_t code_point() {
        switch (below(6)) {
        case 0: return char32_t(below(0x20));
        case 1: return char32_t(0x20 + below(0x60));
        case 2: return char32_t(0x80 + below(0x780));
        case 3: return char32_t(0x4E00 + below(0x5000));
        case 4: return char32_t(0x10000 + below(0x100000));
        default: { char32_t c = char32_t(0xE000 + below(0x2000)); return c; }
        }
    }

    std::string text() {
        std::string s;
        // Zero to seven code points. The test comes before the decrement, so the unsigned counter
        // stops correctly at zero.
        for (size_t n = below(8); n-- > 0;) s += utf8(code_point());
        return s;
    }

    double number() {
        switch (below(4)) {
        case 0: {
            double d;
            // Random bits reach every exponent, including subnormals. Infinity and NaN are drawn
            // again because dump writes null for them where Python writes its own constants.
            do {
                uint64_t bits = rng();
                std::memcpy(&d, &bits, 8);
            } while (!std::isfinite(d));
            return d;
        }
        // Two-decimal values from -10000.00 to 9999.99.
        case 1: return double(int64_t(rng() % 2000000) - 1000000) / 100.0;
        // Scales a small integer by a power of two from -60 to 59, giving exact doubles on both
        // sides of the switch to exponent notation.
        case 2: return std::ldexp(double(rng() % 1000), int(below(120)) - 60);
        default: return 1.6e9 + double(rng() % 100000000) / 1000.0;
        }
    }

    Value scalar() {
        switch (below(8)) {
        case 0: return Value();
        case 1: return Value(bool(below(2)));
        case 2: return Value(int64_t(rng()));
        case 3: return Value(int64_t(below(3000)) - 1500);
        case 4: {
            std::string digits = below(2) ? "-" : "";
            digits += char('1' + below(9));
            // With the leading nonzero digit this makes 20 to 49 digits. Even the smallest, 10^19,
            // is above INT64_MAX, so the result always needs a BigInt.
            for (size_t n = 19 + below(30); n-- > 0;) digits += char('0' + below(10));
            return Value(BigInt::from_decimal(digits));
        }
        case 5:
        case 6: return Value(number());
        default: return Value(text());
        }
    }

    Value any(int depth) {
        // Containers can start at depths 0 to 3 only, which bounds the recursion; before that, one
        // draw in three still ends in a scalar.
        if (depth > 3 || below(3) == 0) return scalar();
        List items;
        for (size_t n = below(5); n-- > 0;) items.push_back(any(depth + 1));
        switch (below(3)) {
        case 0: return Value::list(std::move(items));
        case 1: return Value::tuple(std::move(items));
        default: {
            core::Dict d;
            for (auto& x : items) d.set(text(), x);
            return Value::dict(std::move(d));
        }
        }
    }
};

// The value as a Python expression, built independently of the JSON writer.
std::string python_literal(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::None: return "None";
    case Value::Kind::Bool: return v.as_bool() ? "True" : "False";
    // to_big covers small and big integers alike, so one branch serves both.
    case Value::Kind::Int: return v.to_big().to_decimal();
    case Value::Kind::Float: {
        char buf[64];
        // Hexadecimal floating point is exact, so Python gets the same double without relying on
        // any decimal rounding.
        std::snprintf(buf, sizeof buf, "float.fromhex('%a')", v.as_float());
        return buf;
    }
    // Every code point is written as \U with eight hex digits. Quotes, backslashes and newlines
    // therefore need no special care, and the literal stays on one line, as the line-by-line
    // reader in the oracle script requires.
    case Value::Kind::Str: {
        std::string out = "'";
        std::u32string cps;
        const std::string& s = v.as_str();
        for (size_t i = 0; i < s.size();) {
            unsigned char b = s[i];
            // The lead byte alone decides the length, and the following bytes are read unchecked,
            // so the text must be valid UTF-8.
            int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            char32_t c = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
            // Each continuation byte adds six bits: C3 A9 starts as 3, then 3 << 6 | 0x29 gives
            // 0xE9.
            for (int k = 1; k < len; ++k) c = c << 6 | (s[i + k] & 0x3F);
            i += len;
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\U%08x", unsigned(c));
            out += buf;
        }
        return out + "'";
    }
    case Value::Kind::List:
    case Value::Kind::Tuple: {
        std::string out = v.is_list() ? "[" : "(";
        // The comma after each item is needed for one-item tuples: (1,) is a tuple in Python, but
        // (1) is just 1.
        for (const Value& x : v.items()) out += python_literal(x) + ",";
        return out + (v.is_list() ? "]" : ")");
    }
    case Value::Kind::Dict: {
        std::string out = "{";
        // The key is wrapped in a Value so that it goes through the same string branch.
        for (const auto& [k, x] : v.as_dict()) out += python_literal(Value(k)) + ":" + python_literal(x) + ",";
        return out + "}";
    }
    }
    return "?";
}

// Runs an empty program; a nonzero status means that python3 is missing or does not start.
bool have_python() { return std::system("python3 -c pass >/dev/null 2>&1") == 0; }

TEST(JsonOracle, DumpEqualsPythonJsonDumps) {
    if (!have_python()) GTEST_SKIP() << "python3 not found";
    ScratchDir dir;
    RandomValue gen{std::mt19937_64(20240601)};
    std::vector<Value> values;
    {
        // The enclosing block closes the stream, so all lines are on disk before Python opens the
        // file.
        std::ofstream in(dir / "values.txt");
        for (int i = 0; i < 300; ++i) {
            values.push_back(gen.any(0));
            in << python_literal(values.back()) << "\n";
        }
    }
    // Prints one line for each input line; json.dumps escapes newlines, so no value spreads over
    // two.
    const std::string script = "import json, sys\n"
                               "for line in open(sys.argv[1]):\n"
                               "    print(json.dumps(eval(line)))\n";
    // The temporary stream is closed at the end of this statement, before the command runs.
    std::ofstream(dir / "oracle.py") << script;
    std::string cmd = "python3 " + (dir / "oracle.py").string() + " " + (dir / "values.txt").string() + " > " +
                      (dir / "out.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream out(dir / "out.txt");
    std::string expected;
    for (const Value& v : values) {
        // Output line n belongs to value n. If a line is missing the test stops, since the old
        // text in expected would be compared again.
        ASSERT_TRUE(std::getline(out, expected));
        std::string ours = json::dump(v);
        EXPECT_EQ(ours, expected) << v.debug_string();
        // Reading back gives the same value, tuples as lists.
        EXPECT_EQ(json::dump(json::parse(ours)), ours);
    }
}

}  // namespace
