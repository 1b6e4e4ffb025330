#pragma once
// PhysicsWorld: the rectangle world of one SceneTree (tree.ext<PhysicsWorld>()). Every shape is an
// axis-aligned rectangle; queries are immediate and a move happens inside the call that asks for
// it (KinematicBody2D). Static, kinematic and area objects register here while in the tree.
//
// Before each tick the roots are re-read (ancestors moved in the frame pass). After each tick's node
// callbacks (FrameStage::AFTER_TICK), in this order:
//   1. re-read every object's root (catches ancestors that moved),
//   2. apply the queued shape disabling (set_disabled_after_tick), in request order,
//   3. evaluate every area.
//
// Area evaluation. Decision: synchronous, so that a node later in the same tick sees what a notice
// reported. It runs
//   - for one mover, at the end of each of its collide and slide steps: areas in registration
//     order, each raising body_exited or body_entered for that mover if its state changed;
//   - for every area after each tick's node callbacks (teleports, layer changes, disabling): areas
//     in registration order; within an area, first exits (in the order the bodies were recorded
//     inside), then entries in body registration order.
// Each notice is recorded before it is raised and the truth is recomputed after it, so a handler
// may move, re-layer or remove bodies and areas, or move the mover again, without a notice being
// doubled or lost. A body or area that leaves the tree is forgotten silently.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/math/rect2.h"
#include "engine/physics/mover_index.h"
#include "engine/physics/shape_cast_result.h"
#include "engine/physics/static_grid.h"

namespace kel {

class CollisionObject2D;
class PhysicsBody2D;
class KinematicBody2D;
class Area2D;

class PhysicsWorld : public TreeExtension {
public:
    // Made by its tree as an extension; the world needs nothing of the tree itself.
    explicit PhysicsWorld(SceneTree& tree);
    ~PhysicsWorld() override;
    void on_stage(FrameStage stage, double delta) override;

    // Sweeps `rect` by `motion` against the bodies on `mask` (areas never), skipping the excluded
    // ids, with zero margin. Shapes the rectangle overlaps at the start (deeper than the touching
    // tolerance) are ignored. Both fractions are the time of first contact, or 1 without a hit.
    ShapeCastResult shape_cast(const Rect2& rect, Vector2 motion, uint32_t mask,
                               const std::vector<ObjectId>& exclude = {}) const;
    // Bodies on `mask` with an enabled shape overlapping `rect` with positive area, in registration
    // order, skipping the excluded ids.
    std::vector<PhysicsBody2D*> intersect_rect(const Rect2& rect, uint32_t mask,
                                               const std::vector<ObjectId>& exclude = {}) const;

    // The AFTER_TICK work, for callers that step physics by hand.
    void apply_pending_disables();
    void evaluate_areas();
    // Re-reads every object's root from its transform chain.
    void sync_transforms();

    size_t body_count() const { return _statics.size() + _movers.size(); }
    size_t area_count() const { return _areas.size(); }
    bool is_registered(const CollisionObject2D* o) const;

    // --- used by the collision objects ---
    void _register(CollisionObject2D* o);
    void _unregister(CollisionObject2D* o);
    void _object_changed(CollisionObject2D* o);
    void _queue_pending_disable(CollisionObject2D* o);

    // The earliest contact of `shapes` placed at `origin` moving by `motion`, against bodies on
    // `mask` other than `self` and the excluded ids.
    struct Contact {
        double time = 1.0;
        int axis = 0;
        int normal_sign = 0;
        PhysicsBody2D* body = nullptr;
        uint32_t body_shape = 0;
        uint32_t mover_shape = 0;
        WorldBox body_box;
    };
    // The moving boxes are given with their shapes (null shapes: every box is active).
    bool _cast(const WorldBox* boxes, const RectShape* shapes, size_t count, Vector2 motion, uint32_t mask,
               const CollisionObject2D* self, const std::vector<ObjectId>* exclude, Contact& out) const;
    void _evaluate_areas_for(PhysicsBody2D* body);

private:
    template <class F>
    void _each_body_shape(const WorldBox& box, uint32_t mask, F&& fn) const;
    bool _area_sees(const Area2D* area, const PhysicsBody2D* body) const;
    CollisionObject2D* _live(ObjectId id) const;
    PhysicsBody2D* _live_body(ObjectId id) const;
    void _ensure_grid() const;
    void _evaluate_area(Area2D* area);
    static void _insert_sorted(Area2D* area, PhysicsBody2D* body);

    uint64_t _next_serial = 1;
    uint64_t _registry_version = 0;  // bumped by every registration and removal
    std::unordered_map<ObjectId, CollisionObject2D*> _by_id;
    std::vector<CollisionObject2D*> _statics;  // static bodies, registration order
    std::vector<PhysicsBody2D*> _movers;       // other bodies, registration order
    std::vector<Area2D*> _areas;               // registration order
    std::vector<ObjectId> _pending;            // objects with queued disabling, request order
    mutable StaticGrid _grid;
    mutable MoverIndex _mover_index;
};

}  // namespace kel
