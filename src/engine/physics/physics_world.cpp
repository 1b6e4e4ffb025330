/*
 * Keeps the registry of static bodies, movers and areas, and answers sweeps, overlap queries and
 * area notices from it. Queries go through _each_body_shape, which joins a lazily rebuilt grid of
 * statics with the mover index; _cast, intersect_rect and _evaluate_area each add their own exact
 * test and ordering. Serials handed out at registration settle ties and order results, so answers
 * don't depend on how the grid or index visits bodies. Because signal handlers can change the
 * registry in the middle of an evaluation, the area code looks objects up again by id after each
 * notice.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/physics/area_2d.h"
#include "engine/physics/collision_object_2d.h"
#include "engine/physics/physics_body_2d.h"

namespace kel {

namespace {

// A handler that keeps moving a body in and out of its own area would otherwise never end.
constexpr int MAX_NOTICES_PER_AREA = 256;

// A null list excludes nothing.
bool excluded(const std::vector<ObjectId>* exclude, ObjectId id) {
    return exclude && std::find(exclude->begin(), exclude->end(), id) != exclude->end();
}

// Compares plain addresses, so the object may already be partly destroyed. This needs the
// CollisionObject2D base to share its address with the PhysicsBody2D or Area2D around it. An
// absent pointer changes nothing.
template <class T>
void erase_ptr(std::vector<T*>& v, const void* p) {
    auto it = std::find(v.begin(), v.end(), p);
    if (it != v.end()) v.erase(it);
}

}  // namespace

PhysicsWorld::PhysicsWorld(SceneTree& /*tree*/) {}

PhysicsWorld::~PhysicsWorld() {
    // Extensions outlive every node, so nothing should be left; detach whatever is.
    for (auto& [id, o] : _by_id) o->_world = nullptr;
}

void PhysicsWorld::on_stage(FrameStage stage, double /*delta*/) {
    if (stage == FrameStage::BEFORE_TICK) sync_transforms();  // ancestors moved since the last tick
    // Disabling comes before the area evaluation so that the exits it causes are raised in the
    // same tick.
    if (stage != FrameStage::AFTER_TICK) return;
    sync_transforms();
    apply_pending_disables();
    evaluate_areas();
}

// --- registration ---

void PhysicsWorld::_register(CollisionObject2D* o) {
    if (o->_world == this) return;
    // An object belongs to one world at a time, so the old world drops it from its lists before
    // this one adds it.
    if (o->_world) o->_world->_unregister(o);
    if (o->_is_area()) {
        _areas.push_back(static_cast<Area2D*>(o));
    } else if (o->_is_static()) {
        _statics.push_back(o);
        _grid.mark_dirty();
    } else if (auto* b = dynamic_cast<PhysicsBody2D*>(o)) {
        _movers.push_back(b);
        _mover_index.add(b);
    } else {
        return;  // a collision object that is neither body nor area takes no part
    }
    o->_world = this;
    // Serials are not reused: an object that leaves and comes back gets a higher one and sorts
    // last, matching its new place at the end of its list.
    o->_serial = _next_serial++;
    ++_registry_version;
    o->_boxes_valid = false;
    _by_id[o->object_id()] = o;
    // Disabling requested before the object was registered would otherwise not reach the queue.
    if (o->has_pending_disable()) _queue_pending_disable(o);
}

void PhysicsWorld::_unregister(CollisionObject2D* o) {
    if (o->_world != this) return;
    o->_world = nullptr;
    ++_registry_version;
    _by_id.erase(o->object_id());
    // No virtual calls here: this also runs from the object's destructor.
    const size_t statics_before = _statics.size();
    erase_ptr(_statics, o);
    // The change in size tells whether the object was static, without asking the object itself.
    if (_statics.size() != statics_before) _grid.mark_dirty();
    erase_ptr(_movers, o);
    _mover_index.remove(o);
    erase_ptr(_areas, o);
    std::erase(_pending, o->object_id());
    const ObjectId id = o->object_id();
    // Drops the record without raising body_exited. If it stayed, the area would go on counting
    // the removed id as inside.
    for (Area2D* a : _areas)
        std::erase_if(a->_inside, [id](const Area2D::Inside& in) { return in.id == id; });
}

void PhysicsWorld::_object_changed(CollisionObject2D* o) {
    // No virtual calls: the object's index fields say whether it is a mover.
    if (o->_index_where != 0)
        _mover_index.moved(static_cast<PhysicsBody2D*>(o));
    else if (o->_is_static())
        _grid.mark_dirty();
}

void PhysicsWorld::_queue_pending_disable(CollisionObject2D* o) {
    // A repeated request keeps its first place in the queue.
    if (std::find(_pending.begin(), _pending.end(), o->object_id()) == _pending.end())
        _pending.push_back(o->object_id());
}

bool PhysicsWorld::is_registered(const CollisionObject2D* o) const { return o && o->_world == this; }

CollisionObject2D* PhysicsWorld::_live(ObjectId id) const {
    auto it = _by_id.find(id);
    return it == _by_id.end() ? nullptr : it->second;
}

PhysicsBody2D* PhysicsWorld::_live_body(ObjectId id) const {
    CollisionObject2D* o = _live(id);
    // _register admits areas, static objects and PhysicsBody2D, so whatever is not an area is cast
    // to a body; a static object must therefore be a PhysicsBody2D.
    return o && !o->_is_area() ? static_cast<PhysicsBody2D*>(o) : nullptr;
}

// --- the AFTER_TICK work ---

void PhysicsWorld::sync_transforms() {
    // Siblings share their parent's transform: work it out once per run of siblings.
    const Node* parent = nullptr;
    bool translation_only = true;
    Vector2 origin;
    // A null parent is a valid value, so comparing with the initial null alone would skip the
    // computation for a first object that has no parent.
    bool first = true;
    auto refresh = [&](CollisionObject2D* o) {
        if (first || o->parent() != parent) {
            parent = o->parent();
            CollisionObject2D::_parent_transform_of(parent, translation_only, origin);
            first = false;
        }
        return o->_refresh_origin(translation_only, origin);
    };
    for (CollisionObject2D* o : _statics)
        if (refresh(o)) _grid.mark_dirty();
    for (PhysicsBody2D* o : _movers) refresh(o);
    for (Area2D* o : _areas) refresh(o);
}

void PhysicsWorld::apply_pending_disables() {
    // Taking the queue out first means a request made while this loop runs goes into the new queue
    // and waits for the next call.
    const std::vector<ObjectId> pending = std::move(_pending);
    _pending.clear();
    for (ObjectId id : pending) {
        if (CollisionObject2D* o = _live(id)) {
            o->_apply_pending_disable();
            _object_changed(o);
        }
    }
}

// --- queries ---

void PhysicsWorld::_ensure_grid() const {
    // Marking the grid dirty is cheap and may happen many times; the rebuild is paid once, at the
    // next query that needs it.
    if (_grid.dirty()) _grid.rebuild(_statics);
}

template <class F>
void PhysicsWorld::_each_body_shape(const WorldBox& box, uint32_t mask, F&& fn) const {
    // Calls fn once per matching shape, so a body with several shapes can turn up repeatedly.
    // Boxes that merely touch may be passed on, and callers needing positive area test again. fn
    // runs while the grid and index are being walked, so it must not register, remove or move
    // objects.
    if (mask == 0) return;
    _ensure_grid();
    _grid.query(box, [&](const StaticGrid::Entry& e) {
        const CollisionObject2D* o = e.object;
        if (!(o->collision_layer() & mask)) return;
        if (!o->_shapes[e.shape].is_active()) return;
        fn(static_cast<PhysicsBody2D*>(e.object), e.shape, e.box);
    });
    _mover_index.query(box, [&](PhysicsBody2D* m) {
        if (!(m->collision_layer() & mask)) return;
        const auto& boxes = m->_world_boxes();
        // The index matched the union of the body's boxes, and single shapes can still miss:
        // shapes at x 0..10 and 90..100 give bounds 0..100, which meet a query at 40..50 though
        // neither shape does.
        for (size_t i = 0; i < boxes.size(); ++i)
            if (m->_shapes[i].is_active() && boxes[i].meets(box)) fn(m, uint32_t(i), boxes[i]);
    });
}

bool PhysicsWorld::_cast(const WorldBox* boxes, const RectShape* shapes, size_t count, Vector2 motion,
                         uint32_t mask, const CollisionObject2D* self, const std::vector<ObjectId>* exclude,
                         Contact& out) const {
    // Without motion there is no contact to find, and out stays as the caller left it, as it does
    // whenever the answer is false.
    if (motion.x == 0.0f && motion.y == 0.0f) return false;
    const double mx = motion.x;
    const double my = motion.y;
    bool found = false;
    for (size_t i = 0; i < count; ++i) {
        if (shapes && !shapes[i].is_active()) continue;
        const WorldBox& a = boxes[i];
        // Covers the start, the end and the space between: a box at x 0..20 moving by 30 asks for
        // candidates in 0..50. sweep_box then decides the real contact.
        const WorldBox swept = a.merged(a.translated(mx, my));
        _each_body_shape(swept, mask, [&](PhysicsBody2D* b, uint32_t si, const WorldBox& sb) {
            if (b == self || excluded(exclude, b->object_id())) return;
            if (a.overlaps_deeply(sb)) return;  // overlapped at the start: ignored for this move
            const auto hit = sweep_box(a, mx, my, sb);
            if (!hit) return;
            if (found) {
                // Earliest contact first; ties go to the body registered first, then shape order.
                if (hit->time > out.time) return;
                if (hit->time == out.time) {
                    const uint64_t s = b->_serial, best = out.body->_serial;
                    // At equal times serial 3 beats serial 7, and shape 0 beats shape 1 of the
                    // same body. If two mover shapes tie on the same body shape, the earlier mover
                    // shape stays.
                    if (s > best || (s == best && si >= out.body_shape)) return;
                }
            }
            found = true;
            out.time = hit->time;
            out.axis = hit->axis;
            out.normal_sign = hit->normal_sign;
            out.body = b;
            out.body_shape = si;
            out.mover_shape = uint32_t(i);
            out.body_box = sb;
        });
    }
    return found;
}

ShapeCastResult PhysicsWorld::shape_cast(const Rect2& rect, Vector2 motion, uint32_t mask,
                                         const std::vector<ObjectId>& exclude) const {
    ShapeCastResult r;
    // Bad or empty input gives the default result, as a miss does.
    if (!motion.is_finite() || !rect.position.is_finite() || !rect.size.is_finite() || !rect.has_area())
        return r;
    const WorldBox box = WorldBox::of_rect(rect);
    Contact c;
    if (!_cast(&box, nullptr, 1, motion, mask, nullptr, &exclude, c)) return r;
    r.hit = true;
    r.safe_fraction = c.time;
    r.unsafe_fraction = c.time;
    r.collider = c.body;
    r.collider_id = c.body->object_id();
    r.collider_shape = int(c.body_shape);
    // The contact blocks one axis, so axis 0 with sign -1 gives the normal (-1, 0).
    r.normal = c.axis == 0 ? Vector2(float(c.normal_sign), 0.0f) : Vector2(0.0f, float(c.normal_sign));
    return r;
}

std::vector<PhysicsBody2D*> PhysicsWorld::intersect_rect(const Rect2& rect, uint32_t mask,
                                                         const std::vector<ObjectId>& exclude) const {
    std::vector<PhysicsBody2D*> out;
    if (!rect.position.is_finite() || !rect.size.is_finite() || !rect.has_area()) return out;
    const WorldBox box = WorldBox::of_rect(rect);
    _each_body_shape(box, mask, [&](PhysicsBody2D* b, uint32_t, const WorldBox& sb) {
        if (!sb.overlaps(box) || excluded(&exclude, b->object_id())) return;
        if (std::find(out.begin(), out.end(), b) == out.end()) out.push_back(b);
    });
    // Statics are visited before movers, so a static with serial 5 is found ahead of a mover with
    // serial 2; sorting puts 2 first.
    std::sort(out.begin(), out.end(),
              [](const PhysicsBody2D* a, const PhysicsBody2D* b) { return a->_serial < b->_serial; });
    return out;
}

// --- areas ---

bool PhysicsWorld::_area_sees(const Area2D* area, const PhysicsBody2D* body) const {
    // The test is one-way: the area's mask against the body's layer. After that, one overlapping
    // pair of active shapes is enough.
    if (!(area->collision_mask() & body->collision_layer())) return false;
    const auto& ab = area->_world_boxes();
    const auto& bb = body->_world_boxes();
    for (size_t i = 0; i < ab.size(); ++i) {
        if (!area->_shapes[i].is_active()) continue;
        for (size_t j = 0; j < bb.size(); ++j)
            if (body->_shapes[j].is_active() && ab[i].overlaps(bb[j])) return true;
    }
    return false;
}

void PhysicsWorld::_insert_sorted(Area2D* area, PhysicsBody2D* body) {
    const Area2D::Inside in{body->_serial, body->object_id()};
    // Keeps _inside ordered by serial, whatever the order of entry: serial 4 entering after serial
    // 9 is placed before it, and exits are later looked for in that order.
    auto it = std::upper_bound(
        area->_inside.begin(), area->_inside.end(), in,
        [](const Area2D::Inside& a, const Area2D::Inside& b) { return a.serial < b.serial; });
    area->_inside.insert(it, in);
}

void PhysicsWorld::_evaluate_areas_for(PhysicsBody2D* body) {
    if (_areas.empty() || body->_world != this) return;
    const ObjectId body_id = body->object_id();
    // Walks the live list; only after a notice (whose handler may change anything) are the body
    // and the list checked again, restarting from the first area when registration changed.
    // Restarting is harmless: an area whose state already matches raises nothing.
    for (size_t i = 0; i < _areas.size(); ++i) {
        Area2D* area = _areas[i];
        const bool inside = area->overlaps_body(body);
        const bool now = _area_sees(area, body);
        if (inside == now) continue;
        // Read before the notice, so a registration or removal made by the handler shows up as a
        // difference afterwards.
        const uint64_t version = _registry_version;
        if (now) {
            // Recorded before the signal, so a handler that moves the body again and re-enters
            // this method finds the new state and doesn't raise the entry twice.
            _insert_sorted(area, body);
            area->body_entered.emit(body);
        } else {
            std::erase_if(area->_inside, [body_id](const Area2D::Inside& in) { return in.id == body_id; });
            area->body_exited.emit(body);
        }
        if (_live_body(body_id) != body) return;           // a handler removed the mover
        // The loop's ++i wraps this value round to 0.
        if (_registry_version != version) i = size_t(-1);  // restart: the list changed under us
    }
}

void PhysicsWorld::evaluate_areas() {
    if (_areas.empty()) return;
    // Works from a copy of the ids because handlers may change _areas. An area removed meanwhile
    // is skipped, and one added meanwhile is not visited by this loop.
    std::vector<ObjectId> areas;
    areas.reserve(_areas.size());
    for (Area2D* a : _areas) areas.push_back(a->object_id());
    for (ObjectId aid : areas) {
        CollisionObject2D* ao = _live(aid);
        if (ao && ao->_is_area()) _evaluate_area(static_cast<Area2D*>(ao));
    }
}

void PhysicsWorld::_evaluate_area(Area2D* area) {
    const ObjectId aid = area->object_id();
    // Each pass raises at most one notice and then starts afresh, since the handler may have
    // changed anything. Three bodies entering take three passes, and a fourth finds nothing and
    // returns.
    for (int notices = 0; notices < MAX_NOTICES_PER_AREA; ++notices) {
        CollisionObject2D* ao = _live(aid);
        if (!ao) return;  // a handler removed the area
        area = static_cast<Area2D*>(ao);

        // Exits first, in the order the bodies were recorded inside.
        PhysicsBody2D* leaving = nullptr;
        for (const Area2D::Inside& in : area->_inside) {
            PhysicsBody2D* b = _live_body(in.id);
            if (b && !_area_sees(area, b)) {
                leaving = b;
                break;
            }
        }
        if (leaving) {
            const ObjectId id = leaving->object_id();
            std::erase_if(area->_inside, [id](const Area2D::Inside& in) { return in.id == id; });
            area->body_exited.emit(leaving);
            continue;
        }

        // Then the first entry in body registration order.
        PhysicsBody2D* entering = nullptr;
        const auto& boxes = area->_world_boxes();
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (!area->_shapes[i].is_active()) continue;
            const WorldBox& ab = boxes[i];
            _each_body_shape(ab, area->collision_mask(), [&](PhysicsBody2D* b, uint32_t, const WorldBox& bb) {
                if (!ab.overlaps(bb)) return;
                // Keeps the lowest serial over all the area's shapes. The signal waits until the
                // queries are finished, so no handler runs while the index is being walked.
                if (entering && entering->_serial <= b->_serial) return;
                if (!area->overlaps_body(b)) entering = b;
            });
        }
        if (!entering) return;
        _insert_sorted(area, entering);
        area->body_entered.emit(entering);
    }
    // The records match the notices raised so far, so a later evaluation can carry on from here.
    log_warning("PhysicsWorld: area notices did not settle within one evaluation");
}

}  // namespace kel
