#pragma once
// Exact geometry of the rectangle world, in double precision so that a face position lands on the
// mover's root without accumulated error.
//
// Touching tolerance: an overlap thinner than TOUCH_TOLERANCE on either axis counts as touching, not
// overlapping. Float error therefore never puts a resting body "inside" its floor, and a body whose
// bottom lies a hair below a floor top still slides along it.
#include <optional>

#include "engine/math/rect2.h"
#include "engine/math/vector2.h"

namespace kel {

struct RectShape;

constexpr double TOUCH_TOLERANCE = 0.01;

// A world-space box by its four edges.
struct WorldBox {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    static WorldBox of_shape(Vector2 origin, const RectShape& shape);
    static WorldBox of_rect(const Rect2& r);
    WorldBox translated(double dx, double dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    WorldBox merged(const WorldBox& o) const;
    Rect2 to_rect() const;

    // Interiors intersect (positive area); a shared edge is no overlap.
    bool overlaps(const WorldBox& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    // Overlap deeper than the touching tolerance on both axes.
    bool overlaps_deeply(const WorldBox& o) const;
    // Closed boxes intersect (touching counts).
    bool meets(const WorldBox& o) const {
        return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
    }
};

// First contact of a moving box with a fixed one.
struct BoxSweepHit {
    double time = 0.0;    // fraction of the motion at contact, 0..1
    int axis = 0;         // 0: x, 1: y
    int normal_sign = 0;  // the contact normal along axis, pointing from the fixed box to the mover
};

// Sweeps `moving` by (mx, my) against `fixed`. A hit needs the motion to bring the two into an
// overlap deeper than the touching tolerance before its end; the contact time is taken from the real
// faces (clamped to 0 when the boxes already touch). Callers skip pairs that overlap deeply at the
// start. On a corner tie the vertical axis wins, so a body falling onto a ledge corner lands on it.
std::optional<BoxSweepHit> sweep_box(const WorldBox& moving, double mx, double my, const WorldBox& fixed);

}  // namespace kel
