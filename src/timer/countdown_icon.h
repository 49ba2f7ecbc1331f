// The countdown icon: a number of minutes on a yellow disc (focus, forward count) or a green leaf
// (break), 256 × 256 with alpha, for the taskbar button's overlay and the tray.
#pragma once

#include <cstdint>

#include <wx/icon.h>

#include "draw/canvas.h"

namespace timer {

inline constexpr int COUNTDOWN_ICON_SIZE = 256;

// The icon's canvas with the number as given (never clamped: three digits run off both sides).
// Needs draw::load_fonts().
draw::Canvas countdown_canvas(int64_t minutes, bool inrest);

}  // namespace timer

// The icon for target - past seconds, in minutes rounded up. Needs a running wxApp.
wxIcon get_countdown_image(long past_seconds, long target_duration_sec, bool inrest = false);
