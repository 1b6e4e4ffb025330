#pragma once
// ShapeCastResult: the answer of PhysicsWorld::shape_cast.
#include "engine/core/object.h"
#include "engine/math/vector2.h"

namespace kel {

class PhysicsBody2D;

struct ShapeCastResult {
    bool hit = false;
    // Exact box sweeps make both fractions the time of first contact; both are 1 without a hit.
    double safe_fraction = 1.0;
    double unsafe_fraction = 1.0;
    Handle<PhysicsBody2D> collider;
    ObjectId collider_id = 0;
    int collider_shape = -1;
    Vector2 normal;  // pointing from the collider toward the cast rectangle
};

}  // namespace kel
