/*
 * Defines the defaulted StaticBody2D destructor once, outside the class.
 */
#include "engine/physics/static_body_2d.h"

namespace kel {

StaticBody2D::~StaticBody2D() = default;

}  // namespace kel
