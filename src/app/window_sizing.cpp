#include "app/window_sizing.h"

#include <cmath>

namespace sizing {

double window_width_for_display(int w) {
    if (w <= 800) return w;
    if (w <= 1024) return w * 0.9;
    if (w <= 1280) return w * 0.7;
    return w * 0.618;
}

Size frame_size(double window_width) {
    return {static_cast<int>(window_width), static_cast<int>(window_width * 0.618)};
}

Size dialog_size(double window_width) {
    // std::nearbyint rounds half to even under the default rounding mode.
    return {static_cast<int>(std::nearbyint(window_width * 0.94)),
            static_cast<int>(std::nearbyint(window_width * 0.618 * 0.94))};
}

}  // namespace sizing
