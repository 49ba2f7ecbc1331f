#include "tasklist/progress_icons.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "draw/wx_image.h"

namespace {

constexpr std::string_view GREY_BAR = "#B0B0B0", GREY_BG = "#E0E0E0";
constexpr std::string_view CHECK_COLOR = "#303030", TEXT_COLOR = "#000000";

std::string icon_text(int percent, std::string_view show_type) {
    if (show_type == "level") return std::to_string(percent / 10) + "." + std::to_string(percent % 10);
    if (show_type == "percent") return std::to_string(percent) + "%";
    if (show_type == "risk") return percent == 100 ? "HGH" : percent >= 50 ? "MID" : "LOW";
    throw std::invalid_argument("unknown icon show type \"" + std::string(show_type) + "\"");
}

}  // namespace

draw::Canvas draw_progress_canvas(int percent, std::string_view show_type, std::string_view bar_color,
                                  std::string_view bg_color) {
    percent = std::clamp(percent, 0, 100);
    const std::string text = icon_text(percent, show_type);  // rejects a bad show type before drawing
    const draw::Rgba bar = draw::parse_color(bar_color), bg = draw::parse_color(bg_color);
    draw::Canvas canvas(PROGRESS_CANVAS_W, PROGRESS_CANVAS_H, draw::transparent);

    // A finished task: only the mark, on a clear ground, so the row's own colour shows through.
    if (percent == 100 && show_type == "percent") {
        const draw::Rgba check = draw::parse_color(CHECK_COLOR);
        canvas.line({30, 75}, {65, 120}, 11, check);
        canvas.line({65, 120}, {175, 30}, 11, check);
        return canvas;
    }

    canvas.fill_rect({0, 0, PROGRESS_CANVAS_W, PROGRESS_CANVAS_H}, bg);
    // The lowest risk still shows a sliver of bar.
    if (show_type == "risk" && percent == 0) percent = 5;
    if (percent > 0) canvas.fill_rect({0, 0, PROGRESS_CANVAS_W * percent / 100.0, PROGRESS_CANVAS_H}, bar);
    canvas.text({128, 64}, text, draw::fonts().font_progess, draw::parse_color(TEXT_COLOR),
                {draw::HAlign::middle, draw::VAlign::middle});
    return canvas;
}

wxBitmap get_progress_image(int percent, std::string_view show_type, std::string_view bar_color,
                            std::string_view bg_color) {
    const draw::Canvas big = draw_progress_canvas(percent, show_type, bar_color, bg_color);
    return wxBitmap(draw::to_wx_image(big.downscaled(PROGRESS_ICON_W, PROGRESS_ICON_H)));
}

ProgressIcons build_progress_image_list() {
    ProgressIcons icons;
    // No mask: the icons carry their own alpha.
    icons.il = std::make_unique<wxImageList>(PROGRESS_ICON_W, PROGRESS_ICON_H, false, PROGRESS_ICON_COUNT);
    wxImageList& il = *icons.il;
    for (int k = 0; k <= 10; ++k) il.Add(get_progress_image(10 * k, "risk", GREY_BAR, GREY_BG));
    for (int k = 0; k <= 10; ++k) il.Add(get_progress_image(10 * k, "risk", core::C_RED, core::C_PINK));
    for (int k = 0; k <= 10; ++k) il.Add(get_progress_image(10 * k, "level", GREY_BAR));
    for (int k = 0; k <= 10; ++k) il.Add(get_progress_image(10 * k, "level", core::C_RED, core::C_PINK));
    for (int k = 0; k <= 100; ++k)
        icons.percent_grey_icons.push_back(il.Add(get_progress_image(k, "percent", GREY_BAR, GREY_BG)));
    for (int k = 0; k <= 100; ++k)
        icons.percent_pink_icons.push_back(il.Add(get_progress_image(k, "percent", core::C_RED, core::C_PINK)));
    return icons;
}

int risk_icon_index(int risk, bool red) { return (red ? RISK_RED_FIRST : RISK_GREY_FIRST) + std::clamp(risk, 0, 10); }

int level_icon_index(int level, bool red) {
    return (red ? LEVEL_RED_FIRST : LEVEL_GREY_FIRST) + std::clamp(level, 0, 10);
}

int percent_icon_index(int percent, bool red) {
    return (red ? PERCENT_RED_FIRST : PERCENT_GREY_FIRST) + std::clamp(percent, 0, 100);
}
