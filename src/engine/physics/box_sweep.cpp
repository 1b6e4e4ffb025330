#include "engine/physics/box_sweep.h"

#include <algorithm>
#include <limits>

#include "engine/physics/rect_shape.h"

namespace kel {

WorldBox WorldBox::of_shape(Vector2 origin, const RectShape& shape) {
    const double ox = origin.x;
    const double oy = origin.y;
    return {ox + shape.left_offset(), oy + shape.top_offset(), ox + shape.right_offset(),
            oy + shape.bottom_offset()};
}

WorldBox WorldBox::of_rect(const Rect2& r) {
    const double l = r.position.x;
    const double t = r.position.y;
    return {l, t, l + double(r.size.x), t + double(r.size.y)};
}

WorldBox WorldBox::merged(const WorldBox& o) const {
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
            std::max(bottom, o.bottom)};
}

Rect2 WorldBox::to_rect() const {
    return {float(left), float(top), float(right - left), float(bottom - top)};
}

bool WorldBox::overlaps_deeply(const WorldBox& o) const {
    const double ox = std::min(right, o.right) - std::max(left, o.left);
    const double oy = std::min(bottom, o.bottom) - std::max(top, o.top);
    return ox > TOUCH_TOLERANCE && oy > TOUCH_TOLERANCE;
}

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

// Entry and exit times of the interval [lo, hi] moving by m against [flo, fhi]. Answers false when
// a still axis never overlaps.
bool slab(double lo, double hi, double m, double flo, double fhi, double& enter, double& exit) {
    if (m == 0.0) {
        if (!(lo < fhi && hi > flo)) return false;
        enter = -INF;
        exit = INF;
        return true;
    }
    const double t1 = (flo - hi) / m;
    const double t2 = (fhi - lo) / m;
    enter = std::min(t1, t2);
    exit = std::max(t1, t2);
    return true;
}

double real_entry(double lo, double hi, double m, double flo, double fhi) {
    if (m == 0.0) return -INF;
    return m > 0.0 ? (flo - hi) / m : (fhi - lo) / m;
}

}  // namespace

std::optional<BoxSweepHit> sweep_box(const WorldBox& a, double mx, double my, const WorldBox& s) {
    if (mx == 0.0 && my == 0.0) return std::nullopt;
    // Whether the motion reaches an overlap deeper than the tolerance: test against the fixed box
    // shrunk by the tolerance. A box thinner than twice the tolerance can never be entered.
    const double T = TOUCH_TOLERANCE;
    if (s.right - s.left <= 2 * T || s.bottom - s.top <= 2 * T) return std::nullopt;
    double ex, xx, ey, xy;
    if (!slab(a.left, a.right, mx, s.left + T, s.right - T, ex, xx)) return std::nullopt;
    if (!slab(a.top, a.bottom, my, s.top + T, s.bottom - T, ey, xy)) return std::nullopt;
    const double enter = std::max(ex, ey);
    const double exit = std::min(xx, xy);
    if (!(enter < exit) || exit <= 0.0 || enter >= 1.0) return std::nullopt;

    // Contact time from the real faces.
    const double rx = real_entry(a.left, a.right, mx, s.left, s.right);
    const double ry = real_entry(a.top, a.bottom, my, s.top, s.bottom);
    BoxSweepHit hit;
    if (ry >= rx) {
        hit.axis = 1;
        hit.time = ry;
        hit.normal_sign = my > 0.0 ? -1 : 1;
    } else {
        hit.axis = 0;
        hit.time = rx;
        hit.normal_sign = mx > 0.0 ? -1 : 1;
    }
    hit.time = std::clamp(hit.time, 0.0, 1.0);
    return hit;
}

}  // namespace kel
