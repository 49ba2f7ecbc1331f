// Reading UTF-8 one character at a time, strictly: what no strict reader takes back is no
// character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace core {

// Decodes the UTF-8 sequence at s[i]: its length, with its code point in cp, or 0 for a byte that
// starts no valid sequence. Overlong forms, encoded surrogates (a lone \udXXX escape would make a
// file no strict reader takes back) and values past U+10FFFF count as invalid.
inline size_t decode_utf8(std::string_view s, size_t i, char32_t& cp) {
    const auto cont = [&](size_t k) { return i + k < s.size() && (uint8_t(s[i + k]) & 0xC0) == 0x80; };
    const uint8_t b = uint8_t(s[i]);
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    if (b >= 0xC2 && b <= 0xDF && cont(1)) {
        cp = (b & 0x1Fu) << 6 | (uint8_t(s[i + 1]) & 0x3Fu);
        return 2;
    }
    if (b >= 0xE0 && b <= 0xEF && cont(1) && cont(2)) {
        cp = (b & 0x0Fu) << 12 | (uint8_t(s[i + 1]) & 0x3Fu) << 6 | (uint8_t(s[i + 2]) & 0x3Fu);
        return cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4 && cont(1) && cont(2) && cont(3)) {
        cp = (b & 0x07u) << 18 | (uint8_t(s[i + 1]) & 0x3Fu) << 12 | (uint8_t(s[i + 2]) & 0x3Fu) << 6 |
             (uint8_t(s[i + 3]) & 0x3Fu);
        return cp >= 0x10000 && cp <= 0x10FFFF ? 4 : 0;
    }
    return 0;
}

}  // namespace core
