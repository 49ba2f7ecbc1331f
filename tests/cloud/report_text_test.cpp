// The service's own words as a report line or the recorded version keeps them.
#include "cloud/report_text.h"

#include <gtest/gtest.h>
#include <glib.h>

#include <string>

namespace {

std::string times(const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

size_t code_points(const std::string& s) { return g_utf8_strlen(s.data(), static_cast<gssize>(s.size())); }

TEST(ReportExcerpt, OneLineOfAtMostTheLimit) {
    const struct {
        const char* what;
        std::string text;
        std::string line;
    } cases[] = {
        {"a short answer", "Login failed.", "Login failed."},
        {"empty", "", ""},
        {"a trailing blank stays", "Login Succeed. ", "Login Succeed. "},
        {"line breaks", "a\nb\r\nc\rd", "a b  c d"},
        {"control characters", "\t\x01\x1f\x7f" "x", "    x"},
        {"C1 and the Unicode line breaks", "a\u0085b\u2028c\u2029d", "a b c d"},
        {"Chinese kept whole", "服务器维护中", "服务器维护中"},
        {"exactly the limit", std::string(200, 'x'), std::string(200, 'x')},
        {"one past the limit", std::string(201, 'x'), std::string(199, 'x') + "…"},
        {"three-byte characters are cut between", times("维", 250), times("维", 199) + "…"},
        {"four-byte characters are cut between", times("😀", 201), times("😀", 199) + "…"},
        {"a break past the cut", std::string(300, 'y') + "\n", std::string(199, 'y') + "…"},
        {"bytes that are no UTF-8", "a\xff" "b\xe7\x99", "a\uFFFD" "b\uFFFD\uFFFD"},
        {"an overlong form and a surrogate", "\xc0\xaf\xed\xa0\x80",
         "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        const std::string line = cloud::report_excerpt(c.text);
        EXPECT_EQ(line, c.line) << c.what;
        EXPECT_TRUE(g_utf8_validate(line.data(), static_cast<gssize>(line.size()), nullptr)) << c.what;
        EXPECT_LE(code_points(line), 200u) << c.what;
    }
}

TEST(ReportExcerpt, AnErrorPageBecomesOneShortLine) {
    const std::string page = times("<p>\u7f51\u5173\u9519\u8bef 502 Bad Gateway</p>\r\n", 400 * 1024 / 40);
    const std::string line = cloud::report_excerpt(page);
    EXPECT_EQ(code_points(line), 200u);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(line.substr(line.size() - std::string("…").size()), "…");
}

TEST(CutText, KeepsLineBreaksAndCutsOnlyTheLength) {
    const struct {
        const char* what;
        std::string text;
        size_t limit;
        std::string kept;
    } cases[] = {
        {"a version with its line break", "1.9.0.0101\n", 200, "1.9.0.0101\n"},
        {"a long page", "1.9.0.0101\r\n" + std::string(500, 'z'), 200, "1.9.0.0101\r\n" + std::string(187, 'z') + "…"},
        {"a smaller limit", "版本号很长", 3, "版本…"},
        {"a limit of nothing", "abc", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(cloud::cut_text(c.text, c.limit), c.kept) << c.what;
}

}  // namespace
