/*
 * Paints shapes and text onto an in-memory Cairo image surface and turns its premultiplied words
 * back into straight colour when they are read. The drawing methods share one context: each sets
 * its source colour, builds a path and uses it up, and counts on the OVER operator that the
 * constructor leaves set. Reads go through data(), which flushes first. write_rgb_alpha() is the
 * bulk reader behind the three byte getters, while pixel() builds on premultiplied_argb().
 */
#include "draw/canvas.h"

#include <algorithm>
#include <cmath>

#include <cstring>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>

namespace draw {

namespace {

// Divides with rounding to nearest: channel 64 at alpha 128 gives (16320 + 64) / 128 = 128. Alpha
// must not be zero. The cap covers a channel larger than its alpha, whose quotient would not fit
// in a byte.
std::uint8_t unpremultiply(std::uint32_t channel, std::uint32_t alpha) {
    std::uint32_t c = (channel * 255 + alpha / 2) / alpha;
    return static_cast<std::uint8_t>(c > 255 ? 255 : c);
}

Rgba straight(std::uint32_t argb) {
    std::uint32_t a = argb >> 24;
    // Leaves before the division by alpha; a fully transparent word has no colour to recover.
    if (a == 0) return transparent;
    return {unpremultiply((argb >> 16) & 0xFF, a), unpremultiply((argb >> 8) & 0xFF, a),
            unpremultiply(argb & 0xFF, a), static_cast<std::uint8_t>(a)};
}

}  // namespace

Canvas::Canvas(int width, int height, Rgba fill) : width_(width), height_(height) {
    if (width < 0 || height < 0) throw std::invalid_argument("negative canvas size");
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo reports failure through an error surface, not a null pointer. The destructor does not
    // run when a constructor throws, so the surface is released here.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface_);
        throw std::invalid_argument("cannot make a canvas of " + std::to_string(width) + " x " +
                                    std::to_string(height));
    }
    cr_ = cairo_create(surface_);
    // SOURCE stores the fill as it is, alpha included, instead of blending it. OVER must be set
    // again afterwards, because the drawing methods do not set an operator.
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    set_color(fill);
    cairo_paint(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
}

// The moved-from canvas keeps its size but loses both handles, so it is fit only to be destroyed
// or assigned to.
Canvas::Canvas(Canvas&& other) noexcept
    : width_(other.width_),
      height_(other.height_),
      surface_(std::exchange(other.surface_, nullptr)),
      cr_(std::exchange(other.cr_, nullptr)) {}

// Swapping hands the old surface and context to the other canvas, whose destructor frees them;
// self-assignment changes nothing.
Canvas& Canvas::operator=(Canvas&& other) noexcept {
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(surface_, other.surface_);
    std::swap(cr_, other.cr_);
    return *this;
}

Canvas::~Canvas() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

void Canvas::set_color(Rgba c) { cairo_set_source_rgba(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0); }

void Canvas::fill_rect(Box b, Rgba color) {
    // Written as a negated test so that NaN corners are refused along with empty and inverted
    // boxes.
    if (!(b.x0 < b.x1 && b.y0 < b.y1)) return;
    set_color(color);
    cairo_rectangle(cr_, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
    cairo_fill(cr_);
}

void Canvas::line(Point from, Point to, double width, Rgba color) {
    if (!(width > 0)) return;
    set_color(color);
    cairo_set_line_width(cr_, width);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    cairo_move_to(cr_, from.x, from.y);
    cairo_line_to(cr_, to.x, to.y);
    cairo_stroke(cr_);
}

void Canvas::fill_ellipse(Box b, Rgba color) {
    double rx = (b.x1 - b.x0) / 2, ry = (b.y1 - b.y0) / 2;
    if (!(rx > 0 && ry > 0)) return;
    set_color(color);
    // The path is a unit circle under a shifted and scaled matrix: a box from (0, 0) to (10, 4)
    // gives radii 5 and 2 around (5, 2). Restoring the matrix does not discard the path, so the
    // fill can follow it.
    cairo_save(cr_);
    cairo_translate(cr_, b.x0 + rx, b.y0 + ry);
    cairo_scale(cr_, rx, ry);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(cr_);
    cairo_fill(cr_);
}

void Canvas::stroke_ellipse(Box b, double width, Rgba color) {
    // The radii run to the middle of the stroke. For a box 20 wide and a width of 4 that is 10 - 2
    // = 8, so the stroke spans 6 to 10 and ends at the box edge.
    double rx = (b.x1 - b.x0) / 2 - width / 2, ry = (b.y1 - b.y0) / 2 - width / 2;
    // Must come before the fallback below: a NaN width makes both radii NaN, which would otherwise
    // paint the whole ellipse.
    if (!(width > 0)) return;
    // An outline at least as thick as the ellipse is the whole ellipse.
    if (!(rx > 0 && ry > 0)) return fill_ellipse(b, color);
    set_color(color);
    cairo_save(cr_);
    cairo_translate(cr_, (b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
    cairo_scale(cr_, rx, ry);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(cr_);  // stroke in canvas units, so the width stays even around the curve
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

void Canvas::fill_polygon(std::span<const Point> points, Rgba color) {
    if (points.size() < 3) return;
    set_color(color);
    // The rule stays set on the context, but the rectangles and ellipses drawn here fill alike
    // under either rule.
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_move_to(cr_, points[0].x, points[0].y);
    for (const Point& p : points.subspan(1)) cairo_line_to(cr_, p.x, p.y);
    cairo_close_path(cr_);
    cairo_fill(cr_);
}

void Canvas::text(Point at, std::string_view utf8, const Font& font, Rgba color, Anchor anchor) {
    const double advance = font.advance(utf8);  // validates the text, which cairo_show_text does not
    double x = at.x;
    if (anchor.h == HAlign::middle) x -= advance / 2;
    if (anchor.h == HAlign::right) x -= advance;
    double baseline = at.y;
    // Turns the anchor into a baseline; y grows downwards. With ascent 9 and descent 3, middle
    // puts the baseline 3 below the point, so the text box reaches 6 above it and 6 below.
    switch (anchor.v) {
        case VAlign::top: baseline += font.ascent(); break;
        case VAlign::middle: baseline += (font.ascent() - font.descent()) / 2; break;
        case VAlign::baseline: break;
        case VAlign::bottom: baseline -= font.descent(); break;
    }
    set_color(color);
    cairo_set_scaled_font(cr_, font.scaled_font());
    cairo_move_to(cr_, x, baseline);
    cairo_show_text(cr_, std::string(utf8).c_str());
    // Showing text leaves a current point behind the last glyph; a following arc would be joined
    // to it by a line.
    cairo_new_path(cr_);
}

const std::uint8_t* Canvas::data() const {
    cairo_surface_flush(surface_);
    return cairo_image_surface_get_data(surface_);
}

std::uint32_t Canvas::word(const std::uint8_t* data, int x, int y) const {
    std::uint32_t w;
    // The row offset is computed in ptrdiff_t so that a large canvas does not overflow int. memcpy
    // reads the word in native byte order without alignment or aliasing trouble.
    std::memcpy(&w, data + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface_) + 4 * x, 4);
    return w;
}

std::uint32_t Canvas::premultiplied_argb(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is off the canvas");
    return word(data(), x, y);
}

Rgba Canvas::pixel(int x, int y) const { return straight(premultiplied_argb(x, y)); }

void Canvas::write_rgb_alpha(std::uint8_t* rgb, std::uint8_t* alpha) const {
    const std::uint8_t* d = data();
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* src = d + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width_; ++x, src += 4) {
            std::uint32_t w;
            std::memcpy(&w, src, 4);
            // At alpha 255 premultiplied and straight colour are the same, so opaque pixels skip
            // the three divisions.
            const Rgba p = (w >> 24) == 255 ? Rgba{std::uint8_t(w >> 16), std::uint8_t(w >> 8), std::uint8_t(w), 255}
                                            : straight(w);
            if (rgb) {
                *rgb++ = p.r;
                *rgb++ = p.g;
                *rgb++ = p.b;
            }
            if (alpha) *alpha++ = p.a;
        }
    }
}

Canvas Canvas::downscaled(int width, int height) const {
    Canvas out(width, height, Rgba{0, 0, 0, 0});
    // An empty source or target gives a blank canvas and avoids dividing by a zero size.
    if (width <= 0 || height <= 0 || width_ <= 0 || height_ <= 0) return out;
    cairo_surface_flush(surface_);
    cairo_save(out.cr_);
    // The scale must be set before the source, because Cairo ties a pattern to the matrix in force
    // when it is set. Going from 400 to 100 pixels gives a factor of 0.25.
    cairo_scale(out.cr_, double(width) / width_, double(height) / height_);
    cairo_set_source_surface(out.cr_, surface_, 0, 0);
    // GOOD shrinks through pixman's box-weighted convolution on premultiplied pixels.
    cairo_pattern_set_filter(cairo_get_source(out.cr_), CAIRO_FILTER_GOOD);
    // SOURCE copies the averaged pixels with their alpha. The restore then gives the returned
    // canvas back its OVER operator and unscaled matrix.
    cairo_set_operator(out.cr_, CAIRO_OPERATOR_SOURCE);
    cairo_paint(out.cr_);
    cairo_restore(out.cr_);
    return out;
}

std::vector<std::uint8_t> Canvas::rgb_bytes() const {
    std::vector<std::uint8_t> out(static_cast<size_t>(width_) * height_ * 3);
    write_rgb_alpha(out.data(), nullptr);
    return out;
}

std::vector<std::uint8_t> Canvas::alpha_bytes() const {
    std::vector<std::uint8_t> out(static_cast<size_t>(width_) * height_);
    write_rgb_alpha(nullptr, out.data());
    return out;
}

std::vector<std::uint8_t> Canvas::rgba_bytes() const {
    const size_t n = static_cast<size_t>(width_) * height_;
    std::vector<std::uint8_t> rgb(n * 3), alpha(n), out(n * 4);
    write_rgb_alpha(rgb.data(), alpha.data());
    // Interleaves the two planes: pixel 2 takes its colour from rgb bytes 6 to 8 and lands at out
    // bytes 8 to 11, alpha last.
    for (size_t i = 0; i < n; ++i) {
        std::memcpy(&out[4 * i], &rgb[3 * i], 3);
        out[4 * i + 3] = alpha[i];
    }
    return out;
}

}  // namespace draw
