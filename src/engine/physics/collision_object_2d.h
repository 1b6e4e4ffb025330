#pragma once
// CollisionObject2D: the common part of static bodies, kinematic bodies and areas: a 32-bit
// collision layer and mask, and a small list of axis-aligned rectangle shapes placed from the root.
//
//  - The root is the node's global_position(). Rotation and scale are ignored: every shape stays an
//    axis-aligned rectangle of its given size.
//  - Layer and mask may change at any time and take effect at once. An object on layer 0 is met by
//    nothing; a disabled shape is met by nothing and detects nothing.
//  - set_disabled_after_tick() queues a change that the physics world applies after the current
//    tick's node callbacks (or after the next tick's, when called outside a tick); until then
//    is_disabled() and every query answer the applied state. Out of a tree the change is immediate.
//  - The object registers with its tree's PhysicsWorld on entering the tree and leaves it on exit.
//    Registration runs in the engine hooks, so game subclasses override on_enter()/on_exit() freely.
//  - Moving the object itself (set_position, set_global_position) takes effect at once. Moving one
//    of its ancestors is picked up at the start of the next tick and after the current tick's node
//    callbacks, or at once with PhysicsWorld::sync_transforms(). (Re-reading the whole ancestor
//    chain on every query was rejected: it cost more than the collision work itself.)
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/node2d.h"
#include "engine/physics/box_sweep.h"
#include "engine/physics/rect_shape.h"

namespace kel {

class PhysicsWorld;

class CollisionObject2D : public Node2D {
public:
    using Node2D::Node2D;
    ~CollisionObject2D() override;

    uint32_t collision_layer() const { return _collision_layer; }
    void set_collision_layer(uint32_t layer) { _collision_layer = layer; }
    uint32_t collision_mask() const { return _collision_mask; }
    void set_collision_mask(uint32_t mask) { _collision_mask = mask; }

    // --- shapes (changes take effect at once) ---
    // Appends a shape and answers its index.
    size_t add_shape(RectShape shape);
    // Replaces every shape by one rectangle of this size centred at offset from the root.
    void set_rect(Vector2 size, Vector2 offset);
    void set_shape(size_t index, RectShape shape);
    void clear_shapes();
    size_t shape_count() const { return _shapes.size(); }
    const RectShape& shape(size_t index) const;
    const std::vector<RectShape>& shapes() const { return _shapes; }
    // The shape's rectangle in world space.
    Rect2 shape_world_rect(size_t index) const;

    // --- disabling ---
    // Immediate; for set-up before play, or where no physics step can be running.
    void set_shape_disabled(size_t index, bool disabled);
    // Every shape, applied after the current tick's node callbacks.
    void set_disabled_after_tick(bool disabled);
    void set_shape_disabled_after_tick(size_t index, bool disabled);
    // The applied state: true when every shape is disabled (and there is at least one).
    bool is_disabled() const;
    bool is_shape_disabled(size_t index) const;
    bool has_pending_disable() const { return !_pending_disable.empty(); }

    void set_position(Vector2 p) override;
    void _on_enter_tree() override;
    void _on_exit_tree() override;
    // "collision_layer", "collision_mask" (whole numbers 0..2^32-1), "shape_size" and "shape_offset"
    // (the first shape, made when absent), then Node2D's props.
    bool set_prop(std::string_view name, const Value& value) override;

    PhysicsWorld* physics_world() const { return _world; }

    // --- used by PhysicsWorld ---
    // World boxes of the shapes at the cached root (recomputed after a move or a shape change).
    const std::vector<WorldBox>& _world_boxes() const;
    Vector2 _cached_origin() const;
    // Re-reads the ancestors' transform and the root; answers true when the root changed.
    bool _refresh_origin();
    // The same with the parent's canvas transform already known (shared by siblings).
    bool _refresh_origin(bool parent_translation_only, Vector2 parent_origin);
    // The parent's canvas transform as the physics world uses it.
    static void _parent_transform_of(const Node* parent, bool& translation_only, Vector2& origin);
    // Puts the root at a world position (through the cached ancestor transform where it is a pure
    // translation, the common case, else through set_global_position).
    void _place_root(Vector2 root);
    void _invalidate_boxes() { _changed(); }
    uint64_t _physics_serial() const { return _serial; }
    void _apply_pending_disable();
    virtual bool _is_static() const { return false; }
    virtual bool _is_area() const { return false; }

private:
    friend class PhysicsWorld;
    friend class MoverIndex;
    void _changed();

    uint32_t _collision_layer = 1;
    uint32_t _collision_mask = 1;
    std::vector<RectShape> _shapes;
    struct PendingDisable {
        int index;  // -1: every shape
        bool disabled;
    };
    std::vector<PendingDisable> _pending_disable;
    PhysicsWorld* _world = nullptr;
    uint64_t _serial = 0;
    // The mover broad phase's bookkeeping (MoverIndex).
    uint32_t _index_slot = 0;
    uint8_t _index_where = 0;
    bool _index_marked = false;
    Vector2 _root_from_position() const;
    void _refresh_parent() const;

    mutable std::vector<WorldBox> _boxes;
    mutable Vector2 _origin;
    mutable bool _boxes_valid = false;
    // The ancestors' transform, cached so that a move costs no walk up the tree; refreshed on entry
    // and after each tick (PhysicsWorld::sync_transforms).
    mutable Vector2 _parent_origin;
    mutable bool _parent_translation_only = true;
    mutable bool _parent_valid = false;
};

}  // namespace kel
