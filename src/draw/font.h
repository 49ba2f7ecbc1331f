// TrueType faces at a pixel size, and the program's three shared drawing fonts.
#pragma once

#include <cairo.h>

#include <string>
#include <string_view>

namespace draw {

// A FreeType face at one pixel size (the em size, as FT_Set_Pixel_Sizes takes it). Copies share
// the face. Metrics are unhinted, so text anchors land where the font's design puts them.
// Only glyphs of this face are drawn: no fallback to other fonts.
class Font {
public:
    // Throws std::runtime_error when the file cannot be opened as a font.
    Font(const std::string& file, double pixel_size);
    Font(const Font& other);
    Font& operator=(const Font& other);
    ~Font();

    const std::string& file() const { return file_; }
    std::string family() const;
    double pixel_size() const { return pixel_size_; }
    double ascent() const;   // above the baseline, in pixels
    double descent() const;  // below the baseline, in pixels, positive
    // Pen advance of the text; throws std::invalid_argument for malformed UTF-8.
    double advance(std::string_view utf8) const;

    cairo_scaled_font_t* scaled_font() const { return scaled_; }

private:
    std::string file_;
    double pixel_size_;
    cairo_scaled_font_t* scaled_;
};

// The font file fontconfig gives for a family, regular weight and upright. Fontconfig always
// offers something; a family other than the one asked for (or one of its metric-compatible
// twins, such as Liberation Sans for Arial) counts as not found and throws std::runtime_error.
std::string find_font_file(std::string_view family);

struct Fonts {
    Font font_count_down;  // 182 px: the minutes of the countdown icon
    Font font_bar;         // 12 px: hour numbers and clock of the time bar
    Font font_progess;     // 90 px: texts of the progress, level and risk icons
};

// Opens the three fonts from the "Arial" family once; later calls do nothing. Throws on failure,
// and a later call tries again.
void load_fonts();

// The fonts opened by load_fonts(); throws std::logic_error before that.
const Fonts& fonts();

}  // namespace draw
