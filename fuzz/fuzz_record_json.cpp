// Any record.json: loading never crashes, parsing it in pieces gives what parsing it whole
// gives, with NaN and the infinities taken or refused alike, and what it keeps survives a write
// and a load.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/focus_store.h"
#include "core/json.h"

namespace {

// Infinities (from numbers like 1e400) are written as null, so they alone may change on a reload.
bool has_non_finite(const core::Value& v) {
    if (v.is_float()) return !std::isfinite(v.as_float());
    if (v.is_sequence())
        for (const auto& x : v.items())
            if (has_non_finite(x)) return true;
    if (v.is_dict())
        for (const auto& [k, x] : v.as_dict())
            if (has_non_finite(x)) return true;
    return false;
}

[[noreturn]] void mismatch(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s\n  first:  %s\n  second: %s\n", what, a.c_str(), b.c_str());
    std::abort();
}

// Cut into pieces of a few bytes, the text gives the same value or the same refusal as whole, and
// what parses survives a write and a read.
void check_pieces(std::string_view text, const core::json::Limits& limits) {
    core::Value any;
    bool parsed = true;
    try {
        any = core::json::parse(text, limits);
    } catch (const core::json::ParseError&) {
        parsed = false;
    }
    try {
        core::Value pieces = core::json::parse_array(text, limits, 16);
        if (!parsed) mismatch("pieces took a text parse refused", std::string(text), core::json::dump(pieces));
        if (pieces != any || core::json::dump(pieces) != core::json::dump(any))
            mismatch("pieces differ", core::json::dump(any), core::json::dump(pieces));
    } catch (const core::json::ParseError&) {
        if (parsed) mismatch("pieces refused a text parse took", std::string(text), core::json::dump(any));
    }
    if (!parsed) return;
    std::string written = core::json::dump(any);
    core::Value again = core::json::parse(written);
    if (!has_non_finite(any) && again != any) mismatch("parse(dump(v)) != v", written, core::json::dump(again));
    if (core::json::dump(again) != written && !has_non_finite(any))
        mismatch("dump is not stable", written, core::json::dump(again));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    // Every input under both readings: the strict one, and record.json's, which also takes NaN,
    // Infinity and -Infinity, as CPython writes them.
    check_pieces(text, {});
    core::json::Limits record_file;
    record_file.non_finite_constants = true;
    check_pieces(text, record_file);

    core::Value records;
    try {
        records = core::records_from_json_text(text);
    } catch (const core::json::ParseError&) {
        return 0;
    }
    std::string file = core::json::dump(records);
    core::Value loaded = core::records_from_json_text(file);
    if (!has_non_finite(records) && loaded != records)
        mismatch("records changed on a write and a load", records.debug_string(), loaded.debug_string());
    for (const auto& rec : loaded.items())
        if (rec.size() != 7) mismatch("a loaded record without 7 slots", file, rec.debug_string());
    return 0;
}
