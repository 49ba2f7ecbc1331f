// Hand-over of canvases to wxWidgets. Kept apart so the rest of the layer needs no display.
#pragma once

#include <wx/image.h>

#include "draw/canvas.h"

namespace draw {

// Straight RGB plus an alpha channel, the canvas size.
wxImage to_wx_image(const Canvas& canvas);

// wxImage::Scale with wxIMAGE_QUALITY_HIGH (box averaging when shrinking).
wxImage scale_high_quality(const wxImage& image, int width, int height);

}  // namespace draw
