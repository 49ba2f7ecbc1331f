// Probing helpers for canvas tests: where the ink of a drawing lies.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "draw/canvas.h"

namespace draw_test {

struct InkBox {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive pixel bounds; x1 < x0 when nothing matched
    bool empty() const { return x1 < x0; }
    double cx() const { return (x0 + x1 + 1) / 2.0; }
    double cy() const { return (y0 + y1 + 1) / 2.0; }
};

inline InkBox ink_box(const draw::Canvas& c, const std::function<bool(draw::Rgba)>& is_ink) {
    InkBox box{c.width(), c.height(), -1, -1};
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (is_ink(c.pixel(x, y))) {
                if (x < box.x0) box.x0 = x;
                if (y < box.y0) box.y0 = y;
                if (x > box.x1) box.x1 = x;
                if (y > box.y1) box.y1 = y;
            }
    if (box.x1 < 0) return {};
    return box;
}

inline bool opaque_ink(draw::Rgba p) { return p.a >= 128; }

// Each channel within tolerance of the wanted colour.
inline void expect_near(draw::Rgba got, draw::Rgba want, int tolerance, const std::string& where) {
    EXPECT_LE(std::abs(got.r - want.r), tolerance) << where;
    EXPECT_LE(std::abs(got.g - want.g), tolerance) << where;
    EXPECT_LE(std::abs(got.b - want.b), tolerance) << where;
    EXPECT_LE(std::abs(got.a - want.a), tolerance) << where;
}

}  // namespace draw_test
