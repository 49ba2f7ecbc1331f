#include "timer/countdown_icon.h"

#include <array>
#include <string>

#include <wx/bitmap.h>

#include "core/constants.h"
#include "draw/font.h"
#include "draw/wx_image.h"
#include "timer/focus_period.h"

namespace timer {

namespace {

constexpr draw::Rgba YELLOW{0xFF, 0xFF, 0x00, 0xFF};

// The leaf: an outline and two veins running from the stalk at the bottom right.
// clang-format off
constexpr std::array<draw::Point, 12> LEAF = {{{102, 0}, {31, 4}, {19, 36}, {15, 93}, {54, 200}, {111, 244},
                                               {164, 255}, {220, 231}, {248, 196}, {255, 152}, {223, 77}, {202, 47}}};
// clang-format on

}  // namespace

draw::Canvas countdown_canvas(int64_t minutes, bool inrest) {
    constexpr double size = COUNTDOWN_ICON_SIZE;
    draw::Canvas canvas(COUNTDOWN_ICON_SIZE, COUNTDOWN_ICON_SIZE, draw::transparent);
    draw::Rgba number_color = draw::parse_color(core::C_RED);
    if (inrest) {
        canvas.fill_polygon(LEAF, draw::parse_color("#385723"));
        canvas.line({245, 256}, {55, 50}, 46, draw::parse_color("#387723"));
        canvas.line({245, 256}, {21, 4}, 26, draw::parse_color("#195215"));
        number_color = YELLOW;
    } else {
        canvas.fill_ellipse({0, 0, size, size}, YELLOW);
    }
    canvas.text({size / 2, size / 2}, std::to_string(minutes), draw::fonts().font_count_down, number_color,
                {draw::HAlign::middle, draw::VAlign::middle});
    return canvas;
}

}  // namespace timer

wxIcon get_countdown_image(long past_seconds, long target_duration_sec, bool inrest) {
    const int64_t minutes = timer::icon_minutes(past_seconds, target_duration_sec);
    const draw::Canvas canvas = timer::countdown_canvas(minutes, inrest);
    // One scratch image for every call (the bitmap copies it): fresh quarter-megabyte buffers
    // each minute cost more in page faults than the drawing.
    static wxImage scratch(timer::COUNTDOWN_ICON_SIZE, timer::COUNTDOWN_ICON_SIZE, false);
    if (!scratch.HasAlpha()) scratch.SetAlpha();
    canvas.write_rgb_alpha(scratch.GetData(), scratch.GetAlpha());
    const wxBitmap bitmap(scratch);
    wxIcon icon;
    icon.CopyFromBitmap(bitmap);
    return icon;
}
