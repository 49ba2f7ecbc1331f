/*
 * Finds a font file through Fontconfig, opens it with FreeType and wraps it in a Cairo scaled font
 * that supplies the text metrics. find_font_file() picks and checks the file, and
 * open_scaled_font() builds the reference-counted handle that copies of a Font share. load_fonts()
 * joins the two to fill one process-wide set under a mutex. fonts() returns that set by reference,
 * so load_fonts() must have succeeded first.
 */
#include "draw/font.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace draw {

namespace {

// One library for the whole process, never freed: cairo's font cache may hold faces until exit.
FT_Library freetype() {
    // The static is initialised once even with several threads calling; if the initialiser throws,
    // the next call runs it again.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("FreeType could not be initialised");
        return lib;
    }();
    return library;
}

// The caller receives one reference and must destroy it. Each failure path releases what was
// opened before it throws.
cairo_scaled_font_t* open_scaled_font(const std::string& file, double pixel_size) {
    // The negated test refuses NaN as well as zero and negative sizes.
    if (!(pixel_size > 0)) throw std::runtime_error("font size must be positive: " + file);
    FT_Face face = nullptr;
    if (FT_New_Face(freetype(), file.c_str(), 0, &face) != 0)
        throw std::runtime_error("cannot open font file " + file);

    cairo_font_face_t* font_face = cairo_ft_font_face_create_for_ft_face(face, 0);
    // The cairo face owns the FreeType face from here on and frees it with its last reference.
    static const cairo_user_data_key_t face_key{};
    auto done = [](void* p) { FT_Done_Face(static_cast<FT_Face>(p)); };
    // Until this call succeeds the FreeType face still belongs to this function, so the failure
    // path has to free both, the Cairo face that refers to it first.
    if (cairo_font_face_set_user_data(font_face, &face_key, face, done) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(font_face);
        FT_Done_Face(face);
        throw std::runtime_error("cannot use font file " + file);
    }

    cairo_matrix_t font_matrix, ctm;
    cairo_matrix_init_scale(&font_matrix, pixel_size, pixel_size);
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* options = cairo_font_options_create();
    // Without this, Cairo may round advances and font extents to whole pixels, and anchored text
    // would shift.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(font_face, &font_matrix, &ctm, options);
    cairo_font_options_destroy(options);
    // The scaled font keeps its own reference to the face, so dropping this one does not close the
    // font.
    cairo_font_face_destroy(font_face);
    if (cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) {
        cairo_scaled_font_destroy(scaled);
        throw std::runtime_error("cannot scale font " + file);
    }
    return scaled;
}

// Cairo puts a font into a lasting error state when it meets malformed UTF-8; check first.
bool valid_utf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        // The mask keeps the payload bits of the lead byte. For 0xC3 0xA9, n is 2 and the mask
        // 0x1F, which leaves 3; the next byte adds 0x29, giving 3 * 64 + 41 = 0xE9.
        std::uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms, values past the Unicode range and surrogates. 0xC0 0x80, for
        // instance, decodes to 0, below the 0x80 that two bytes must reach.
        if (cp < smallest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char matters: tolower() is undefined for negative values, which bytes
    // above 0x7F can be as plain char.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Fontconfig's metric aliases: same advance widths and vertical metrics as the family asked for.
std::vector<std::string> acceptable_families(std::string_view family) {
    std::vector<std::string> names{lower(family)};
    std::string key = lower(family);
    // Names in this list must be lower case, since find_font_file() compares them with lowered
    // names. Other families are accepted only under their own name.
    if (key == "arial" || key == "helvetica")
        names.insert(names.end(), {"liberation sans", "arimo", "albany amt", "albany"});
    return names;
}

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// Guarded by fonts_mutex. Once filled it is never replaced, which is why fonts() may return a
// reference that outlives its lock.
std::optional<Fonts> loaded_fonts;
std::mutex fonts_mutex;

}  // namespace

Font::Font(const std::string& file, double pixel_size)
    : file_(file), pixel_size_(pixel_size), scaled_(open_scaled_font(file, pixel_size)) {}

Font::Font(const Font& other)
    : file_(other.file_), pixel_size_(other.pixel_size_), scaled_(cairo_scaled_font_reference(other.scaled_)) {}

// Each Font accounts for one reference to the scaled font; the new one is taken before the old one
// is given back.
Font& Font::operator=(const Font& other) {
    if (this != &other) {
        cairo_scaled_font_t* old = scaled_;
        scaled_ = cairo_scaled_font_reference(other.scaled_);
        cairo_scaled_font_destroy(old);
        file_ = other.file_;
        pixel_size_ = other.pixel_size_;
    }
    return *this;
}

Font::~Font() { cairo_scaled_font_destroy(scaled_); }

std::string Font::family() const {
    FT_Face face = cairo_ft_scaled_font_lock_face(scaled_);
    // The name belongs to the face, so it is copied before the unlock. A face without a name gives
    // an empty string.
    std::string name = face && face->family_name ? face->family_name : "";
    cairo_ft_scaled_font_unlock_face(scaled_);
    return name;
}

double Font::ascent() const {
    cairo_font_extents_t e;
    cairo_scaled_font_extents(scaled_, &e);
    return e.ascent;
}

double Font::descent() const {
    cairo_font_extents_t e;
    cairo_scaled_font_extents(scaled_, &e);
    return e.descent;
}

double Font::advance(std::string_view utf8) const {
    if (!valid_utf8(utf8)) throw std::invalid_argument("text is not valid UTF-8");
    cairo_text_extents_t e;
    cairo_scaled_font_text_extents(scaled_, std::string(utf8).c_str(), &e);
    // The pen advance, unlike the ink width, includes trailing spaces.
    return e.x_advance;
}

std::string find_font_file(std::string_view family) {
    const std::string name(family);
    if (!FcInit()) throw std::runtime_error("fontconfig could not be initialised");

    Pattern pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // Configuration rules and then defaults have to be applied to the pattern before FcFontMatch()
    // is asked.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());

    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match || result != FcResultMatch)
        throw std::runtime_error("no font found for the family \"" + name + "\"");

    const auto accepted = acceptable_families(family);
    std::string offered;
    FcChar8* value = nullptr;
    bool family_ok = false;
    // A font may carry several family names; one accepted name is enough. The first is kept for
    // the error message.
    for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &value) == FcResultMatch; ++i) {
        std::string got = reinterpret_cast<const char*>(value);
        if (offered.empty()) offered = got;
        if (std::find(accepted.begin(), accepted.end(), lower(got)) != accepted.end()) family_ok = true;
    }
    if (!family_ok)
        throw std::runtime_error("no font found for the family \"" + name + "\" (fontconfig offered \"" +
                                 offered + "\"; install fonts-liberation2)");
    if (FcPatternGetString(match.get(), FC_FILE, 0, &value) != FcResultMatch)
        throw std::runtime_error("the font for the family \"" + name + "\" has no file");
    // The string belongs to the match pattern, so it is copied into the result before the pattern
    // is destroyed.
    return reinterpret_cast<const char*>(value);
}

void load_fonts() {
    std::lock_guard lock(fonts_mutex);
    if (loaded_fonts) return;
    const std::string file = find_font_file("Arial");
    // The three fonts are built before the optional is filled, so a throw leaves it empty and the
    // next call starts afresh. The lock is held throughout, which makes a second caller wait
    // rather than open them twice.
    loaded_fonts.emplace(Fonts{Font(file, 182), Font(file, 12), Font(file, 90)});
}

const Fonts& fonts() {
    std::lock_guard lock(fonts_mutex);
    if (!loaded_fonts) throw std::logic_error("draw::fonts() used before draw::load_fonts()");
    return *loaded_fonts;
}

}  // namespace draw
