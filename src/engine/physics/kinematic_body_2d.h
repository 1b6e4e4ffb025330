#pragma once
// KinematicBody2D: a body moved by code. Its root is its global_position(); every move happens
// inside the call that asks for it.
//
// Collide step, collide_move(motion): moves to the first contact with a body whose layer is in this
// body's mask and answers it, or moves the whole way and answers none; `velocity` is untouched.
//  - No safety margin: touching is not overlapping, so a body resting on a floor slides along it.
//  - On contact the blocked axis is set from the other face minus this shape's edge offset, not
//    accumulated from the motion: a root with half width 22 stops at exactly 198.0 against a face at
//    176.
//  - Initial overlaps. Decision: a shape of another body that this body's shape already overlaps
//    with positive area when the move starts is ignored for that move, so a hero an enemy walked
//    into can walk out, and one pushed inside an obstacle span can leave it. Overlaps thinner than
//    TOUCH_TOLERANCE (0.01 px) on either axis count as touching, so float error never puts the
//    ground "inside" a resting body. The check is per pair of shapes rather than per body, so a
//    body of many shapes (the ground spans) still blocks with the shapes the mover is not inside;
//    ignoring the whole body was rejected because one bad overlap would let the mover fall through
//    every other span of it.
//
// Slide step, slide_move(dt): moves by velocity × dt in up to MAX_SLIDES collide steps, sliding the
// remainder along each contact, keeping every contact (get_slide_collision), and removing from
// `velocity` the component into each contact (pressed against a wall, vx ends 0).
//  - Floor: floor_contact() is true when a contact normal pointed up (within 45°), or when floor snap
//    is on, the body was on the floor after its previous slide step, is not moving up, and a floor
//    face lies within FLOOR_SNAP_LENGTH below with positive horizontal overlap; it then snaps onto
//    that face. So a body at rest with vy 0 stays grounded every tick, and one over a gap falls.
//  - Walls and ceilings are reported the same way (is_on_wall, is_on_ceiling).
//
// Areas are evaluated for this body at the end of each collide and slide step (see PhysicsWorld).
#include <optional>
#include <vector>

#include "engine/physics/kinematic_collision.h"
#include "engine/physics/physics_body_2d.h"

namespace kel {

class KinematicBody2D : public PhysicsBody2D {
public:
    static constexpr int MAX_SLIDES = 4;
    static constexpr double FLOOR_SNAP_LENGTH = 1.0;  // px below the body that still counts as floor
    static constexpr double FLOOR_MAX_ANGLE_DEGREES = 45.0;

    using PhysicsBody2D::PhysicsBody2D;
    ~KinematicBody2D() override;

    Vector2 velocity;  // px/s, consumed by slide_move

    // The single collide step (above).
    std::optional<KinematicCollision> collide_move(Vector2 motion);
    // The slide step (above).
    void slide_move(double dt);

    int get_slide_collision_count() const { return int(_slide_collisions.size()); }
    // The i-th contact of the last slide step (0 ≤ i < count).
    const KinematicCollision& get_slide_collision(int i) const;
    bool floor_contact() const { return _on_floor; }
    bool is_on_wall() const { return _on_wall; }
    bool is_on_ceiling() const { return _on_ceiling; }

    void set_floor_snap(bool on) { _floor_snap = on; }
    bool floor_snap() const { return _floor_snap; }
    // Moves the body down onto a floor face within FLOOR_SNAP_LENGTH and marks it on the floor;
    // answers whether one was found (nothing moves otherwise).
    bool snap_to_floor();

    // "floor_snap" (bool), then CollisionObject2D's props.
    bool set_prop(std::string_view name, const Value& value) override;

private:
    // The contact of moving by motion from the current root, without moving.
    std::optional<KinematicCollision> _cast(Vector2 motion) const;
    void _move_to(Vector2 root);
    std::optional<KinematicCollision> _floor_below() const;
    bool _ensure_registered();

    std::vector<KinematicCollision> _slide_collisions;
    bool _on_floor = false;
    bool _on_wall = false;
    bool _on_ceiling = false;
    bool _floor_snap = true;
};

}  // namespace kel
