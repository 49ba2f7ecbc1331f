#include "core/value.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace core {

// ---------------------------------------------------------------- BigInt

BigInt::BigInt(int64_t v) {
    neg_ = v < 0;
    uint64_t m = neg_ ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    while (m) {
        mag_.push_back(uint32_t(m));
        m >>= 32;
    }
}

BigInt BigInt::from_le_bytes(const uint8_t* data, size_t n) {
    BigInt r;
    if (n == 0) return r;
    bool neg = data[n - 1] & 0x80;
    // Magnitude of a negative two's complement number: invert and add one.
    std::vector<uint8_t> bytes(data, data + n);
    if (neg) {
        unsigned carry = 1;
        for (auto& b : bytes) {
            unsigned x = unsigned(uint8_t(~b)) + carry;
            b = uint8_t(x);
            carry = x >> 8;
        }
    }
    r.mag_.assign((n + 3) / 4, 0);
    for (size_t i = 0; i < n; ++i) r.mag_[i / 4] |= uint32_t(bytes[i]) << (8 * (i % 4));
    while (!r.mag_.empty() && r.mag_.back() == 0) r.mag_.pop_back();
    r.neg_ = neg && !r.mag_.empty();
    return r;
}

std::vector<uint8_t> BigInt::to_le_bytes() const {
    if (mag_.empty()) return {};
    std::vector<uint8_t> bytes;
    bytes.reserve(mag_.size() * 4 + 1);
    for (uint32_t limb : mag_)
        for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t(limb >> (8 * k)));
    while (bytes.size() > 1 && bytes.back() == 0) bytes.pop_back();
    if (neg_) {
        unsigned carry = 1;
        for (auto& b : bytes) {
            unsigned x = unsigned(uint8_t(~b)) + carry;
            b = uint8_t(x);
            carry = x >> 8;
        }
        if (!(bytes.back() & 0x80)) bytes.push_back(0xFF);
        // Drop a redundant sign byte (e.g. -128 is one byte 0x80).
        while (bytes.size() > 1 && bytes.back() == 0xFF && (bytes[bytes.size() - 2] & 0x80)) bytes.pop_back();
    } else if (bytes.back() & 0x80) {
        bytes.push_back(0);
    }
    return bytes;
}

BigInt BigInt::from_decimal(std::string_view text) {
    size_t i = 0;
    bool neg = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
    if (i == text.size()) throw std::invalid_argument("not a decimal integer");
    BigInt r;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') throw std::invalid_argument("not a decimal integer");
        uint64_t carry = uint64_t(c - '0');
        for (auto& limb : r.mag_) {
            uint64_t x = uint64_t(limb) * 10 + carry;
            limb = uint32_t(x);
            carry = x >> 32;
        }
        if (carry) r.mag_.push_back(uint32_t(carry));
    }
    r.neg_ = neg && !r.mag_.empty();
    return r;
}

std::string BigInt::to_decimal() const {
    if (mag_.empty()) return "0";
    std::vector<uint32_t> m = mag_;
    std::string digits;
    while (!m.empty()) {
        uint64_t rem = 0;
        for (size_t i = m.size(); i-- > 0;) {
            uint64_t x = (rem << 32) | m[i];
            m[i] = uint32_t(x / 1000000000u);
            rem = x % 1000000000u;
        }
        while (!m.empty() && m.back() == 0) m.pop_back();
        for (int k = 0; k < 9; ++k) {
            digits.push_back(char('0' + rem % 10));
            rem /= 10;
            if (m.empty() && rem == 0) break;
        }
    }
    if (neg_) digits.push_back('-');
    std::reverse(digits.begin(), digits.end());
    return digits;
}

bool BigInt::fits_int64() const {
    if (mag_.size() > 2) return false;
    uint64_t m = mag_.empty() ? 0 : mag_[0];
    if (mag_.size() == 2) m |= uint64_t(mag_[1]) << 32;
    return neg_ ? m <= (uint64_t(1) << 63) : m < (uint64_t(1) << 63);
}

int64_t BigInt::to_int64() const {
    uint64_t m = mag_.empty() ? 0 : mag_[0];
    if (mag_.size() >= 2) m |= uint64_t(mag_[1]) << 32;
    return neg_ ? int64_t(uint64_t(0) - m) : int64_t(m);
}

double BigInt::to_double() const {
    double r = 0;
    for (size_t i = mag_.size(); i-- > 0;) r = r * 4294967296.0 + mag_[i];
    return neg_ ? -r : r;
}

int BigInt::compare(const BigInt& o) const {
    if (neg_ != o.neg_) return neg_ ? -1 : 1;
    int sign = neg_ ? -1 : 1;
    if (mag_.size() != o.mag_.size()) return mag_.size() < o.mag_.size() ? -sign : sign;
    for (size_t i = mag_.size(); i-- > 0;)
        if (mag_[i] != o.mag_[i]) return mag_[i] < o.mag_[i] ? -sign : sign;
    return 0;
}

// ---------------------------------------------------------------- Dict

Dict::Dict(std::initializer_list<Entry> init) {
    for (auto& e : init) set(e.first, e.second);
}

void Dict::rebuild_index() const {
    index_.clear();
    index_.reserve(entries_.size() * 2);
    for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
    index_valid_ = true;
}

long Dict::find_index(std::string_view key) const {
    if (entries_.size() < kIndexFrom) {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].first == key) return long(i);
        return -1;
    }
    if (!index_valid_) rebuild_index();
    auto it = index_.find(std::string(key));
    return it == index_.end() ? -1 : long(it->second);
}

const Value* Dict::find(std::string_view key) const {
    long i = find_index(key);
    return i < 0 ? nullptr : &entries_[size_t(i)].second;
}

Value* Dict::find(std::string_view key) {
    long i = find_index(key);
    return i < 0 ? nullptr : &entries_[size_t(i)].second;
}

const Value& Dict::at(std::string_view key) const {
    if (const Value* v = find(key)) return *v;
    throw std::out_of_range("key not found: " + std::string(key));
}

Value& Dict::at(std::string_view key) {
    if (Value* v = find(key)) return *v;
    throw std::out_of_range("key not found: " + std::string(key));
}

Value& Dict::operator[](std::string_view key) {
    if (Value* v = find(key)) return *v;
    entries_.emplace_back(std::string(key), Value());
    if (index_valid_) index_.emplace(entries_.back().first, entries_.size() - 1);
    return entries_.back().second;
}

void Dict::set(std::string_view key, Value v) { (*this)[key] = std::move(v); }

bool Dict::erase(std::string_view key) {
    long i = find_index(key);
    if (i < 0) return false;
    entries_.erase(entries_.begin() + i);
    index_valid_ = false;
    index_.clear();
    return true;
}

// ---------------------------------------------------------------- Value

struct Value::StrNode : Value::Node {
    std::string s;
};
struct Value::BigNode : Value::Node {
    BigInt b;
};
struct Value::ListNode : Value::ContainerNode {
    List items;
};
struct Value::DictNode : Value::ContainerNode {
    Dict map;
};

namespace {

// Change stamps come in blocks per thread, so that drawing one costs no shared write.
constexpr uint64_t kStampBlock = uint64_t(1) << 16;
std::atomic<uint64_t> g_stamp_blocks{0};

thread_local uint64_t t_stamps_drawn = 0;
thread_local uint64_t t_next_stamp = 0, t_block_end = 0;

uint64_t next_change_stamp() noexcept {
    ++t_stamps_drawn;
    if (t_next_stamp == t_block_end) {
        t_next_stamp = g_stamp_blocks.fetch_add(kStampBlock, std::memory_order_relaxed);
        t_block_end = t_next_stamp + kStampBlock;
        if (t_next_stamp == 0) ++t_next_stamp;  // 0 is the stamp of the kinds that have none
    }
    return t_next_stamp++;
}

[[noreturn]] void type_error(const Value& v, const char* wanted) {
    throw std::logic_error(std::string("expected ") + wanted + ", got " + v.kind_name());
}

}  // namespace

// The empty text and the one-character texts of U+0000..U+00FF are single instances, as in the
// reference runtime; they are made once and never freed.
namespace {

struct InternedTexts {
    Value empty;
    std::array<Value, 256> chars;
};

}  // namespace

Value::Value(std::string_view s) : Value(std::string(s)) {}

Value::Value(std::string&& s) : tag_(Tag::Str), i_(0) {
    static const InternedTexts* interned = [] {
        auto* t = new InternedTexts;
        t->empty = adopt(Tag::Str, new StrNode);
        for (unsigned c = 0; c < 256; ++c) {
            std::string u;
            if (c < 0x80) {
                u.push_back(char(c));
            } else {
                u.push_back(char(0xC0 | (c >> 6)));
                u.push_back(char(0x80 | (c & 0x3F)));
            }
            auto* node = new StrNode;
            node->s = std::move(u);
            t->chars[c] = adopt(Tag::Str, node);
        }
        return t;
    }();
    const Value* shared = nullptr;
    if (s.empty()) {
        shared = &interned->empty;
    } else if (s.size() == 1 && uint8_t(s[0]) < 0x80) {
        shared = &interned->chars[uint8_t(s[0])];
    } else if (s.size() == 2 && (uint8_t(s[0]) == 0xC2 || uint8_t(s[0]) == 0xC3) &&
               (uint8_t(s[1]) & 0xC0) == 0x80) {
        shared = &interned->chars[((uint8_t(s[0]) & 0x1F) << 6) | (uint8_t(s[1]) & 0x3F)];
    }
    if (shared) {
        p_ = shared->p_;
        retain();
        return;
    }
    auto* node = new StrNode;
    node->s = std::move(s);
    p_ = node;
}

Value::Value(BigInt b) : tag_(Tag::Int), i_(0) {
    if (b.fits_int64()) {
        i_ = b.to_int64();
    } else {
        auto* node = new BigNode;
        node->b = std::move(b);
        tag_ = Tag::Big;
        p_ = node;
    }
}

void Value::destroy() noexcept {
    switch (tag_) {
        case Tag::Big: delete static_cast<BigNode*>(p_); break;
        case Tag::Str: delete static_cast<StrNode*>(p_); break;
        case Tag::List:
        case Tag::Tuple: delete static_cast<ListNode*>(p_); break;
        case Tag::Dict: delete static_cast<DictNode*>(p_); break;
        default: break;
    }
    tag_ = Tag::None;
}

void Value::touch() noexcept { static_cast<ContainerNode*>(p_)->stamp = next_change_stamp(); }

uint64_t stamps_drawn_on_this_thread() noexcept { return t_stamps_drawn; }

uint64_t skip_change_stamps_for_tests(uint64_t count) noexcept {
    t_next_stamp = t_block_end = 0;
    return g_stamp_blocks.fetch_add(count, std::memory_order_relaxed) + count;
}

Value Value::list(List items) {
    auto* node = new ListNode;
    node->items = std::move(items);
    node->stamp = next_change_stamp();
    return adopt(Tag::List, node);
}

Value Value::tuple(List items) {
    auto* node = new ListNode;
    node->items = std::move(items);
    node->stamp = next_change_stamp();
    return adopt(Tag::Tuple, node);
}

Value Value::dict(Dict d) {
    auto* node = new DictNode;
    node->map = std::move(d);
    node->stamp = next_change_stamp();
    return adopt(Tag::Dict, node);
}

const char* Value::kind_name() const {
    switch (kind()) {
        case Kind::None: return "none";
        case Kind::Bool: return "bool";
        case Kind::Int: return "int";
        case Kind::Float: return "float";
        case Kind::Str: return "text";
        case Kind::List: return "list";
        case Kind::Tuple: return "tuple";
        case Kind::Dict: return "map";
    }
    return "?";
}

bool Value::as_bool() const {
    if (tag_ == Tag::Bool) return b_;
    type_error(*this, "bool");
}

int64_t Value::as_int() const {
    if (tag_ == Tag::Int) return i_;
    if (tag_ == Tag::Big) throw std::overflow_error("integer does not fit 64 bits");
    type_error(*this, "int");
}

int64_t Value::as_int_clamped(int64_t lo, int64_t hi) const {
    int64_t x;
    if (tag_ == Tag::Int)
        x = i_;
    else if (tag_ == Tag::Big)
        x = static_cast<const BigNode*>(p_)->b.negative() ? INT64_MIN : INT64_MAX;
    else
        type_error(*this, "int");
    return std::clamp(x, lo, hi);
}

const BigInt& Value::as_big() const {
    if (tag_ == Tag::Big) return static_cast<const BigNode*>(p_)->b;
    type_error(*this, "big int");
}

BigInt Value::to_big() const {
    if (tag_ == Tag::Int) return BigInt(i_);
    return as_big();
}

double Value::as_float() const {
    if (tag_ == Tag::Float) return f_;
    type_error(*this, "float");
}

double Value::to_double() const {
    if (tag_ == Tag::Float) return f_;
    if (tag_ == Tag::Int) return double(i_);
    if (tag_ == Tag::Big) return static_cast<const BigNode*>(p_)->b.to_double();
    type_error(*this, "number");
}

const std::string& Value::as_str() const {
    if (tag_ == Tag::Str) return static_cast<const StrNode*>(p_)->s;
    type_error(*this, "text");
}

List& Value::list_items() {
    if (tag_ != Tag::List) type_error(*this, "list");
    touch();
    return static_cast<ListNode*>(p_)->items;
}

List& Value::items() {
    if (tag_ != Tag::List && tag_ != Tag::Tuple) type_error(*this, "list or tuple");
    touch();
    return static_cast<ListNode*>(p_)->items;
}

const List& Value::items() const {
    if (tag_ != Tag::List && tag_ != Tag::Tuple) type_error(*this, "list or tuple");
    return static_cast<const ListNode*>(p_)->items;
}

Dict& Value::as_dict() {
    if (tag_ != Tag::Dict) type_error(*this, "map");
    touch();
    return static_cast<DictNode*>(p_)->map;
}

const Dict& Value::as_dict() const {
    if (tag_ != Tag::Dict) type_error(*this, "map");
    return static_cast<const DictNode*>(p_)->map;
}

size_t Value::size() const {
    switch (kind()) {
        case Kind::List:
        case Kind::Tuple: return items().size();
        case Kind::Dict: return as_dict().size();
        case Kind::Str: return as_str().size();
        default: type_error(*this, "sized value");
    }
}

bool Value::operator==(const Value& o) const {
    if (kind() != o.kind()) return false;
    if (same_instance(o)) return true;
    switch (kind()) {
        case Kind::None: return true;
        case Kind::Bool: return as_bool() == o.as_bool();
        case Kind::Int:
            if (is_big_int() != o.is_big_int()) return false;
            return is_big_int() ? as_big() == o.as_big() : as_int() == o.as_int();
        case Kind::Float: {
            double a = as_float(), b = o.as_float();
            return a == b || (std::isnan(a) && std::isnan(b));
        }
        case Kind::Str: return as_str() == o.as_str();
        case Kind::List:
        case Kind::Tuple: return items() == o.items();
        case Kind::Dict: {
            const auto& a = as_dict().entries();
            const auto& b = o.as_dict().entries();
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (a[i].first != b[i].first || a[i].second != b[i].second) return false;
            return true;
        }
    }
    return false;
}

namespace {

Value deep_copy_memo(const Value& v, std::unordered_map<const void*, Value>& memo) {
    if (!v.is_list() && !v.is_tuple() && !v.is_dict()) return v;  // scalars and immutable texts
    auto it = memo.find(v.identity());
    if (it != memo.end()) return it->second;
    if (v.is_dict()) {
        Value out = Value::dict();
        memo.emplace(v.identity(), out);
        Dict& d = out.as_dict();
        d.reserve(v.as_dict().size());
        for (const auto& [k, x] : v.as_dict()) d.set(k, deep_copy_memo(x, memo));
        return out;
    }
    Value out = v.is_list() ? Value::list() : Value::tuple();
    memo.emplace(v.identity(), out);
    List& dst = out.items();
    dst.reserve(v.items().size());
    for (const auto& x : v.items()) dst.push_back(deep_copy_memo(x, memo));
    return out;
}

void repr_text(const std::string& s, std::string& out) {
    out.push_back('\'');
    for (unsigned char c : s) {
        if (c == '\'' || c == '\\') {
            out.push_back('\\');
            out.push_back(char(c));
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out.push_back(char(c));
        }
    }
    out.push_back('\'');
}

void repr(const Value& v, std::string& out, int depth) {
    if (depth > 64) {
        out += "...";
        return;
    }
    switch (v.kind()) {
        case Value::Kind::None: out += "None"; break;
        case Value::Kind::Bool: out += v.as_bool() ? "True" : "False"; break;
        case Value::Kind::Int: out += v.is_big_int() ? v.as_big().to_decimal() : std::to_string(v.as_int()); break;
        case Value::Kind::Float: {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.17g", v.as_float());
            out += buf;
            break;
        }
        case Value::Kind::Str: repr_text(v.as_str(), out); break;
        case Value::Kind::List:
        case Value::Kind::Tuple: {
            out.push_back(v.is_list() ? '[' : '(');
            bool first = true;
            for (const auto& x : v.items()) {
                if (!first) out += ", ";
                first = false;
                repr(x, out, depth + 1);
            }
            if (v.is_tuple() && v.items().size() == 1) out.push_back(',');
            out.push_back(v.is_list() ? ']' : ')');
            break;
        }
        case Value::Kind::Dict: {
            out.push_back('{');
            bool first = true;
            for (const auto& [k, x] : v.as_dict()) {
                if (!first) out += ", ";
                first = false;
                repr_text(k, out);
                out += ": ";
                repr(x, out, depth + 1);
            }
            out.push_back('}');
            break;
        }
    }
}

}  // namespace

Value Value::deep_copy() const {
    std::unordered_map<const void*, Value> memo;
    return deep_copy_memo(*this, memo);
}

std::string Value::debug_string() const {
    std::string out;
    repr(*this, out, 0);
    return out;
}

bool equals_true(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Bool: return v.as_bool();
        case Value::Kind::Int: return !v.is_big_int() && v.as_int() == 1;
        case Value::Kind::Float: return v.as_float() == 1.0;
        default: return false;
    }
}

bool equals_false(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Bool: return !v.as_bool();
        case Value::Kind::Int: return !v.is_big_int() && v.as_int() == 0;
        case Value::Kind::Float: return v.as_float() == 0.0;
        default: return false;
    }
}

bool truthy(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::None: return false;
        case Value::Kind::Bool: return v.as_bool();
        case Value::Kind::Int: return v.is_big_int() || v.as_int() != 0;
        case Value::Kind::Float: return v.as_float() != 0.0;
        case Value::Kind::Str: return !v.as_str().empty();
        case Value::Kind::List:
        case Value::Kind::Tuple: return !v.items().empty();
        case Value::Kind::Dict: return !v.as_dict().empty();
    }
    return false;
}

const Value& empty_text() {
    static const Value v{std::string()};
    return v;
}

bool is_empty_text(const Value& v) { return v.is_str() && v.as_str().empty(); }

const Value& slot(const Value& row, size_t i) {
    const List& items = row.items();
    return i < items.size() ? items[i] : empty_text();
}

void set_slot(Value& row, size_t i, Value v) {
    List& items = row.items();
    while (items.size() <= i) items.push_back(empty_text());
    items[i] = std::move(v);
}

}  // namespace core
