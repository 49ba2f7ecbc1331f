/*
 * Checks the large 256 by 128 drawing behind a progress icon pixel by pixel, and the functions
 * that turn a value and a colouring into an image index. The drawing tests call
 * draw_progress_canvas with a value, a show type and two colour texts, then probe chosen pixels or
 * compare whole pixel buffers. Text is checked without reading it: text_alone draws the expected
 * word by itself and text_mismatch measures how far the icon's ink departs from it. These tests
 * depend on the fonts that the fixture loads once; the index test needs none and runs without the
 * fixture.
 */
#include "tasklist/progress_icons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "draw/font.h"
#include "draw/ink.h"

using draw::Canvas;
using draw::Rgba;

namespace {

const Rgba grey_bar = draw::parse_color("#B0B0B0"), grey_bg = draw::parse_color("#E0E0E0");
const Rgba red_bar = draw::parse_color(core::C_RED), pink_bg = draw::parse_color(core::C_PINK);
constexpr Rgba check_color{0x30, 0x30, 0x30, 255};

class ProgressCanvas : public ::testing::Test {
protected:
    static void SetUpTestSuite() { draw::load_fonts(); }
};

// Picks out the black text on a grey icon. On the bar (176) a pixel passes when a little under
// half of it is covered, on the background (224) at about 60 percent; bare ground is far too
// bright.
bool dark(Rgba p) { return p.a == 255 && std::max({p.r, p.g, p.b}) < 90; }

// The expected text alone, drawn where the icon puts its text.
Canvas text_alone(const std::string& text) {
    // Nothing is painted beneath the text, so the alpha of a pixel in this canvas is the text's
    // coverage of it.
    Canvas c(256, 128);
    c.text({128, 64}, text, draw::fonts().font_progess, {0, 0, 0, 255},
           {draw::HAlign::middle, draw::VAlign::middle});
    return c;
}

// Black text lowers the largest channel in proportion to its coverage, whatever the hue of the
// ground, so one number per pixel is enough.
int brightest(Rgba p) { return std::max({p.r, p.g, p.b}); }

// Share of ink pixels on which the icon's black text and the expected text disagree. The text's
// coverage of an icon pixel is read against the same column in row 3, which no text reaches.
double text_mismatch(const Canvas& icon, const std::string& text) {
    const Canvas want = text_alone(text);
    int ink = 0, differ = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x) {
            // A ground of 224 darkened to 112 gives 1 - 112 / 224 = 0.5, just enough to count as
            // text. The reference is taken from the same column because the ground changes only
            // from left to right, where the bar ends.
            const double coverage = 1 - double(brightest(icon.pixel(x, y))) / brightest(icon.pixel(x, 3));
            bool a = coverage >= 0.5, b = want.pixel(x, y).a >= 128;
            // Counts the pixels that are ink in either drawing, which keeps the result between 0
            // and 1.
            ink += a || b;
            differ += a != b;
        }
    // Two blank drawings count as a full mismatch. This avoids a division by zero and keeps an
    // icon without text from passing.
    return ink ? double(differ) / ink : 1.0;
}

// The colour of a pixel covered by the share f of one colour and the rest of another. Grey 176
// over 224 with f = 0.2 gives 35.2 + 179.2 = 214.4, rounded to 214.
Rgba mix(Rgba over, Rgba under, double f) {
    auto m = [&](int a, int b) { return static_cast<std::uint8_t>(std::lround(a * f + b * (1 - f))); };
    return {m(over.r, under.r), m(over.g, under.g), m(over.b, under.b), 255};
}

using draw_test::expect_near;

}  // namespace

TEST_F(ProgressCanvas, DoneIsACheckMarkOnAClearGroundInBothColourings) {
    const Canvas grey = draw_progress_canvas(100, "percent", "#B0B0B0", "#E0E0E0");
    const Canvas red = draw_progress_canvas(100, "percent", core::C_RED, core::C_PINK);
    EXPECT_EQ(grey.pixel(47, 97), check_color);   // midpoint of (30, 75)-(65, 120)
    EXPECT_EQ(grey.pixel(120, 75), check_color);  // midpoint of (65, 120)-(175, 30)
    // The points lie near the corners and edges and on both sides of the mark, where a bar, a
    // background or a text would show.
    for (auto [x, y] : {std::pair{2, 2}, {253, 125}, {128, 20}, {30, 110}, {220, 64}, {5, 64}})
        EXPECT_EQ(grey.pixel(x, y).a, 0) << x << ", " << y;
    // Equal bytes over the whole canvas show that the colouring has no influence on the finished
    // icon.
    EXPECT_EQ(grey.rgba_bytes(), red.rgba_bytes());
    // Nothing but the mark: no text in black, no bar.
    int off_colour = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x) {
            const Rgba p = grey.pixel(x, y);
            // Pixels less than half opaque are left out, as they belong to the faint rim of the
            // strokes. The rest must be neutral grey within 2 of 0x30, which rules out black text
            // as well as either bar colour.
            if (p.a >= 128 && (std::abs(p.r - 0x30) > 2 || p.g != p.r || p.b != p.r)) ++off_colour;
        }
    EXPECT_EQ(off_colour, 0);
    // Stored progress beyond 100 is still done.
    EXPECT_EQ(draw_progress_canvas(250, "percent", core::C_RED, core::C_PINK).rgba_bytes(), grey.rgba_bytes());
}

// Values are held to 0 to 100 before they become text: -5 percent reads 0% and level 250 reads
// 10.0. A level is the value divided by ten with one decimal, so 35 reads 3.5. Risk has three
// words: LOW is expected at 0 and 40, MID at 50 and 90, HGH at 100.
TEST_F(ProgressCanvas, ShowsTheRightText) {
    struct Case {
        int value;
        const char* type;
        const char* text;
    } cases[] = {
        {0, "percent", "0%"},   {45, "percent", "45%"}, {99, "percent", "99%"}, {-5, "percent", "0%"},
        {70, "level", "7.0"},   {0, "level", "0.0"},    {100, "level", "10.0"}, {35, "level", "3.5"},
        {250, "level", "10.0"}, {0, "risk", "LOW"},     {40, "risk", "LOW"},    {50, "risk", "MID"},
        {90, "risk", "MID"},    {100, "risk", "HGH"},   {-20, "risk", "LOW"},
    };
    for (const auto& k : cases) {
        const Canvas icon = draw_progress_canvas(k.value, k.type, "#B0B0B0", "#E0E0E0");
        const std::string where = std::string(k.type) + " " + std::to_string(k.value);
        EXPECT_LT(text_mismatch(icon, k.text), 0.02) << where << " should read " << k.text;
        const auto box = draw_test::ink_box(icon, dark);
        // Stops here when no dark pixel was found, since an empty box has no meaningful centre to
        // compare.
        ASSERT_FALSE(box.empty()) << where;
        EXPECT_NEAR(box.cx(), 128, 4) << where;
        EXPECT_NEAR(box.cy(), 64, 4) << where;
    }
    // The probe tells texts apart.
    EXPECT_GT(text_mismatch(draw_progress_canvas(0, "risk", "#B0B0B0", "#E0E0E0"), "HGH"), 0.2);
    EXPECT_GT(text_mismatch(draw_progress_canvas(70, "level", "#B0B0B0", "#E0E0E0"), "70%"), 0.2);
    // The two words differ in their last letter alone, so a single wrong letter is still ten times
    // over the 0.02 allowed above.
    EXPECT_GT(text_mismatch(draw_progress_canvas(50, "risk", "#B0B0B0", "#E0E0E0"), "MIO"), 0.2);
}

// Bar from the left edge to 256 × value / 100, exactly; probes in rows the text never reaches.
TEST_F(ProgressCanvas, BarEndsAtTheExactFraction) {
    struct Case {
        int value;
        const char* type;
        // The expected right end in canvas units, 256 × value / 100: 70 gives 179.2. Risk 0 is the
        // exception and is drawn as 5 percent, 12.8 units wide.
        double edge;  // 0: no bar
    } cases[] = {
        {0, "risk", 12.8},    {70, "level", 179.2}, {45, "percent", 115.2}, {1, "percent", 2.56},
        {50, "risk", 128},    {100, "risk", 256},   {100, "level", 256},    {0, "percent", 0},
        {0, "level", 0},      {99, "percent", 253.44},
    };
    for (const auto& k : cases) {
        const Canvas icon = draw_progress_canvas(k.value, k.type, "#B0B0B0", "#E0E0E0");
        const std::string where = std::string(k.type) + " " + std::to_string(k.value);
        // For an edge of 179.2 this is 179: pixel 178 is pure bar, pixel 179 is one fifth bar and
        // pixel 180 is pure background.
        const int full = static_cast<int>(k.edge);  // first pixel not wholly covered
        for (int y : {3, 124}) {
            if (full > 0) {
                EXPECT_EQ(icon.pixel(0, y), grey_bar) << where;
                EXPECT_EQ(icon.pixel(full - 1, y), grey_bar) << where;
            }
            // Skips the probe when it would fall outside the canvas, as it would for a full bar.
            if (full + 1 < 256) {
                EXPECT_EQ(icon.pixel(full + 1, y), grey_bg) << where;
            }
            if (full < 256) {
                // With a whole-numbered edge such as 128 the share is 0, so this pixel must be
                // plain background. The same holds for pixel 0 when there is no bar.
                expect_near(icon.pixel(full, y), mix(grey_bar, grey_bg, k.edge - full), 2, where);
            }
            EXPECT_EQ(icon.pixel(255, y), k.edge >= 256 ? grey_bar : grey_bg) << where;
        }
    }
}

TEST_F(ProgressCanvas, ColouringsUseTheirBarAndBackground) {
    struct Case {
        std::string_view bar_text, bg_text;
        Rgba bar, bg;
    } cases[] = {{"#B0B0B0", "#E0E0E0", grey_bar, grey_bg}, {core::C_RED, core::C_PINK, red_bar, pink_bg}};
    for (const auto& k : cases) {
        const Canvas icon = draw_progress_canvas(45, "percent", k.bar_text, k.bg_text);
        // At 45 percent the bar ends at 115.2, so x up to 110 is bar and x from 120 is background.
        for (auto [x, y] : {std::pair{0, 0}, {50, 5}, {110, 120}}) EXPECT_EQ(icon.pixel(x, y), k.bar) << k.bar_text;
        for (auto [x, y] : {std::pair{255, 127}, {200, 5}, {120, 120}}) EXPECT_EQ(icon.pixel(x, y), k.bg) << k.bg_text;
        // Opaque all over, the text in pure black.
        bool opaque = true, black_found = false;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 256; ++x) {
                const Rgba p = icon.pixel(x, y);
                opaque = opaque && p.a == 255;
                black_found = black_found || p == Rgba{0, 0, 0, 255};
            }
        EXPECT_TRUE(opaque) << k.bar_text;
        EXPECT_TRUE(black_found) << k.bar_text;
    }
}

TEST_F(ProgressCanvas, RefusesUnknownShowTypesAndColours) {
    EXPECT_THROW(draw_progress_canvas(10, "stars", "#B0B0B0", "#E0E0E0"), std::invalid_argument);
    EXPECT_THROW(draw_progress_canvas(100, "", "#B0B0B0", "#E0E0E0"), std::invalid_argument);
    EXPECT_THROW(draw_progress_canvas(10, "percent", "B0B0B0", "#E0E0E0"), std::invalid_argument);
    // A leading # followed by four digits is refused, just as six digits without the # are.
    EXPECT_THROW(draw_progress_canvas(10, "percent", "#B0B0B0", "#E0E0"), std::invalid_argument);
}

// Risk and level indexes take steps from 0 to 10, unlike the drawing functions, which take 0 to
// 100. The value is clamped before the start of its run is added: red risk 5 is 11 + 5 = 16, while
// red risk -3 stays at 11 instead of sliding into the grey run.
TEST(ProgressIconIndex, ClampsIntoItsSet) {
    struct Case {
        // A function pointer lets one table cover the three index functions, which share this
        // signature.
        int (*index)(int, bool);
        int value;
        bool red;
        int want;
    } cases[] = {
        {risk_icon_index, 0, false, 0},       {risk_icon_index, 10, true, 21},
        {risk_icon_index, 5, true, 16},       {risk_icon_index, 99, false, 10},
        {risk_icon_index, -3, true, 11},      {level_icon_index, 7, false, 29},
        {level_icon_index, 0, true, 33},      {level_icon_index, 12, true, 43},
        {level_icon_index, -1, false, 22},    {percent_icon_index, 0, false, 44},
        {percent_icon_index, 100, false, 144}, {percent_icon_index, 0, true, 145},
        {percent_icon_index, 100, true, 245}, {percent_icon_index, 1000, true, 245},
        {percent_icon_index, -7, false, 44},
    };
    for (const auto& k : cases) EXPECT_EQ(k.index(k.value, k.red), k.want) << k.value << " " << k.red;
}

