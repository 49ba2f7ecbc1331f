#include "core/json.h"

#include <simdjson.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <limits>
#include <locale.h>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "core/utf8.h"

namespace core::json {

namespace {

namespace od = simdjson::ondemand;

[[noreturn]] void fail(simdjson::error_code e) {
    throw ParseError(std::string("invalid JSON: ") + simdjson::error_message(e));
}

[[noreturn]] void fail(const char* why) { throw ParseError(std::string("invalid JSON: ") + why); }

template <class T, class R>
T get_or_fail(R&& result) {
    T out;
    if (auto e = std::forward<R>(result).get(out)) fail(e);
    return out;
}

// value::raw_json_token() gives a plain view, document::raw_json_token() a result.
std::string_view token_of(std::string_view s) { return s; }
std::string_view token_of(simdjson::simdjson_result<std::string_view> r) {
    return get_or_fail<std::string_view>(std::move(r));
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    return s;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Strict RFC 8259 number grammar; sets is_float when a fraction or exponent is present.
bool valid_number(std::string_view t, bool& is_float) {
    size_t i = 0, n = t.size();
    is_float = false;
    if (i < n && t[i] == '-') ++i;
    if (i == n || !is_digit(t[i])) return false;
    if (t[i] == '0') ++i;
    else while (i < n && is_digit(t[i])) ++i;
    if (i < n && t[i] == '.') {
        is_float = true;
        if (++i == n || !is_digit(t[i])) return false;
        while (i < n && is_digit(t[i])) ++i;
    }
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        is_float = true;
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        if (i == n || !is_digit(t[i])) return false;
        while (i < n && is_digit(t[i])) ++i;
    }
    return i == n;
}

// strtod in the "C" locale: the process locale may use a decimal comma.
double c_strtod(const std::string& s) {
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(s.c_str(), nullptr, c_locale);
}

// Python's names of the non-finite floats.
std::optional<double> non_finite_constant(std::string_view token) {
    if (token == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (token == "Infinity") return std::numeric_limits<double>::infinity();
    if (token == "-Infinity") return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

// Numbers simdjson does not hand over itself: integers beyond int64 (kept exact) and floats
// beyond the double range (Python reads those as infinities, so do we).
Value slow_number(std::string_view token, bool non_finite_constants) {
    bool is_float;
    if (non_finite_constants)
        if (auto d = non_finite_constant(token)) return Value(*d);
    if (!valid_number(token, is_float)) fail("bad number");
    if (!is_float) return Value(BigInt::from_decimal(token));
    return Value(c_strtod(std::string(token)));
}

// The on-demand reader, for texts with numbers the DOM parser refuses.
struct OnDemandReader {
    size_t max_depth;
    bool non_finite_constants;

    template <class V>
    Value number(V& v) {
        od::number_type t{};
        // What simdjson cannot classify ("-Infinity", or a malformed number) is read, or
        // refused, from its raw text.
        if (v.get_number_type().get(t)) return slow_number(trim(token_of(v.raw_json_token())), non_finite_constants);
        if (t == od::number_type::signed_integer) {
            int64_t i;
            if (!v.get_int64().get(i)) return Value(i);
        } else if (t == od::number_type::floating_point_number) {
            double d;
            if (!v.get_double().get(d)) return Value(d);
        }
        return slow_number(trim(token_of(v.raw_json_token())), non_finite_constants);
    }

    template <class V>
    od::json_type type_of(V& v, Value& constant) {
        od::json_type t;
        auto e = v.type().get(t);
        if (!e) return t;
        // simdjson takes NaN and Infinity for broken literals; their raw text tells them apart.
        if (non_finite_constants)
            if (auto d = non_finite_constant(trim(token_of(v.raw_json_token())))) {
                constant = Value(*d);
                return od::json_type::null;
            }
        fail(e);
    }

    template <class V>
    Value value(V& v, size_t depth) {
        Value constant;
        const od::json_type type = type_of(v, constant);
        if (constant.is_float()) return constant;
        switch (type) {
        case od::json_type::array: {
            if (depth >= max_depth) fail("nested too deeply");
            od::array arr = get_or_fail<od::array>(v.get_array());
            List items;
            for (auto element : arr) {
                od::value x = get_or_fail<od::value>(std::move(element));
                items.push_back(value(x, depth + 1));
            }
            return Value::list(std::move(items));
        }
        case od::json_type::object: {
            if (depth >= max_depth) fail("nested too deeply");
            od::object obj = get_or_fail<od::object>(v.get_object());
            Dict map;
            for (auto element : obj) {
                od::field f = get_or_fail<od::field>(std::move(element));
                // The key lives in the parser's string buffer until the next document.
                std::string_view key = get_or_fail<std::string_view>(f.unescaped_key());
                od::value x = f.value();
                map.set(key, value(x, depth + 1));
            }
            return Value::dict(std::move(map));
        }
        case od::json_type::number:
            return number(v);
        case od::json_type::string:
            return Value(get_or_fail<std::string_view>(v.get_string()));
        case od::json_type::boolean:
            return Value(get_or_fail<bool>(v.get_bool()));
        case od::json_type::null:
            if (!get_or_fail<bool>(v.is_null())) fail("bad literal");
            return Value();
        }
        fail("unknown value");
    }
};

// The DOM reader: its runtime-dispatched kernels are the fast path, about twice the speed of the
// on-demand walk in a build for the baseline x86-64.
// Equal short texts as one shared node: a text has no identity of its own in JSON, and a history
// repeats its item names, identities and notes thousands of times. An open-addressing table of
// the texts met so far; when it fills up, it starts again.
class SharedTexts {
public:
    static constexpr size_t kUpTo = 64;

    Value get(std::string_view s) {
        if (s.size() > kUpTo) return Value(s);
        const uint64_t h = hash(s);
        for (size_t i = h & kMask;; i = (i + 1) & kMask) {
            Slot& slot = slots_[i];
            if (slot.hash == 0) {
                if (used_ * 2 >= kSlots) {
                    clear();
                    return get(s);
                }
                slot.hash = h;
                slot.text = Value(s);
                ++used_;
                return slot.text;
            }
            if (slot.hash == h && slot.text.as_str() == s) return slot.text;
        }
    }

private:
    static constexpr size_t kSlots = size_t(1) << 15;
    static constexpr size_t kMask = kSlots - 1;
    struct Slot {
        uint64_t hash = 0;
        Value text;
    };

    // Eight bytes at a time, mixed; never 0, which marks a free slot.
    static uint64_t hash(std::string_view s) {
        uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
        size_t i = 0;
        for (; i + 8 <= s.size(); i += 8) {
            uint64_t w;
            std::memcpy(&w, s.data() + i, 8);
            h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
        }
        uint64_t tail = 0;
        std::memcpy(&tail, s.data() + i, s.size() - i);
        h = (h ^ tail) * 0x94D049BB133111EBull;
        h ^= h >> 29;
        return h | 1;
    }
    void clear() {
        for (Slot& slot : slots_) slot = Slot{};
        used_ = 0;
    }

    std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
    size_t used_ = 0;
};

struct DomReader {
    size_t max_depth;
    SharedTexts* texts = nullptr;  // when set, equal short texts share their node

    Value text(std::string_view s) { return texts ? texts->get(s) : Value(s); }

    Value value(simdjson::dom::element e, size_t depth) {
        using simdjson::dom::element_type;
        switch (e.type()) {
        case element_type::ARRAY: {
            if (depth >= max_depth) fail("nested too deeply");
            simdjson::dom::array arr = e.get_array().value_unsafe();
            List items;
            items.reserve(arr.size());
            for (simdjson::dom::element x : arr) items.push_back(value(x, depth + 1));
            return Value::list(std::move(items));
        }
        case element_type::OBJECT: {
            if (depth >= max_depth) fail("nested too deeply");
            simdjson::dom::object obj = e.get_object().value_unsafe();
            Dict map;
            for (simdjson::dom::key_value_pair kv : obj)
                map.set(kv.key, value(kv.value, depth + 1));
            return Value::dict(std::move(map));
        }
        case element_type::INT64: return Value(e.get_int64().value_unsafe());
        case element_type::UINT64: {
            char buf[24];
            auto res = std::to_chars(buf, buf + sizeof buf, e.get_uint64().value_unsafe());
            return Value(BigInt::from_decimal(std::string_view(buf, size_t(res.ptr - buf))));
        }
        case element_type::DOUBLE: return Value(e.get_double().value_unsafe());
        case element_type::STRING: return text(e.get_string().value_unsafe());
        case element_type::BOOL: return Value(e.get_bool().value_unsafe());
        case element_type::NULL_VALUE: return Value();
        }
        fail("unknown value");
    }
};

}  // namespace

Value parse(std::string_view text, const Limits& limits) {
    // Fresh parsers each time: a kept one would hold about 6 bytes per byte of the largest text.
    simdjson::padded_string padded(text);
    {
        simdjson::dom::parser parser;
        if (auto e = parser.allocate(padded.size(), limits.max_depth + 2)) fail(e);
        simdjson::dom::element root;
        auto e = parser.parse(padded).get(root);
        if (!e) return DomReader{limits.max_depth}.value(root, 0);
        // The DOM parser refuses integers beyond 64 bits and floats beyond the double range;
        // the on-demand API hands over their raw text. The same goes for NaN and Infinity, which
        // it takes for broken literals.
        const bool constants = limits.non_finite_constants && (e == simdjson::TAPE_ERROR || e == simdjson::NUMBER_ERROR) &&
                               (text.find("NaN") != text.npos || text.find("Infinity") != text.npos);
        if (e != simdjson::NUMBER_ERROR && !constants) fail(e);
    }
    od::parser parser;
    if (auto e = parser.allocate(padded.size(), limits.max_depth + 2)) fail(e);
    od::document doc = get_or_fail<od::document>(parser.iterate(padded));
    // simdjson does not step past a root number it could not convert; such a text is only the
    // number, so read it directly.
    OnDemandReader reader{limits.max_depth, limits.non_finite_constants};
    Value constant;
    const od::json_type root = reader.type_of(doc, constant);
    if (constant.is_float()) return constant;
    if (root == od::json_type::number) return slow_number(trim(text), limits.non_finite_constants);
    Value result = reader.value(doc, 0);
    // Past the last token the location is out of bounds; anything else is trailing content.
    const char* rest;
    if (doc.current_location().get(rest) != simdjson::OUT_OF_BOUNDS) fail("trailing content");
    return result;
}

// ---------------------------------------------------------------- an array in pieces

namespace {

constexpr size_t kDefaultPieceBytes = size_t(2) << 20;  // keeps each thread's parser small

bool blank_at(std::string_view s, size_t i) { return i < s.size() && is_blank(s[i]); }

// The first comma at or after `from` that stands between the end of an array and the start of
// the next ("], ["), or npos: where two records meet, unless it lies inside a text or deeper down,
// which the parse of the pieces then tells.
size_t next_cut(std::string_view s, size_t from, size_t end) {
    for (size_t i = from; i < end; ++i) {
        i = s.find(',', i);
        if (i == std::string_view::npos || i >= end) return std::string_view::npos;
        size_t before = i;
        while (before > 0 && is_blank(s[before - 1])) --before;
        size_t after = i + 1;
        while (blank_at(s, after)) ++after;
        if (before > 0 && s[before - 1] == ']' && after < end && s[after] == '[') return i;
    }
    return std::string_view::npos;
}

// The elements of "[" + piece + "]", or false when that is no JSON array the DOM parser takes.
// The parser is sized for the largest piece once: sized anew for each, it would take fresh
// memory for every piece.
bool parse_piece(std::string_view piece, const Limits& limits, simdjson::dom::parser& parser, std::string& buffer,
                 List& out) {
    buffer.clear();
    buffer.push_back('[');
    buffer.append(piece);
    buffer.push_back(']');
    const size_t length = buffer.size();
    buffer.append(simdjson::SIMDJSON_PADDING, ' ');
    simdjson::dom::element root;
    if (parser.parse(buffer.data(), length, false).get(root)) return false;
    simdjson::dom::array items;
    if (root.get_array().get(items)) return false;
    // Texts repeat most within a stretch of the history (a task worked on for weeks); sharing
    // them within the piece takes most of that.
    SharedTexts texts;
    DomReader reader{limits.max_depth, &texts};
    out.reserve(items.size());
    for (simdjson::dom::element x : items) out.push_back(reader.value(x, 1));
    return true;
}

}  // namespace

Value parse_array(std::string_view text, const Limits& limits, size_t piece_bytes) {
    const size_t piece_size = piece_bytes ? piece_bytes : kDefaultPieceBytes;
    const std::string_view body = trim(text);
    const unsigned threads = std::min(8u, std::max(2u, std::thread::hardware_concurrency()));
    if (body.size() < 2 * piece_size || body.front() != '[' || body.back() != ']' || limits.max_depth < 2)
        return parse(text, limits);

    // Pieces between the outer brackets, each ending before a cut.
    std::vector<std::string_view> pieces;
    const size_t inner_end = body.size() - 1;
    size_t start = 1;
    while (start < inner_end) {
        const size_t cut = inner_end - start > piece_size * 3 / 2 ? next_cut(body, start + piece_size, inner_end)
                                                                    : std::string_view::npos;
        const size_t end = cut == std::string_view::npos ? inner_end : cut;
        pieces.push_back(body.substr(start, end - start));
        start = end + 1;
    }
    if (pieces.size() < 2) return parse(text, limits);

    size_t largest = 0;
    for (std::string_view p : pieces) largest = std::max(largest, p.size() + 2);
    std::vector<List> parts(pieces.size());
    std::vector<char> ok(pieces.size(), 0);
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        simdjson::dom::parser parser;
        std::string buffer;
        buffer.reserve(largest + simdjson::SIMDJSON_PADDING);
        if (parser.allocate(largest, limits.max_depth + 2)) {
            failed = true;
            return;
        }
        for (;;) {
            const size_t k = next.fetch_add(1);
            if (k >= pieces.size() || failed.load(std::memory_order_relaxed)) return;
            try {
                ok[k] = parse_piece(pieces[k], limits, parser, buffer, parts[k]);
            } catch (const std::exception&) {
                ok[k] = 0;
            }
            if (!ok[k]) failed = true;
        }
    };
    {
        std::vector<std::thread> pool;
        try {
            for (unsigned t = 1; t < std::min<size_t>(threads, pieces.size()); ++t) pool.emplace_back(work);
        } catch (const std::system_error&) {
            // Fewer threads than hoped: the ones there are take all the pieces.
        }
        work();
        for (std::thread& t : pool) t.join();
    }
    if (failed) return parse(text, limits);

    size_t total = 0;
    for (const List& p : parts) total += p.size();
    List all;
    all.reserve(total);
    for (List& p : parts) {
        std::move(p.begin(), p.end(), std::back_inserter(all));
        List().swap(p);
    }
    return Value::list(std::move(all));
}

// ---------------------------------------------------------------- writing

namespace {

const char kHex[] = "0123456789abcdef";

void put_u16(std::string& out, unsigned unit) {
    char buf[6] = {'\\', 'u', kHex[(unit >> 12) & 15], kHex[(unit >> 8) & 15], kHex[(unit >> 4) & 15],
                   kHex[unit & 15]};
    out.append(buf, 6);
}

void put_string(std::string& out, std::string_view s) {
    out.push_back('"');
    size_t i = 0, n = s.size();
    while (i < n) {
        size_t run = i;
        while (run < n) {
            char c = s[run];
            if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') break;
            ++run;
        }
        out.append(s.data() + i, run - i);
        if ((i = run) == n) break;
        uint8_t c = uint8_t(s[i]);
        switch (c) {
        case '"': out += "\\\""; ++i; continue;
        case '\\': out += "\\\\"; ++i; continue;
        case '\b': out += "\\b"; ++i; continue;
        case '\f': out += "\\f"; ++i; continue;
        case '\n': out += "\\n"; ++i; continue;
        case '\r': out += "\\r"; ++i; continue;
        case '\t': out += "\\t"; ++i; continue;
        default: break;
        }
        if (c < 0x80) {
            put_u16(out, c);
            ++i;
            continue;
        }
        char32_t cp;
        const size_t len = decode_utf8(s, i, cp);
        if (len == 0) {
            // Not UTF-8: the replacement character keeps the output valid.
            put_u16(out, 0xFFFD);
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put_u16(out, 0xD800 + (cp >> 10));
            put_u16(out, 0xDC00 + (cp & 0x3FF));
        } else {
            put_u16(out, cp);
        }
        i += len;
    }
    out.push_back('"');
}

void put_float(std::string& out, double d) {
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    // Where repr writes no exponent, the shortest round-trip digits in fixed notation are its
    // text already, less the ".0" of a whole number (most stamps and durations are here).
    const double mag = std::fabs(d);
    if (mag >= 1e-4 && mag < 1e16) {
        char buf[48];
        auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
        const std::string_view t(buf, size_t(res.ptr - buf));
        out.append(t);
        if (t.find('.') == std::string_view::npos) out += ".0";
        return;
    }
    char sci[32];
    auto res = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific);
    std::string_view t(sci, size_t(res.ptr - sci));  // "-1.2345e+02": shortest round-trip digits
    bool neg = t.front() == '-';
    if (neg) t.remove_prefix(1);
    size_t e_pos = t.find('e');
    std::string_view mant = t.substr(0, e_pos);
    int exp = 0;
    std::from_chars(t.data() + e_pos + 1 + (t[e_pos + 1] == '+'), t.data() + t.size(), exp);
    char digits[20];
    size_t nd = 0;
    for (char c : mant)
        if (c != '.') digits[nd++] = c;

    if (neg) out.push_back('-');
    if (exp < -4 || exp >= 16) {
        out.push_back(digits[0]);
        if (nd > 1) {
            out.push_back('.');
            out.append(digits + 1, nd - 1);
        }
        char ebuf[8];
        int ae = exp < 0 ? -exp : exp;
        int len = std::snprintf(ebuf, sizeof ebuf, "e%c%02d", exp < 0 ? '-' : '+', ae);
        out.append(ebuf, size_t(len));
    } else if (exp < 0) {
        out += "0.";
        out.append(size_t(-exp - 1), '0');
        out.append(digits, nd);
    } else {
        size_t int_len = size_t(exp) + 1;
        if (nd <= int_len) {
            out.append(digits, nd);
            out.append(int_len - nd, '0');
            out += ".0";
        } else {
            out.append(digits, int_len);
            out.push_back('.');
            out.append(digits + int_len, nd - int_len);
        }
    }
}

// Deeper than any text parse() accepts; stops a circular value (a pickle memo can build one)
// before it exhausts the stack, as Python's circular-reference check does.
constexpr size_t kMaxDumpDepth = 1000;

void put_value(std::string& out, const Value& v, size_t depth) {
    switch (v.kind()) {
    case Value::Kind::None: out += "null"; return;
    case Value::Kind::Bool: out += v.as_bool() ? "true" : "false"; return;
    case Value::Kind::Int:
        if (v.is_big_int()) {
            out += v.as_big().to_decimal();
        } else {
            char buf[24];
            auto res = std::to_chars(buf, buf + sizeof buf, v.as_int());
            out.append(buf, size_t(res.ptr - buf));
        }
        return;
    case Value::Kind::Float: put_float(out, v.as_float()); return;
    case Value::Kind::Str: put_string(out, v.as_str()); return;
    case Value::Kind::List:
    case Value::Kind::Tuple: {
        if (depth >= kMaxDumpDepth) throw std::invalid_argument("value nested too deeply for JSON");
        out.push_back('[');
        bool first = true;
        for (const Value& x : v.items()) {
            if (!first) out += ", ";
            first = false;
            put_value(out, x, depth + 1);
        }
        out.push_back(']');
        return;
    }
    case Value::Kind::Dict: {
        if (depth >= kMaxDumpDepth) throw std::invalid_argument("value nested too deeply for JSON");
        out.push_back('{');
        bool first = true;
        for (const auto& [key, x] : v.as_dict()) {
            if (!first) out += ", ";
            first = false;
            put_string(out, key);
            out += ": ";
            put_value(out, x, depth + 1);
        }
        out.push_back('}');
        return;
    }
    }
}

}  // namespace

std::string dump(const Value& v) {
    std::string out;
    // A record is about 150 bytes; a guess that avoids most regrowth of large lists.
    out.reserve(v.is_sequence() ? 64 + v.size() * 160 : 64);
    put_value(out, v, 0);
    return out;
}

std::vector<std::string> dump_pieces(const Value& v) {
    constexpr size_t kItemsPerPiece = 32768;  // about 4 MB of records
    if (!v.is_sequence() || v.size() < 2 * kItemsPerPiece) return {dump(v)};
    const List& items = v.items();
    const size_t pieces = (items.size() + kItemsPerPiece - 1) / kItemsPerPiece;
    std::vector<std::string> out(pieces);
    std::atomic<size_t> next{0};
    std::exception_ptr error;
    std::mutex error_lock;
    auto work = [&] {
        for (;;) {
            const size_t k = next.fetch_add(1);
            if (k >= pieces) return;
            const size_t from = k * kItemsPerPiece, to = std::min(items.size(), from + kItemsPerPiece);
            try {
                std::string& s = out[k];
                s.reserve((to - from) * 160 + 2);
                if (k == 0) s.push_back('[');
                for (size_t i = from; i < to; ++i) {
                    if (i) s += ", ";
                    put_value(s, items[i], 1);
                }
                if (to == items.size()) s.push_back(']');
            } catch (...) {
                std::lock_guard<std::mutex> hold(error_lock);
                if (!error) error = std::current_exception();
                next = pieces;
            }
        }
    };
    const unsigned threads = std::min<size_t>({8, std::max(2u, std::thread::hardware_concurrency()), pieces});
    std::vector<std::thread> pool;
    try {
        for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads than hoped: the ones there are write all the pieces.
    }
    work();
    for (std::thread& t : pool) t.join();
    if (error) std::rethrow_exception(error);
    return out;
}

std::string format_float(double d) {
    std::string out;
    put_float(out, d);
    return out;
}

}  // namespace core::json
