#include "draw/canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "draw/color.h"
#include "draw/font.h"
#include "draw/ink.h"

using draw::Anchor;
using draw::Canvas;
using draw::HAlign;
using draw::Rgba;
using draw::VAlign;
using draw_test::ink_box;
using draw_test::opaque_ink;

namespace {

constexpr Rgba white{255, 255, 255, 255}, black{0, 0, 0, 255}, red{255, 0, 0, 255};

class CanvasText : public ::testing::Test {
protected:
    static void SetUpTestSuite() { draw::load_fonts(); }
};

using draw_test::expect_near;

}  // namespace

TEST(Color, ParsesHexTexts) {
    EXPECT_EQ(draw::parse_color("#FF6060"), (Rgba{255, 96, 96, 255}));
    EXPECT_EQ(draw::parse_color("#e0e0e0"), (Rgba{224, 224, 224, 255}));
    EXPECT_EQ(draw::parse_color("#000000"), black);
    for (const char* bad : {"", "FF6060", "#FF606", "#FF60600", "#GG0000", "#FF 060", "red"})
        EXPECT_THROW(draw::parse_color(bad), std::invalid_argument) << bad;
}

// Storage is premultiplied 0xAARRGGBB; everything handed out is straight.
TEST(Canvas, HalfTransparentPixelReadsBackStraight) {
    Canvas c(4, 4);
    c.fill_rect({0, 0, 4, 4}, {255, 0, 0, 128});
    EXPECT_EQ(c.premultiplied_argb(1, 2), 0x80800000u);
    EXPECT_EQ(c.pixel(1, 2), (Rgba{255, 0, 0, 128}));

    Canvas blank(2, 2);
    EXPECT_EQ(blank.premultiplied_argb(0, 0), 0u);
    EXPECT_EQ(blank.pixel(0, 0), draw::transparent);
}

TEST(Canvas, PackedBytesAreStraightAndInRowOrder) {
    Canvas c(2, 2, white);
    c.fill_rect({0, 0, 1, 1}, {0, 0, 255, 255});
    Canvas half(2, 1);
    half.fill_rect({1, 0, 2, 1}, {0, 255, 0, 128});

    EXPECT_EQ(c.rgb_bytes(), (std::vector<std::uint8_t>{0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}));
    EXPECT_EQ(half.rgb_bytes(), (std::vector<std::uint8_t>{0, 0, 0, 0, 255, 0}));
    EXPECT_EQ(half.alpha_bytes(), (std::vector<std::uint8_t>{0, 128}));
    EXPECT_EQ(half.rgba_bytes(), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 255, 0, 128}));
}

TEST(Canvas, StartsWithItsFillAndChecksBounds) {
    Canvas c(3, 2, {10, 20, 30, 255});
    EXPECT_EQ(c.width(), 3);
    EXPECT_EQ(c.height(), 2);
    EXPECT_EQ(c.pixel(0, 0), (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(c.pixel(2, 1), (Rgba{10, 20, 30, 255}));
    EXPECT_THROW(c.pixel(3, 0), std::out_of_range);
    EXPECT_THROW(c.pixel(0, -1), std::out_of_range);
    EXPECT_THROW(Canvas(-1, 5), std::invalid_argument);
    EXPECT_THROW(Canvas(100000, 100000), std::invalid_argument);
}

TEST(Canvas, RectangleEdgesIncludingFractional) {
    Canvas c(20, 8, white);
    c.fill_rect({2, 1, 12.8, 5}, black);
    struct Case {
        int x, y;
        Rgba want;
    } cases[] = {
        {1, 3, white},  {2, 3, black},  {11, 3, black}, {13, 3, white},
        {6, 0, white},  {6, 1, black},  {6, 4, black},  {6, 5, white},
        {12, 3, {51, 51, 51, 255}},  // 80 percent covered
    };
    for (const auto& k : cases)
        expect_near(c.pixel(k.x, k.y), k.want, 1, "(" + std::to_string(k.x) + ", " + std::to_string(k.y) + ")");

    Canvas e(4, 4, white);
    e.fill_rect({3, 0, 1, 4}, black);  // reversed corners: empty
    e.fill_rect({0, 2, 4, 2}, black);  // no height
    EXPECT_EQ(e.rgb_bytes(), Canvas(4, 4, white).rgb_bytes());
}

TEST(Canvas, LineIsAStrokeCentredOnTheSegmentWithButtEnds) {
    Canvas c(60, 40, white);
    c.line({10, 20}, {50, 20}, 11, red);  // covers y 14.5 to 25.5
    struct Case {
        int x, y;
        Rgba want;
    } cases[] = {
        {30, 20, red}, {10, 20, red}, {49, 20, red}, {30, 15, red}, {30, 24, red},
        {9, 20, white}, {50, 20, white}, {30, 13, white}, {30, 26, white},
        {30, 14, {255, 128, 128, 255}},  // half covered
    };
    for (const auto& k : cases)
        expect_near(c.pixel(k.x, k.y), k.want, 1, "(" + std::to_string(k.x) + ", " + std::to_string(k.y) + ")");
}

TEST(Canvas, EllipsesFillAndOutlineInsideTheirBox) {
    Canvas filled(60, 40, white);
    filled.fill_ellipse({10, 10, 50, 30}, red);
    EXPECT_EQ(filled.pixel(30, 20), red);
    EXPECT_EQ(filled.pixel(11, 20), red);
    EXPECT_EQ(filled.pixel(12, 11), white);  // outside the curve, inside the box
    EXPECT_EQ(filled.pixel(9, 20), white);

    Canvas ring(60, 40, white);
    ring.stroke_ellipse({10, 10, 50, 30}, 4, red);
    EXPECT_EQ(ring.pixel(11, 20), red);
    EXPECT_EQ(ring.pixel(30, 11), red);
    EXPECT_EQ(ring.pixel(30, 20), white);
    EXPECT_EQ(ring.pixel(9, 20), white);
    EXPECT_EQ(ring.pixel(30, 9), white);
}

TEST(Canvas, PolygonFillsItsInside) {
    Canvas c(50, 50, white);
    const draw::Point triangle[] = {{0, 0}, {40, 0}, {0, 40}};
    c.fill_polygon(triangle, red);
    EXPECT_EQ(c.pixel(5, 5), red);
    EXPECT_EQ(c.pixel(35, 2), red);
    EXPECT_EQ(c.pixel(35, 35), white);
    EXPECT_EQ(c.pixel(45, 2), white);

    Canvas two(10, 10, white);
    const draw::Point segment[] = {{0, 0}, {9, 9}};
    two.fill_polygon(segment, red);
    EXPECT_EQ(two.rgb_bytes(), Canvas(10, 10, white).rgb_bytes());
}

TEST_F(CanvasText, FontsLoadOnceAtTheirPixelSizes) {
    const draw::Fonts& f = draw::fonts();
    EXPECT_EQ(f.font_count_down.pixel_size(), 182);
    EXPECT_EQ(f.font_bar.pixel_size(), 12);
    EXPECT_EQ(f.font_progess.pixel_size(), 90);
    EXPECT_TRUE(std::filesystem::exists(f.font_progess.file()));
    EXPECT_EQ(f.font_progess.file(), f.font_bar.file());
    draw::load_fonts();
    EXPECT_EQ(&draw::fonts(), &f);
    // Arial's own vertical metrics (ascender 1854, descender 434 of 2048), which the stand-in keeps.
    for (const draw::Font* font : {&f.font_count_down, &f.font_bar, &f.font_progess}) {
        EXPECT_NEAR(font->ascent(), font->pixel_size() * 1854 / 2048, 0.5) << font->pixel_size();
        EXPECT_NEAR(font->descent(), font->pixel_size() * 434 / 2048, 0.5) << font->pixel_size();
    }
}

TEST_F(CanvasText, FontFailuresNameWhatIsMissing) {
    try {
        draw::find_font_file("NoSuchFamilyQwx");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("\"NoSuchFamilyQwx\""), std::string::npos) << e.what();
    }
    EXPECT_THROW(draw::Font("/nonexistent/arial.ttf", 12), std::runtime_error);
    EXPECT_THROW(draw::Font(draw::fonts().font_bar.file(), 0), std::runtime_error);
}

TEST_F(CanvasText, CopiedFontSharesTheFace) {
    const draw::Font& f = draw::fonts().font_progess;
    draw::Font copy = f;
    EXPECT_EQ(copy.family(), f.family());
    EXPECT_EQ(copy.advance("0%"), f.advance("0%"));
    copy = draw::fonts().font_bar;
    EXPECT_EQ(copy.pixel_size(), 12);
    EXPECT_GT(f.advance("0%"), 0);
}

TEST_F(CanvasText, MiddleAnchorCentresTheInk) {
    Canvas c(256, 128);
    c.text({128, 64}, "0%", draw::fonts().font_progess, black, {HAlign::middle, VAlign::middle});
    const auto box = ink_box(c, opaque_ink);
    ASSERT_FALSE(box.empty());
    EXPECT_NEAR(box.cx(), 128, 3);
    EXPECT_NEAR(box.cy(), 64, 3);
    EXPECT_GT(box.x1 - box.x0, 60);  // two glyphs at 90 px, not a blank or a dot
}

// Each anchor moves the same ink by the font's advance and vertical metrics.
TEST_F(CanvasText, AnchorsShiftByFontMetrics) {
    const draw::Font& f = draw::fonts().font_progess;
    const char* text = "H";
    auto draw_at = [&](Anchor a) {
        Canvas c(256, 256);
        c.text({128, 128}, text, f, black, a);
        return ink_box(c, opaque_ink);
    };
    const auto base = draw_at({HAlign::left, VAlign::baseline});
    ASSERT_FALSE(base.empty());
    EXPECT_NEAR(base.y1 + 1, 128, 1);  // a flat-bottomed glyph sits on the baseline
    EXPECT_GE(base.x0, 128);

    const double adv = f.advance(text), asc = f.ascent(), desc = f.descent();
    struct Case {
        Anchor anchor;
        double dx, dy;
    } cases[] = {
        {{HAlign::middle, VAlign::baseline}, -adv / 2, 0},
        {{HAlign::right, VAlign::baseline}, -adv, 0},
        {{HAlign::left, VAlign::top}, 0, asc},
        {{HAlign::left, VAlign::middle}, 0, (asc - desc) / 2},
        {{HAlign::left, VAlign::bottom}, 0, -desc},
        {{HAlign::middle, VAlign::middle}, -adv / 2, (asc - desc) / 2},
    };
    for (const auto& k : cases) {
        const auto box = draw_at(k.anchor);
        const std::string where = "anchor " + std::to_string(int(k.anchor.h)) + "," + std::to_string(int(k.anchor.v));
        EXPECT_NEAR(box.x0 - base.x0, k.dx, 1) << where;
        EXPECT_NEAR(box.y1 - base.y1, k.dy, 1) << where;
    }
}

TEST_F(CanvasText, MalformedTextIsRefusedAndLeavesTheCanvasWorking) {
    const draw::Font& f = draw::fonts().font_bar;
    Canvas c(40, 20, white);
    for (const char* bad : {"\xFF", "ab\xC3", "\xE2\x82", "\xC0\xAF", "\xED\xA0\x80"})
        EXPECT_THROW(c.text({0, 15}, bad, f, black), std::invalid_argument);
    const double before = f.advance("12");
    c.text({0, 15}, "12", f, black);
    EXPECT_FALSE(ink_box(c, [](Rgba p) { return p.r < 128; }).empty());
    c.fill_rect({0, 0, 40, 20}, red);
    EXPECT_EQ(c.pixel(20, 10), red);
    EXPECT_EQ(f.advance("12"), before);
    EXPECT_NO_THROW(c.text({0, 15}, "\xC2\xB7 \xE2\x9C\x94", f, black));  // valid multi-byte text
}

TEST(CanvasDownscale, AveragesCoverageWithoutDarkeningEdges) {
    draw::Canvas big(256, 128, draw::Rgba{0, 0, 0, 0});
    big.fill_rect({0, 0, 128, 128}, draw::Rgba{255, 0, 0, 255});  // left half opaque red
    const draw::Canvas small = big.downscaled(28, 14);
    ASSERT_EQ(small.width(), 28);
    ASSERT_EQ(small.height(), 14);
    EXPECT_EQ(small.pixel(2, 7), (draw::Rgba{255, 0, 0, 255}));
    EXPECT_EQ(small.pixel(25, 7), (draw::Rgba{0, 0, 0, 0}));
    // Target column 14 covers source 128.0-137.1: all transparent; column 13 straddles 118.9-128.0.
    const draw::Rgba edge = small.pixel(13, 7);
    EXPECT_EQ(edge.a, 255);
    draw::Canvas straddle(10, 1, draw::Rgba{0, 0, 0, 0});
    straddle.fill_rect({0, 0, 5, 1}, draw::Rgba{0, 0, 255, 255});
    const draw::Rgba half = straddle.downscaled(1, 1).pixel(0, 0);
    EXPECT_NEAR(half.a, 128, 3);
    EXPECT_EQ(half.b, 255);  // straight colour stays pure blue, not a darker blue
    EXPECT_EQ(half.r, 0);
}
