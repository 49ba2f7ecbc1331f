// The task list's bar icons: progress (a bar with the percentage, a check mark when done),
// importance/urgency level and risk, each in a grey and a red-on-pink colouring.
#pragma once

#include <wx/bitmap.h>
#include <wx/imaglist.h>

#include <memory>
#include <string_view>
#include <vector>

#include "core/constants.h"
#include "draw/canvas.h"

inline constexpr int PROGRESS_CANVAS_W = 256, PROGRESS_CANVAS_H = 128;
inline constexpr int PROGRESS_ICON_W = 28, PROGRESS_ICON_H = 14;

// The big canvas an icon is scaled down from. `percent` is clamped to 0..100; show_type is
// "percent", "level" (value 10 × level) or "risk" (value 10 × risk); another show type throws
// std::invalid_argument, as does a colour that is not "#RRGGBB". Needs draw::load_fonts().
draw::Canvas draw_progress_canvas(int percent, std::string_view show_type, std::string_view bar_color,
                                  std::string_view bg_color);

// The canvas scaled to the icon's size, 28 × 14. Needs no toolkit, so it may run on any thread.
draw::Canvas draw_progress_icon(int percent, std::string_view show_type, std::string_view bar_color,
                                std::string_view bg_color);

// draw_progress_icon as a bitmap with alpha. Needs a running wxApp.
wxBitmap get_progress_image(int percent = 0, std::string_view show_type = "percent",
                            std::string_view bar_color = core::C_RED, std::string_view bg_color = "#E0E0E0");

// Layout of the image list: 11 grey risk icons, 11 red, 11 grey level, 11 red, 101 grey progress,
// 101 red; 246 in all.
inline constexpr int RISK_GREY_FIRST = 0, RISK_RED_FIRST = 11;
inline constexpr int LEVEL_GREY_FIRST = 22, LEVEL_RED_FIRST = 33;
inline constexpr int PERCENT_GREY_FIRST = 44, PERCENT_RED_FIRST = 145;
inline constexpr int PROGRESS_ICON_COUNT = 246;

struct ProgressIcons {
    std::unique_ptr<wxImageList> il;  // hand it to the list with AssignImageList(il.release(), …)
    std::vector<int> percent_grey_icons, percent_pink_icons;  // entry p: the icon for p percent
};

// All 246 icons in list order, drawn on up to `threads` threads (the calling one among them).
// Needs draw::load_fonts(), no toolkit.
std::vector<draw::Canvas> draw_progress_icons(unsigned threads = 1);

// The image list of icons drawn by draw_progress_icons (246 of them, in its order). Needs a
// running wxApp; throws std::invalid_argument for another count.
ProgressIcons build_progress_image_list(const std::vector<draw::Canvas>& icons);
// Draws all 246 icons on this thread and makes the list. Needs a running wxApp and
// draw::load_fonts().
ProgressIcons build_progress_image_list();

// Image indices for stored values, clamped so that bad data never points past its set:
// risk 0..10 (stored 0, 5 or 10), level 0..10, percent 0..100.
int risk_icon_index(int risk, bool red);
int level_icon_index(int level, bool red);
int percent_icon_index(int percent, bool red);
