/*
 * Draws bar icons on a 256 × 128 canvas, scales them down to 28 × 14 and packs them into an image
 * list whose positions serve as icon numbers. icon_specs fixes the order, draw_progress_icons
 * renders it, on several threads if asked, and build_progress_image_list turns the canvases into
 * bitmaps. Drawing needs only the loaded fonts, while the bitmaps need a running wxApp, which is
 * why the two steps are separate. The index functions at the end compute positions from the same
 * layout, so they, icon_specs and the header's constants must change together.
 */
#include "tasklist/progress_icons.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "draw/wx_image.h"

namespace {

constexpr std::string_view GREY_BAR = "#B0B0B0", GREY_BG = "#E0E0E0";
constexpr std::string_view CHECK_COLOR = "#303030", TEXT_COLOR = "#000000";

// Level is percent with one decimal place, so 70 gives "7.0" and 100 gives "10.0". Risk has three
// words: 100 is "HGH", 50 to 99 "MID" and anything lower "LOW".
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
        // Both strokes share the point (65, 120), the foot of the mark.
        canvas.line({30, 75}, {65, 120}, 11, check);
        canvas.line({65, 120}, {175, 30}, 11, check);
        return canvas;
    }

    canvas.fill_rect({0, 0, PROGRESS_CANVAS_W, PROGRESS_CANVAS_H}, bg);
    // The lowest risk still shows a sliver of bar.
    if (show_type == "risk" && percent == 0) percent = 5;
    // Dividing by 100.0 keeps the fraction: 5 percent is 12.8 canvas units, about 1.4 pixels in
    // the finished icon. The text was made before the risk was raised to 5, so it is not affected.
    if (percent > 0) canvas.fill_rect({0, 0, PROGRESS_CANVAS_W * percent / 100.0, PROGRESS_CANVAS_H}, bar);
    canvas.text({128, 64}, text, draw::fonts().font_progess, draw::parse_color(TEXT_COLOR),
                {draw::HAlign::middle, draw::VAlign::middle});
    return canvas;
}

draw::Canvas draw_progress_icon(int percent, std::string_view show_type, std::string_view bar_color,
                                std::string_view bg_color) {
    return draw_progress_canvas(percent, show_type, bar_color, bg_color).downscaled(PROGRESS_ICON_W, PROGRESS_ICON_H);
}

wxBitmap get_progress_image(int percent, std::string_view show_type, std::string_view bar_color,
                            std::string_view bg_color) {
    return wxBitmap(draw::to_wx_image(draw_progress_icon(percent, show_type, bar_color, bg_color)));
}

namespace {

// The views point to constants that outlive the specs, so threads can read them without copies.
struct IconSpec {
    int percent;
    std::string_view show_type, bar, bg;
};

// The list's icons in their order (see the index layout in the header).
std::vector<IconSpec> icon_specs() {
    std::vector<IconSpec> specs;
    specs.reserve(PROGRESS_ICON_COUNT);
    // Each set of 11 runs from 0 to 100 in tens, so entry k stands for the stored value k: grey
    // level 7 is drawn with percent 70 and lands at 22 + 7 = 29.
    for (int k = 0; k <= 10; ++k) specs.push_back({10 * k, "risk", GREY_BAR, GREY_BG});
    for (int k = 0; k <= 10; ++k) specs.push_back({10 * k, "risk", core::C_RED, core::C_PINK});
    for (int k = 0; k <= 10; ++k) specs.push_back({10 * k, "level", GREY_BAR, GREY_BG});
    for (int k = 0; k <= 10; ++k) specs.push_back({10 * k, "level", core::C_RED, core::C_PINK});
    for (int k = 0; k <= 100; ++k) specs.push_back({k, "percent", GREY_BAR, GREY_BG});
    for (int k = 0; k <= 100; ++k) specs.push_back({k, "percent", core::C_RED, core::C_PINK});
    return specs;
}

}  // namespace

std::vector<draw::Canvas> draw_progress_icons(unsigned threads) {
    const std::vector<IconSpec> specs = icon_specs();
    // Sized in full beforehand, so no slot moves while threads fill it; the optional lets a slot
    // stay empty until its icon is drawn.
    std::vector<std::optional<draw::Canvas>> drawn(specs.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        // fetch_add hands each index to one thread only, so the slots need no lock. Every thread
        // ends by drawing one number past the end.
        for (size_t i; (i = next.fetch_add(1)) < specs.size();)
            drawn[i].emplace(draw_progress_icon(specs[i].percent, specs[i].show_type, specs[i].bar, specs[i].bg));
    };
    std::vector<std::future<void>> helpers;
    // Starts at 1 because the calling thread draws too; with threads 0 or 1 there are no helpers.
    for (unsigned t = 1; t < threads; ++t) {
        try {
            helpers.push_back(std::async(std::launch::async, work));
        } catch (const std::system_error&) {
            break;  // fewer threads: the ones there are draw them all
        }
    }
    std::exception_ptr failed;
    // Held back rather than let through, so that the helpers can be stopped early and waited for
    // first.
    try {
        work();
    } catch (...) {
        failed = std::current_exception();
        next = specs.size();  // the helpers stop at their next icon
    }
    for (auto& h : helpers) {
        try {
            // Waits for the helper and rethrows what it threw. Only the first failure is kept, and
            // drawn is not read until all helpers are done.
            h.get();
        } catch (...) {
            if (!failed) failed = std::current_exception();
        }
    }
    if (failed) std::rethrow_exception(failed);
    std::vector<draw::Canvas> icons;
    icons.reserve(drawn.size());
    // Without a failure every index was handed out and drawn, so each optional holds a canvas.
    for (auto& c : drawn) icons.push_back(std::move(*c));
    return icons;
}

ProgressIcons build_progress_image_list(const std::vector<draw::Canvas>& drawn) {
    if (drawn.size() != size_t(PROGRESS_ICON_COUNT))
        throw std::invalid_argument("the task list needs " + std::to_string(PROGRESS_ICON_COUNT) + " icons");
    ProgressIcons icons;
    // No mask: the icons carry their own alpha.
    icons.il = std::make_unique<wxImageList>(PROGRESS_ICON_W, PROGRESS_ICON_H, false, PROGRESS_ICON_COUNT);
    for (int i = 0; i < PROGRESS_ICON_COUNT; ++i) {
        const int index = icons.il->Add(wxBitmap(draw::to_wx_image(drawn[size_t(i)])));
        // The red set is tested first, since its positions also pass the grey test. Icons arrive
        // in rising order, so entry p of each vector is p percent.
        if (i >= PERCENT_RED_FIRST) icons.percent_pink_icons.push_back(index);
        else if (i >= PERCENT_GREY_FIRST) icons.percent_grey_icons.push_back(index);
    }
    return icons;
}

ProgressIcons build_progress_image_list() { return build_progress_image_list(draw_progress_icons(1)); }

// Red risk 5 gives 11 + 5 = 16.
int risk_icon_index(int risk, bool red) { return (red ? RISK_RED_FIRST : RISK_GREY_FIRST) + std::clamp(risk, 0, 10); }

// A stored level of 12 counts as 10, so red gives 33 + 10 = 43, the last level icon, and not a
// percent icon.
int level_icon_index(int level, bool red) {
    return (red ? LEVEL_RED_FIRST : LEVEL_GREY_FIRST) + std::clamp(level, 0, 10);
}

// Grey 37 percent gives 44 + 37 = 81; red 100 percent gives 245, the last icon of the list.
int percent_icon_index(int percent, bool red) {
    return (red ? PERCENT_RED_FIRST : PERCENT_GREY_FIRST) + std::clamp(percent, 0, 100);
}
