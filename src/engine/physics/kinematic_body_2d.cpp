/*
 * Moves a body by sweeping its shapes through the physics world and stopping at the first contact.
 * _cast() finds the contact and the exact resting root without moving anything, and _move_to()
 * then applies it. collide_move() does this once, while slide_move() repeats it with the blocked
 * axis removed and may finish by snapping to a floor. Each of them has the areas evaluated after
 * the last move. Outside a tree both simply add the motion to the position.
 */
#include "engine/physics/kinematic_body_2d.h"

#include <cmath>

#include "engine/core/contract.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/physics_world.h"

namespace kel {

namespace {
const KinematicCollision NO_COLLISION{};
}

KinematicBody2D::~KinematicBody2D() = default;

bool KinematicBody2D::_ensure_registered() {
    if (!in_tree()) return false;
    if (!physics_world()) {
        contract_check(false,
                       "KinematicBody2D moved while outside its physics world; an on_enter override must "
                       "call the base on_enter");
        tree()->ext<PhysicsWorld>()._register(this);
    }
    return true;
}

std::optional<KinematicCollision> KinematicBody2D::_cast(Vector2 motion) const {
    PhysicsWorld* world = physics_world();
    if (!world) return std::nullopt;
    const auto& boxes = _world_boxes();
    const Vector2 origin = _cached_origin();
    PhysicsWorld::Contact c;
    if (!world->_cast(boxes.data(), shapes().data(), boxes.size(), motion, collision_mask(), this, nullptr,
                      c))
        return std::nullopt;

    // Advance to the contact, then put the blocked axis on the collider's face exactly.
    const RectShape& s = shapes()[c.mover_shape];
    // The free axis keeps its interpolated value: x 0 with motion 10 and contact time 0.5 gives 5.
    double x = double(origin.x) + double(motion.x) * c.time;
    double y = double(origin.y) + double(motion.y) * c.time;
    Vector2 normal;
    if (c.axis == 0) {
        x = c.normal_sign < 0 ? c.body_box.left - s.right_offset() : c.body_box.right - s.left_offset();
        normal = {float(c.normal_sign), 0.0f};
    } else {
        // Taking the blocked axis from the face avoids the rounding of motion times time. Landing
        // on a floor whose top is 100 with a shape bottom offset of 16 puts the root at 84.
        y = c.normal_sign < 0 ? c.body_box.top - s.bottom_offset() : c.body_box.bottom - s.top_offset();
        normal = {0.0f, float(c.normal_sign)};
    }
    KinematicCollision k;
    k.collider = c.body;
    k.collider_id = c.body->object_id();
    k.collider_shape = int(c.body_shape);
    k.normal = normal;
    k.position = {float(x), float(y)};
    // Travel is measured from the corrected position, so travel and remainder still add up to the
    // motion, within float rounding.
    k.travel = k.position - origin;
    k.remainder = motion - k.travel;
    return k;
}

void KinematicBody2D::_move_to(Vector2 root) {
    // Skipping a move to the same place keeps the cached boxes valid.
    if (root == _cached_origin()) return;
    _place_root(root);
}

std::optional<KinematicCollision> KinematicBody2D::collide_move(Vector2 motion) {
    if (!contract_check(motion.is_finite(), "KinematicBody2D motion must be finite")) return std::nullopt;
    if (!_ensure_registered()) {
        set_position(position() + motion);
        return std::nullopt;
    }
    auto c = _cast(motion);
    _move_to(c ? c->position : _cached_origin() + motion);
    if (PhysicsWorld* w = physics_world()) w->_evaluate_areas_for(this);
    return c;
}

void KinematicBody2D::slide_move(double dt) {
    if (!contract_check(std::isfinite(dt) && dt >= 0.0,
                        "KinematicBody2D slide step needs a finite, non-negative delta"))
        return;
    if (!contract_check(velocity.is_finite(), "KinematicBody2D velocity must be finite")) return;
    _slide_collisions.clear();
    // Saved before the flags are cleared, since the snap below applies only to a body that began
    // the step on a floor.
    const bool was_on_floor = _on_floor;
    _on_floor = _on_wall = _on_ceiling = false;
    Vector2 motion = velocity * float(dt);
    if (!_ensure_registered()) {
        set_position(position() + motion);
        return;
    }
    const Vector2 start_velocity = velocity;

    // Each pass uses up one contact; motion still left after MAX_SLIDES passes is dropped.
    for (int i = 0; i < MAX_SLIDES; ++i) {
        if (motion.x == 0.0f && motion.y == 0.0f) break;
        auto c = _cast(motion);
        if (!c) {
            _move_to(_cached_origin() + motion);
            break;
        }
        _move_to(c->position);
        // Normals are axis-aligned: up is a floor (well within 45°), down a ceiling, sideways a wall.
        if (c->normal.y < 0.0f)
            _on_floor = true;
        else if (c->normal.y > 0.0f)
            _on_ceiling = true;
        else
            _on_wall = true;
        // Remove the velocity into the contact and slide the remainder along it.
        motion = c->remainder;
        // Take velocity (50, 200) and motion (5, 20) meeting a floor halfway: the remainder (2.5,
        // 10) becomes (2.5, 0) and the velocity (50, 0). Velocity already pointing away from the
        // face is kept.
        if (c->normal.x != 0.0f) {
            if (velocity.x * c->normal.x < 0.0f) velocity.x = 0.0f;
            motion.x = 0.0f;
        } else {
            if (velocity.y * c->normal.y < 0.0f) velocity.y = 0.0f;
            motion.y = 0.0f;
        }
        _slide_collisions.push_back(*c);
    }

    // The starting velocity is tested because a ceiling hit zeroes velocity.y: a jump begun at
    // -300 would otherwise look like a body at rest and be pulled back to the floor.
    if (!_on_floor && _floor_snap && was_on_floor && start_velocity.y >= 0.0f) {
        if (auto f = _floor_below()) {
            _move_to(f->position);
            _on_floor = true;
            if (velocity.y > 0.0f) velocity.y = 0.0f;
        }
    }
    // Runs after the snap, so areas are tested against the final position.
    if (PhysicsWorld* w = physics_world()) w->_evaluate_areas_for(this);
}

std::optional<KinematicCollision> KinematicBody2D::_floor_below() const {
    // The probe reaches a little past the snap length so that a face exactly at it is found through
    // the touching tolerance; anything found further than the snap length is refused.
    auto c = _cast({0.0f, float(FLOOR_SNAP_LENGTH + 2.0 * TOUCH_TOLERANCE)});
    if (!c || c->normal.y >= 0.0f || double(c->travel.y) > FLOOR_SNAP_LENGTH) return std::nullopt;
    return c;
}

// Works whatever the floor_snap setting or the earlier floor state, and leaves velocity untouched.
bool KinematicBody2D::snap_to_floor() {
    if (!_ensure_registered()) return false;
    auto f = _floor_below();
    if (!f) return false;
    _move_to(f->position);
    _on_floor = true;
    if (PhysicsWorld* w = physics_world()) w->_evaluate_areas_for(this);
    return true;
}

const KinematicCollision& KinematicBody2D::get_slide_collision(int i) const {
    if (!contract_check(i >= 0 && i < get_slide_collision_count(), "Slide collision index out of range"))
        return NO_COLLISION;
    return _slide_collisions[size_t(i)];
}

bool KinematicBody2D::set_prop(std::string_view name, const Value& value) {
    if (name == "floor_snap") {
        if (!value.is_bool()) return false;
        set_floor_snap(value.as_bool());
        return true;
    }
    return CollisionObject2D::set_prop(name, value);
}

}  // namespace kel
