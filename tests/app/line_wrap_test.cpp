#include "app/line_wrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// The code points of well-formed UTF-8.
std::u32string code_points(std::string_view s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? lead : lead & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += c;
        i += n;
    }
    return out;
}

// A monospaced screen: one column a character, two for Chinese and emoji, as a terminal shows them.
int columns(std::string_view s) {
    int w = 0;
    for (char32_t c : code_points(s)) w += (c >= 0x2E80 && c <= 0x9FFF) || c >= 0x1F300 || (c >= 0xFF00 && c <= 0xFF60) ? 2 : 1;
    return w;
}

std::string wrap(std::string_view text, int width) { return ui::wrap_lines(text, width, columns); }

struct Case {
    const char* name;
    const char* text;
    int width;
    const char* wrapped;
};

TEST(WrapLines, BreaksWhereAReaderExpects) {
    const Case cases[] = {
        {"a line that fits", "short line", 20, "short line"},
        {"at blanks, which stay at the line's end", "the quick brown fox jumps", 10, "the quick \nbrown fox \njumps"},
        {"a blank at the break takes no room", "abcd efgh", 4, "abcd \nefgh"},
        {"a run of blanks stays whole", "ab   cd", 3, "ab   \ncd"},
        {"blanks past the end make no line of their own", "ab   ", 2, "ab   "},
        {"Chinese between any two characters", "一二三四五六七八九十", 6, "一二三\n四五六\n七八九\n十"},
        {"a character of four bytes", "𠀀𠀁𠀂", 4, "𠀀𠀁\n𠀂"},
        {"no line starts with a closing mark", "一二，三四", 4, "一\n二，\n三四"},
        {"no line ends with an opening mark", "一「二三", 4, "一\n「二\n三"},
        {"Latin beside Chinese", "服务器返回error", 6, "服务器\n返回\nerror"},
        {"a word wider than the line is cut", "abcdefghij", 4, "abcd\nefgh\nij"},
        {"a long word starts its own line", "ab cdefghij", 4, "ab \ncdef\nghij"},
        {"leading blanks stay with the first word", "   abcdefgh", 4, "   a\nbcde\nfgh"},
        {"a mark stays with its letter", "ae\u0301b", 2, "a\ne\u0301\nb"},
        {"a joined emoji stays whole", "👩\u200D💻👩\u200D💻", 4, "👩\u200D💻\n👩\u200D💻"},
        {"line breaks of the text stay", "abc\n\ndef ghi", 4, "abc\n\ndef \nghi"},
        {"a width of nothing wraps nothing", "abc def", 0, "abc def"},
        {"one character wider than the line", "一二", 1, "一\n二"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wrap(c.text, c.width), c.wrapped);
    }
}

TEST(WrapLines, BytesThatStartNoCharacterAreKeptAndTheCharacterBesideThemIsNotCut) {
    // A stray byte, then 一, then the first two bytes of a character, each measured a column a byte.
    const std::string text = "ab\xFF\xE4\xB8\x80\xE4\xB8" "cd";
    const std::string out =
        ui::wrap_lines(text, 2, [](std::string_view piece) { return static_cast<int>(piece.size()); });
    std::string joined = out;
    std::erase(joined, '\n');
    EXPECT_EQ(joined, text);
    EXPECT_NE(out.find("\xE4\xB8\x80"), std::string::npos) << "一 was cut";
}

// Text of every kind the boxes show, built at random: its wrap adds only line breaks, between
// whole characters, and every line fits unless it holds one character that cannot be cut.
TEST(WrapLines, OnlyAddsBreaksBetweenCharactersAndEachLineFits) {
    const std::vector<std::string> parts = {"a", "word", "longerword", " ", "  ", "一", "二三", "，", "。", "「",
                                            "」", "e\u0301", "👩\u200D💻", "\n", "𠀀", ":", "(", ")", "https://x.example/a/b"};
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int count = 1 + static_cast<int>(random() % 60);
        for (int i = 0; i < count; ++i) text += parts[random() % parts.size()];
        const int width = 1 + static_cast<int>(random() % 24);
        SCOPED_TRACE(testing::Message() << "width " << width << ": " << text);
        const std::string out = wrap(text, width);

        std::string joined = out;
        std::erase(joined, '\n');
        std::string plain = text;
        std::erase(plain, '\n');
        ASSERT_EQ(joined, plain);
        // The text's own breaks are all still there, in their places.
        ASSERT_GE(std::count(out.begin(), out.end(), '\n'), std::count(text.begin(), text.end(), '\n'));

        size_t from = 0;
        while (from <= out.size()) {
            const size_t eol = std::min(out.find('\n', from), out.size());
            const std::string line = out.substr(from, eol - from);
            from = eol + 1;
            if (line.empty()) continue;
            EXPECT_NE(static_cast<unsigned char>(line[0]) & 0xC0, 0x80) << "a line starts inside a character";
            const std::u32string cps = code_points(line);
            EXPECT_TRUE(cps[0] != 0x0301 && cps[0] != 0x200D && (cps.size() < 2 || cps[cps.size() - 1] != 0x200D))
                << "a joined character was parted: " << line;
            std::string shown = line;
            while (!shown.empty() && shown.back() == ' ') shown.pop_back();
            if (columns(shown) > width) {
                // Over the width only where nothing could be cut: one character with what joins it.
                shown.erase(0, shown.find_first_not_of(' '));
                const bool one = code_points(shown).size() == 1 || shown == "e\u0301" || shown == "👩\u200D💻";
                EXPECT_TRUE(one) << "the line \"" << line << "\" is wider than " << width;
            }
        }
    }
}

TEST(WrapLines, AVeryLongLineIsMeasuredInPiecesNearTheWidth) {
    // Nothing in it to break at: a box must still not measure the rest of it at every break.
    const std::string text(100000, 'x');
    const int width = 60;
    size_t first = 0, longest = 0, calls = 0;
    const std::string out = ui::wrap_lines(text, width, [&](std::string_view piece) {
        if (calls++ == 0)
            first = piece.size();
        else
            longest = std::max(longest, piece.size());
        return static_cast<int>(piece.size());
    });
    EXPECT_EQ(first, text.size());
    EXPECT_LE(longest, size_t(2 * width + 2));
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), (100000 + width - 1) / width - 1);
}

}  // namespace
