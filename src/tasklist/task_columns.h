// The task list's five columns: their headers and their widths from the window.
#pragma once

#include <array>
#include <string>

namespace tasklist {

struct ColumnHeaders {
    std::array<std::string, 5> texts;
};

// count_down_limit: start_count_down in days (0 or less: no count-down).
ColumnHeaders column_headers(bool compact, double count_down_limit);

struct ColumnWidths {
    std::array<double, 5> widths;  // exact, may carry a fraction
    bool hide_log_column = false;  // column 1, in compact mode
};

// x: the main window's outer width; font_points: its font's point size.
ColumnWidths column_widths(double x, int font_points, bool compact, double count_down_limit);

// A width as the list control takes it: the nearest whole pixel, never below 0 (the negative
// values are the control's automatic widths).
int to_pixels(double width);

}  // namespace tasklist
