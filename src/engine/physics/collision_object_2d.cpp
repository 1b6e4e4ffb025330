/*
 * Keeps a collision object's rectangles and their cached world boxes in step with its position.
 * Moves and calls to _changed() only mark the boxes stale and notify the world, if there is one;
 * the next _world_boxes() call rebuilds them. The root comes from the object's own position and a
 * cached parent transform, so after an ancestor moves, _refresh_origin() has to run before the
 * boxes are right again. Delayed disables wait in _pending_disable until _apply_pending_disable()
 * plays them back.
 */
#include "engine/physics/collision_object_2d.h"

#include <limits>

#include "engine/core/contract.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/physics_world.h"

namespace kel {

namespace {
const RectShape EMPTY_SHAPE{};
}

CollisionObject2D::~CollisionObject2D() {
    // A body freed without leaving the tree first (the tree's own teardown) must not stay listed.
    if (_world) _world->_unregister(this);
}

size_t CollisionObject2D::add_shape(RectShape shape) {
    _shapes.push_back(std::move(shape));
    _changed();
    return _shapes.size() - 1;
}

void CollisionObject2D::set_rect(Vector2 size, Vector2 offset) {
    _shapes.clear();
    _shapes.emplace_back(size, offset);
    _changed();
}

void CollisionObject2D::set_shape(size_t index, RectShape shape) {
    if (!contract_check(index < _shapes.size(), "Collision shape index out of range")) return;
    _shapes[index] = std::move(shape);
    _changed();
}

void CollisionObject2D::clear_shapes() {
    _shapes.clear();
    _changed();
}

const RectShape& CollisionObject2D::shape(size_t index) const {
    // A bad index gets a shared empty shape, so the returned reference stays valid.
    if (!contract_check(index < _shapes.size(), "Collision shape index out of range")) return EMPTY_SHAPE;
    return _shapes[index];
}

Rect2 CollisionObject2D::shape_world_rect(size_t index) const {
    if (!contract_check(index < _shapes.size(), "Collision shape index out of range")) return {};
    return _world_boxes()[index].to_rect();
}

void CollisionObject2D::set_shape_disabled(size_t index, bool disabled) {
    if (!contract_check(index < _shapes.size(), "Collision shape index out of range")) return;
    _shapes[index].disabled = disabled;
    _changed();
}

void CollisionObject2D::set_disabled_after_tick(bool disabled) {
    // Without a world no tick would apply the queue, so the flags change now. Entries still
    // waiting are dropped, since this call overrides every shape.
    if (!_world) {
        for (auto& s : _shapes) s.disabled = disabled;
        _pending_disable.clear();
        return;
    }
    _pending_disable.push_back({-1, disabled});
    _world->_queue_pending_disable(this);
}

void CollisionObject2D::set_shape_disabled_after_tick(size_t index, bool disabled) {
    if (!contract_check(index < _shapes.size(), "Collision shape index out of range")) return;
    if (!_world) {
        _shapes[index].disabled = disabled;
        return;
    }
    _pending_disable.push_back({int(index), disabled});
    _world->_queue_pending_disable(this);
}

bool CollisionObject2D::is_disabled() const {
    // An object without shapes answers false; the loop alone would call it disabled.
    if (_shapes.empty()) return false;
    for (const auto& s : _shapes)
        if (!s.disabled) return false;
    return true;
}

bool CollisionObject2D::is_shape_disabled(size_t index) const {
    if (!contract_check(index < _shapes.size(), "Collision shape index out of range")) return true;
    return _shapes[index].disabled;
}

// Requests are replayed in the order they were queued, so the later one wins: disable all, then
// enable shape 0, leaves only shape 0 enabled. The index is checked again because shapes may have
// been removed since the request, and such an entry is dropped.
void CollisionObject2D::_apply_pending_disable() {
    for (const PendingDisable& p : _pending_disable) {
        if (p.index < 0) {
            for (auto& s : _shapes) s.disabled = p.disabled;
        } else if (size_t(p.index) < _shapes.size()) {
            _shapes[size_t(p.index)].disabled = p.disabled;
        }
    }
    _pending_disable.clear();
}

// Only the boxes go stale here. The cached parent transform stays, as moving this object does not
// move its ancestors.
void CollisionObject2D::set_position(Vector2 p) {
    Node2D::set_position(p);
    _boxes_valid = false;
    if (_world) _world->_object_changed(this);
}

void CollisionObject2D::_on_enter_tree() {
    Node2D::_on_enter_tree();
    // The object may have a new parent, so both caches are dropped before the world first sees it.
    _boxes_valid = false;
    _parent_valid = false;
    tree()->ext<PhysicsWorld>()._register(this);
}

void CollisionObject2D::_on_exit_tree() {
    if (_world) _world->_unregister(this);
    Node2D::_on_exit_tree();
}

bool CollisionObject2D::set_prop(std::string_view name, const Value& value) {
    auto as_bits = [&](uint32_t& out) {
        if (!value.is_int()) return false;
        const int64_t v = value.as_int();
        // Without this range check the cast would wrap: -1 would become 4294967295, which is every
        // bit set.
        if (v < 0 || v > int64_t(std::numeric_limits<uint32_t>::max())) return false;
        out = uint32_t(v);
        return true;
    };
    auto is_vector = [&] {
        return value.kind() == Value::Kind::VECTOR2 || value.kind() == Value::Kind::VECTOR2I;
    };
    if (name == "collision_layer") {
        uint32_t v;
        if (!as_bits(v)) return false;
        set_collision_layer(v);
        return true;
    }
    if (name == "collision_mask") {
        uint32_t v;
        if (!as_bits(v)) return false;
        set_collision_mask(v);
        return true;
    }
    if (name == "shape_size" || name == "shape_offset") {
        if (!is_vector()) return false;
        const Vector2 v = value.as_vector2();
        if (!v.is_finite()) return false;
        if (_shapes.empty()) _shapes.emplace_back();
        if (name == "shape_size") {
            if (v.x < 0.0f || v.y < 0.0f) return false;
            _shapes[0].size = v;
        } else {
            _shapes[0].offset = v;
        }
        _changed();
        return true;
    }
    return Node2D::set_prop(name, value);
}

// A parent that is null or no CanvasItem counts as a translation by zero, so the object's position
// is then its root.
void CollisionObject2D::_parent_transform_of(const Node* parent, bool& translation_only, Vector2& origin) {
    translation_only = true;
    origin = {};
    if (auto* pc = dynamic_cast<const CanvasItem*>(parent)) {
        const Transform2D t = pc->canvas_transform();
        translation_only = t.is_translation_only();
        origin = t.origin;
    }
}

void CollisionObject2D::_refresh_parent() const {
    _parent_transform_of(parent(), _parent_translation_only, _parent_origin);
    _parent_valid = true;
}

Vector2 CollisionObject2D::_root_from_position() const {
    if (!_parent_valid) _refresh_parent();
    // With a pure translation the sum is enough: position (10, 5) under a parent at (100, 0) gives
    // root (110, 5). Otherwise global_position() does the work.
    return _parent_translation_only ? position() + _parent_origin : global_position();
}

// Inverse of _root_from_position(): root (110, 5) under a parent at (100, 0) sets position (10,
// 5).
void CollisionObject2D::_place_root(Vector2 root) {
    if (!_parent_valid) _refresh_parent();
    if (_parent_translation_only)
        set_position(root - _parent_origin);
    else
        set_global_position(root);
}

// Box i belongs to shape i, disabled shapes included, so callers can index both lists alike. The
// returned reference is to the cache itself, whose contents change at the first call after a move
// or shape change.
const std::vector<WorldBox>& CollisionObject2D::_world_boxes() const {
    if (!_boxes_valid) {
        _origin = _root_from_position();
        _boxes.resize(_shapes.size());
        for (size_t i = 0; i < _shapes.size(); ++i) _boxes[i] = WorldBox::of_shape(_origin, _shapes[i]);
        _boxes_valid = true;
    }
    return _boxes;
}

Vector2 CollisionObject2D::_cached_origin() const {
    // Called for its side effect: it brings _origin up to date when the boxes are stale.
    _world_boxes();
    return _origin;
}

bool CollisionObject2D::_refresh_origin() {
    _refresh_parent();
    return _refresh_origin(_parent_translation_only, _parent_origin);
}

bool CollisionObject2D::_refresh_origin(bool parent_translation_only, Vector2 parent_origin) {
    _parent_translation_only = parent_translation_only;
    _parent_origin = parent_origin;
    _parent_valid = true;
    const Vector2 now = _root_from_position();
    // Stale boxes count as a change even if the root is equal, because _origin was not kept
    // current for them.
    if (_boxes_valid && now == _origin) return false;
    _changed();
    return true;
}

void CollisionObject2D::_changed() {
    _boxes_valid = false;
    if (_world) _world->_object_changed(this);
}

}  // namespace kel
