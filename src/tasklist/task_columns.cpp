/*
 * Gives the last three columns fixed or font-scaled widths and lets the first two share the rest
 * of the window.
 */
#include "tasklist/task_columns.h"

#include <cmath>

namespace tasklist {

ColumnHeaders column_headers(bool compact, double count_down_limit) {
    return {{"任务", "进度/行动注解、日志", "重要度", count_down_limit > 0 ? "紧急度/倒计" : "紧急度",
             compact ? "状态" : "风险/状态"}};
}

ColumnWidths column_widths(double x, int font_points, bool compact, double count_down_limit) {
    const double s = font_points;
    // May go negative: x 270 at 10 points gives -10, which to_pixels turns into 0.
    const double w = x - 260 - 2 * s;
    ColumnWidths out;
    auto& c = out.widths;
    if (compact) {
        c[0] = w;
        c[1] = 0;
    } else if (x > 1000) {
        c[0] = w * 382 / 1000;
        c[1] = w * 618 / 1000;
    } else {
        c[0] = w / 2;
        c[1] = w / 2;
    }
    c[2] = 58;
    c[3] = count_down_limit > 0 ? 70 + 1.8 * s : 58;
    c[4] = compact ? 58 : 80 + 1.8 * s;
    out.hide_log_column = compact;
    return out;
}

int to_pixels(double width) {
    // Negated so that NaN also ends here, before lround.
    if (!(width > 0)) return 0;
    return static_cast<int>(std::lround(width));
}

}  // namespace tasklist
