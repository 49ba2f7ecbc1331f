// The countdown icon's canvas, probed at a few points of each form.
#include "timer/countdown_icon.h"

#include <gtest/gtest.h>

#include "core/constants.h"
#include "draw/font.h"
#include "draw/ink.h"

namespace {

using draw::Rgba;

const Rgba yellow{0xFF, 0xFF, 0x00, 0xFF};
const Rgba red = draw::parse_color(core::C_RED);

class CountdownCanvas : public ::testing::Test {
protected:
    static void SetUpTestSuite() { draw::load_fonts(); }
};

draw_test::InkBox ink_of(const draw::Canvas& c, Rgba color) {
    return draw_test::ink_box(c, [color](Rgba p) { return p == color; });
}

TEST_F(CountdownCanvas, FocusFormIsARedNumberOnAYellowDisc) {
    const draw::Canvas c = timer::countdown_canvas(25, false);
    ASSERT_EQ(c.width(), 256);
    ASSERT_EQ(c.height(), 256);
    for (auto [x, y] : {std::pair{0, 0}, {255, 0}, {0, 255}, {255, 255}})
        EXPECT_EQ(c.pixel(x, y).a, 0) << x << "," << y;
    for (auto [x, y] : {std::pair{128, 20}, {20, 128}, {128, 240}}) EXPECT_EQ(c.pixel(x, y), yellow) << x << "," << y;
    const draw_test::InkBox number = ink_of(c, red);
    ASSERT_FALSE(number.empty());
    EXPECT_NEAR(number.cx(), 128, 4);
    EXPECT_GT(number.x1 - number.x0, 150);  // two digits of a 182-pixel font
}

TEST_F(CountdownCanvas, BreakFormIsAYellowNumberOnAGreenLeaf) {
    const draw::Canvas c = timer::countdown_canvas(5, true);
    for (auto [x, y] : {std::pair{255, 0}, {0, 255}, {0, 0}}) EXPECT_EQ(c.pixel(x, y).a, 0) << x << "," << y;
    EXPECT_EQ(c.pixel(40, 120), draw::parse_color("#385723"));   // the leaf
    EXPECT_EQ(c.pixel(222, 230), draw::parse_color("#195215"));  // the narrow vein, on top
    EXPECT_EQ(c.pixel(230, 214), draw::parse_color("#387723"));  // the wide vein beside it
    const draw_test::InkBox number = ink_of(c, yellow);
    ASSERT_FALSE(number.empty());
    EXPECT_NEAR(number.cx(), 128, 4);
    EXPECT_TRUE(ink_of(c, red).empty());
}

TEST_F(CountdownCanvas, NumbersAreNeverShortened) {
    // Three digits run off both sides, still centred.
    const draw_test::InkBox wide = ink_of(timer::countdown_canvas(100, false), red);
    EXPECT_LE(wide.x0, 1);
    EXPECT_GE(wide.x1, 254);
    // A negative number keeps its sign: wider ink than the digit alone.
    const draw_test::InkBox minus_one = ink_of(timer::countdown_canvas(-1, false), red);
    const draw_test::InkBox one = ink_of(timer::countdown_canvas(1, false), red);
    EXPECT_GT(minus_one.x1 - minus_one.x0, one.x1 - one.x0 + 30);
    EXPECT_LT(minus_one.x0, one.x0);
}

}  // namespace
