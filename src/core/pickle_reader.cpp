// Pickle reader. It follows the C unpickler's stack discipline (a value stack with a separate mark
// stack and a "fence"), so a file that CPython loads into these kinds loads the same here, and what
// CPython rejects is rejected.
#include "core/pickle.h"

#include <simdjson.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <locale.h>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/pickle_internal.h"
#include "core/pickle_rows.h"

namespace core::pickle {
namespace {

using namespace detail;


// DecodeError derives from runtime_error, so run() must catch it ahead of its std::exception
// handler, or the "pickle: " prefix would be put on twice.
[[noreturn]] void fail(const std::string& what) { throw DecodeError("pickle: " + what); }

constexpr size_t kMaxDecimalDigits = 4300;  // CPython's default limit for int() of a text


// Appends one code point by its range: U+00E9 becomes C3 A9, U+20AC becomes E2 82 AC. There is no
// range check here; the caller keeps cp at or below U+10FFFF, since a larger one would spoil the
// lead byte.
void append_utf8(std::string& out, uint32_t cp) {
    // Surrogate code points are written as their 3-byte forms, as "surrogatepass" does.
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// UTF-8 as CPython's decoder with "surrogatepass" takes it: the standard form, plus the 3-byte
// forms of U+D800..U+DFFF.
bool valid_utf8_surrogatepass(const uint8_t* s, size_t n) {
    size_t i = 0;
    while (i < n) {
        uint8_t c = s[i];
        if (c < 0x80) {
            uint64_t w;
            // Eight bytes with no high bit set are skipped in one step. memcpy is used because s +
            // i need not be aligned for a uint64_t.
            if (n - i >= 8 && (std::memcpy(&w, s + i, 8), (w & 0x8080808080808080ULL) == 0))
                i += 8;
            else
                ++i;
            continue;
        }
        size_t need;
        // The second byte carries the bounds that the lead byte cannot express. E0 needs at least
        // A0 and F0 at least 90, which shuts out overlong forms; F4 allows at most 8F, which stops
        // at U+10FFFF. ED is left unrestricted, so ED A0 80 (U+D800) passes.
        uint8_t lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            if (c == 0xE0) lo = 0xA0;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        // i < n holds here, so the subtraction cannot wrap. It has to precede the reads of s[i +
        // 1] and beyond, which would otherwise run past the end of a cut-off sequence.
        if (n - i - 1 < need) return false;
        if (s[i + 1] < lo || s[i + 1] > hi) return false;
        for (size_t k = 2; k <= need; ++k)
            if ((s[i + k] & 0xC0) != 0x80) return false;
        i += need + 1;
    }
    return true;
}

}  // namespace

// A long text that the vectorised check refuses is scanned again from its start, so a text with
// surrogates costs two passes and gets the same answer as a short one would.
bool detail::valid_utf8(const uint8_t* s, size_t n) {
    // The vectorised check pays off on long texts only; it refuses surrogates, which the plain
    // check then decides on.
    if (n < 256) return valid_utf8_surrogatepass(s, n);
    return simdjson::validate_utf8(reinterpret_cast<const char*>(s), n) || valid_utf8_surrogatepass(s, n);
}

namespace {

bool is_ascii(const uint8_t* s, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (s[i] & 0x80) return false;
    return true;
}

// Optional sign and decimal digits, as the text-line INT and LONG opcodes carry them. Leading zeros
// are taken only for a zero ("00"), since CPython would read them as octal or reject them.
Value parse_decimal(std::string_view s, const char* what) {
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    std::string_view digits = s.substr(i);
    if (digits.empty()) fail(std::string("malformed ") + what);
    bool all_zero = true;
    for (char c : digits) {
        if (c < '0' || c > '9') fail(std::string("malformed ") + what);
        if (c != '0') all_zero = false;
    }
    // Covers "0", "-0" and "000" before the leading-zero test, which would refuse the last. After
    // this line a first digit of 0 means a non-zero number such as "012", which is an error.
    if (all_zero) return Value(0);
    if (digits[0] == '0') fail(std::string("leading zeros in ") + what);
    if (digits.size() > kMaxDecimalDigits) fail(std::string("too many digits in ") + what);
    // Eighteen digits reach at most 999,999,999,999,999,999, which fits in int64_t, so neither the
    // loop nor the negation can overflow. Longer digit strings go to BigInt with their sign, even
    // those that would still fit.
    if (digits.size() <= 18) {
        int64_t x = 0;
        for (char c : digits) x = x * 10 + (c - '0');
        return Value(neg ? -x : x);
    }
    return Value(BigInt::from_decimal(s));  // validated above, and at most 4300 digits
}

double parse_float_line(std::string_view s) {
    std::string_view body = s;
    // from_chars takes a leading minus but no plus, so the plus is removed by hand. What follows
    // must not be another sign, or "+-1" would be read as -1.
    if (!body.empty() && body[0] == '+') {
        body.remove_prefix(1);
        if (!body.empty() && (body[0] == '-' || body[0] == '+')) fail("malformed FLOAT");
    }
    // from_chars would accept "nan(text)" as a NaN with a payload; refusing the parenthesis rules
    // that form out while plain "nan" and "inf" still parse.
    if (body.empty() || body.find('(') != std::string_view::npos) fail("malformed FLOAT");
    double d = 0;
    auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), d, std::chars_format::general);
    // The whole line has to be consumed, so "1.5x" and "1.5 " fail here. The test comes before the
    // error code is looked at, since an out-of-range number also reports where its text ended.
    if (ptr != body.data() + body.size()) fail("malformed FLOAT");
    if (ec == std::errc()) return d;
    if (ec != std::errc::result_out_of_range) fail("malformed FLOAT");
    // Out of range: an underflow gives zero or a subnormal, as CPython does; an overflow is an error.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    // strtod_l needs a terminated string, which a view into the input is not. With the C locale
    // the decimal point is a dot whatever the process locale says. "1e-400" comes back as 0, while
    // "1e400" gives infinity and is refused.
    std::string copy(body);
    d = strtod_l(copy.c_str(), nullptr, c_locale);
    if (std::isinf(d)) fail("FLOAT out of range");
    return d;
}

int hex_digit(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The quoted argument of STRING, unescaped as Python's escape_decode does, then taken as ASCII.
std::string decode_string_line(std::string_view line) {
    size_t n = line.size();
    // The length test keeps a lone quote character from counting as both its own opening and
    // closing quote.
    if (!(n >= 2 && line[0] == line[n - 1] && (line[0] == '\'' || line[0] == '"')))
        fail("the STRING argument must be quoted");
    std::string_view s = line.substr(1, n - 2);
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char c = s[i++];
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (i == s.size()) fail("trailing \\ in STRING");
        char e = s[i++];
        switch (e) {
            case '\n': break;
            case '\\': out.push_back('\\'); break;
            case '\'': out.push_back('\''); break;
            case '"': out.push_back('"'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 't': out.push_back('\t'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 'v': out.push_back('\v'); break;
            case 'a': out.push_back('\a'); break;
            case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
                // Takes up to three octal digits, the first already in e: "\101" is 64 + 0 + 1 =
                // 65, an "A". Values above 255 keep their low eight bits, so "\400" gives a zero
                // byte.
                unsigned v = unsigned(e - '0');
                for (int k = 0; k < 2 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++k) v = v * 8 + unsigned(s[i++] - '0');
                out.push_back(char(uint8_t(v)));
                break;
            }
            case 'x': {
                // Both digits must lie inside the quotes; a missing one is treated like a bad one,
                // so "\x4" at the end fails instead of reading the closing quote.
                int d1 = i + 1 < s.size() ? hex_digit(uint8_t(s[i])) : -1;
                int d2 = i + 1 < s.size() ? hex_digit(uint8_t(s[i + 1])) : -1;
                if (d1 < 0 || d2 < 0) fail("invalid \\x escape in STRING");
                out.push_back(char(d1 * 16 + d2));
                i += 2;
                break;
            }
            default:  // an unknown escape keeps its backslash
                out.push_back('\\');
                // Steps back so that the next round copies the character after the backslash as
                // ordinary text: "\q" comes out as the same two characters.
                --i;
                break;
        }
    }
    // Checked on the unescaped text, because escapes such as "\xe9" or "\351" can produce bytes
    // that the line itself did not contain.
    if (!is_ascii(reinterpret_cast<const uint8_t*>(out.data()), out.size())) fail("non-ASCII byte in STRING");
    return out;
}

// The argument of UNICODE: raw-unicode-escape (Latin-1 bytes, \uXXXX and \UXXXXXXXX escapes).
std::string decode_raw_unicode_escape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        auto c = uint8_t(s[i++]);
        // A plain byte is a Latin-1 code point, so E9 is written as C3 A9. A backslash that ends
        // the line has nothing to escape and is kept as it is.
        if (c != '\\' || i == s.size()) {
            append_utf8(out, c);
            continue;
        }
        auto e = uint8_t(s[i++]);
        int count = e == 'u' ? 4 : e == 'U' ? 8 : 0;
        // Other escapes keep both characters. Since a doubled backslash is consumed here as a
        // pair, a "u" right after it is plain text and does not start an escape.
        if (!count) {
            out.push_back('\\');
            append_utf8(out, e);
            continue;
        }
        uint32_t cp = 0;
        for (; count; --count, ++i) {
            int d = i < s.size() ? hex_digit(uint8_t(s[i])) : -1;
            if (d < 0) fail("truncated \\u escape in UNICODE");
            cp = cp * 16 + uint32_t(d);
        }
        if (cp > 0x10FFFF) fail("\\U escape out of range in UNICODE");
        append_utf8(out, cp);
    }
    return out;
}

// Runs one pickle from the first opcode to STOP, then checks the shape of the result. An object
// serves a single run(), which uses up the input position, stack and memo. The containers it makes
// are also held in created_ until the end, which lets it take apart cycles and deep nesting
// without recursion. The input bytes and the Limits are referenced, not copied, and must outlive
// it.
class Decoder {
public:
    Decoder(std::string_view bytes, const Limits& limits)
        : p_(reinterpret_cast<const uint8_t*>(bytes.data())), end_(p_ + bytes.size()), limits_(limits) {
        stack_.reserve(64);
        // At most one memo entry for every two bytes; a file of this program's has about one for
        // every hundred. Reserved address space is only touched as entries come.
        memo_.reserve(std::min<size_t>(bytes.size() / 64 + 16, size_t(1) << 24));
    }

    // On any failure every container made here is emptied before it is released (see
    // clear_children), so no destructor recurses through a deep or cyclic structure.
    Value run() {
        try {
            Value result = execute();
            // The check must come before anything is taken apart: it proves that the result has no
            // cycle and is shallow enough to be destroyed by ordinary recursion, and its map tells
            // which containers the result still uses.
            PointerMap reachable = check(result);
            dismantle_unreachable(reachable);
            return result;
        } catch (const std::bad_alloc&) {
            dismantle_all();
            throw;
        } catch (const DecodeError&) {
            dismantle_all();
            throw;
        } catch (const std::exception& e) {
            dismantle_all();
            fail(e.what());
        }
    }

private:
    // ---- input
    void need(size_t n) const {
        // Compares against the bytes left instead of computing p_ + n, which could go past the
        // buffer for a large n.
        if (size_t(end_ - p_) < n) fail("truncated (end of data inside an opcode)");
    }

    const uint8_t* take(size_t n) {
        need(n);
        const uint8_t* at = p_;
        p_ += n;
        return at;
    }

    std::string_view readline() {
        // The line's view excludes the newline, and p_ moves past it. The view points into the
        // input, so it stays valid while later opcodes are read.
        const void* nl = std::memchr(p_, '\n', size_t(end_ - p_));
        if (!nl) fail("truncated (no end of line)");
        auto* e = static_cast<const uint8_t*>(nl);
        std::string_view line(reinterpret_cast<const char*>(p_), size_t(e - p_));
        p_ = e + 1;
        return line;
    }

    // ---- stack
    void count_one() {
        // Values and marks both count. Without this a short input of one-byte opcodes such as MARK
        // or DUP could grow the stacks in proportion to its length with no bound from the limits.
        if (++count_ > limits_.max_values) fail("too many values");
    }

    void push(Value v) {
        count_one();
        stack_.push_back(std::move(v));
    }

    void push_text(const uint8_t* data, size_t n) { push(Value(std::string_view(reinterpret_cast<const char*>(data), n))); }

    [[noreturn]] static void underflow() { fail("stack underflow (a value was expected)"); }

    // At least n values above the topmost mark.
    void need_values(size_t n) const {
        // fence_ is the stack height at the topmost mark, or 0 without one. With five values and a
        // fence at 4, TUPLE2 asks for 4 + 2 = 6 and fails, even though two values exist, because
        // one lies below the mark.
        if (stack_.size() < fence_ + n) underflow();
    }

    void push_mark() {
        count_one();
        marks_.push_back(stack_.size());
        fence_ = stack_.size();
    }

    size_t pop_mark() {
        if (marks_.empty()) fail("could not find MARK");
        // Returns the stack index of the first value above the mark and lowers the fence to the
        // mark beneath. Callers such as do_append rely on that order: their target lies below the
        // popped mark and must be above the remaining fence.
        size_t m = marks_.back();
        marks_.pop_back();
        fence_ = marks_.empty() ? 0 : marks_.back();
        return m;
    }

    Value track(Value container) {
        // Keeps a second handle to the same container. This must happen for whatever container the
        // machine creates, since clear_children depends on created_ holding a reference while
        // children are dropped.
        created_.push_back(container);
        return container;
    }

    List take_from(size_t start) {
        // Moves the values out, then cuts off the emptied slots. start may equal the stack size,
        // which gives an empty list, as for a MARK followed directly by LIST.
        List items(std::make_move_iterator(stack_.begin() + long(start)), std::make_move_iterator(stack_.end()));
        stack_.resize(start);
        return items;
    }

    void set_items(Dict& d, size_t from, size_t to) {
        // Keys sit at even distances from the start and their values right after them, so to -
        // from must be even; both callers check that first.
        for (size_t i = from; i < to; i += 2) {
            const Value& key = stack_[i];
            if (!key.is_str()) fail(std::string("map key of kind ") + key.kind_name());
            const std::string& k = key.as_str();
            // Keys are copied into the map: bound the copying that shared keys could multiply.
            key_bytes_ += k.size();
            if (key_bytes_ > key_budget()) fail("map keys too large");
            d.set(k, std::move(stack_[i + 1]));
        }
    }

    // 64 MiB plus four times the input size: a 16 MiB input may copy 64 + 64 = 128 MiB of key
    // text.
    size_t key_budget() const { return (size_t(64) << 20) + 4 * size_t(end_ - begin_); }

    void do_append(size_t x) {
        size_t len = stack_.size();
        // x is the index of the first item and x - 1 that of the list. The list itself has to be
        // above the fence, so x == fence_ is already an underflow.
        if (x > len || x <= fence_) underflow();
        // No items is accepted without looking at the target's kind, so MARK then APPENDS on
        // something that is not a list passes.
        if (len == x) return;
        Value& target = stack_[x - 1];
        if (!target.is_list()) fail(std::string("APPEND to a ") + target.kind_name());
        List& items = target.items();
        items.insert(items.end(), std::make_move_iterator(stack_.begin() + long(x)), std::make_move_iterator(stack_.end()));
        stack_.resize(x);
    }

    void do_setitems(size_t x) {
        size_t len = stack_.size();
        if (x > len || x <= fence_) underflow();
        if (len == x) return;
        if ((len - x) % 2) fail("odd number of items for SETITEMS");
        Value& target = stack_[x - 1];
        if (!target.is_dict()) fail(std::string("SETITEM on a ") + target.kind_name());
        set_items(target.as_dict(), x, len);
        stack_.resize(x);
    }

    // ---- memo: dense for the indices writers use, a side map for scattered ones
    void memo_put(uint64_t idx, const Value& v) {
        // The quick path needs an empty side map, since the index might already be stored there
        // and would then be counted twice in memo_len_.
        if (idx == memo_.size() && sparse_.empty()) {  // MEMOIZE, or a PUT of the next index
            memo_.push_back(v);
            memo_set_.push_back(true);
            ++memo_len_;
            return;
        }
        // Lets the dense part grow to about twice the occupied entries plus 1024. With an empty
        // memo, index 1000 makes 1001 slots, while index 5000 goes to the side map, so a few bytes
        // naming a huge index cannot force a huge allocation.
        if (idx >= memo_.size() && idx < 2 * memo_len_ + 1024) {
            memo_.resize(size_t(idx) + 1);
            memo_set_.resize(size_t(idx) + 1, false);
        }
        if (idx < memo_.size()) {
            if (!memo_set_[idx]) {
                memo_set_[idx] = true;
                // An entry that moves from the side map to the dense part is already counted in
                // memo_len_; only a new index adds to it.
                if (sparse_.empty() || !sparse_.erase(idx)) ++memo_len_;
            }
            memo_[idx] = v;
            return;
        }
        auto [it, inserted] = sparse_.try_emplace(idx, v);
        if (inserted)
            ++memo_len_;
        else
            it->second = v;
    }

    const Value& memo_get(uint64_t idx) const {
        // Growing the dense part can leave gaps and can overtake indices still held in the side
        // map, so an unset slot is not yet a miss and the map has to be asked as well.
        if (idx < memo_.size() && memo_set_[idx]) return memo_[idx];
        if (!sparse_.empty()) {
            auto it = sparse_.find(idx);
            if (it != sparse_.end()) return it->second;
        }
        fail("memo value not found at index " + std::to_string(idx));
    }

    uint64_t parse_index(std::string_view s) {
        // Nineteen nines are below 2^64, so the loop cannot overflow.
        if (s.empty() || s.size() > 19) fail("malformed memo index");
        uint64_t x = 0;
        for (char c : s) {
            if (c < '0' || c > '9') fail("malformed memo index");
            x = x * 10 + uint64_t(c - '0');
        }
        return x;
    }

    // ---- the machine
    Value execute() {
        // One opcode per round, until STOP returns or something throws. p_ is moved past the
        // opcode before its argument is read.
        for (;;) {
            if (p_ == end_) fail("truncated (end of data before STOP)");
            uint8_t code = *p_++;
            switch (code) {
                case op::PROTO: {
                    uint8_t proto = *take(1);
                    if (proto > kHighestProtocol) fail("unsupported protocol " + std::to_string(proto));
                    break;
                }
                case op::FRAME: {
                    uint64_t len = read_le(take(8), 8);
                    // The frame length is only checked against the remaining bytes; opcodes are
                    // then read straight on, with no regard to where the frame ends.
                    if (len > uint64_t(end_ - p_)) fail("frame runs past the end of the data");
                    break;
                }
                case op::STOP: {
                    // STOP takes the top value above the fence. Values left below it and bytes
                    // after STOP are ignored.
                    need_values(1);
                    Value result = std::move(stack_.back());
                    stack_.pop_back();
                    return result;
                }
                case op::MARK: push_mark(); break;
                case op::POP:
                    // A POP right after a MARK removes the mark, as there is no value above it to
                    // drop.
                    if (!marks_.empty() && marks_.back() == stack_.size()) {
                        pop_mark();
                    } else {
                        need_values(1);
                        stack_.pop_back();
                    }
                    break;
                case op::POP_MARK: stack_.resize(pop_mark()); break;
                case op::DUP:
                    need_values(1);
                    // push takes its argument by value, so the copy exists before the stack can
                    // reallocate and move the element it came from.
                    push(stack_.back());
                    break;

                case op::NONE: push(Value()); break;
                case op::NEWTRUE: push(Value(true)); break;
                case op::NEWFALSE: push(Value(false)); break;

                case op::INT: {
                    std::string_view line = readline();
                    // Protocol 0 writes booleans as "I00" and "I01"; CPython takes any two-character
                    // form of 0 or 1 so ("+1", "-0").
                    if (line == "00" || line == "01") {
                        push(Value(line[1] == '1'));
                        break;
                    }
                    Value v = parse_decimal(line, "INT");
                    // Length decides between number and boolean: "1" stays an int, "+1" becomes
                    // true and "-0" false, while "-1" and "10" are ints because their values are
                    // neither 0 nor 1.
                    if (line.size() == 2 && v.is_int() && (v.as_int() == 0 || v.as_int() == 1))
                        v = Value(v.as_int() == 1);
                    push(std::move(v));
                    break;
                }
                case op::LONG: {
                    std::string_view line = readline();
                    if (!line.empty() && line.back() == 'L') line.remove_suffix(1);
                    push(parse_decimal(line, "LONG"));
                    break;
                }
                // Going through int32_t extends the sign: FF FF FF FF gives -1, not 4294967295.
                // BININT1 and BININT2 are unsigned and need no such step.
                case op::BININT: push(Value(int64_t(int32_t(uint32_t(read_le(take(4), 4)))))); break;
                case op::BININT1: push(Value(int64_t(*take(1)))); break;
                case op::BININT2: push(Value(int64_t(read_le(take(2), 2)))); break;
                case op::LONG1: {
                    size_t n = *take(1);
                    push(long_value(take(n), n));
                    break;
                }
                case op::LONG4: {
                    auto n = int32_t(uint32_t(read_le(take(4), 4)));
                    if (n < 0) fail("LONG4 with a negative byte count");
                    push(long_value(take(size_t(n)), size_t(n)));
                    break;
                }
                case op::FLOAT: push(Value(parse_float_line(readline()))); break;
                case op::BINFLOAT: {
                    const uint8_t* b = take(8);
                    uint64_t bits = 0;
                    // BINFLOAT stores its most significant byte first, unlike the little-endian
                    // integers, so the bits are put together by hand.
                    for (int i = 0; i < 8; ++i) bits = (bits << 8) | b[i];
                    push(Value(std::bit_cast<double>(bits)));
                    break;
                }

                case op::SHORT_BINUNICODE: unicode(*take(1)); break;
                case op::BINUNICODE: unicode(read_le(take(4), 4)); break;
                case op::BINUNICODE8: unicode(read_le(take(8), 8)); break;
                case op::UNICODE: push(Value(decode_raw_unicode_escape(readline()))); break;
                case op::SHORT_BINSTRING: ascii(*take(1)); break;
                case op::BINSTRING: ascii(read_le(take(4), 4)); break;
                case op::STRING: push(Value(decode_string_line(readline()))); break;

                case op::EMPTY_LIST: push(track(Value::list())); break;
                case op::EMPTY_DICT: push(track(Value::dict())); break;
                case op::EMPTY_TUPLE: push(track(Value::tuple())); break;
                case op::LIST: {
                    Value v = track(Value::list(take_from(pop_mark())));
                    push(std::move(v));
                    break;
                }
                case op::TUPLE: {
                    Value v = track(Value::tuple(take_from(pop_mark())));
                    push(std::move(v));
                    break;
                }
                case op::TUPLE1:
                case op::TUPLE2:
                case op::TUPLE3: {
                    size_t n = size_t(code - op::TUPLE1 + 1);
                    need_values(n);
                    Value v = track(Value::tuple(take_from(stack_.size() - n)));
                    push(std::move(v));
                    break;
                }
                case op::DICT: {
                    size_t m = pop_mark();
                    // The mark is gone by now, but its index m still tells where the pairs start.
                    // With m = 3 and a stack of 7 there are four values, that is two pairs.
                    if ((stack_.size() - m) % 2) fail("odd number of items for DICT");
                    Value v = track(Value::dict());
                    v.as_dict().reserve((stack_.size() - m) / 2);
                    set_items(v.as_dict(), m, stack_.size());
                    stack_.resize(m);
                    push(std::move(v));
                    break;
                }
                case op::APPEND:
                    if (stack_.empty()) underflow();
                    do_append(stack_.size() - 1);
                    break;
                case op::APPENDS: do_append(pop_mark()); break;
                case op::SETITEM:
                    if (stack_.size() < 2) underflow();
                    do_setitems(stack_.size() - 2);
                    break;
                case op::SETITEMS: do_setitems(pop_mark()); break;

                case op::MEMOIZE:
                    need_values(1);
                    // The index is the number of occupied entries, not the dense size. After PUT 0
                    // and PUT 5 the dense part has six slots but memo_len_ is 2, so MEMOIZE stores
                    // at 2.
                    memo_put(memo_len_, stack_.back());
                    break;
                case op::PUT: {
                    uint64_t idx = parse_index(readline());
                    need_values(1);
                    memo_put(idx, stack_.back());
                    break;
                }
                case op::BINPUT: {
                    uint64_t idx = *take(1);
                    need_values(1);
                    memo_put(idx, stack_.back());
                    break;
                }
                case op::LONG_BINPUT: {
                    uint64_t idx = read_le(take(4), 4);
                    need_values(1);
                    memo_put(idx, stack_.back());
                    break;
                }
                case op::GET: push(memo_get(parse_index(readline()))); break;
                case op::BINGET: push(memo_get(*take(1))); break;
                case op::LONG_BINGET: push(memo_get(read_le(take(4), 4))); break;

                default: {
                    char buf[64];
                    std::snprintf(buf, sizeof buf, "unsupported opcode 0x%02x at offset %zu", code,
                                  size_t(p_ - begin_ - 1));
                    fail(buf);
                }
            }
        }
    }

    Value long_value(const uint8_t* data, size_t n) {
        if (n <= 8) {
            if (n == 0) return Value(0);
            uint64_t u = read_le(data, int(n));
            // Little-endian two's complement: the bytes 00 80 read as 0x8000, and filling the bits
            // from 16 up gives -32768. Eight bytes already carry their sign in place, and a shift
            // by 64 would be undefined.
            if (n < 8 && (data[n - 1] & 0x80)) u |= ~uint64_t(0) << (8 * n);  // sign extension
            return Value(int64_t(u));
        }
        return Value(BigInt::from_le_bytes(data, n));
    }

    void unicode(uint64_t n) {
        // Compared in 64 bits before the cast to size_t, so that a huge length from an 8-byte
        // field is refused and not shortened.
        if (n > uint64_t(end_ - p_)) fail("truncated text");
        const uint8_t* data = take(size_t(n));
        if (!valid_utf8(data, size_t(n))) fail("invalid UTF-8 in a text");
        push_text(data, size_t(n));
    }

    void ascii(uint64_t n) {
        if (n > uint64_t(end_ - p_)) fail("truncated text");
        const uint8_t* data = take(size_t(n));
        if (!is_ascii(data, size_t(n))) fail("non-ASCII byte in an 8-bit string");
        push_text(data, size_t(n));
    }

    // ---- the result's shape: no cycle, bounded depth; each shared node is visited once.
    static bool is_container(const Value& v) { return v.is_list() || v.is_tuple() || v.is_dict(); }

    // The children of a container, walked by plain pointers (a map's by its entries' values).
    struct Children {
        // One pair of pointers is set and the other stays null, so the unused pair compares equal
        // and counts as finished. The pointers hold as long as the container is not changed, which
        // is the case throughout check().
        const Value* item = nullptr;
        const Value* items_end = nullptr;
        const Dict::Entry* entry = nullptr;
        const Dict::Entry* entries_end = nullptr;

        explicit Children(const Value& v) {
            if (v.is_dict()) {
                const auto& e = v.as_dict().entries();
                entry = e.data();
                entries_end = e.data() + e.size();
            } else {
                const List& items = v.items();
                item = items.data();
                items_end = items.data() + items.size();
            }
        }
        bool done() const { return item == items_end && entry == entries_end; }
        const Value& next() { return item != items_end ? *item++ : (entry++)->second; }
    };

    // Walks depth first with its own path instead of recursion, so deep input cannot exhaust the
    // call stack. The map returned holds the containers reachable from the root, each with its
    // finished height; for a root that is no container it is empty.
    PointerMap check(const Value& root) const {
        static constexpr uint32_t kInProgress = UINT32_MAX;
        PointerMap height(created_.size());  // container -> height of its subtree (1 for a leaf container)
        if (!is_container(root)) return height;
        if (limits_.max_depth < 1) fail("nesting deeper than the limit");
        struct Frame {
            const void* id;
            Children children;
            uint32_t height;
        };
        std::vector<Frame> path;
        path.reserve(std::min<size_t>(limits_.max_depth + 1, 1024));
        height.insert(root.identity(), kInProgress);
        path.push_back({root.identity(), Children(root), 1});
        while (!path.empty()) {
            Frame& f = path.back();
            if (f.children.done()) {
                *height.find(f.id) = f.height;
                // The height is copied because pop_back ends the life of f. The parent then is at
                // least one level taller than this child.
                uint32_t h = f.height;
                path.pop_back();
                if (!path.empty()) path.back().height = std::max(path.back().height, h + 1);
                continue;
            }
            const Value& c = f.children.next();
            if (!is_container(c)) continue;
            if (uint32_t* h = height.find(c.identity())) {
                // A container still in progress lies on the current path, so meeting it again
                // closes a cycle. A finished one is merely shared, which is allowed.
                if (*h == kInProgress) fail("a container contains itself");
                // A shared subtree can sit deeper here than where it was first walked. With three
                // containers on the path and a stored height of 2 it reaches level 5, found
                // without walking it again.
                if (path.size() + *h > limits_.max_depth) fail("nesting deeper than the limit");
                f.height = std::max(f.height, *h + 1);
                continue;
            }
            if (path.size() + 1 > limits_.max_depth) fail("nesting deeper than the limit");
            height.insert(c.identity(), kInProgress);
            // The new frame may move the vector's storage, so f must not be used after this line.
            path.push_back({c.identity(), Children(c), 1});
        }
        return height;
    }

    // Empties a container without destroying any other container: every container made here is
    // also held by created_, so releasing the children only drops references.
    static void clear_children(Value& c) {
        if (c.is_dict()) {
            Dict gone;
            // The old contents move into a local and are released when it goes out of scope. c is
            // left empty but alive, so links in a cycle are cut one by one.
            std::swap(gone, c.as_dict());
        } else {
            List gone;
            gone.swap(c.items());
        }
    }

    void dismantle_unreachable(PointerMap& reachable) {
        // Containers outside the result, such as ones popped or only memoised, may form cycles
        // that reference counts would not free, so they are emptied. The result's own containers
        // keep their contents. created_ must stay whole until this loop is over.
        for (Value& c : created_)
            if (!reachable.find(c.identity())) clear_children(c);
        release();
    }

    void dismantle_all() {
        for (Value& c : created_) clear_children(c);
        release();
    }

    void release() {
        // By this point a tracked container is either empty or kept alive by the result, so
        // dropping these handles starts no chain of nested destructors.
        stack_.clear();
        memo_.clear();
        memo_set_.clear();
        sparse_.clear();
        created_.clear();
    }

    const uint8_t* p_;
    const uint8_t* end_;
    // Initialised from p_ before any input is read, which depends on p_ being declared first. It
    // serves the offsets in messages and the input size in key_budget().
    const uint8_t* begin_ = p_;
    const Limits& limits_;
    std::vector<Value> stack_;
    std::vector<size_t> marks_;
    size_t fence_ = 0;
    std::vector<Value> memo_;
    // Marks the dense slots that hold an entry. A default Value in memo_ cannot show this, because
    // a memoised None would look like a gap.
    std::vector<bool> memo_set_;
    std::unordered_map<uint64_t, Value> sparse_;
    size_t memo_len_ = 0;  // occupied memo entries; MEMOIZE stores at this index
    std::vector<Value> created_;
    size_t count_ = 0;
    size_t key_bytes_ = 0;
};

}  // namespace

Value decode(std::string_view bytes, const Limits& limits) {
    // Large inputs are first offered to decode_rows. When it gives no value, the Decoder starts
    // afresh from the first byte, so the outcome for such input is the Decoder's, errors included.
    if (bytes.size() >= limits.parallel_from)
        if (std::optional<Value> rows = decode_rows(bytes, limits)) return std::move(*rows);
    Decoder decoder(bytes, limits);
    return decoder.run();
}

}  // namespace core::pickle
