/*
 * Implements vector, rectangle and scalar helpers as functions without stored state. The rectangle
 * tests compare edges computed as position plus size and differ in which touching edges count, so
 * they expect sizes that are not negative.
 */
#include <algorithm>
#include <limits>

#include "engine/math/math_util.h"
#include "engine/math/rect2.h"
#include "engine/math/vector2.h"

namespace kel {

Vector2 Vector2::normalized() const {
    const float len = length();
    // A zero vector stays zero instead of becoming NaN through 0/0.
    return len > 0.0f ? Vector2(x / len, y / len) : Vector2();
}

bool Rect2::overlaps(const Rect2& o) const {
    return position.x < o.right() && o.position.x < right() && position.y < o.bottom() &&
           o.position.y < bottom();
}

bool Rect2::meets(const Rect2& o) const {
    return position.x <= o.right() && o.position.x <= right() && position.y <= o.bottom() &&
           o.position.y <= bottom();
}

Rect2 Rect2::intersection(const Rect2& o) const {
    const Vector2 tl(std::max(position.x, o.position.x), std::max(position.y, o.position.y));
    const Vector2 br(std::min(right(), o.right()), std::min(bottom(), o.bottom()));
    // Rectangles that lie apart give a negative size: x spans 0..2 and 5..6 give left 5, right 2
    // and width -3, which has_area() rejects.
    return {tl, br - tl};
}

Rect2 Rect2::merge(const Rect2& o) const {
    const Vector2 tl(std::min(position.x, o.position.x), std::min(position.y, o.position.y));
    const Vector2 br(std::max(right(), o.right()), std::max(bottom(), o.bottom()));
    return {tl, br - tl};
}

bool Rect2::encloses(const Rect2& o) const {
    return o.position.x >= position.x && o.position.y >= position.y && o.right() <= right() &&
           o.bottom() <= bottom();
}

bool Rect2::contains_point(Vector2 p) const {
    // Left and top edges are inside, right and bottom are not, so a point on the edge shared by
    // two neighbours belongs to one of them.
    return p.x >= position.x && p.y >= position.y && p.x < right() && p.y < bottom();
}

Rect2 Rect2::interpolate(const Rect2& a, const Rect2& b, float w) {
    auto f = [w](float p, float q) { return p + (q - p) * w; };
    return {f(a.position.x, b.position.x), f(a.position.y, b.position.y), f(a.size.x, b.size.x),
            f(a.size.y, b.size.y)};
}

bool approx_equal(double ref, double b) {
    // The equality test comes first because equal infinities subtract to NaN, which would fail the
    // tolerance test.
    return ref == b || std::abs(ref - b) < 1e-5 * std::max(1.0, std::abs(ref));
}

std::optional<int64_t> checked_trunc_to_int64(double x) {
    if (!std::isfinite(x)) return std::nullopt;
    const double t = std::trunc(x);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (t >= 9223372036854775808.0 || t < -9223372036854775808.0) return std::nullopt;
    return static_cast<int64_t>(t);
}

int64_t trunc_to_int64(double x, int64_t fallback) { return checked_trunc_to_int64(x).value_or(fallback); }

double fposmod(double x, double y) {
    double r = std::fmod(x, y);
    // fmod keeps the sign of x, so a remainder whose sign differs from y is shifted by y: -1 and 3
    // give 2, 1 and -3 give -2.
    if ((r < 0.0 && y > 0.0) || (r > 0.0 && y < 0.0)) r += y;
    return r;
}

int64_t posmod(int64_t x, int64_t y) {
    const int64_t r = x % y;
    // Adds the size of y, so the result is not negative for either sign of y: -7 and -3 give 2,
    // unlike fposmod(). y must not be 0.
    return r < 0 ? r + (y < 0 ? -y : y) : r;
}

double smoothstep(double from, double to, double x) {
    // Equal bounds would divide by zero; they act as a hard step instead.
    if (from == to) return x < from ? 0.0 : 1.0;
    const double t = clamp((x - from) / (to - from), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

double move_toward(double from, double to, double delta) {
    // Lands exactly on the target once it is within delta: 0 toward 10 by 3 goes 3, 6, 9, 10.
    return std::abs(to - from) <= delta ? to : from + sign(to - from) * delta;
}

double linear_to_db(double linear) {
    return linear <= 0.0 ? -std::numeric_limits<double>::infinity() : 20.0 * std::log10(linear);
}

}  // namespace kel
