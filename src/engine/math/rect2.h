#pragma once
// Axis-aligned rectangle: top-left corner (smallest x and y) and size.
//   overlaps: interiors intersect (a shared edge or corner is no overlap)
//   meets:    closed boxes intersect (touching edges and corners meet)
#include "engine/math/vector2.h"

namespace kel {

struct Rect2 {
    Vector2 position;
    Vector2 size;

    constexpr Rect2() = default;
    constexpr Rect2(Vector2 pos, Vector2 sz) : position(pos), size(sz) {}
    constexpr Rect2(float x, float y, float w, float h) : position(x, y), size(w, h) {}
    // A rectangle from a centre and half extents.
    static constexpr Rect2 from_center(Vector2 c, Vector2 half) { return {c - half, half * 2.0f}; }

    constexpr float left() const { return position.x; }
    constexpr float top() const { return position.y; }
    constexpr float right() const { return position.x + size.x; }
    constexpr float bottom() const { return position.y + size.y; }
    constexpr Vector2 end() const { return position + size; }
    constexpr Vector2 center() const { return position + size * 0.5f; }
    constexpr bool operator==(const Rect2&) const = default;

    bool has_area() const { return size.x > 0.0f && size.y > 0.0f; }
    bool overlaps(const Rect2& o) const;
    bool meets(const Rect2& o) const;
    // Larger top-left to smaller bottom-right; only meaningful where the two meet.
    Rect2 intersection(const Rect2& o) const;
    // Smallest rectangle holding both.
    Rect2 merge(const Rect2& o) const;
    // Shared edges count as inside.
    bool encloses(const Rect2& o) const;
    bool contains_point(Vector2 p) const;
    Rect2 grown(float by) const { return {position - Vector2(by, by), size + Vector2(2 * by, 2 * by)}; }
    Rect2 translated(Vector2 d) const { return {position + d, size}; }
    // a + (b - a) * w per component; swept contact steps use exactly this formula.
    static Rect2 interpolate(const Rect2& a, const Rect2& b, float w);
};

}  // namespace kel
