/*
 * Defines PhysicsBody2D's destructor out of line, with the default behaviour.
 */
#include "engine/physics/physics_body_2d.h"

namespace kel {

PhysicsBody2D::~PhysicsBody2D() = default;

}  // namespace kel
