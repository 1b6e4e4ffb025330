#pragma once
// PhysicsBody2D: a collision object that movers collide with and areas detect (static and
// kinematic bodies; areas are not bodies).
#include "engine/physics/collision_object_2d.h"

namespace kel {

class PhysicsBody2D : public CollisionObject2D {
public:
    using CollisionObject2D::CollisionObject2D;
    ~PhysicsBody2D() override;
};

}  // namespace kel
