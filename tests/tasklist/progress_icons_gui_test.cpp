// The icons as toolkit bitmaps and the image list; needs a display.
#include "tasklist/progress_icons.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "draw/font.h"

namespace {

// Plain ints rather than bytes: the differences taken in expect_pixel may be negative until
// std::abs.
struct Rgb {
    int r, g, b;
};
constexpr Rgb grey_bar{0xB0, 0xB0, 0xB0}, grey_bg{0xE0, 0xE0, 0xE0};
// Written out as numbers, while the calls pass core::C_RED and core::C_PINK. A change of either
// constant must be followed here.
constexpr Rgb red_bar{0xFF, 0x60, 0x60}, pink_bg{0xFF, 0xD0, 0xD0};

class ProgressImage : public ::testing::Test {
protected:
    // Runs once, ahead of the first test of the suite, because the icons carry text.
    static void SetUpTestSuite() { draw::load_fonts(); }
};

void expect_pixel(const wxImage& img, int x, int y, Rgb want, const std::string& where) {
    const int tolerance = 2;  // rounding of the box filter
    EXPECT_LE(std::abs(img.GetRed(x, y) - want.r), tolerance) << where << " at " << x << "," << y;
    EXPECT_LE(std::abs(img.GetGreen(x, y) - want.g), tolerance) << where << " at " << x << "," << y;
    EXPECT_LE(std::abs(img.GetBlue(x, y) - want.b), tolerance) << where << " at " << x << "," << y;
    // Alpha gets no tolerance: averaging opaque pixels gives 255 again, so a lower value means
    // that something transparent was mixed in.
    EXPECT_EQ(img.GetAlpha(x, y), 255) << where << " at " << x << "," << y;
}

// True when size, colours and alpha agree to the byte. The order of the tests matters: n comes
// from a alone, so the sizes must match before memcmp reads b, and GetAlpha is a null pointer in
// an image without alpha. wxImage keeps colour and alpha in separate blocks; a 28 by 14 icon has n
// = 392, hence 1176 colour bytes and 392 alpha bytes.
bool same_pixels(const wxImage& a, const wxImage& b) {
    const size_t n = size_t(a.GetWidth()) * a.GetHeight();
    return a.GetSize() == b.GetSize() && a.HasAlpha() && b.HasAlpha() &&
           std::memcmp(a.GetData(), b.GetData(), 3 * n) == 0 && std::memcmp(a.GetAlpha(), b.GetAlpha(), n) == 0;
}

}  // namespace

TEST_F(ProgressImage, IsASmallBitmapWithAlpha) {
    const wxBitmap bmp = get_progress_image();  // 0 percent, grey background, red bar
    ASSERT_TRUE(bmp.IsOk());
    EXPECT_EQ(bmp.GetWidth(), 28);
    EXPECT_EQ(bmp.GetHeight(), 14);
    EXPECT_TRUE(bmp.HasAlpha());
    const wxImage img = bmp.ConvertToImage();
    expect_pixel(img, 0, 0, grey_bg, "default");
    // At 0 percent there is no bar, so the corner opposite the bar's start and the one at its
    // start show the same background.
    expect_pixel(img, 27, 13, grey_bg, "default");
    // The text survives the downscale as a darker middle.
    EXPECT_LT(img.GetRed(14, 7), 0xC0);

    const wxImage done = get_progress_image(100, "percent", "#B0B0B0", "#E0E0E0").ConvertToImage();
    ASSERT_TRUE(done.HasAlpha());
    // The finished icon has a clear ground: its corners are transparent where those of the other
    // icons are opaque.
    EXPECT_EQ(done.GetAlpha(0, 0), 0);
    EXPECT_EQ(done.GetAlpha(27, 0), 0);
    // One pixel stands for about 9.14 units of the 256 by 128 drawing, so (13, 8) covers roughly x
    // 119 to 128 and y 73 to 82. The stroke from (65, 120) to (175, 30) is at y 72 for x 123, and
    // its width reaches into that pixel.
    EXPECT_GT(done.GetAlpha(13, 8), 100);  // on the long stroke
}

// The list is six runs laid end to end: risk grey 0-10, risk red 11-21, level grey 22-32, level
// red 33-43, percent grey 44-144 and percent red 145-245. That makes 4 × 11 + 2 × 101 = 246
// images.
TEST_F(ProgressImage, ListHoldsAllIconsInOrder) {
    const auto icons = build_progress_image_list();
    ASSERT_TRUE(icons.il);
    ASSERT_EQ(icons.il->GetImageCount(), 246);
    ASSERT_EQ(icons.percent_grey_icons.size(), 101u);
    ASSERT_EQ(icons.percent_pink_icons.size(), 101u);
    for (int p = 0; p <= 100; ++p) {
        // The position in the vector is the percentage and the value is the image index, so 50
        // percent is image 94 in grey and 195 in red.
        EXPECT_EQ(icons.percent_grey_icons[p], 44 + p);
        EXPECT_EQ(icons.percent_pink_icons[p], 145 + p);
    }
    int w = 0, h = 0;
    ASSERT_TRUE(icons.il->GetSize(200, w, h));
    EXPECT_EQ(w, 28);
    EXPECT_EQ(h, 14);

    // Left column: bar or not; right column: background or a full bar.
    struct Case {
        int index;
        Rgb left, right;
        const char* what;
    } cases[] = {
        {0, grey_bar, grey_bg, "grey risk 0, drawn as 5 percent"},
        {10, grey_bar, grey_bar, "grey risk 100"},
        {11, red_bar, pink_bg, "red risk 0"},
        {21, red_bar, red_bar, "red risk 100"},
        {22, grey_bg, grey_bg, "grey level 0"},
        {32, grey_bar, grey_bar, "grey level 10"},
        {33, pink_bg, pink_bg, "red level 0"},
        {43, red_bar, red_bar, "red level 10"},
        {44, grey_bg, grey_bg, "grey 0%"},
        {94, grey_bar, grey_bg, "grey 50%"},
        {145, pink_bg, pink_bg, "red 0%"},
        {195, red_bar, pink_bg, "red 50%"},
    };
    for (const auto& k : cases) {
        const wxBitmap bmp = icons.il->GetBitmap(k.index);
        ASSERT_TRUE(bmp.IsOk()) << k.what;
        const wxImage img = bmp.ConvertToImage();
        ASSERT_TRUE(img.HasAlpha()) << k.what;
        // Row 1 lies above the text, so the probes see bar or background. A bar of 5 percent is
        // 1.4 of 28 columns wide and still fills column 0; one of 50 percent ends at column 14,
        // well short of column 27.
        expect_pixel(img, 0, 1, k.left, k.what);
        expect_pixel(img, 27, 1, k.right, k.what);
    }

    // 144 is 44 + 100 and 245 is 145 + 100, the finished icons of the two percent runs. They must
    // be identical, because the check mark takes neither the bar nor the background colour.
    const wxImage grey_done = icons.il->GetBitmap(144).ConvertToImage();
    const wxImage red_done = icons.il->GetBitmap(245).ConvertToImage();
    ASSERT_TRUE(grey_done.HasAlpha());
    EXPECT_EQ(grey_done.GetAlpha(0, 0), 0);
    EXPECT_EQ(grey_done.GetAlpha(27, 13), 0);
    EXPECT_TRUE(same_pixels(grey_done, red_done));
    // Image 143 is grey 99 percent. It also shows that same_pixels can answer no.
    EXPECT_FALSE(same_pixels(grey_done, icons.il->GetBitmap(143).ConvertToImage()));
}

// Drawn on several threads and made into bitmaps afterwards, the icons are the same pixels as one
// drawn and made on the spot, each at its index.
TEST_F(ProgressImage, IconsDrawnOnWorkersAreTheSamePixels) {
    const auto icons = build_progress_image_list(draw_progress_icons(4));
    ASSERT_EQ(icons.il->GetImageCount(), PROGRESS_ICON_COUNT);
    EXPECT_EQ(icons.percent_grey_icons, build_progress_image_list().percent_grey_icons);
    EXPECT_EQ(icons.percent_pink_icons, build_progress_image_list().percent_pink_icons);
    struct Family {
        // Icon i of a run shows the value i * step: eleven icons in steps of 10, or 101 in steps
        // of 1, both cover 0 to 100. Image RISK_RED_FIRST + 3 is therefore compared with a freshly
        // drawn risk of 30.
        int first, count, step;
        std::string_view type, bar, bg;
    } families[] = {
        {RISK_GREY_FIRST, 11, 10, "risk", "#B0B0B0", "#E0E0E0"},  {RISK_RED_FIRST, 11, 10, "risk", core::C_RED, core::C_PINK},
        {LEVEL_GREY_FIRST, 11, 10, "level", "#B0B0B0", "#E0E0E0"}, {LEVEL_RED_FIRST, 11, 10, "level", core::C_RED, core::C_PINK},
        {PERCENT_GREY_FIRST, 101, 1, "percent", "#B0B0B0", "#E0E0E0"},
        {PERCENT_RED_FIRST, 101, 1, "percent", core::C_RED, core::C_PINK},
    };
    for (const Family& f : families) {
        for (int i = 0; i < f.count; ++i) {
            const wxImage want = get_progress_image(i * f.step, f.type, f.bar, f.bg).ConvertToImage();
            EXPECT_TRUE(same_pixels(icons.il->GetBitmap(f.first + i).ConvertToImage(), want)) << f.type << " " << i;
        }
    }
    // The braces pass a default-made set in place of the one from draw_progress_icons. It must be
    // refused with an exception instead of giving a list whose indexes point nowhere.
    EXPECT_THROW(build_progress_image_list({}), std::invalid_argument);
}
