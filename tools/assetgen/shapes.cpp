/*
 * Builds ellipses, tapered strokes and glows out of the polygon and circle fills of Image.
 */
#include "shapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/math/math_util.h"

namespace kel::assetgen {

void fill_ellipse(Image& img, Vector2 c, float rx, float ry, Color col) {
    if (rx < 0.5f || ry < 0.5f) return;
    constexpr int N = 48;
    std::vector<Vector2> pts;
    pts.reserve(N);
    for (int i = 0; i < N; ++i) {
        const float a = float(i) / float(N) * 2.0f * float(PI);
        pts.push_back(c + Vector2(std::cos(a) * rx, std::sin(a) * ry));
    }
    img.fill_polygon(pts, col);
}

void fill_capsule(Image& img, Vector2 a, Vector2 b, float ra, float rb, Color col) {
    const Vector2 d = b - a;
    const float len = d.length();
    // Two ends that nearly meet have no usable direction, and the division by len would blow up;
    // the two circles alone then make the shape.
    if (len > 0.01f) {
        const Vector2 n = Vector2(-d.y, d.x) / len;
        img.fill_polygon({a + n * ra, b + n * rb, b - n * rb, a - n * ra}, col);
    }
    img.fill_circle(a.x, a.y, ra, col);
    img.fill_circle(b.x, b.y, rb, col);
}

void soft_glow(Image& img, Vector2 c, float r, Color rim, Color hot, float strength) {
    if (strength <= 0.0f || r < 1.0f) return;
    for (int ring = 0; ring < 4; ++ring) {
        const float t = float(ring) / 3.0f;
        // The rings shrink from r to 0.34 r and are painted largest first, so the hot centre ends
        // on top; with r 10 they measure 10, 7.8, 5.6 and 3.4.
        const float rr = r * (1.0f - 0.22f * float(ring));
        img.fill_circle(c.x, c.y, rr,
                        mix(rim, hot, t).with_alpha(std::min(1.0f, (0.35f + 0.22f * float(ring)) * strength)));
    }
}

}  // namespace kel::assetgen
