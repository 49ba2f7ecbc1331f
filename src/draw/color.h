// Colours of the drawing layer: straight (not premultiplied) 8-bit RGBA.
#pragma once

#include <cstdint>
#include <string_view>

namespace draw {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

inline constexpr Rgba transparent{0, 0, 0, 0};

// "#RRGGBB" (either case) as an opaque colour; anything else throws std::invalid_argument.
Rgba parse_color(std::string_view text);

}  // namespace draw
