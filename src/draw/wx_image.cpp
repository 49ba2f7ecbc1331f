/*
 * Copies a canvas into a wxImage and wraps its high-quality scaling.
 */
#include "draw/wx_image.h"

namespace draw {

wxImage to_wx_image(const Canvas& canvas) {
    wxImage image(canvas.width(), canvas.height(), false);
    if (!image.IsOk()) return image;
    // Allocates the alpha plane, which GetAlpha() needs to return below.
    image.SetAlpha();
    canvas.write_rgb_alpha(image.GetData(), image.GetAlpha());
    return image;
}

wxImage scale_high_quality(const wxImage& image, int width, int height) {
    return image.Scale(width, height, wxIMAGE_QUALITY_HIGH);
}

}  // namespace draw
