#pragma once
// KinematicCollision: one contact of a collide step or of a slide step.
#include "engine/core/object.h"
#include "engine/math/vector2.h"

namespace kel {

class PhysicsBody2D;

struct KinematicCollision {
    Handle<PhysicsBody2D> collider;  // weak: null once the collider is freed
    ObjectId collider_id = 0;
    int collider_shape = -1;  // index of the collider's shape that was met
    Vector2 normal;           // axis-aligned, pointing from the collider toward the mover
    Vector2 travel;           // motion done before the contact
    Vector2 remainder;        // motion left: the request minus travel
    Vector2 position;         // the mover's root after the step

    PhysicsBody2D* get_collider() const { return collider.get(); }
};

}  // namespace kel
