/*
 * Maps points through two basis columns and an origin. Composition and inversion are built on the
 * same mapping functions, so a change to the column layout must reach all of them.
 */
#pragma once
// 2D affine transform: x axis, y axis and origin columns. Positive rotation turns clockwise on the
// y-down screen.
#include <cmath>

#include "engine/math/vector2.h"

namespace kel {

struct Transform2D {
    Vector2 x{1, 0};
    Vector2 y{0, 1};
    Vector2 origin{0, 0};

    static Transform2D make(Vector2 pos, float rotation, Vector2 scale) {
        const float c = std::cos(rotation), s = std::sin(rotation);
        // Scale applies before rotation, each axis column carrying its own factor.
        return {Vector2(c * scale.x, s * scale.x), Vector2(-s * scale.y, c * scale.y), pos};
    }
    static Transform2D translation(Vector2 pos) { return {{1, 0}, {0, 1}, pos}; }

    Vector2 xform(Vector2 p) const {
        return {x.x * p.x + y.x * p.y + origin.x, x.y * p.x + y.y * p.y + origin.y};
    }
    // Leaves the origin out, as directions and offsets need.
    Vector2 basis_xform(Vector2 v) const { return {x.x * v.x + y.x * v.y, x.y * v.x + y.y * v.y}; }
    Transform2D operator*(const Transform2D& o) const {
        // The right-hand transform acts first: (a * b).xform(p) equals a.xform(b.xform(p)), up to
        // rounding.
        return {basis_xform(o.x), basis_xform(o.y), xform(o.origin)};
    }
    Transform2D affine_inverse() const {
        const float det = x.x * y.y - y.x * x.y;
        // A flattened transform, such as one with a zero scale, has no inverse; the result then
        // maps every finite point to zero instead of producing infinities.
        const float idet = det != 0.0f ? 1.0f / det : 0.0f;
        Transform2D r{{y.y * idet, -x.y * idet}, {-y.x * idet, x.x * idet}, {}};
        r.origin = -r.basis_xform(origin);
        return r;
    }
    // Exact comparison: a basis off by a rounding error answers false.
    bool is_translation_only() const { return x == Vector2(1, 0) && y == Vector2(0, 1); }
};

}  // namespace kel
