// The time bar: today from local midnight (left edge) to the next midnight (right edge), 25
// pixels high. time_bar_shapes() works out every mark with real coordinates, in drawing order;
// render_time_bar() paints them. Neither needs a window.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/value.h"
#include "draw/canvas.h"

namespace records {

inline constexpr int kBarHeight = 25;
inline constexpr draw::Rgba kBarBackground{255, 255, 255, 200};

struct BarRect {
    draw::Box box;
    draw::Rgba color;
};
struct BarDot {  // the ellipse inscribed in box
    draw::Box box;
    draw::Rgba color;
};
struct BarText {  // top_left is the left end of the text at the font's ascent line
    draw::Point top_left;
    std::string text;
    draw::Rgba color;
};
struct BarLine {
    draw::Point from, to;
    double width = 0;
    draw::Rgba color;
};
using BarShape = std::variant<BarRect, BarDot, BarText, BarLine>;

struct TimeBarInput {
    int width = 0;                // the main window's client width
    double now = 0;               // epoch seconds
    core::Value start_work_time;  // (hour, minute, second)
    core::Value end_work_time;
    core::Value today_records;    // as GetTodayFocusedTomatos gives them
    core::Value tasks;
};

// The width of a text in the bar's font.
using TextWidth = std::function<double(std::string_view)>;

// Nothing for a width of 0 or less.
std::vector<BarShape> time_bar_shapes(const TimeBarInput& in, const TextWidth& text_width);

// A width × 25 canvas of the background with the shapes painted in order; whatever falls outside
// is clipped. A rectangle or dot whose far corner is not beyond its near one leaves no mark.
draw::Canvas render_time_bar(const std::vector<BarShape>& shapes, int width, const draw::Font& font);

}  // namespace records
