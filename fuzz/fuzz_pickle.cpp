// libFuzzer target for the pickle reader: any bytes either load or raise DecodeError, the same
// way when a list of rows is built in pieces, and what loads survives a write and a second read
// unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "core/pickle.h"

namespace {

using core::Value;

// Structural equality that compares each pair of shared nodes once: Value::operator== would walk
// a value that shares its nodes heavily (a small file can describe 2^40 elements) path by path.
bool same(const Value& a, const Value& b, std::set<std::pair<const void*, const void*>>& seen) {
    if (a.kind() != b.kind()) return false;
    bool container = a.is_list() || a.is_tuple() || a.is_dict();
    if (!container) return a == b;
    if (!seen.emplace(a.identity(), b.identity()).second) return true;  // compared, or being compared
    if (a.is_dict()) {
        const auto& x = a.as_dict().entries();
        const auto& y = b.as_dict().entries();
        if (x.size() != y.size()) return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (x[i].first != y[i].first || !same(x[i].second, y[i].second, seen)) return false;
        return true;
    }
    const auto& x = a.items();
    const auto& y = b.items();
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (!same(x[i], y[i], seen)) return false;
    return true;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_pickle: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // A list of rows built on several threads, as a large file is: the same value, or the same
    // refusal, as read opcode by opcode.
    core::pickle::Limits one_by_one, in_pieces;
    one_by_one.parallel_from = SIZE_MAX;
    in_pieces.parallel_from = 0;
    in_pieces.rows_per_piece = 1;
    Value v;
    bool read = true;
    try {
        v = core::pickle::decode(input, one_by_one);
    } catch (const core::pickle::DecodeError&) {
        read = false;
    }
    try {
        Value pieces = core::pickle::decode(input, in_pieces);
        std::set<std::pair<const void*, const void*>> seen;
        if (!read) fail("pieces took bytes the decoder refused");
        if (!same(v, pieces, seen) || core::pickle::encode(pieces) != core::pickle::encode(v))
            fail("pieces gave another value");
    } catch (const core::pickle::DecodeError&) {
        if (read) fail("pieces refused bytes the decoder took");
    }
    if (!read) return 0;
    std::string written = core::pickle::encode(v);
    Value again;
    try {
        again = core::pickle::decode(written);
    } catch (const core::pickle::DecodeError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fail("our own output does not load");
    }
    std::set<std::pair<const void*, const void*>> seen;
    if (!same(v, again, seen)) fail("the value changed through a write and a read");
    // The sharing came back as written, so a second write gives the same bytes.
    if (core::pickle::encode(again) != written) fail("a second write differs");
    return 0;
}
