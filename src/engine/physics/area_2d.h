#pragma once
// Area2D: rectangles that detect bodies. body_entered(body) is raised when a positive-area overlap
// begins between one of its enabled shapes and an enabled shape of a body whose layer is in the
// area's mask, and body_exited(body) when the last such overlap ends (also when the body's layer
// leaves the mask or its shapes are disabled). Areas never block anything.
//
// When the notices are raised is the PhysicsWorld's business (see there): at the end of each
// collide or slide step of a mover, for that mover, and after each tick's node callbacks, for all.
// A body that leaves the tree, or an area that does, is forgotten without a notice.
#include <vector>

#include "engine/core/signal.h"
#include "engine/physics/collision_object_2d.h"

namespace kel {

class PhysicsBody2D;

class Area2D : public CollisionObject2D {
public:
    using CollisionObject2D::CollisionObject2D;
    ~Area2D() override;

    Signal<Node*> body_entered;
    Signal<Node*> body_exited;

    // Bodies inside as of the last evaluation, in body registration order.
    std::vector<PhysicsBody2D*> get_overlapping_bodies() const;
    bool overlaps_body(const Node* body) const;

    bool _is_area() const override { return true; }

private:
    friend class PhysicsWorld;
    struct Inside {
        uint64_t serial;  // the body's registration serial: the order of this list
        ObjectId id;
    };
    std::vector<Inside> _inside;
};

}  // namespace kel
