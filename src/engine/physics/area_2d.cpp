/*
 * Answers overlap queries from the stored list without testing geometry. The list holds ids, not
 * pointers, so get_overlapping_bodies() leaves out a body whose id no longer resolves.
 */
#include "engine/physics/area_2d.h"

#include "engine/physics/physics_body_2d.h"

namespace kel {

Area2D::~Area2D() = default;

std::vector<PhysicsBody2D*> Area2D::get_overlapping_bodies() const {
    std::vector<PhysicsBody2D*> out;
    for (const Inside& in : _inside)
        if (auto* o = Object::from_id(in.id)) out.push_back(static_cast<PhysicsBody2D*>(o));
    return out;
}

bool Area2D::overlaps_body(const Node* body) const {
    if (!body) return false;
    for (const Inside& in : _inside)
        if (in.id == body->object_id()) return true;
    return false;
}

}  // namespace kel
