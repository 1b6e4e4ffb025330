#pragma once
// StaticBody2D: a body that does not move by itself: ground spans, walls, obstacles. It may hold
// several rectangle shapes and may be moved by setting its position (arena planes do).
#include "engine/physics/physics_body_2d.h"

namespace kel {

class StaticBody2D : public PhysicsBody2D {
public:
    using PhysicsBody2D::PhysicsBody2D;
    ~StaticBody2D() override;
    bool _is_static() const override { return true; }
};

}  // namespace kel
