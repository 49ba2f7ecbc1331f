// An RGBA raster canvas drawn with Cairo, headless.
//
// Storage is Cairo's ARGB32: each pixel one 32-bit word 0xAARRGGBB in native byte order (bytes
// B, G, R, A on x86) with the colour premultiplied by alpha. Every accessor except
// premultiplied_argb() returns straight (un-premultiplied) colour, which is what wxImage wants.
//
// Coordinates are pixel edges: the pixel (x, y) covers x..x+1, y..y+1, so a box from 0 to 12.8
// covers pixels 0 to 11 fully and pixel 12 by 80 percent. Shapes are antialiased and painted
// over what is already there.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "draw/color.h"
#include "draw/font.h"

namespace draw {

struct Point {
    double x = 0, y = 0;
};

// Corners x0,y0 to x1,y1, the second exclusive; empty unless x0 < x1 and y0 < y1.
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

enum class HAlign { left, middle, right };
// From the font's metrics, not the ink: top is the ascender line, middle halfway between the
// ascender and descender lines, bottom the descender line.
enum class VAlign { top, middle, baseline, bottom };

struct Anchor {
    HAlign h = HAlign::left;
    VAlign v = VAlign::baseline;
};

class Canvas {
public:
    // Throws std::invalid_argument for a negative or too large size.
    Canvas(int width, int height, Rgba fill = transparent);
    Canvas(Canvas&& other) noexcept;
    Canvas& operator=(Canvas&& other) noexcept;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas();

    int width() const { return width_; }
    int height() const { return height_; }

    void fill_rect(Box box, Rgba color);
    // A stroke of the width centred on the segment, with square-cut (butt) ends.
    void line(Point from, Point to, double width, Rgba color);
    void fill_ellipse(Box box, Rgba color);
    // The outline lies inside the box, as the fill would.
    void stroke_ellipse(Box box, double width, Rgba color);
    // Non-zero winding; fewer than three points draw nothing.
    void fill_polygon(std::span<const Point> points, Rgba color);
    // The anchor says which point of the text's layout box is put at `at`; horizontally the box is
    // the pen advance. Throws std::invalid_argument for malformed UTF-8.
    void text(Point at, std::string_view utf8, const Font& font, Rgba color, Anchor anchor = {});

    // Straight colour; throws std::out_of_range outside the canvas.
    Rgba pixel(int x, int y) const;
    // The stored word as it is: 0xAARRGGBB, premultiplied.
    std::uint32_t premultiplied_argb(int x, int y) const;

    // Packed rows, straight colour: 3, 1 and 4 bytes a pixel.
    std::vector<std::uint8_t> rgb_bytes() const;
    std::vector<std::uint8_t> alpha_bytes() const;
    std::vector<std::uint8_t> rgba_bytes() const;
    // The same in one pass into caller buffers of width × height × 3 and × 1 bytes; either may be
    // null.
    void write_rgb_alpha(std::uint8_t* rgb, std::uint8_t* alpha) const;

    // A smaller copy by area averaging of premultiplied pixels (a box filter with fractional
    // coverage), so transparent pixels never darken the edges of opaque ones.
    Canvas downscaled(int width, int height) const;

private:
    void set_color(Rgba color);
    const std::uint8_t* data() const;  // flushed, ready to read
    std::uint32_t word(const std::uint8_t* data, int x, int y) const;

    int width_ = 0, height_ = 0;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

}  // namespace draw
