// A dynamically typed value with the kinds that the data files hold: none, bool, int (any size),
// float, text, list, tuple and insertion-ordered map with text keys.
//
// Lists, tuples and maps are shared nodes: copying a Value copies a reference, as the stored
// formats' own object model does (a pickle memo fetch yields the very same container). Use
// deep_copy() where an independent copy is wanted (a record handed to another thread, a fresh
// idle record). Texts are immutable and shared; the empty text and one-character Latin-1 texts
// are single instances, so the writer's memo treats them as the reference pickler does.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <atomic>
#include <vector>

namespace core {

// Signed integer of any size, kept as sign and magnitude (32-bit limbs, least significant first,
// no leading zero limbs). Only the conversions the codecs need are provided.
class BigInt {
public:
    BigInt() = default;
    explicit BigInt(int64_t v);

    // Two's complement, little-endian; an empty byte string is 0.
    static BigInt from_le_bytes(const uint8_t* data, size_t n);
    // The shortest two's complement form that holds the value with its sign (pickle LONG1/LONG4).
    std::vector<uint8_t> to_le_bytes() const;
    // Optional sign, then decimal digits; throws std::invalid_argument on anything else.
    static BigInt from_decimal(std::string_view text);
    std::string to_decimal() const;

    bool negative() const { return neg_; }
    bool is_zero() const { return mag_.empty(); }
    bool fits_int64() const;
    int64_t to_int64() const;  // precondition: fits_int64()
    double to_double() const;  // nearest double, may be +-inf
    int compare(const BigInt& o) const;
    bool operator==(const BigInt& o) const { return neg_ == o.neg_ && mag_ == o.mag_; }

private:
    bool neg_ = false;
    std::vector<uint32_t> mag_;
};

class Value;
using List = std::vector<Value>;

// Insertion-ordered map from text to Value. Setting an existing key replaces its value and keeps
// its place; lookups are hashed once the map grows past a handful of entries.
class Dict {
public:
    using Entry = std::pair<std::string, Value>;

    Dict() = default;
    Dict(std::initializer_list<Entry> init);

    // Defined after Value: clang instantiates the vector's members here, while Value is incomplete.
    size_t size() const;
    bool empty() const;
    bool contains(std::string_view key) const { return find_index(key) >= 0; }
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    // Throws std::out_of_range when absent.
    const Value& at(std::string_view key) const;
    Value& at(std::string_view key);
    // Inserts at the end when absent (with none), like Python's d[key] on assignment.
    Value& operator[](std::string_view key);
    void set(std::string_view key, Value v);
    bool erase(std::string_view key);
    void reserve(size_t n);

    const std::vector<Entry>& entries() const { return entries_; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    long find_index(std::string_view key) const;
    void rebuild_index() const;

    std::vector<Entry> entries_;
    mutable std::unordered_map<std::string, size_t> index_;  // built only past kIndexFrom entries
    mutable bool index_valid_ = false;
    static constexpr size_t kIndexFrom = 16;
};

class Value {
public:
    enum class Kind : uint8_t { None, Bool, Int, Float, Str, List, Tuple, Dict };

    Value() noexcept : tag_(Tag::None), i_(0) {}
    Value(std::nullptr_t) noexcept : Value() {}
    Value(bool b) noexcept : tag_(Tag::Bool), i_(0) { b_ = b; }
    Value(int i) noexcept : tag_(Tag::Int), i_(i) {}
    Value(long i) noexcept : tag_(Tag::Int), i_(i) {}
    Value(long long i) noexcept : tag_(Tag::Int), i_(int64_t(i)) {}
    Value(unsigned i) noexcept : tag_(Tag::Int), i_(i) {}
    Value(double f) noexcept : tag_(Tag::Float), f_(f) {}
    Value(const char* s) : Value(std::string_view(s)) {}
    Value(std::string_view s);
    Value(const std::string& s) : Value(std::string_view(s)) {}
    Value(std::string&& s);
    Value(BigInt b);

    Value(const Value& o) noexcept : tag_(o.tag_), i_(o.i_) { retain(); }
    Value(Value&& o) noexcept : tag_(o.tag_), i_(o.i_) { o.tag_ = Tag::None; }
    Value& operator=(const Value& o) noexcept {
        o.retain();
        release();
        tag_ = o.tag_;
        i_ = o.i_;
        return *this;
    }
    Value& operator=(Value&& o) noexcept {
        if (this != &o) {
            release();
            tag_ = o.tag_;
            i_ = o.i_;
            o.tag_ = Tag::None;
        }
        return *this;
    }
    ~Value() { release(); }

    static Value none() { return Value(); }
    static Value list(List items = {});
    static Value list(std::initializer_list<Value> items) { return list(List(items)); }
    static Value tuple(List items = {});
    static Value tuple(std::initializer_list<Value> items) { return tuple(List(items)); }
    static Value dict(Dict d = {});

    Kind kind() const {
        static constexpr Kind kinds[] = {Kind::None, Kind::Bool, Kind::Int,   Kind::Float, Kind::Int,
                                         Kind::Str,  Kind::List, Kind::Tuple, Kind::Dict};
        return kinds[uint8_t(tag_)];
    }
    const char* kind_name() const;
    bool is_none() const { return kind() == Kind::None; }
    bool is_bool() const { return kind() == Kind::Bool; }
    bool is_int() const { return kind() == Kind::Int; }  // any size, never a bool
    bool is_big_int() const { return tag_ == Tag::Big; }
    bool is_float() const { return kind() == Kind::Float; }
    bool is_number() const { return is_int() || is_float(); }  // bools excluded
    bool is_str() const { return kind() == Kind::Str; }
    bool is_list() const { return kind() == Kind::List; }
    bool is_tuple() const { return kind() == Kind::Tuple; }
    bool is_sequence() const { return is_list() || is_tuple(); }
    bool is_dict() const { return kind() == Kind::Dict; }

    // Accessors throw std::logic_error (TypeError) on a kind mismatch.
    bool as_bool() const;
    // An int that fits 64 bits; a big int throws std::overflow_error.
    int64_t as_int() const;
    // An int clamped into [lo, hi] (big ints included).
    int64_t as_int_clamped(int64_t lo = INT64_MIN, int64_t hi = INT64_MAX) const;
    const BigInt& as_big() const;  // only for is_big_int()
    BigInt to_big() const;         // any int
    double as_float() const;
    double to_double() const;  // int or float
    const std::string& as_str() const;
    List& items();  // list or tuple
    const List& items() const;
    Dict& as_dict();
    const Dict& as_dict() const;

    // Python-like conveniences over lists and tuples.
    size_t size() const;  // list, tuple, dict or text (bytes)
    const Value& operator[](size_t i) const { return items().at(i); }
    Value& operator[](size_t i) { return items().at(i); }
    void push_back(Value v) { list_items().push_back(std::move(v)); }

    // Identity of a shared node (text, big int, list, tuple, map); nullptr for the scalar kinds.
    const void* identity() const { return tag_ >= Tag::Big ? p_ : nullptr; }
    // For a list, tuple or map: a number that changes whenever the container may have changed.
    // Every creation and every access to its items that could change them (the non-const
    // items(), operator[], push_back and as_dict()) draws a number never drawn before on any
    // thread, so a node seen again with the same identity and stamp holds what it held then.
    // Caches of derived data use it to skip what did not change; a change made later through a
    // reference to the items taken before the stamp was read goes unseen, so a writer takes
    // items() anew for each change, as every writer here does. 0 for the other kinds.
    uint64_t change_stamp() const { return tag_ >= Tag::List ? static_cast<const ContainerNode*>(p_)->stamp : 0; }
    // True when this is the only reference to its node, so the node occurs nowhere else.
    bool is_unique() const { return tag_ >= Tag::Big && p_->rc.load(std::memory_order_relaxed) == 1; }
    bool same_instance(const Value& o) const { return identity() && identity() == o.identity(); }

    // Structural equality that keeps kinds apart: 1 != 1.0 != true, list != tuple.
    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

    // An independent copy of every container; sharing inside the value is preserved.
    Value deep_copy() const;

    // Python repr-like text, for test failure messages and diagnostics.
    std::string debug_string() const;

private:
    // Shared nodes carry their own reference count: one allocation a node, 16-byte values.
    // The count is atomic because immutable texts are shared with worker threads' copies.
    enum class Tag : uint8_t { None, Bool, Int, Float, Big, Str, List, Tuple, Dict };  // nodes from Big on
    struct Node {
        mutable std::atomic<uint32_t> rc{1};
    };
    // Only lists, tuples and maps carry a stamp, so texts keep their size. 64 bits: 32-bit
    // stamps, handed out a block to each thread, ran out in weeks of sync threads.
    struct ContainerNode : Node {
        uint64_t stamp = 0;
    };
    struct StrNode;
    struct BigNode;
    struct ListNode;
    struct DictNode;

    void retain() const noexcept {
        if (tag_ >= Tag::Big) p_->rc.fetch_add(1, std::memory_order_relaxed);
    }
    void release() noexcept {
        if (tag_ >= Tag::Big && p_->rc.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy();
    }
    void destroy() noexcept;
    List& list_items();
    void touch() noexcept;
    static Value adopt(Tag tag, Node* node) {
        Value v;
        v.tag_ = tag;
        v.p_ = node;
        return v;
    }

    Tag tag_;
    union {
        bool b_;
        int64_t i_;
        double f_;
        Node* p_;
    };
};

// How many change stamps this thread has drawn: it stays the same while the thread creates no
// list, tuple or map and touches none's items. Other threads change none of this thread's
// containers (they work on deep copies), so an unchanged count means they are all as they were.
// A count says nothing of another thread's: keep the thread with it.
uint64_t stamps_drawn_on_this_thread() noexcept;
// For tests of a program long at work: as if count more stamps had been handed out, the next
// stamp this thread draws opens a block after them. Returns that block's first stamp.
uint64_t skip_change_stamps_for_tests(uint64_t count) noexcept;

// Python's three boolean tests, kept apart on purpose: stored values are not validated, and the
// program's rules use each of them in different places.
bool equals_true(const Value& v);   // v == True: true, 1, 1.0
bool equals_false(const Value& v);  // v == False: false, 0, 0.0
bool truthy(const Value& v);        // bool(v)

// The empty text as a shared constant (no allocation).
const Value& empty_text();
bool is_empty_text(const Value& v);

// Slot i of a positional record; a slot that the row does not hold reads as the empty text.
const Value& slot(const Value& row, size_t i);
// Writes slot i, padding a shorter row with empty texts first.
void set_slot(Value& row, size_t i, Value v);

inline size_t Dict::size() const { return entries_.size(); }
inline bool Dict::empty() const { return entries_.empty(); }
inline void Dict::reserve(size_t n) { entries_.reserve(n); }

}  // namespace core
