/*
 * Checks the arithmetic behind the five columns of the task list: their widths, their headers and
 * the rounding to pixels.
 */
#include "tasklist/task_columns.h"

#include <gtest/gtest.h>

namespace {

TEST(TaskColumns, WidthsAroundTheThousandPixelBoundary) {
    // At x 1200 and s 9 the first two columns share 1200 - 278 = 922. Above x 1000 they split it
    // 0.382 to 0.618, giving 352.204 and 569.796; at 1000 they take equal halves of 722, 361 each.
    // Compact mode gives the whole share to the first column.
    struct Case {
        double x;
        int s;
        bool compact;
        double count_down;
        std::array<double, 5> widths;
    } cases[] = {
        {1200, 9, false, 60, {352.204, 569.796, 58, 86.2, 96.2}},
        {1000, 9, false, 60, {361, 361, 58, 86.2, 96.2}},
        {1001, 9, false, 60, {276.186, 446.814, 58, 86.2, 96.2}},
        {1200, 9, true, 60, {922, 0, 58, 86.2, 58}},
        {900, 9, true, 0, {622, 0, 58, 58, 58}},
        {1200, 12, false, 0, {349.912, 566.088, 58, 58, 101.6}},
        {1085.76, 9, false, 1, {807.76 * 0.382, 807.76 * 0.618, 58, 86.2, 96.2}},  // a fractional window width
        {200, 9, false, 60, {-39, -39, 58, 86.2, 96.2}},
    };
    for (const Case& c : cases) {
        const auto w = tasklist::column_widths(c.x, c.s, c.compact, c.count_down);
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(w.widths[i], c.widths[i], 1e-9) << "x=" << c.x << " column " << i;
        EXPECT_EQ(w.hide_log_column, c.compact);
    }
}

TEST(TaskColumns, HeadersFollowCompactModeAndTheCountDown) {
    EXPECT_EQ(tasklist::column_headers(false, 60).texts,
              (std::array<std::string, 5>{"任务", "进度/行动注解、日志", "重要度", "紧急度/倒计", "风险/状态"}));
    EXPECT_EQ(tasklist::column_headers(true, 0).texts,
              (std::array<std::string, 5>{"任务", "进度/行动注解、日志", "重要度", "紧急度", "状态"}));
    // The countdown joins the header only for a value above 0: -1 leaves it out and 1 brings it
    // in.
    EXPECT_EQ(tasklist::column_headers(false, -1).texts[3], "紧急度");
    EXPECT_EQ(tasklist::column_headers(false, 1).texts[3], "紧急度/倒计");
}

TEST(TaskColumns, PixelsAreTheNearestWholeNumberAndNeverAnAutomaticWidth) {
    EXPECT_EQ(tasklist::to_pixels(352.204), 352);
    EXPECT_EQ(tasklist::to_pixels(569.796), 570);
    EXPECT_EQ(tasklist::to_pixels(0), 0);
    EXPECT_EQ(tasklist::to_pixels(-1), 0);  // wxLIST_AUTOSIZE
    EXPECT_EQ(tasklist::to_pixels(-2), 0);  // wxLIST_AUTOSIZE_USEHEADER
    // The width of -39 computed for a window of 200 must become 0. Negative numbers cannot go to
    // the list control, where -1 and -2 ask for automatic sizing.
    EXPECT_EQ(tasklist::to_pixels(-39), 0);
}

}  // namespace
