// What the pickle reader shares with its parallel reading of a list of rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/pickle.h"

namespace core::pickle::detail {

inline uint64_t read_le(const uint8_t* p, int n) {
    uint64_t x = 0;
    for (int i = 0; i < n; ++i) x |= uint64_t(p[i]) << (8 * i);
    return x;
}

// UTF-8 as CPython's decoder with "surrogatepass" takes it.
bool valid_utf8(const uint8_t* s, size_t n);

// The list of flat rows tasks.t holds, built on several threads; nothing when the bytes have
// another shape, a limit is reached or anything fails: the plain decoder then reads them.
std::optional<Value> decode_rows(std::string_view bytes, const Limits& limits);

}  // namespace core::pickle::detail
