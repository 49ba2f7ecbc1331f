/*
 * Checks how a display width becomes a frame size, and how a window width becomes a dialog size.
 * The table runs each display width through window_width_for_display and then frame_size, so a row
 * fails if either step changes. The tests after it pin the fractional width in between and the
 * rounding used for dialogs.
 */
#include "app/window_sizing.h"

#include <gtest/gtest.h>

namespace {

struct DisplayCase {
    int display;
    sizing::Size frame;
};

class FrameSizeTest : public testing::TestWithParam<DisplayCase> {};

TEST_P(FrameSizeTest, FromDisplayWidth) {
    const DisplayCase& c = GetParam();
    // Both sides are cut down, and the height comes from the fractional width: 801 gives 720.9,
    // and 720.9 × 0.618 = 445.5 becomes 445, where 720 would give 444.
    EXPECT_EQ(sizing::frame_size(sizing::window_width_for_display(c.display)), c.frame) << "display " << c.display;
}

// Each bound belongs to the rule that names it, so one pixel past it the window gets narrower.
INSTANTIATE_TEST_SUITE_P(Bounds, FrameSizeTest,
                         testing::Values(DisplayCase{640, {640, 395}}, DisplayCase{800, {800, 494}},
                                         DisplayCase{801, {720, 445}}, DisplayCase{1024, {921, 569}},
                                         DisplayCase{1025, {717, 443}}, DisplayCase{1280, {896, 553}},
                                         DisplayCase{1281, {791, 489}}, DisplayCase{1366, {844, 521}},
                                         DisplayCase{1920, {1186, 733}}, DisplayCase{3840, {2373, 1466}}));

TEST(WindowWidth, StaysFractionalForTheDialogs) {
    EXPECT_DOUBLE_EQ(sizing::window_width_for_display(1024), 921.6);
    EXPECT_DOUBLE_EQ(sizing::window_width_for_display(1920), 1186.56);
}

TEST(DialogSize, RoundsEachSideHalfToEven) {
    // 940 × 0.618 = 580.92 rounds to 581; cutting down, as the frame size does, would give 580.
    EXPECT_EQ(sizing::dialog_size(1000), (sizing::Size{940, 581}));
    EXPECT_EQ(sizing::dialog_size(800), (sizing::Size{752, 465}));
    EXPECT_EQ(sizing::dialog_size(921.6), (sizing::Size{866, 535}));
    EXPECT_EQ(sizing::dialog_size(1186.56), (sizing::Size{1115, 689}));
    // 0.94 × 50 = 47 exactly; 0.94 × 25 = 23.5 goes to 24, 0.94 × 75 = 70.5 to 70.
    EXPECT_EQ(sizing::dialog_size(25).width, 24);
    EXPECT_EQ(sizing::dialog_size(75).width, 70);
}

}  // namespace
