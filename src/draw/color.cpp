/*
 * Parses colour text strictly, joining pairs of hex digits into channels and refusing the string
 * at the first bad one.
 */
#include "draw/color.h"

#include <stdexcept>
#include <string>

namespace draw {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Rgba parse_color(std::string_view text) {
    auto fail = [&] { throw std::invalid_argument("not a #RRGGBB colour: \"" + std::string(text) + "\""); };
    if (text.size() != 7 || text[0] != '#') fail();
    std::uint8_t channel[3];
    for (int i = 0; i < 3; ++i) {
        // Channel i uses characters 1 + 2i and 2 + 2i: in "#1aFF00" red is 1 * 16 + 10 = 26.
        int hi = hex_digit(text[1 + 2 * i]), lo = hex_digit(text[2 + 2 * i]);
        if (hi < 0 || lo < 0) fail();
        channel[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return {channel[0], channel[1], channel[2], 255};
}

}  // namespace draw
