/*
 * Paints into one row-major buffer of packed 8-bit RGBA pixels. Shapes, gradients and blits go
 * through blend, which reads the old pixel with get, composites in float and stores with set;
 * outline replaces pixels directly. Later calls therefore lie over earlier ones, and each step
 * rounds to 8 bits. Positions outside the picture are dropped on write, so shapes may hang over
 * its edges.
 */
#include "image.h"

#include <algorithm>
#include <cmath>

#include "engine/render/texture.h"

namespace kel::assetgen {

namespace {
// Clamping comes first because converting an out-of-range float to uint8_t is undefined; the added
// 0.5 rounds to nearest, so 0.5 becomes 128.
uint8_t byte(float c) { return uint8_t(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

Color mix(Color a, Color b, double t) {
    const float w = float(std::clamp(t, 0.0, 1.0));
    return {a.r + (b.r - a.r) * w, a.g + (b.g - a.g) * w, a.b + (b.b - a.b) * w, a.a + (b.a - a.a) * w};
}

Image::Image(int width, int height, Color fill)
    : _w(width),
      _h(height),
      _px(size_t(width) * size_t(height),
          Texture::pack(byte(fill.r), byte(fill.g), byte(fill.b), byte(fill.a))) {}

Color Image::get(int x, int y) const {
    // Outside counts as clear, which lets neighbour tests such as the rider's rim light run past
    // the border.
    if (x < 0 || y < 0 || x >= _w || y >= _h) return Color::transparent();
    const uint32_t v = _px[size_t(y) * size_t(_w) + size_t(x)];
    return {float(v & 0xff) / 255.0f, float((v >> 8) & 0xff) / 255.0f, float((v >> 16) & 0xff) / 255.0f,
            float(v >> 24) / 255.0f};
}

void Image::set(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= _w || y >= _h) return;
    _px[size_t(y) * size_t(_w) + size_t(x)] = Texture::pack(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

void Image::blend(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= _w || y >= _h || c.a <= 0.0f) return;
    const Color d = get(x, y);
    const float a = std::clamp(c.a, 0.0f, 1.0f);
    const float out_a = a + d.a * (1.0f - a);
    if (out_a <= 0.0f) return set(x, y, Color::transparent());
    // Dividing by the combined alpha keeps colour unpremultiplied: half-opaque white stays white
    // over a clear pixel and gives 0.5 grey over opaque black.
    auto ch = [&](float s, float t) { return (s * a + t * d.a * (1.0f - a)) / out_a; };
    set(x, y, {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), out_a});
}

void Image::fill_rect(int x, int y, int w, int h, Color c) {
    for (int j = std::max(0, y); j < std::min(_h, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(_w, x + w); ++i) blend(i, j, c);
}

void Image::fill_circle(float cx, float cy, float r, Color c) {
    const int x0 = int(std::floor(cx - r)), x1 = int(std::ceil(cx + r));
    const int y0 = int(std::floor(cy - r)), y1 = int(std::ceil(cy + r));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            if (dx * dx + dy * dy <= r * r) blend(x, y, c);
        }
}

void Image::fill_polygon(const std::vector<Vector2>& pts, Color c) {
    if (pts.size() < 3) return;
    float miny = pts[0].y, maxy = pts[0].y;
    for (auto& p : pts) miny = std::min(miny, p.y), maxy = std::max(maxy, p.y);
    for (int y = std::max(0, int(std::floor(miny))); y < std::min(_h, int(std::ceil(maxy)) + 1); ++y) {
        const double yc = y + 0.5;
        std::vector<double> xs;
        for (size_t i = 0; i < pts.size(); ++i) {
            const Vector2 a = pts[i], b = pts[(i + 1) % pts.size()];
            // The half-open test counts a vertex on the scanline once and skips horizontal edges,
            // so crossings pair up and the division is never by zero.
            if ((a.y <= yc && b.y > yc) || (b.y <= yc && a.y > yc))
                xs.push_back(a.x + (yc - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y));
        }
        std::sort(xs.begin(), xs.end());
        // Covers centres from the left crossing up to, not including, the right: 2.0 to 5.0 paints
        // 2, 3 and 4, so spans meeting at 5.0 never blend a pixel twice.
        for (size_t k = 0; k + 1 < xs.size(); k += 2)
            for (int x = int(std::ceil(xs[k] - 0.5)); x < int(std::ceil(xs[k + 1] - 0.5)); ++x)
                blend(x, y, c);
    }
}

void Image::vertical_gradient(int y0, int y1, Color top, Color bottom) {
    // The last row gets exactly the bottom colour: rows 0 to 4 use t = 0, 0.25, 0.5, 0.75, 1. A
    // single row gets the top colour.
    const int span = std::max(1, y1 - y0 - 1);
    for (int y = std::max(0, y0); y < std::min(_h, y1); ++y) {
        const Color c = mix(top, bottom, double(y - y0) / span);
        for (int x = 0; x < _w; ++x) blend(x, y, c);
    }
}

void Image::outline(Color c) {
    // Solidity is recorded before drawing; otherwise fresh outline pixels would count as solid and
    // the line would spread right and down.
    std::vector<uint8_t> solid(size_t(_w) * size_t(_h));
    for (int y = 0; y < _h; ++y)
        for (int x = 0; x < _w; ++x) solid[size_t(y) * size_t(_w) + size_t(x)] = get(x, y).a >= 0.5f;
    auto is_solid = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < _w && y < _h && solid[size_t(y) * size_t(_w) + size_t(x)];
    };
    for (int y = 0; y < _h; ++y)
        for (int x = 0; x < _w; ++x)
            if (!is_solid(x, y) &&
                (is_solid(x - 1, y) || is_solid(x + 1, y) || is_solid(x, y - 1) || is_solid(x, y + 1)))
                set(x, y, c);
}

void Image::blit(const Image& src, int x, int y) {
    for (int j = 0; j < src.height(); ++j)
        for (int i = 0; i < src.width(); ++i) blend(x + i, y + j, src.get(i, j));
}

}  // namespace kel::assetgen
