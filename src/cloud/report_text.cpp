#include "cloud/report_text.h"

#include <algorithm>

#include "core/utf8.h"

namespace cloud {
namespace {

constexpr std::string_view kEllipsis = "…";
constexpr std::string_view kReplacement = "\uFFFD";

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
        const size_t n = core::decode_utf8(text, 0, code);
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
