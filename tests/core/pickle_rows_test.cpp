// A list of rows built on several threads against the decoder that reads it opcode by opcode:
// the same value, the same sharing, the same refusals.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "core/pickle.h"

using core::Value;
namespace pickle = core::pickle;

namespace {

pickle::Limits in_parallel() {
    pickle::Limits l;
    l.parallel_from = 0;
    l.rows_per_piece = 1;
    return l;
}

pickle::Limits one_by_one() {
    pickle::Limits l;
    l.parallel_from = SIZE_MAX;
    return l;
}

// Structural equality that compares each pair of shared nodes once (a decoded value may share
// or even contain itself).
bool same(const Value& a, const Value& b, std::set<std::pair<const void*, const void*>>& seen) {
    if (a.kind() != b.kind()) return false;
    if (!(a.is_list() || a.is_tuple() || a.is_dict())) return a == b;
    if (!seen.emplace(a.identity(), b.identity()).second) return true;
    if (a.is_dict()) return a.as_dict().size() == b.as_dict().size();  // rows hold no maps
    if (a.items().size() != b.items().size()) return false;
    for (size_t i = 0; i < a.items().size(); ++i)
        if (!same(a.items()[i], b.items()[i], seen)) return false;
    return true;
}

// Both ways give the same value with the same sharing, or both refuse.
void expect_same_outcome(const std::string& bytes, const std::string& what) {
    SCOPED_TRACE(what);
    Value serial, parallel;
    bool serial_ok = true, parallel_ok = true;
    try {
        serial = pickle::decode(bytes, one_by_one());
    } catch (const pickle::DecodeError&) {
        serial_ok = false;
    }
    try {
        parallel = pickle::decode(bytes, in_parallel());
    } catch (const pickle::DecodeError&) {
        parallel_ok = false;
    }
    ASSERT_EQ(parallel_ok, serial_ok);
    if (!serial_ok) return;
    std::set<std::pair<const void*, const void*>> seen;
    EXPECT_TRUE(same(parallel, serial, seen));
    // The sharing is written back as it was read.
    EXPECT_EQ(pickle::encode(parallel), pickle::encode(serial));
}

// Rows of the kinds tasks.t holds, texts shared between rows as a loaded file shares them.
Value random_rows(std::mt19937& rng, size_t n) {
    std::vector<Value> shared = {Value(""), Value("5"), Value("待处理"), Value("张三"),
                                 Value(std::string(300, 'x') + "长的日志")};
    Value rows = Value::list();
    for (size_t r = 0; r < n; ++r) {
        Value row = Value::list();
        const size_t width = rng() % 6 == 0 ? rng() % 3 : 20;  // some empty or one-slot rows
        for (size_t i = 0; i < width; ++i) {
            switch (rng() % 9) {
                case 0: row.push_back(shared[rng() % shared.size()]); break;
                case 1: row.push_back(Value(int64_t(rng() % 100000) - 50000)); break;
                case 2: row.push_back(Value(double(rng() % 1000) / 7.0)); break;
                case 3: row.push_back(Value(bool(rng() % 2))); break;
                case 4: row.push_back(Value()); break;
                case 5: row.push_back(Value(core::BigInt::from_decimal("123456789012345678901234567890"))); break;
                case 6: row.push_back(Value(std::string(rng() % 400, 'a') + std::to_string(r))); break;
                default: row.push_back(Value("任务 " + std::to_string(rng() % 50))); break;
            }
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(PickleRows, RandomListsOfRowsComeOutTheSame) {
    std::mt19937 rng(11);
    for (size_t n : {1u, 2u, 7u, 300u, 1000u, 1001u, 2501u}) {
        const Value rows = random_rows(rng, n);
        const std::string bytes = pickle::encode(rows);
        expect_same_outcome(bytes, std::to_string(n) + " rows");
        std::set<std::pair<const void*, const void*>> seen;
        EXPECT_TRUE(same(pickle::decode(bytes, in_parallel()), rows, seen));
    }
}

TEST(PickleRows, ShapesBeyondFlatRowsAreLeftToTheDecoder) {
    std::mt19937 rng(12);
    Value base = random_rows(rng, 40);
    auto with = [&](auto change) {
        Value v = base.deep_copy();
        change(v);
        std::string bytes = pickle::encode(v);
        // A row holding the list itself is a cycle, which counted references never free.
        v.items().clear();
        return bytes;
    };
    expect_same_outcome(with([](Value& v) { v[3].push_back(Value::list({1, 2})); }), "a list in a row");
    expect_same_outcome(with([](Value& v) { v[5].push_back(Value::tuple({1})); }), "a tuple in a row");
    expect_same_outcome(with([](Value& v) { v.push_back(v[2]); }), "a row twice");
    expect_same_outcome(with([](Value& v) { v[7].push_back(v[1]); }), "a row inside a row");
    expect_same_outcome(with([](Value& v) { v[9].push_back(v); }), "the list inside a row");
    expect_same_outcome(with([](Value& v) { v[0].push_back(Value::dict()); }), "a map in a row");
    expect_same_outcome(pickle::encode(Value::list()), "no rows");
    expect_same_outcome(pickle::encode(Value::tuple({Value::list({1})})), "a tuple of rows");
}

TEST(PickleRows, DamagedBytesAreRefusedOrReadAlike) {
    std::mt19937 rng(13);
    const std::string bytes = pickle::encode(random_rows(rng, 30));
    for (size_t cut = 0; cut < bytes.size(); cut += 1 + cut / 40) expect_same_outcome(bytes.substr(0, cut), "cut");
    for (int round = 0; round < 400; ++round) {
        std::string broken = bytes;
        const size_t at = rng() % broken.size();
        broken[at] = char(rng());
        expect_same_outcome(broken, "byte " + std::to_string(at));
    }
}

TEST(PickleRows, LimitsHoldAsWhenReadOneByOne) {
    std::mt19937 rng(14);
    const std::string bytes = pickle::encode(random_rows(rng, 50));
    pickle::Limits few = in_parallel();
    few.max_values = 100;
    EXPECT_THROW(pickle::decode(bytes, few), pickle::DecodeError);
    pickle::Limits shallow = in_parallel();
    shallow.max_depth = 1;
    EXPECT_THROW(pickle::decode(bytes, shallow), pickle::DecodeError);
}

}  // namespace
