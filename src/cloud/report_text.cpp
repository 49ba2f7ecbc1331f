#include "cloud/report_text.h"

#include <algorithm>
#include <cstdint>

namespace cloud {
namespace {

constexpr std::string_view kEllipsis = "…";
constexpr std::string_view kReplacement = "\uFFFD";

// The length of the valid UTF-8 sequence at the front of `s`, or 0 when it starts none.
size_t sequence_length(std::string_view s, char32_t& code) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    size_t n = 0;
    char32_t min = 0;
    if ((lead & 0xE0) == 0xC0) {
        n = 2, code = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        n = 3, code = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        n = 4, code = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < n) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no characters.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

bool breaks_the_line(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

std::string cut(std::string_view text, size_t limit, bool one_line) {
    std::string out;
    out.reserve(std::min(text.size(), limit * 4));
    size_t kept = 0;
    // Where the output stood before each of the last characters: a cut replaces the last one
    // kept with the ellipsis.
    size_t before_last = 0;
    while (!text.empty()) {
        if (kept == limit) {
            if (limit == 0) return out;
            out.resize(before_last);
            out += kEllipsis;
            return out;
        }
        char32_t code = 0;
        const size_t n = sequence_length(text, code);
        before_last = out.size();
        if (n == 0) {
            out += kReplacement;
            text.remove_prefix(1);
        } else {
            if (one_line && breaks_the_line(code))
                out += ' ';
            else
                out.append(text.substr(0, n));
            text.remove_prefix(n);
        }
        ++kept;
    }
    return out;
}

}  // namespace

std::string cut_text(std::string_view text, size_t limit) { return cut(text, limit, false); }

std::string report_excerpt(std::string_view text, size_t limit) { return cut(text, limit, true); }

}  // namespace cloud
