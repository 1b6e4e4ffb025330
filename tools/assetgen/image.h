#pragma once
// Image: an RGBA picture that the generators paint in code. Every operation is deterministic (no
// clocks, no unseeded randomness), so the same calls give the same pixels on every run.
#include <cstdint>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector2.h"

namespace kel::assetgen {

class Image {
public:
    Image(int width, int height, Color fill = Color::transparent());

    int width() const { return _w; }
    int height() const { return _h; }
    const std::vector<uint32_t>& pixels() const { return _px; }
    Color get(int x, int y) const;
    void set(int x, int y, Color c);    // replaces the pixel
    void blend(int x, int y, Color c);  // paints over it (straight alpha)

    void fill_rect(int x, int y, int w, int h, Color c);
    void fill_circle(float cx, float cy, float r, Color c);
    // Filled polygon by pixel centres (even-odd), any shape.
    void fill_polygon(const std::vector<Vector2>& points, Color c);
    // Vertical gradient from top to bottom colour over rows y0..y1-1, across the whole width.
    void vertical_gradient(int y0, int y1, Color top, Color bottom);
    // A one-pixel outline in c around every opaque region (pixels with alpha >= 0.5 next to clear ones).
    void outline(Color c);
    // Copies src with its top-left at (x, y), blending.
    void blit(const Image& src, int x, int y);

private:
    int _w, _h;
    std::vector<uint32_t> _px;
};

// Linear mix a -> b by t in 0..1.
Color mix(Color a, Color b, double t);

}  // namespace kel::assetgen
