// Window and dialog sizes from the display width (window-free).
#pragma once

namespace sizing {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// The main window's width for a display W pixels wide: W up to 800, then 0.9, 0.7 and 0.618 of W
// above 800, 1024 and 1280. Kept fractional: the dialogs size themselves from it.
double window_width_for_display(int display_width);

// The frame's outer size: the width truncated, the height 0.618 of the untruncated width,
// truncated.
Size frame_size(double window_width);

// The settings dialog: 0.94 of the window width by 0.618 * 0.94 of it, each
// rounded half to even.
Size dialog_size(double window_width);

}  // namespace sizing
