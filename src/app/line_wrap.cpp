#include "app/line_wrap.h"

#include <algorithm>
#include <vector>

#include "core/utf8.h"

namespace ui {
namespace {

// One character of a line: where its bytes start, and its code point. A byte that starts no
// valid UTF-8 sequence is a character of its own.
struct Unit {
    size_t at;
    char32_t code;
};

std::vector<Unit> decode(std::string_view s) {
    std::vector<Unit> units;
    units.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t code = 0;
        const size_t n = core::decode_utf8(s, i, code);
        units.push_back({i, n ? code : U'\uFFFD'});
        i += n ? n : 1;
    }
    return units;
}

bool blank(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// East Asian wide characters: a line may break before or after any of them.
bool wide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Marks, selectors and modifiers that belong to the character before them.
bool joined(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
           (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0100 && c <= 0xE01EF) || c == 0x200D || c == 0x3099 ||
           c == 0x309A;
}

bool closing(char32_t c) {
    constexpr std::u32string_view set = U"!),.:;?]}%°’”‰′″℃…‥、。〃々〉》」』】〕〗〙〛〞〟ゝゞーヽヾ・！％），．：；？］｝｡｣､･";
    return set.find(c) != std::u32string_view::npos;
}

bool opening(char32_t c) {
    constexpr std::u32string_view set = U"([{‘“〈《「『【〔〖〘〚〝（［｛｢$£¥＄￥";
    return set.find(c) != std::u32string_view::npos;
}

// Between two characters where a word may be cut, if it must.
bool may_split(char32_t before, char32_t after) { return !joined(after) && before != 0x200D && !blank(after); }

// Between two characters where a line may end of its own.
bool may_break(char32_t before, char32_t after) {
    if (!may_split(before, after)) return false;
    if (blank(before)) return true;
    return (wide(before) || wide(after)) && !closing(after) && !opening(before);
}

class LineWrap {
public:
    LineWrap(std::string_view line, int width, const TextMeasure& measure)
        : line_(line), width_(width), measure_(measure), units_(decode(line)) {}

    void append_to(std::string& out) {
        const size_t n = units_.size();
        size_t start = 0;
        bool whole_measured = false;
        while (start < n) {
            const size_t fit = start + reach(start, whole_measured);
            whole_measured = true;
            if (fit == n) break;
            const size_t at = break_after(start, fit);
            if (at == n) break;
            out.append(piece(start, at));
            out += '\n';
            start = at;
        }
        out.append(piece(start, n));
    }

private:
    size_t byte(size_t unit) const { return unit < units_.size() ? units_[unit].at : line_.size(); }
    std::string_view piece(size_t from, size_t to) const { return line_.substr(byte(from), byte(to) - byte(from)); }

    bool fits(size_t from, size_t to) const { return measure_(piece(from, to)) <= width_; }

    // How many characters from `start` fit on a line. The whole rest is tried first only once
    // per line: most lines fit, and a very long one must not be measured whole at every break.
    size_t reach(size_t start, bool whole_measured) const {
        const size_t rest = units_.size() - start;
        if (!whole_measured && fits(start, units_.size())) return rest;
        size_t lo = 0;         // fits
        size_t hi = rest + 1;  // the first count known not to fit
        if (!whole_measured) hi = rest;
        bool probing = true;
        size_t step = 1;
        while (lo + 1 < hi) {
            const size_t r = probing ? std::min(lo + step, hi - 1) : lo + (hi - lo) / 2;
            if (fits(start, start + r)) {
                lo = r;
                step *= 2;
            } else {
                hi = r;
                probing = false;
            }
        }
        return lo;
    }

    // Where the line from `start` ends, given that its characters up to `fit` fit.
    size_t break_after(size_t start, size_t fit) const {
        const size_t n = units_.size();
        // Blanks at the end of a line take no room the reader sees.
        size_t end = fit;
        while (end < n && blank(units_[end].code)) ++end;
        if (end == n) return n;
        // A line of blanks alone would show as an empty one.
        size_t first = start;
        while (blank(units_[first].code)) ++first;
        for (size_t i = end; i > first; --i)
            if (may_break(units_[i - 1].code, units_[i].code)) return i;
        // One word wider than the line: cut it where it still fits, or after its first character.
        for (size_t i = fit; i > first; --i)
            if (may_split(units_[i - 1].code, units_[i].code)) return i;
        for (size_t i = first + 1; i < n; ++i)
            if (may_split(units_[i - 1].code, units_[i].code)) return i;
        return n;
    }

    std::string_view line_;
    int width_;
    const TextMeasure& measure_;
    std::vector<Unit> units_;
};

}  // namespace

std::string wrap_lines(std::string_view text, int width, const TextMeasure& measure) {
    if (width <= 0) return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    while (true) {
        const size_t eol = text.find('\n');
        LineWrap(text.substr(0, eol), width, measure).append_to(out);
        if (eol == std::string_view::npos) break;
        out += '\n';
        text.remove_prefix(eol + 1);
    }
    return out;
}

}  // namespace ui
