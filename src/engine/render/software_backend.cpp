/*
 * Rasterises rectangles, triangles, thin lines and textures into one row-major array of 32-bit
 * pixels, red in the lowest byte and alpha in the highest. A drawing call turns its colour into
 * bytes, gives up early if the alpha is zero, clips to the surface and blends pixel by pixel. Flat
 * shapes go through _span and lines through _plot, while the two texture calls run their own
 * loops. Edges are rounded by the same half-open rule throughout, so changing it in one place
 * would open gaps or overlaps between neighbouring shapes. Draws take effect at once, in call
 * order.
 */
#include "engine/render/software_backend.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

inline uint32_t to_byte(float c) {
    const float v = c <= 0.0f ? 0.0f : (c >= 1.0f ? 1.0f : c);
    return uint32_t(v * 255.0f + 0.5f);
}

// Opaque (1, 0.5, 0) packs to 0xFF0080FF.
inline uint32_t pack_color(Color c) {
    return to_byte(c.r) | to_byte(c.g) << 8 | to_byte(c.b) << 16 | to_byte(c.a) << 24;
}

// Divides by 255 rounding down, without a division. Exact over the range used here, 0 to 255 *
// 255: 65025 gives (65025 + 1 + 254) >> 8 = 255, and 254 gives 0.
inline uint32_t div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

// src over dst, straight alpha, with src alpha a (0..255) already including any modulation.
inline uint32_t mix(uint32_t dst, uint32_t src) {
    const uint32_t a = src >> 24;
    if (a == 255) return src;
    if (a == 0) return dst;
    // The two weights add up to 255, so no weighted sum passes 65025 and div255 stays exact.
    const uint32_t ia = 255 - a;
    const uint32_t r = div255((src & 0xff) * a + (dst & 0xff) * ia);
    const uint32_t g = div255(((src >> 8) & 0xff) * a + ((dst >> 8) & 0xff) * ia);
    const uint32_t b = div255(((src >> 16) & 0xff) * a + ((dst >> 16) & 0xff) * ia);
    // An opaque destination stays opaque: a = 128 over 255 gives 128 + 127 = 255.
    const uint32_t da = a + div255((dst >> 24) * ia);
    return r | g << 8 | b << 16 | da << 24;
}

// Adds the source colour scaled by its alpha and stops each channel at 255, so 200 + 100 gives 255
// and does not carry into the next channel. The destination's alpha is kept.
inline uint32_t add(uint32_t dst, uint32_t src) {
    const uint32_t a = src >> 24;
    if (a == 0) return dst;
    const uint32_t r = std::min<uint32_t>(255, (dst & 0xff) + div255((src & 0xff) * a));
    const uint32_t g = std::min<uint32_t>(255, ((dst >> 8) & 0xff) + div255(((src >> 8) & 0xff) * a));
    const uint32_t b = std::min<uint32_t>(255, ((dst >> 16) & 0xff) + div255(((src >> 16) & 0xff) * a));
    return r | g << 8 | b << 16 | (dst & 0xff000000u);
}

inline uint32_t blend(uint32_t dst, uint32_t src, BlendMode mode) {
    return mode == BlendMode::MIX ? mix(dst, src) : add(dst, src);
}

// A tint converted to bytes once per draw call, then multiplied into each texel that is drawn.
struct Modulate {
    uint32_t r, g, b, a;
    // Must stay declared after r, g, b and a: members are initialised in declaration order, and
    // this one is computed from them.
    bool white;
    explicit Modulate(Color c)
        : r(to_byte(c.r)),
          g(to_byte(c.g)),
          b(to_byte(c.b)),
          a(to_byte(c.a)),
          white(r == 255 && g == 255 && b == 255 && a == 255) {}
    // A tint of 128 on a channel of 200 gives 25600 / 255, rounded down to 100. White returns the
    // texel as it is.
    uint32_t apply(uint32_t t) const {
        if (white) return t;
        return div255((t & 0xff) * r) | div255(((t >> 8) & 0xff) * g) << 8 |
               div255(((t >> 16) & 0xff) * b) << 16 | div255((t >> 24) * a) << 24;
    }
};

// First pixel whose centre is at or right of x.
inline int first_px(float x) { return int(std::ceil(double(x) - 0.5)); }

}  // namespace

// The size is raised to at least 1x1, and _px is sized from the clamped members, so it relies on
// _w and _h being declared before it.
SoftwareBackend::SoftwareBackend(int width, int height)
    : _w(std::max(1, width)), _h(std::max(1, height)), _px(size_t(_w) * size_t(_h), 0u) {}

// Overwrites every pixel, alpha included, with no blending.
void SoftwareBackend::begin_frame(Color clear) { std::fill(_px.begin(), _px.end(), pack_color(clear)); }

// Outside the surface the answer is 0, the same word as a fully transparent black pixel.
uint32_t SoftwareBackend::pixel_word(int x, int y) const {
    if (x < 0 || y < 0 || x >= _w || y >= _h) return 0;
    return _px[size_t(y) * size_t(_w) + size_t(x)];
}

// Fills columns x0 up to but not including x1 of one row. It clips both axes itself, so callers
// may pass columns beyond the surface.
void SoftwareBackend::_span(int y, int x0, int x1, uint32_t color, BlendMode mode) {
    if (y < 0 || y >= _h) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, _w);
    if (x0 >= x1) return;
    uint32_t* row = _px.data() + size_t(y) * size_t(_w);
    // Mixing an opaque colour just replaces the pixel, so the run can be filled without reading
    // it.
    if (mode == BlendMode::MIX && (color >> 24) == 255) {
        std::fill(row + x0, row + x1, color);
        return;
    }
    for (int x = x0; x < x1; ++x) row[x] = blend(row[x], color, mode);
}

// Checks both axes, since draw_thin_line clips only the axis it steps along and the other
// coordinate may fall outside.
void SoftwareBackend::_plot(int x, int y, uint32_t color, BlendMode mode) {
    if (x < 0 || y < 0 || x >= _w || y >= _h) return;
    uint32_t& d = _px[size_t(y) * size_t(_w) + size_t(x)];
    d = blend(d, color, mode);
}

void SoftwareBackend::fill_rect(Rect2 rect, Color color, BlendMode mode) {
    const uint32_t c = pack_color(color);
    // With zero alpha both blend modes leave the destination unchanged.
    if ((c >> 24) == 0) return;
    // Sorting the edges lets a rectangle with negative width or height cover the same area as its
    // positive twin.
    const float l = std::min(rect.left(), rect.right()), r = std::max(rect.left(), rect.right());
    const float t = std::min(rect.top(), rect.bottom()), b = std::max(rect.top(), rect.bottom());
    // Edges 1.5 and 3.5 give x0 = 1 and x1 = 3: pixels 1 and 2 are drawn, and pixel 3, centred on
    // the right edge, is not.
    const int x0 = first_px(l), x1 = first_px(r);
    const int y0 = std::max(first_px(t), 0), y1 = std::min(first_px(b), _h);
    for (int y = y0; y < y1; ++y) _span(y, x0, x1, c, mode);
}

// Takes points in threes, in either winding, and fills each triangle row by row between the two
// places where its edges cut the row's centre line. One or two points left at the end are ignored.
void SoftwareBackend::fill_triangles(const Vector2* pts, size_t count, Color color, BlendMode mode) {
    const uint32_t c = pack_color(color);
    if ((c >> 24) == 0) return;
    for (size_t i = 0; i + 2 < count; i += 3) {
        Vector2 v[3] = {pts[i], pts[i + 1], pts[i + 2]};
        // A NaN or infinite corner cannot be converted to a pixel index, so that triangle is
        // skipped and the rest are still drawn.
        if (!v[0].is_finite() || !v[1].is_finite() || !v[2].is_finite()) continue;
        const float miny = std::min({v[0].y, v[1].y, v[2].y}), maxy = std::max({v[0].y, v[1].y, v[2].y});
        const int y0 = std::max(first_px(miny), 0), y1 = std::min(first_px(maxy), _h);
        for (int y = y0; y < y1; ++y) {
            const double yc = y + 0.5;
            double xs[3];
            int n = 0;
            for (int e = 0; e < 3; ++e) {
                Vector2 a = v[e], b = v[(e + 1) % 3];
                // Canonical edge direction, so a shared edge cuts every row at the same x.
                if (a.y > b.y || (a.y == b.y && a.x > b.x)) std::swap(a, b);
                // Includes the upper end and leaves out the lower, so a row passing exactly
                // through a corner is not counted twice, and a horizontal edge never cuts a row
                // (which also keeps the division below from dividing by zero).
                if (!(yc >= a.y && yc < b.y)) continue;
                xs[n++] = double(a.x) + (yc - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y);
            }
            if (n < 2) continue;
            double lo = xs[0], hi = xs[0];
            for (int k = 1; k < n; ++k) lo = std::min(lo, xs[k]), hi = std::max(hi, xs[k]);
            // For (0,0), (4,0), (0,4), row 1 has its centre at y = 1.5 and is cut at x = 0 and x =
            // 2.5, which fills pixels 0 and 1.
            _span(y, int(std::ceil(lo - 0.5)), int(std::ceil(hi - 0.5)), c, mode);
        }
    }
}

// Steps one pixel at a time along the longer axis and works out the other coordinate, so the line
// has no gaps and is one pixel thick at any slope.
void SoftwareBackend::draw_thin_line(Vector2 a, Vector2 b, Color color, BlendMode mode) {
    const uint32_t c = pack_color(color);
    if ((c >> 24) == 0 || !a.is_finite() || !b.is_finite()) return;
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    if (std::fabs(dx) >= std::fabs(dy)) {
        // Ordering the ends makes a line cover the same pixels whichever way it is given; the end
        // with the larger x is the exclusive one.
        if (a.x > b.x) std::swap(a, b);
        // Here dy is zero too, so the ends coincide; returning avoids 0 / 0 in the slope.
        if (dx == 0.0) return;
        const int x0 = std::max(first_px(a.x), 0), x1 = std::min(first_px(b.x), _w);
        const double slope = (double(b.y) - a.y) / (double(b.x) - a.x);
        // From (0,0) to (4,2) the slope is 0.5, and columns 0 to 3 land on rows 0, 0, 1, 1.
        for (int x = x0; x < x1; ++x) _plot(x, int(std::floor(a.y + (x + 0.5 - a.x) * slope)), c, mode);
    } else {
        if (a.y > b.y) std::swap(a, b);
        const int y0 = std::max(first_px(a.y), 0), y1 = std::min(first_px(b.y), _h);
        const double slope = (double(b.x) - a.x) / (double(b.y) - a.y);
        for (int y = y0; y < y1; ++y) _plot(int(std::floor(a.x + (y + 0.5 - a.y) * slope)), y, c, mode);
    }
}

void SoftwareBackend::draw_texture(const Texture& tex, Rect2 src, Rect2 dst, bool flip_h, Color modulate,
                                   BlendMode mode) {
    // A negative width means mirrored: x = 10 with width -4 becomes x = 6 with width 4, and flip_h
    // is toggled, so two mirrorings cancel out.
    if (dst.size.x < 0) {
        dst.position.x += dst.size.x;
        dst.size.x = -dst.size.x;
        flip_h = !flip_h;
    }
    if (!dst.has_area() || !src.has_area() || tex.width() == 0 || tex.height() == 0) return;
    const Modulate mod(modulate);
    if (mod.a == 0) return;
    const int x0 = std::max(first_px(dst.left()), 0), x1 = std::min(first_px(dst.right()), _w);
    const int y0 = std::max(first_px(dst.top()), 0), y1 = std::min(first_px(dst.bottom()), _h);
    if (x0 >= x1 || y0 >= y1) return;
    // The texels the source rectangle touches, cut to the texture. Samples are clamped to this
    // range, so rounding cannot pull in a neighbouring picture from an atlas.
    const int sx0 = std::max(0, int(std::floor(src.left()))),
              sx1 = std::min(tex.width(), int(std::ceil(src.right())));
    const int sy0 = std::max(0, int(std::floor(src.top()))),
              sy1 = std::min(tex.height(), int(std::ceil(src.bottom())));
    if (sx0 >= sx1 || sy0 >= sy1) return;
    const double kx = double(src.size.x) / dst.size.x, ky = double(src.size.y) / dst.size.y;
    // A texture kept whole is read in place; one kept as blocks has each source row it needs laid
    // out (sx0..sx1, zero where no block is) in a scratch row, read the same way.
    const bool whole = !tex.has_blocks();
    // The scratch row starts at column sx0, so its indices are shifted by that much.
    const int base = whole ? 0 : sx0;
    // Source column of every destination column, sampled at pixel centres (nearest).
    static thread_local std::vector<int> cols;
    // Both buffers keep their capacity between calls, and each thread has its own.
    static thread_local std::vector<uint32_t> scratch;
    cols.resize(size_t(x1 - x0));
    for (int x = x0; x < x1; ++x) {
        const double t = (x + 0.5 - dst.left()) * kx;
        // Four texels drawn 8 pixels wide from x = 0 give kx = 0.5: pixel 0 samples u = 0.25,
        // texel 0, or when flipped u = 3.75, texel 3.
        const double u = flip_h ? double(src.right()) - t : double(src.left()) + t;
        // The clamp matters when a pixel centre lies exactly on the left edge: t is 0, and a
        // flipped u equals src.right(), one past the last texel.
        cols[size_t(x - x0)] = std::clamp(int(std::floor(u)), sx0, sx1 - 1) - base;
    }
    // Sized before the row loop, so the pointer taken from it stays valid throughout.
    if (!whole) scratch.resize(size_t(sx1 - sx0));
    int scratch_row = -1;
    const bool copy_fast = mode == BlendMode::MIX && mod.white;
    for (int y = y0; y < y1; ++y) {
        const int sy = std::clamp(int(std::floor(src.top() + (y + 0.5 - dst.top()) * ky)), sy0, sy1 - 1);
        const uint32_t* srow = whole ? tex.whole_row(sy) : scratch.data();
        // When enlarging, several destination rows share one source row, which is then copied only
        // once.
        if (!whole && sy != scratch_row) {
            tex.copy_row(sy, sx0, sx1, scratch.data());
            scratch_row = sy;
        }
        uint32_t* drow = _px.data() + size_t(y) * size_t(_w);
        const int* cp = cols.data();
        if (copy_fast) {
            for (int x = x0; x < x1; ++x) {
                const uint32_t s = srow[cp[x - x0]];
                const uint32_t a = s >> 24;
                if (a == 255)
                    drow[x] = s;
                else if (a != 0)
                    drow[x] = mix(drow[x], s);
            }
        } else {
            for (int x = x0; x < x1; ++x) {
                const uint32_t s = srow[cp[x - x0]];
                if ((s >> 24) == 0) continue;
                drow[x] = blend(drow[x], mod.apply(s), mode);
            }
        }
    }
}

// Maps the source onto the parallelogram spanned by corners 0, 1 and 3. Every pixel in the
// bounding box is carried back to source coordinates, so rotation, skew and mirroring need no
// special cases. Corner 2 only widens the bounding box.
void SoftwareBackend::draw_texture_quad(const Texture& tex, Rect2 src, const Vector2 c[4], Color modulate,
                                        BlendMode mode) {
    if (!src.has_area() || tex.width() == 0 || tex.height() == 0) return;
    const Modulate mod(modulate);
    if (mod.a == 0) return;
    // Local (s, t) in 0..1 from screen p: p = c0 + s * ex + t * ey.
    const double ex_x = double(c[1].x) - c[0].x, ex_y = double(c[1].y) - c[0].y;
    const double ey_x = double(c[3].x) - c[0].x, ey_y = double(c[3].y) - c[0].y;
    // Signed area of the parallelogram. Zero means it has collapsed to a line or point and cannot
    // be inverted; either sign works, as s and t are divided by it.
    const double det = ex_x * ey_y - ey_x * ex_y;
    if (det == 0.0 || !std::isfinite(det)) return;
    const float minx = std::min({c[0].x, c[1].x, c[2].x, c[3].x}),
                maxx = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    const float miny = std::min({c[0].y, c[1].y, c[2].y, c[3].y}),
                maxy = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    const int x0 = std::max(first_px(minx), 0), x1 = std::min(first_px(maxx), _w);
    const int y0 = std::max(first_px(miny), 0), y1 = std::min(first_px(maxy), _h);
    const int sx0 = std::max(0, int(std::floor(src.left()))),
              sx1 = std::min(tex.width(), int(std::ceil(src.right())));
    const int sy0 = std::max(0, int(std::floor(src.top()))),
              sy1 = std::min(tex.height(), int(std::ceil(src.bottom())));
    if (sx0 >= sx1 || sy0 >= sy1) return;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const double px = x + 0.5 - c[0].x, py = y + 0.5 - c[0].y;
            // Solves p = s * ex + t * ey. With ex = (0,4), ey = (-4,0) and p = (-1,2), det is 16,
            // s = 8 / 16 = 0.5 and t = 4 / 16 = 0.25.
            const double s = (px * ey_y - py * ey_x) / det;
            const double t = (ex_x * py - ex_y * px) / det;
            // The far edges are left out, matching the half-open coverage of the other shapes.
            if (s < 0.0 || s >= 1.0 || t < 0.0 || t >= 1.0) continue;
            const int u = std::clamp(int(std::floor(src.left() + s * src.size.x)), sx0, sx1 - 1);
            const int v = std::clamp(int(std::floor(src.top() + t * src.size.y)), sy0, sy1 - 1);
            const uint32_t texel = tex.pixel_word(u, v);
            if ((texel >> 24) == 0) continue;
            uint32_t& d = _px[size_t(y) * size_t(_w) + size_t(x)];
            d = blend(d, mod.apply(texel), mode);
        }
    }
}

}  // namespace kel
