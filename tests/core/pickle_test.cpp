// The pickle codec against CPython's own output. The fixtures under data/pickle/ are written by
// make_fixtures.py there (run with python3, outputs checked in); each value built here is the twin
// of one built in that script.
#include "core/pickle.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <unistd.h>

#include "../scratch_dir.h"

namespace {

using core::BigInt;
using core::Dict;
using core::List;
using core::Value;
using core::pickle::decode;
using core::pickle::DecodeError;
using core::pickle::encode;
using core::pickle::Limits;

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/pickle/" + name, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + name);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string hex(std::string_view bytes) {
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int x : b) s.push_back(char(x));
    return s;
}

// A pickle written as tokens separated by spaces: "xNN" is one byte in hex, a token in double
// quotes is its text, any other token stands for its own bytes (an opcode character, or a text
// line with its end of line).
std::string pk(std::string_view src) {
    std::string out;
    for (size_t i = 0; i < src.size();) {
        if (src[i] == ' ') {
            ++i;
            continue;
        }
        if (src[i] == '"') {
            size_t j = src.find('"', i + 1);
            out.append(src.substr(i + 1, j - i - 1));
            i = j + 1;
            continue;
        }
        size_t j = std::min(src.find(' ', i), src.size());
        std::string_view tok = src.substr(i, j - i);
        if (tok.size() == 3 && tok[0] == 'x' && std::isxdigit(uint8_t(tok[1])) && std::isxdigit(uint8_t(tok[2])))
            out.push_back(char(std::stoi(std::string(tok.substr(1)), nullptr, 16)));
        else
            out.append(tok);
        i = j;
    }
    return out;
}

Value big(const char* decimal) { return Value(BigInt::from_decimal(decimal)); }

Value le(std::vector<uint8_t> b) { return Value(BigInt::from_le_bytes(b.data(), b.size())); }

Value text_of(size_t n, char c) { return Value(std::string(n, c)); }

std::string repeat(std::string_view s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

// Same bytes as CPython's pickle.dumps(protocol=5), and decoding gives the value back.
void expect_python_bytes(const Value& v, const std::string& name) {
    std::string want = fixture(name + ".p5.pkl");
    std::string got = encode(v);
    ASSERT_EQ(got.size(), want.size()) << name;
    EXPECT_TRUE(got == want) << name << "\n ours:   " << hex(got.substr(0, 400)) << "\n python: " << hex(want.substr(0, 400));
    EXPECT_EQ(decode(want), v) << name;
}

void expect_rejected(const std::string& data, const std::string& why) {
    EXPECT_THROW(decode(data), DecodeError) << why << ": " << hex(data.substr(0, 64));
}

// ---------------------------------------------------------------- twins of the Python values

Value settings86() {
    Value m = Value::dict();
    m.as_dict().set("tomato_length", 25);
    m.as_dict().set("mute", false);
    m.as_dict().set("start_work_time", Value::tuple({9, 0, 0}));
    m.as_dict().set("local_folders", Value::dict());
    return m;
}

Value int_list(int n) {
    List items;
    for (int i = 0; i < n; ++i) items.push_back(i);
    return Value::list(std::move(items));
}

Value int_map(int n) {
    Value m = Value::dict();
    for (int i = 0; i < n; ++i) m.as_dict().set("k" + std::to_string(i), i);
    return m;
}

Value big_ints() {
    std::vector<uint8_t> p2039(254, 0), n2039(254, 0), m2040(255, 0xFF), n2040(255, 0);
    p2039.push_back(0x80);
    p2039.push_back(0x00);
    n2039.push_back(0x80);
    m2040.push_back(0x00);
    n2040.push_back(0xFF);
    return Value::list({Value(INT64_MAX), Value(INT64_MIN), big("9223372036854775808"), big("-9223372036854775809"),
                        big("18446744073709551616"), big("1267650600228229401496703205376"),
                        big("-1267650600228229401496703205376"), le(p2039), le(n2039), le(m2040), le(n2040), 127, 128,
                        -128, -129, 255, 256, 65535, 65536, -32768, 2147483647, Value(int64_t(-2147483648LL)),
                        Value(int64_t(2147483648LL)), Value(int64_t(-2147483649LL)), 0, Value(int64_t(4294967296LL)),
                        Value(int64_t(-1099511627776LL))});
}

Value floats() {
    return Value::list({0.0, -0.0, 1.5, -2.25e300, std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), 5e-324, 1e16, 0.1,
                        std::numeric_limits<double>::quiet_NaN()});
}

Value mixed() {
    Value folders = Value::dict();
    folders.as_dict().set("工作", "/home/u/工作");
    Value m = Value::dict();
    Dict& d = m.as_dict();
    d.set("tomato_length", 40);
    d.set("start_work_time", Value::tuple({9, 30, 0}));
    d.set("empty", Value::tuple());
    d.set("one", Value::tuple({"x"}));
    d.set("four", Value::tuple({1, 2, 3, 4}));
    d.set("local_folders", folders);
    return Value::list({
        Value::list({"任务 一", "待处理", "5", "", Value(), true, false, 1700000000, 3.25,
                     Value(std::string("a\\b\nc\r\x1a\0", 8)), "é", "🍅 tomato", "\xED\xA0\x80 lone",
                     big("1180591620717411303424"), big("-36893488147419103232"), -7, 255, 256, 65536, -1.5e-7}),
        m,
        Value::list(),
        Value::dict(),
    });
}

// ---------------------------------------------------------------- the Part's byte vectors

TEST(PickleEncode, SettingsExampleOfThePart) {
    const std::string part =
        "80 05 95 4B 00 00 00 00 00 00 00 7D 94 28 8C 0D 74 6F 6D 61 74 6F 5F 6C 65 6E 67 74 68 94 4B 19 8C 04 6D "
        "75 74 65 94 89 8C 0F 73 74 61 72 74 5F 77 6F 72 6B 5F 74 69 6D 65 94 4B 09 4B 00 4B 00 87 94 8C 0D 6C 6F "
        "63 61 6C 5F 66 6F 6C 64 65 72 73 94 7D 94 75 2E";
    std::string got = encode(settings86());
    EXPECT_EQ(got.size(), 86u);
    EXPECT_EQ(hex(got), part);
    expect_python_bytes(settings86(), "settings86");
}

TEST(PickleEncode, IntegerAndFloatVectorsOfThePart) {
    struct Case {
        Value v;
        const char* opcode_bytes;
        const char* name;
    };
    const Case cases[] = {
        {25, "4B 19", "int_25"},
        {300, "4D 2C 01", "int_300"},
        {65536, "4A 00 00 01 00", "int_65536"},
        {-1, "4A FF FF FF FF", "int_m1"},
        {Value(int64_t(2147483648LL)), "8A 05 00 00 00 80 00", "int_2147483648"},
        {3.25, "47 40 0A 00 00 00 00 00 00", "float_3_25"},
    };
    for (const Case& c : cases) {
        std::string got = encode(c.v);
        EXPECT_NE(hex(got).find(c.opcode_bytes), std::string::npos) << c.name << ": " << hex(got);
        expect_python_bytes(c.v, c.name);
    }
    // A payload under 4 bytes stands unframed.
    EXPECT_EQ(hex(encode(25)), "80 05 4B 19 2E");
}

TEST(PickleEncode, EmptyContainers) {
    EXPECT_EQ(hex(encode(Value::list())), "80 05 5D 94 2E");
    EXPECT_EQ(hex(encode(Value::dict())), "80 05 7D 94 2E");
    EXPECT_EQ(hex(encode(Value::tuple())), "80 05 29 2E");
    expect_python_bytes(Value::list(), "empty_list");
    expect_python_bytes(Value::dict(), "empty_map");
}

// ---------------------------------------------------------------- batches, texts, frames

TEST(PickleEncode, ListBatches) {
    expect_python_bytes(int_list(1000), "list_1000");
    expect_python_bytes(int_list(1001), "list_1001");
    // 1000 elements end with one APPENDS; 1001 have a second batch of one element.
    std::string b1000 = encode(int_list(1000)), b1001 = encode(int_list(1001));
    EXPECT_EQ(hex(b1000.substr(b1000.size() - 5)), "4D E7 03 65 2E");
    EXPECT_EQ(hex(b1001.substr(b1001.size() - 7)), "65 28 4D E8 03 65 2E");
    EXPECT_EQ(hex(encode(Value::list({7}))), "80 05 95 06 00 00 00 00 00 00 00 5D 94 4B 07 61 2E");
}

TEST(PickleEncode, MapBatches) {
    expect_python_bytes(int_map(1000), "map_1000");
    expect_python_bytes(int_map(1001), "map_1001");
    expect_python_bytes(int_map(2000), "map_2000");
    std::string b1000 = encode(int_map(1000));
    EXPECT_EQ(hex(b1000.substr(b1000.size() - 4)), "75 28 75 2E");  // the further empty batch
    Value one = Value::dict();
    one.as_dict().set("k", 1);
    EXPECT_EQ(hex(encode(one)), "80 05 95 0A 00 00 00 00 00 00 00 7D 94 8C 01 6B 94 4B 01 73 2E");
}

TEST(PickleEncode, TextSizes) {
    for (size_t n : {255, 256, 65535, 65536}) expect_python_bytes(text_of(n, 'a'), "text_" + std::to_string(n));
    expect_python_bytes(Value(repeat("时", 85)), "text_cjk_255");
    expect_python_bytes(Value(repeat("时", 86)), "text_cjk_258");
    EXPECT_EQ(uint8_t(encode(text_of(255, 'a'))[11]), 0x8C);  // SHORT_BINUNICODE inside a frame
    EXPECT_EQ(uint8_t(encode(text_of(256, 'a'))[11]), 0x58);  // BINUNICODE
    // 65536 bytes: no frame at all (the MEMOIZE and STOP after it are too short for one).
    std::string big_text = encode(text_of(65536, 'a'));
    EXPECT_EQ(hex(big_text.substr(0, 7)), "80 05 58 00 00 01 00");
    EXPECT_EQ(hex(big_text.substr(big_text.size() - 2)), "94 2E");
}

// The frames of a protocol 5 file: each header's offset and payload length.
std::vector<std::pair<size_t, size_t>> frames_of(const std::string& b) {
    std::vector<std::pair<size_t, size_t>> out;
    for (size_t i = 2; i < b.size();) {
        if (uint8_t(b[i]) != 0x95) break;
        size_t len = 0;
        for (int k = 0; k < 8; ++k) len |= size_t(uint8_t(b[i + 1 + k])) << (8 * k);
        out.emplace_back(i, len);
        i += 9 + len;
    }
    return out;
}

TEST(PickleEncode, FrameSplits) {
    List rows;
    for (int i = 0; i < 3000; ++i)
        rows.push_back(Value::list({Value("row " + std::to_string(i) + " " + std::string(100, 'z')), i, "", Value()}));
    Value rows_v = Value::list(std::move(rows));
    expect_python_bytes(rows_v, "frames_rows");
    std::string b = encode(rows_v);
    auto frames = frames_of(b);
    ASSERT_GE(frames.size(), 5u);
    size_t end = 2;
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].first, end);  // back to back, covering the whole file
        if (i + 1 < frames.size()) {
            EXPECT_GE(frames[i].second, 65536u);
        }
        EXPECT_LT(frames[i].second, 65536u + 200);
        end = frames[i].first + 9 + frames[i].second;
    }
    EXPECT_EQ(end, b.size());

    expect_python_bytes(int_list(70000), "frames_ints");
    Value with_big = Value::list({"before", text_of(70000, 'b'), "after", 7});
    expect_python_bytes(with_big, "list_big_text");
    expect_python_bytes(Value::list({1, text_of(65536, 'c')}), "list_big_text_last");
}

// ---------------------------------------------------------------- memo, kinds

Value memo_shared() {
    Value shared = Value::list({1, 2});
    List many;
    for (int i = 0; i < 300; ++i) many.push_back(Value("t" + std::to_string(i)));
    Value many_v = Value::list(many);
    Value empty_key = Value::dict();
    empty_key.as_dict().set("", "");
    return Value::list({shared, shared, "", "", Value(std::string("q")), Value(std::string("q")), empty_key, many_v,
                        many[0], many[299]});
}

TEST(PickleEncode, SharedInstancesBecomeMemoFetches) {
    Value v = memo_shared();
    expect_python_bytes(v, "memo_shared");
    std::string b = encode(v);
    EXPECT_NE(b.find(bytes({0x68, 0x01})), std::string::npos);  // BINGET of the shared list
    EXPECT_NE(b.find(bytes({0x6A, 0x31, 0x01, 0x00, 0x00})), std::string::npos);  // LONG_BINGET 305

    Value back = decode(b);
    EXPECT_TRUE(back[0].same_instance(back[1]));
    EXPECT_TRUE(back[8].same_instance(back[7][0]));
    EXPECT_TRUE(back[9].same_instance(back[7][299]));
}

TEST(PickleEncode, Kinds) {
    Value tuples = Value::list({Value::tuple(), Value::tuple({1}), Value::tuple({1, 2}), Value::tuple({1, 2, 3}),
                                Value::tuple({1, 2, 3, 4}), Value::tuple({Value::tuple()}),
                                Value::tuple({"x", Value::list()})});
    expect_python_bytes(tuples, "tuples");
    expect_python_bytes(big_ints(), "ints");
    expect_python_bytes(floats(), "floats");
    Value f = decode(fixture("floats.p5.pkl"));
    EXPECT_TRUE(std::signbit(f[1].as_float()));
    EXPECT_TRUE(std::isnan(f[9].as_float()));
    EXPECT_EQ(f[6].as_float(), 5e-324);
}

TEST(PickleEncode, CyclesAreWrittenAsCPythonDoes) {
    Value self = Value::list();
    self.push_back(self);
    EXPECT_EQ(encode(self), fixture("cycle_list.p5.pkl"));
    Value inner = Value::list();
    Value tup = Value::tuple({inner, 5});
    inner.push_back(tup);
    EXPECT_EQ(hex(encode(tup)), hex(fixture("cycle_tuple.p5.pkl")));
    // Our reader refuses both.
    expect_rejected(fixture("cycle_list.p5.pkl"), "list in itself");
    expect_rejected(fixture("cycle_tuple.p5.pkl"), "tuple through list");
    self.items().clear();  // break the cycles, or they leak
    inner.items().clear();
}

// ---------------------------------------------------------------- older protocols, hand-made files

TEST(PickleDecode, EveryProtocolLoadsTheSameValue) {
    Value want = mixed();
    for (int proto = 0; proto <= 5; ++proto) {
        std::string name = "mixed.p" + std::to_string(proto) + ".pkl";
        Value got = decode(fixture(name));
        EXPECT_EQ(got, want) << name << "\n got:  " << got.debug_string() << "\n want: " << want.debug_string();
        // Kinds kept: int, bool, float, big int; tuple apart from list.
        EXPECT_TRUE(got[0][5].is_bool() && got[0][6].is_bool()) << name;
        EXPECT_TRUE(got[0][7].is_int() && got[0][8].is_float()) << name;
        EXPECT_TRUE(got[0][13].is_big_int()) << name;
        EXPECT_EQ(got[0][13].as_big().to_decimal(), "1180591620717411303424") << name;
        EXPECT_TRUE(got[1].as_dict().at("start_work_time").is_tuple()) << name;
        EXPECT_TRUE(got[1].as_dict().at("empty").is_tuple()) << name;
    }
    expect_python_bytes(want, "mixed");
    // A repeated empty text arrives as a memo fetch from protocol 1 on and loads as the same text.
    std::string p2 = fixture("mixed.p2.pkl");
    EXPECT_EQ(decode(p2), decode(fixture("mixed.p5.pkl")));
}

TEST(PickleDecode, HandMadeFilesLoadAsCPythonLoadsThem) {
    const char* names[] = {"filled_later", "filled_later_map", "text_lines", "py2_strings", "stack_ops",
                           "dup_keys", "one_char_texts", "memo_gaps", "no_proto", "proto_twice",
                           "tuple_via_list_like", "empty_batches", "surrogates", "binunicode8", "frames"};
    for (const char* name : names) {
        std::string in = fixture(std::string(name) + ".in.pkl");
        std::string normal = fixture(std::string(name) + ".p5.pkl");
        Value got;
        ASSERT_NO_THROW(got = decode(in)) << name;
        EXPECT_EQ(got, decode(normal)) << name << ": " << got.debug_string();
        // Sharing comes through the memo as CPython has it, so the re-encoding is CPython's too.
        EXPECT_EQ(hex(encode(got)), hex(normal)) << name;
    }
    Value later = decode(fixture("filled_later.in.pkl"));
    EXPECT_EQ(later, Value::list({Value::list({1, 2})}));
    Value dup = decode(fixture("dup_keys.in.pkl"));
    ASSERT_EQ(dup.as_dict().size(), 2u);
    EXPECT_EQ(dup.as_dict().entries()[0].first, "a");
    EXPECT_EQ(dup.as_dict().entries()[0].second, Value(3));
    Value lines = decode(fixture("text_lines.in.pkl"));
    EXPECT_TRUE(lines[0].is_bool() && !lines[0].as_bool());
    EXPECT_TRUE(lines[1].is_bool() && lines[1].as_bool());
    EXPECT_TRUE(lines[2].is_bool() && lines[2].as_bool());  // "+1"
    EXPECT_TRUE(lines[4].is_int());                         // "0" is an int, "00" a bool
    EXPECT_TRUE(lines[6].is_big_int());
    EXPECT_TRUE(lines[7].is_int() && lines[7].as_int() == 12);
    EXPECT_EQ(decode(fixture("surrogates.in.pkl")).as_str(), "\xED\xA0\x80\xED\xBF\xBF");
}

TEST(PickleDecode, ProtocolZeroEdgeForms) {
    EXPECT_EQ(decode("I-00\n."), Value(0));  // three characters: not a boolean
    EXPECT_EQ(decode("L-000L\n."), Value(0));
    EXPECT_EQ(decode("F-0.5\n."), Value(-0.5));
    EXPECT_EQ(decode("F+2\n."), Value(2.0));
    EXPECT_EQ(decode("Vtab\\u0009\\\\u0041\n."), Value("tab\t\\\\u0041"));
    expect_rejected("S'\\777'\n.", "octal escape over 0o377 is a byte above 127");
    expect_rejected("I010\n.", "octal INT");
    expect_rejected("I0x10\n.", "hex INT");
    expect_rejected("I 1\n.", "INT with a space");
    expect_rejected("I\n.", "empty INT");
    expect_rejected("L\n.", "empty LONG");
    expect_rejected("LL\n.", "LONG of only L");
    expect_rejected("F1e999\n.", "FLOAT overflow");
    expect_rejected("Fnan(1)\n.", "FLOAT nan payload");
    expect_rejected("F+-1\n.", "FLOAT double sign");
    expect_rejected("F1.5", "FLOAT without end of line");
    expect_rejected("Sabc\n.", "STRING unquoted");
    expect_rejected("S'abc\"\n.", "STRING with unmatched quotes");
    expect_rejected("S'ab\\'\n.", "STRING with a trailing backslash");
    expect_rejected("S'\\x4'\n.", "STRING with a short \\x escape");
    expect_rejected("S'\xe9'\n.", "STRING with a byte above 127");
    expect_rejected("V\\u12\n.", "UNICODE short \\u");
    expect_rejected("V\\U00110000\n.", "UNICODE beyond U+10FFFF");
    expect_rejected("I" + std::string(4301, '7') + "\n.", "INT with too many digits");
    EXPECT_TRUE(decode("I" + std::string(4300, '7') + "\n.").is_big_int());
    EXPECT_EQ(decode("L-" + std::string(30, '9') + "\n.").as_big().to_decimal(), "-" + std::string(30, '9'));
}

// ---------------------------------------------------------------- refused files

TEST(PickleDecode, RefusesEveryOtherOpcode) {
    const std::string accepted = std::string("(.012FIJKLMNSTUVXadegjhlpqrsu}])tG") +
                                 bytes({0x80, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x8b, 0x8c, 0x8d, 0x94, 0x95});
    int refused = 0;
    for (int code = 0; code < 256; ++code) {
        if (accepted.find(char(code)) != std::string::npos) continue;
        // The opcode, then enough harmless bytes for any argument it might take.
        std::string data = bytes({0x80, 0x05, 0x4B, 0x01, code}) + std::string(16, '\x4B') + "\n.";
        expect_rejected(data, "opcode " + std::to_string(code));
        ++refused;
    }
    EXPECT_EQ(refused, 256 - int(accepted.size()));
    // The named ones of the published format, among them: GLOBAL, REDUCE, BUILD, INST, OBJ,
    // NEWOBJ, NEWOBJ_EX, STACK_GLOBAL, PERSID, BINPERSID, EXT1/2/4, EMPTY_SET, ADDITEMS, FROZENSET,
    // BINBYTES, SHORT_BINBYTES, BINBYTES8, BYTEARRAY8, NEXT_BUFFER, READONLY_BUFFER.
    for (int code : std::initializer_list<int>{'c', 'R', 'b', 'i', 'o', 0x81, 0x92, 0x93, 'P', 'Q', 0x82, 0x83, 0x84, 0x8f, 0x90, 0x91, 'B', 'C',
                     0x8e, 0x96, 0x97, 0x98})
        EXPECT_EQ(accepted.find(char(code)), std::string::npos) << code;
}

TEST(PickleDecode, RefusesFilesOfOtherKinds) {
    for (const char* kind : {"set", "frozenset", "bytes", "bytearray", "complex", "date", "range", "int_key", "tuple_key",
                             "nested_bytes"})
        for (int proto : {0, 2, 5}) {
            std::string name = std::string("reject_") + kind + ".p" + std::to_string(proto) + ".pkl";
            expect_rejected(fixture(name), name);
        }
}

TEST(PickleDecode, RefusesMalformedFiles) {
    expect_rejected("", "empty input");
    expect_rejected(bytes({0x80, 0x06, 0x4B, 0x01, 0x2E}), "protocol 6");
    expect_rejected(bytes({0x80}), "PROTO without its byte");
    expect_rejected(bytes({0x80, 0x05, 0x68, 0x00, 0x2E}), "BINGET of an index never stored");
    expect_rejected(bytes({0x80, 0x05, 0x4B, 0x01, 0x94, 0x6A, 0x01, 0x00, 0x00, 0x00, 0x2E}), "LONG_BINGET unknown");
    expect_rejected("I1\np0\ng1\n.", "GET unknown");
    expect_rejected("I1\np-1\n.", "negative PUT");
    expect_rejected(bytes({0x80, 0x05, 0x95, 0x10, 0, 0, 0, 0, 0, 0, 0, 0x4B, 0x01, 0x2E}), "frame past the end");
    expect_rejected(bytes({0x80, 0x05, 0x95, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x2E}), "huge frame");
    expect_rejected(bytes({0x80, 0x05, 0x4B, 0x01}), "no STOP");
    const std::pair<const char*, const char*> cases[] = {
        {".", "STOP on an empty stack"},
        {"( .", "STOP on a mark"},
        {"( a .", "APPEND on a mark"},
        {"] a .", "APPEND without a value"},
        {"] ( a .", "APPEND of a mark"},
        {"a .", "APPEND on an empty stack"},
        {"K x01 K x02 e .", "APPENDS without MARK"},
        {"K x01 ( K x02 e .", "APPENDS to an int"},
        {") ( K x02 e .", "APPENDS to a tuple"},
        {"} K x01 a .", "APPEND to a map"},
        {"} ( K x01 d .", "odd DICT"},
        {"} ( X x01 x00 x00 x00 \"a\" K x01 K x02 u .", "odd SETITEMS"},
        {"} K x01 K x02 s .", "int key"},
        {"} N K x02 s .", "none key"},
        {"} ) K x02 s .", "tuple key"},
        {"( K x01 K x02 d .", "int key in DICT"},
        {"] ( K x00 K x02 u .", "SETITEMS on a list"},
        {"] K x00 K x02 s .", "SETITEM on a list"},
        {"} K x02 s .", "SETITEM with one value"},
        {"( x85 .", "TUPLE1 of a mark"},
        {"K x01 x86 .", "TUPLE2 of one value"},
        {"t .", "TUPLE without MARK"},
        {"l .", "LIST without MARK"},
        {"d .", "DICT without MARK"},
        {"1 .", "POP_MARK without MARK"},
        {"0 .", "POP on an empty stack"},
        {"2 .", "DUP on an empty stack"},
        {"( 2 .", "DUP of a mark"},
        {"x94 .", "MEMOIZE on an empty stack"},
        {"( x94 K x01 .", "MEMOIZE of a mark"},
        {"( q x00 K x01 .", "BINPUT of a mark"},
        {"( r x00 x00 x00 x00 K x01 .", "LONG_BINPUT of a mark"},
        {"( p0\n K x01 .", "PUT of a mark"},
        {"K x01 x94 h x01 .", "BINGET past the memo"},
        {"T x01 x00 x00 x00 xe9 .", "BINSTRING above 127"},
        {"U x01 x80 .", "SHORT_BINSTRING above 127"},
        {"X x02 x00 x00 x00 xc3 .", "BINUNICODE cut inside a character"},
    };
    for (const auto& [src, why] : cases) expect_rejected(pk(src), why);
    expect_rejected(bytes({0x8A, 0x02, 0x01}), "LONG1 truncated");
    expect_rejected(bytes({0x8B, 0xFF, 0xFF, 0xFF, 0xFF, 0x2E}), "LONG4 negative count");
    expect_rejected(bytes({0x58, 0xFF, 0xFF, 0xFF, 0x7F, 0x61, 0x2E}), "BINUNICODE longer than the data");
    expect_rejected(bytes({0x8D, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x2E}), "BINUNICODE8 huge");
    for (std::string bad : {std::string("\xff"), std::string("\xc0\x80"), std::string("\xe6\x97"),
                            std::string("\xf5\x80\x80\x80"), std::string("\xed\xa0"), std::string("a\x80"),
                            std::string("\xf4\x90\x80\x80"), std::string("\xe0\x80\x80")})
        expect_rejected(std::string("\x8c") + char(bad.size()) + bad + ".", "invalid UTF-8 " + hex(bad));
}

TEST(PickleDecode, EveryPrefixOfAFileIsRefused) {
    for (const char* name : {"mixed.p5.pkl", "mixed.p0.pkl", "mixed.p2.pkl", "settings86.p5.pkl"}) {
        std::string data = fixture(name);
        ASSERT_NO_THROW(decode(data)) << name;
        for (size_t n = 0; n < data.size(); ++n)
            EXPECT_THROW(decode(std::string_view(data).substr(0, n)), DecodeError) << name << " cut at " << n;
    }
}

TEST(PickleDecode, RefusesCyclesAndDeepNesting) {
    expect_rejected(pk("] x94 h x00 a ."), "list in itself");
    expect_rejected(pk("} x94 X x01 x00 x00 x00 k h x00 s ."), "map in itself");
    expect_rejected(pk("] x94 h x00 x85 x94 a ."), "list in a tuple in itself");
    expect_rejected(pk("] x94 ] x94 h x00 a a ."), "two lists in each other");

    auto nested = [](int depth) { return std::string(size_t(depth), ']') + std::string(size_t(depth - 1), 'a') + "."; };
    EXPECT_NO_THROW(decode(nested(100)));
    expect_rejected(nested(101), "101 nested lists");
    Limits three;
    three.max_depth = 3;
    EXPECT_NO_THROW(decode(nested(3), three));
    EXPECT_THROW(decode(nested(4), three), DecodeError);
    // Depth through a shared node counts along its longest path: root [S, [[S]]], S = [[]].
    std::string shared_deep = pk("] x94 ] ] a x94 a ] ] h x01 a a a .");
    EXPECT_THROW(decode(shared_deep, three), DecodeError);
    Limits five;
    five.max_depth = 5;
    Value ok = decode(shared_deep, five);
    EXPECT_TRUE(ok[0].same_instance(ok[1][0][0]));
}

// A chain of a million lists, each appended into the one before through memo fetches.
std::string million_chain(bool keep_as_result) {
    std::string s = "]\x94";
    for (uint32_t i = 1; i <= 1000000; ++i) {
        s += "]\x94" "a" "0" "j";
        for (int k = 0; k < 4; ++k) s.push_back(char(uint8_t(i >> (8 * k))));
    }
    s += keep_as_result ? std::string("j\x00\x00\x00\x00.", 6) : std::string("0N.");
    return s;
}

TEST(PickleDecode, DeepChainsAreDismantledWithoutRecursion) {
    expect_rejected(million_chain(true), "a million nested lists");
    // Unreachable from the result (left in the memo): accepted, and released flat.
    EXPECT_EQ(decode(million_chain(false)), Value());
    // Deep and left on the stack: the same.
    EXPECT_EQ(decode(std::string(200000, ']') + std::string(199999, 'a') + "N."), Value());
}

TEST(PickleDecode, ValueCap) {
    Limits small;
    small.max_values = 1000;
    EXPECT_THROW(decode(fixture("list_1000.p5.pkl"), small), DecodeError);
    EXPECT_NO_THROW(decode(fixture("list_1000.p5.pkl")));
    small.max_values = 1002;  // the list, its MARK and the 1000 elements
    EXPECT_NO_THROW(decode(fixture("list_1000.p5.pkl"), small));
    // Fetches count as well.
    std::string fetches = pk("] x94 (") + repeat(pk("h x00"), 2000) + "t.";
    small.max_values = 1000;
    EXPECT_THROW(decode(fetches, small), DecodeError);
}

TEST(PickleDecode, RepeatedFetchesShareInsteadOfCopying) {
    // Each level holds the previous one twice: 2^40 elements if copied, 41 nodes as shared.
    std::string s = "]\x94";
    for (uint32_t i = 0; i < 40; ++i) {
        s += "(j";
        for (int k = 0; k < 4; ++k) s.push_back(char(uint8_t(i >> (8 * k))));
        s += "j";
        for (int k = 0; k < 4; ++k) s.push_back(char(uint8_t(i >> (8 * k))));
        s += "l\x94";
    }
    s += ".";
    Value v = decode(s);
    EXPECT_TRUE(v[0].same_instance(v[1]));
    EXPECT_LT(encode(v).size(), 400u);  // the writer keeps the sharing
    // Keys are copied into maps, so one long key set into many maps is bounded by a budget.
    auto maps_of_one_key = [](int maps) {
        std::string s = pk("X x00 x00 x01 x00") + std::string(65536, 'k') + pk("x94 0 (");
        for (int i = 0; i < maps; ++i) s += pk("} h x00 N s");
        return s + "l.";
    };
    Value maps = decode(maps_of_one_key(500));  // 32 MiB of key copies: accepted
    EXPECT_EQ(maps.size(), 500u);
    expect_rejected(maps_of_one_key(2000), "128 MiB of key copies from a 74 KB file");
}

// ---------------------------------------------------------------- round trips

TEST(PickleRoundTrip, TableOfValues) {
    Value shared = Value::list({1});
    const Value values[] = {
        Value(), true, false, 0, 1, -1, 255, 256, 65535, 65536, INT64_MAX, INT64_MIN, big("-340282366920938463463374607431768211457"),
        0.0, -0.0, 1e308, -1e-308, 3.25, "", "a", "é", "时间", text_of(70000, 'x'), Value::list(), Value::tuple(),
        Value::dict(), Value::list({Value::list({Value::list({Value::list()})})}), Value::tuple({Value::tuple({1})}),
        Value::list({shared, Value::tuple({shared, shared}), Value::dict()}), settings86(), mixed(), memo_shared(),
        big_ints(), floats(), int_map(1000), int_list(1001)};
    for (const Value& v : values) {
        Value back = decode(encode(v));
        EXPECT_EQ(back, v) << v.debug_string().substr(0, 200);
        EXPECT_EQ(back.kind(), v.kind());
    }
    Value back = decode(encode(Value::list({shared, shared})));
    EXPECT_TRUE(back[0].same_instance(back[1]));
}

TEST(PickleRoundTrip, PythonFilesReEncodeToTheSameBytes) {
    const char* names[] = {"settings86", "int_25", "int_300", "int_65536", "int_m1", "int_2147483648", "float_3_25",
                           "empty_list", "empty_map", "list_1000", "list_1001", "map_1000", "map_1001", "map_2000",
                           "text_255", "text_256", "text_65535", "text_65536", "text_cjk_255", "text_cjk_258",
                           "list_big_text", "list_big_text_last", "frames_rows", "frames_ints", "memo_shared",
                           "tuples", "ints", "floats", "mixed"};
    for (const char* name : names) {
        std::string data = fixture(std::string(name) + ".p5.pkl");
        EXPECT_TRUE(encode(decode(data)) == data) << name;
    }
}

// ---------------------------------------------------------------- live oracle

Value random_value(std::mt19937& rng, int depth) {
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const char* texts[] = {"", "a", "é", "任务", "🍅", "\xED\xA0\x80", "line\nbreak", "tab\t\\"};
    switch (depth > 3 ? pick(7) : pick(11)) {
        case 0: return Value();
        case 1: return Value(pick(2) == 0);
        case 2: {
            int64_t choices[] = {0, 1, 255, 256, 65535, 65536, -1, INT32_MAX, INT32_MIN, int64_t(INT32_MAX) + 1,
                                 INT64_MAX, INT64_MIN, int64_t(uint64_t(rng()) * uint64_t(rng()))};
            return Value(choices[pick(13)]);
        }
        case 3: return Value(std::ldexp(double(int32_t(rng())), pick(200) - 100));
        case 4: return Value(texts[pick(8)]);
        case 5: return Value(std::string(size_t(pick(400)), char('a' + pick(26))));
        case 6: return Value(BigInt::from_decimal(std::to_string(rng()) + std::string(size_t(pick(40)), '7')));
        case 7: case 8: {
            List items;
            int n = depth <= 1 && pick(4) == 0 ? pick(1500) : pick(5);
            for (int i = 0; i < n; ++i) items.push_back(random_value(rng, depth + 1));
            return pick(3) == 0 ? Value::tuple(std::move(items)) : Value::list(std::move(items));
        }
        case 9: {
            Value m = Value::dict();
            int n = depth <= 1 && pick(4) == 0 ? pick(1200) : pick(5);
            for (int i = 0; i < n; ++i) m.as_dict().set(pick(3) ? "k" + std::to_string(pick(5000)) : texts[pick(8)], random_value(rng, depth + 1));
            return m;
        }
        default:
            if (depth <= 2 && pick(4) == 0) return Value(std::string(size_t(60000 + pick(12000)), 'L'));
            return Value(std::string(size_t(pick(300)), 'm'));
    }
}

bool have_python() { return std::system("python3 -c 'import pickle' >/dev/null 2>&1") == 0; }

TEST(PickleOracle, PythonRewritesOurFilesByteForByte) {
    if (!have_python()) GTEST_SKIP() << "python3 not available";
    const ScratchDir scratch("pickle-oracle");
    const std::filesystem::path& dir = scratch.path();
    std::mt19937 rng(20240501);
    const int count = 40;
    std::vector<std::string> ours;
    for (int i = 0; i < count; ++i) {
        // Share some nodes on purpose, so memo fetches occur.
        Value a = random_value(rng, 1), b = random_value(rng, 1);
        Value v = Value::list({a, b, a, Value::list({b, random_value(rng, 2)}), Value::tuple({a})});
        ours.push_back(encode(v));
        ASSERT_EQ(decode(ours.back()), v);
        std::ofstream(dir / (std::to_string(i) + ".pkl"), std::ios::binary) << ours.back();
    }
    std::string script = "import pickle,sys,os\n"
                         "d=sys.argv[1]\n"
                         "for i in range(" + std::to_string(count) + "):\n"
                         "    p=os.path.join(d,'%d.pkl'%i)\n"
                         "    b=open(p,'rb').read()\n"
                         "    open(p+'.py','wb').write(pickle.dumps(pickle.loads(b),protocol=5))\n";
    std::ofstream(dir / "redump.py") << script;
    ASSERT_EQ(std::system(("python3 " + (dir / "redump.py").string() + " " + dir.string()).c_str()), 0);
    for (int i = 0; i < count; ++i) {
        std::ifstream in(dir / (std::to_string(i) + ".pkl.py"), std::ios::binary);
        std::string py((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(py == ours[size_t(i)]) << "value " << i << ": sizes " << py.size() << " / " << ours[size_t(i)].size();
    }
}

}  // namespace
