// Draws the program's artwork: the splash picture (24-bit BMP) and the program icon (ICO with
// 16, 32, 48 and 256 pixel images). Run by the build; the output depends only on this file and
// the installed fonts (Noto CJK).
//
//   make_artwork SPLASH.bmp ICON.ico
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSplashWidth = 479;  // the window is one pixel larger each way: 480 x 300
constexpr int kSplashHeight = 299;
constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};

// Splits 0xRRGGBB into the 0..1 channels cairo expects: 0xE0483A gives 224/255, 72/255 and 58/255,
// about 0.88, 0.28 and 0.23.
Rgb hex(uint32_t v) { return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0}; }

void set_colour(cairo_t* cr, uint32_t v, double alpha = 1.0) {
    Rgb c = hex(v);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// Rendering that does not follow the desktop's hinting settings, so every build draws the same.
void fixed_font_options(cairo_t* cr) {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, o);
    // The context keeps its own copy of the options, so they can be freed at once.
    cairo_font_options_destroy(o);
}

// A tomato in a unit box (0..1), drawn into the current transformation. detail is false for the
// smallest icons, where a highlight would only blur.
void draw_tomato(cairo_t* cr, bool detail) {
    // The fruit: a slightly flattened circle.
    cairo_save(cr);
    // The circle is drawn under a shifted, squashed transform, giving an ellipse 0.43 wide and
    // 0.387 high from its centre. Cairo fixes path points as they are added, so restoring before
    // the fill keeps the shape while the gradient below is read in plain unit-box coordinates.
    cairo_translate(cr, 0.5, 0.56);
    cairo_scale(cr, 1.0, 0.9);
    cairo_arc(cr, 0, 0, 0.43, 0, 2 * kPi);
    cairo_restore(cr);
    // The inner circle sits up and left of the fruit's centre, which makes the light seem to come
    // from there. The outer radius of 0.48 exceeds the fruit's 0.43, so the darkest stop lies just
    // past the sides.
    cairo_pattern_t* body = cairo_pattern_create_radial(0.38, 0.42, 0.04, 0.5, 0.56, 0.48);
    Rgb hi = hex(0xF47A5E), mid = hex(0xE0483A), lo = hex(0xA8262A);
    cairo_pattern_add_color_stop_rgb(body, 0.0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(body, 0.55, mid.r, mid.g, mid.b);
    cairo_pattern_add_color_stop_rgb(body, 1.0, lo.r, lo.g, lo.b);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);

    if (detail) {
        cairo_save(cr);
        cairo_translate(cr, 0.34, 0.45);
        cairo_rotate(cr, -0.6);
        cairo_scale(cr, 1.0, 0.55);
        cairo_arc(cr, 0, 0, 0.08, 0, 2 * kPi);
        cairo_restore(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        cairo_fill(cr);
    }

    // The calyx: five pointed leaves around the stem.
    set_colour(cr, 0x3F8A3A);
    // The leaves point at -54, 18, 90, 162 and 234 degrees, with y growing downwards, so none
    // points straight up where the stem goes. For i = 2 the tip is (0.5, 0.31), directly below the
    // centre.
    for (int i = 0; i < 5; ++i) {
        double a = -kPi / 2 + i * 2 * kPi / 5 + kPi / 5;
        double tip_x = 0.5 + std::cos(a) * 0.24, tip_y = 0.2 + std::sin(a) * 0.11;
        double side = 0.05;
        cairo_move_to(cr, 0.5 + std::cos(a + kPi / 2) * side, 0.2 + std::sin(a + kPi / 2) * side * 0.6);
        cairo_line_to(cr, tip_x, tip_y);
        cairo_line_to(cr, 0.5 + std::cos(a - kPi / 2) * side, 0.2 + std::sin(a - kPi / 2) * side * 0.6);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    // This disc of radius 0.055 covers the leaf bases, which lie at most 0.05 from the same
    // centre, and joins the leaves into one shape.
    cairo_arc(cr, 0.5, 0.2, 0.055, 0, 2 * kPi);
    cairo_fill(cr);
    // The stem.
    set_colour(cr, 0x2F6B2C);
    // The width is in unit-box units and scales with the picture: 6.4 pixels on the 128-pixel
    // splash tomato, 0.8 on a 16-pixel icon.
    cairo_set_line_width(cr, 0.05);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 0.5, 0.2);
    cairo_curve_to(cr, 0.5, 0.12, 0.53, 0.07, 0.58, 0.04);
    cairo_stroke(cr);
}

// Layers of hills fading into mist: the "岚" of the name.
void draw_hills(cairo_t* cr) {
    struct Layer {
        double base, amp, phase;
        uint32_t colour;
        double alpha;
    };
    // Order matters: each layer is painted over the one before, and later layers sit lower and are
    // more opaque, so they read as nearer.
    const Layer layers[] = {
        {215, 26, 0.4, 0x3A5470, 0.55},
        {240, 20, 2.1, 0x2E4660, 0.75},
        {262, 14, 4.0, 0x223850, 0.95},
    };
    for (const Layer& l : layers) {
        cairo_move_to(cr, 0, kSplashHeight);
        for (int x = 0; x <= kSplashWidth; x += 3) {
            double t = x / double(kSplashWidth);
            // Subtracting raises the ridge, as y grows downwards. The wave shrinks to 40% of its
            // height at the right edge, and the exponential adds a hump of up to 18 pixels around
            // t = 0.22, near x = 105. For the first layer at x = 0 this gives 215 - 10.1 - 5.4,
            // about 199.5.
            double y = l.base - l.amp * std::sin(t * 5.2 + l.phase) * (1.0 - 0.6 * t) - 18 * std::exp(-std::pow((t - 0.22) * 5, 2));
            cairo_line_to(cr, x, y);
        }
        cairo_line_to(cr, kSplashWidth, kSplashHeight);
        cairo_close_path(cr);
        set_colour(cr, l.colour, l.alpha);
        cairo_fill(cr);
    }
}

// x and y give the left end of the baseline, not the top of the text. The colour is whatever
// source the caller set last.
void text_at(cairo_t* cr, const char* family, cairo_font_weight_t weight, double size, double x, double y,
             const char* utf8) {
    cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL, weight);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, utf8);
}

// The caller owns the returned surface and must destroy it.
cairo_surface_t* draw_splash() {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSplashWidth, kSplashHeight);
    cairo_t* cr = cairo_create(s);
    fixed_font_options(cr);

    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, kSplashHeight);
    Rgb top = hex(0x2B4460), bottom = hex(0x131F2E);
    cairo_pattern_add_color_stop_rgb(sky, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(sky, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);

    // A pale sun behind the hills, top right.
    cairo_pattern_t* glow = cairo_pattern_create_radial(392, 70, 0, 392, 70, 90);
    // Both stops share one colour and only the alpha falls to 0 at radius 90. Beyond that the last
    // stop carries on, so painting the whole surface leaves the rest of the sky unchanged.
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.93, 0.82, 0.22);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.93, 0.82, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);

    draw_hills(cr);

    // The tomato, with a soft shadow.
    cairo_save(cr);
    cairo_translate(cr, 38, 52);
    // From here one unit is 128 pixels, so the tomato fills the box from (38, 52) to (166, 180).
    // The shadow is drawn first so that the fruit covers its upper part.
    cairo_scale(cr, 128, 128);
    cairo_save(cr);
    cairo_translate(cr, 0.5, 0.97);
    cairo_scale(cr, 1.0, 0.12);
    cairo_arc(cr, 0, 0, 0.36, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    cairo_fill(cr);
    draw_tomato(cr, true);
    cairo_restore(cr);

    set_colour(cr, 0xF4EFE6);
    text_at(cr, "Noto Serif CJK SC", CAIRO_FONT_WEIGHT_BOLD, 46, 190, 124, "岚禾·时光");
    set_colour(cr, 0xE0483A, 0.9);
    cairo_rectangle(cr, 192, 140, 36, 3);
    cairo_fill(cr);
    set_colour(cr, 0xB9C6D3);
    text_at(cr, "Noto Sans CJK SC", CAIRO_FONT_WEIGHT_NORMAL, 18, 192, 172, "时间管理软件");
    set_colour(cr, 0x8FA1B3);
    text_at(cr, "Noto Sans CJK SC", CAIRO_FONT_WEIGHT_NORMAL, 13, 192, 196, "专注一个番茄，做好一件事");

    cairo_destroy(cr);
    // Pending drawing must reach the image memory before pixel_at reads it directly.
    cairo_surface_flush(s);
    return s;
}

cairo_surface_t* draw_icon(int size) {
    // A new ARGB32 surface is fully transparent and no background is painted, so whatever the
    // tomato leaves uncovered stays transparent in the icon.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, size, size);
    draw_tomato(cr, size >= 32);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

// Appends the low byte first, whatever the machine's byte order; put32 builds on this, so 2835
// (0x0B13) becomes 13 0B 00 00.
void put16(std::string& out, uint32_t v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Shared by the splash and the icon images. A positive height declares the rows bottom-up, so both
// callers must write the last row first.
void put_info_header(std::string& out, int width, int height, int bits, uint32_t image_size) {
    put32(out, 40);
    put32(out, uint32_t(width));
    put32(out, uint32_t(height));
    put16(out, 1);
    put16(out, uint32_t(bits));
    put32(out, 0);  // no compression
    put32(out, image_size);
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
}

// Cairo keeps native-endian 32-bit pixels; on every machine we build for that is B, G, R, A in
// memory. Alpha is premultiplied.
struct Pixel {
    uint8_t b, g, r, a;
};
Pixel pixel_at(cairo_surface_t* s, int x, int y) {
    const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    // Reading the pixel as one integer and shifting gives the right channels in either byte order,
    // and memcpy avoids an unaligned or wrongly typed access. For the RGB24 splash the top byte is
    // unused, so its a means nothing.
    uint32_t v;
    std::memcpy(&v, row + 4 * x, 4);
    return {uint8_t(v & 0xFF), uint8_t((v >> 8) & 0xFF), uint8_t((v >> 16) & 0xFF), uint8_t(v >> 24)};
}

std::string bmp_bytes(cairo_surface_t* s) {
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // Rows are padded to a multiple of 4 bytes: 479 pixels take 1437 bytes, rounded up to 1440.
    int row_bytes = (w * 3 + 3) / 4 * 4;
    uint32_t image_size = uint32_t(row_bytes * h);
    std::string out;
    out += "BM";
    put32(out, 14 + 40 + image_size);
    put32(out, 0);
    // Pixel data starts right after the 14-byte file header and the 40-byte info header.
    put32(out, 14 + 40);
    put_info_header(out, w, h, 24, image_size);
    for (int y = h - 1; y >= 0; --y) {  // bottom-up
        size_t start = out.size();
        for (int x = 0; x < w; ++x) {
            Pixel p = pixel_at(s, x, y);
            out += char(p.b);
            out += char(p.g);
            out += char(p.r);
        }
        // Fills the row up to row_bytes, 3 zero bytes for a width of 479.
        out.append(start + row_bytes - out.size(), '\0');
    }
    return out;
}

// One icon image: a 32-bit DIB of double height (colour, then the AND mask), straight alpha.
std::string icon_image_bytes(cairo_surface_t* s) {
    int n = cairo_image_surface_get_width(s);
    // The mask has one bit per pixel, with rows padded to 4 bytes: 4 bytes for n = 16, 8 for 48
    // and 32 for 256.
    int mask_row = (n + 31) / 32 * 4;
    std::string out;
    put_info_header(out, n, 2 * n, 32, uint32_t(n * n * 4 + mask_row * n));
    for (int y = n - 1; y >= 0; --y) {
        for (int x = 0; x < n; ++x) {
            Pixel p = pixel_at(s, x, y);
            // Undoes the premultiplication with rounding: c = 64 at alpha 128 becomes (16320 + 64)
            // / 128 = 128. Alpha 0 is handled apart to avoid dividing by zero.
            auto straight = [&](uint8_t c) { return p.a ? char((c * 255 + p.a / 2) / p.a) : char(0); };
            out += straight(p.b);
            out += straight(p.g);
            out += straight(p.r);
            out += char(p.a);
        }
    }
    for (int y = n - 1; y >= 0; --y) {
        std::string row(size_t(mask_row), '\0');
        // A set bit marks a fully transparent pixel, with the leftmost pixel in the highest bit: x
        // = 10 sets 0x20 in byte 1.
        for (int x = 0; x < n; ++x)
            if (pixel_at(s, x, y).a == 0) row[size_t(x / 8)] = char(row[size_t(x / 8)] | (0x80 >> (x % 8)));
        out += row;
    }
    return out;
}

std::string ico_bytes(const std::vector<int>& sizes) {
    std::vector<std::string> images;
    // Every image is built before the directory is written, because the entries need the byte
    // sizes.
    for (int n : sizes) {
        cairo_surface_t* s = draw_icon(n);
        images.push_back(icon_image_bytes(s));
        cairo_surface_destroy(s);
    }
    std::string out;
    put16(out, 0);
    put16(out, 1);  // icon
    put16(out, uint32_t(sizes.size()));
    // Offsets count from the start of the file, past the 6-byte header and one 16-byte entry per
    // image. With four sizes the first image is at 70; the 16-pixel one takes 1128 bytes, so the
    // next is at 1198.
    uint32_t offset = uint32_t(6 + 16 * sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        out += char(sizes[i] >= 256 ? 0 : sizes[i]);  // 0 stands for 256
        out += char(sizes[i] >= 256 ? 0 : sizes[i]);
        out += char(0);  // no palette
        out += char(0);
        put16(out, 1);
        put16(out, 32);
        put32(out, uint32_t(images[i].size()));
        put32(out, offset);
        offset += uint32_t(images[i].size());
    }
    for (const std::string& img : images) out += img;
    return out;
}

bool write(const char* path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing before the test flushes the buffer, so a late write error is reported as well as a
    // failed open.
    f.close();
    if (!f) std::fprintf(stderr, "make_artwork: cannot write %s\n", path);
    return bool(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_artwork SPLASH.bmp ICON.ico\n");
        return 2;
    }
    cairo_surface_t* splash = draw_splash();
    bool ok = write(argv[1], bmp_bytes(splash));
    cairo_surface_destroy(splash);
    // The write comes before ok in the &&, so the icon is still attempted when the splash failed,
    // while either failure gives exit code 1.
    ok = write(argv[2], ico_bytes({16, 32, 48, 256})) && ok;
    return ok ? 0 : 1;
}
