// Opcodes and the identity map shared by the pickle reader and writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace core::pickle::detail {

namespace op {
constexpr uint8_t MARK = '(', STOP = '.', POP = '0', POP_MARK = '1', DUP = '2', FLOAT = 'F', INT = 'I',
                  BININT = 'J', BININT1 = 'K', LONG = 'L', BININT2 = 'M', NONE = 'N', STRING = 'S',
                  BINSTRING = 'T', SHORT_BINSTRING = 'U', UNICODE = 'V', BINUNICODE = 'X', APPEND = 'a',
                  DICT = 'd', EMPTY_DICT = '}', APPENDS = 'e', GET = 'g', BINGET = 'h', LONG_BINGET = 'j',
                  LIST = 'l', EMPTY_LIST = ']', PUT = 'p', BINPUT = 'q', LONG_BINPUT = 'r', SETITEM = 's',
                  TUPLE = 't', EMPTY_TUPLE = ')', SETITEMS = 'u', BINFLOAT = 'G', PROTO = 0x80, TUPLE1 = 0x85,
                  TUPLE2 = 0x86, TUPLE3 = 0x87, NEWTRUE = 0x88, NEWFALSE = 0x89, LONG1 = 0x8a, LONG4 = 0x8b,
                  SHORT_BINUNICODE = 0x8c, BINUNICODE8 = 0x8d, MEMOIZE = 0x94, FRAME = 0x95;
}  // namespace op

constexpr int kHighestProtocol = 5;

// Open-addressing map from a node's identity to a small number (memo index, nesting height).
// Keys and values are kept apart so that the probed array is as small as it can be.
class PointerMap {
public:
    explicit PointerMap(size_t expected = 0) {
        size_t cap = 64;
        while (cap < expected * 2) cap <<= 1;
        keys_.assign(cap, nullptr);
        values_.resize(cap);
        mask_ = cap - 1;
    }

    uint32_t* find(const void* key) {
        for (size_t i = hash(key) & mask_;; i = (i + 1) & mask_) {
            const void* k = keys_[i];
            if (k == key) return &values_[i];
            if (!k) return nullptr;
        }
    }

    // The key must be absent.
    void insert(const void* key, uint32_t value) {
        if ((size_ + 1) * 2 > keys_.size()) grow();
        place(key, value);
        ++size_;
    }

private:
    static size_t hash(const void* p) {
        uint64_t x = uint64_t(reinterpret_cast<uintptr_t>(p));
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        return size_t(x);
    }

    void place(const void* key, uint32_t value) {
        size_t i = hash(key) & mask_;
        while (keys_[i]) i = (i + 1) & mask_;
        keys_[i] = key;
        values_[i] = value;
    }

    void grow() {
        std::vector<const void*> old_keys(keys_.size() * 2, nullptr);
        std::vector<uint32_t> old_values(values_.size() * 2);
        old_keys.swap(keys_);
        old_values.swap(values_);
        mask_ = keys_.size() - 1;
        for (size_t i = 0; i < old_keys.size(); ++i)
            if (old_keys[i]) place(old_keys[i], old_values[i]);
    }

    std::vector<const void*> keys_;
    std::vector<uint32_t> values_;
    size_t mask_ = 0;
    size_t size_ = 0;
};

}  // namespace core::pickle::detail
