/*
 * Tracks moving bodies for rectangle queries by storing each body's list and position in the body
 * itself, so taking it out needs no search of the sorted or wide list. add and moved merely mark a
 * body; _refresh, run as a query starts, passes the marked ones to _place, which picks a list or
 * none. When an item shifts, its body's slot must be rewritten too, or a later _take_out would
 * erase another body's entry.
 */
#include "engine/physics/mover_index.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_body_2d.h"

namespace kel {

namespace {

// NOT_INDEXED has to stay 0: PhysicsWorld::_object_changed compares the raw field with 0 to
// recognise an indexed body.
enum Where : uint8_t { NOT_INDEXED, UNPLACED, SORTED, WIDE };

bool finite(const WorldBox& b) {
    return std::isfinite(b.left) && std::isfinite(b.right) && std::isfinite(b.top) && std::isfinite(b.bottom);
}

}  // namespace

void MoverIndex::_set_slot(CollisionObject2D* body, uint8_t where, uint32_t slot) {
    body->_index_where = where;
    body->_index_slot = slot;
}

void MoverIndex::add(PhysicsBody2D* body) {
    if (body->_index_where != NOT_INDEXED) return;
    _set_slot(body, UNPLACED, 0);
    ++_unplaced;
    moved(body);
}

void MoverIndex::remove(CollisionObject2D* body) {
    if (body->_index_where == NOT_INDEXED) return;
    if (body->_index_marked) {
        std::erase_if(_marked, [body](PhysicsBody2D* m) { return static_cast<CollisionObject2D*>(m) == body; });
        body->_index_marked = false;
    }
    _take_out(body);
    // _take_out leaves the body counted as unplaced, so that count is given back here.
    --_unplaced;
    _set_slot(body, NOT_INDEXED, 0);
}

void MoverIndex::moved(PhysicsBody2D* body) {
    if (body->_index_where == NOT_INDEXED || body->_index_marked) return;
    body->_index_marked = true;
    _marked.push_back(body);
}

void MoverIndex::_refresh() {
    if (_marked.empty()) return;
    for (PhysicsBody2D* b : _marked) {
        b->_index_marked = false;
        _place(b);
    }
    _marked.clear();
}

void MoverIndex::_take_out(CollisionObject2D* body) {
    const uint32_t slot = body->_index_slot;
    switch (body->_index_where) {
        case UNPLACED:
            --_unplaced;
            break;
        case SORTED:
            _sorted.erase(_sorted.begin() + std::ptrdiff_t(slot));
            for (size_t i = slot; i < _sorted.size(); ++i) _sorted[i].body->_index_slot = uint32_t(i);
            break;
        case WIDE:
            // The last item fills the gap, so at most one other slot changes; this list has no
            // order to keep.
            _wide[slot] = _wide.back();
            _wide[slot].body->_index_slot = slot;
            _wide.pop_back();
            break;
        default:
            break;
    }
    _set_slot(body, UNPLACED, 0);
    ++_unplaced;
}

size_t MoverIndex::_upper(double x) const {
    // Equal left edges are not beyond x: with lefts 10, 20, 30 and x 20 the answer is 2, so a
    // query still reaches items touching its right edge.
    auto it = std::upper_bound(_sorted.begin(), _sorted.end(), x,
                               [](double v, const Item& item) { return v < item.bounds.left; });
    return size_t(it - _sorted.begin());
}

void MoverIndex::_place(PhysicsBody2D* body) {
    const auto& boxes = body->_world_boxes();
    WorldBox bounds;
    bool any = false;
    for (const WorldBox& b : boxes) {
        bounds = any ? bounds.merged(b) : b;
        any = true;
    }
    uint8_t where = UNPLACED;
    // A width of exactly 256 stays sorted, matching how far back query looks. NaN or infinite
    // edges would spoil the ordering.
    if (any && finite(bounds)) where = bounds.right - bounds.left > MAX_SORTED_WIDTH ? WIDE : SORTED;

    if (where == SORTED && body->_index_where == SORTED) {
        // Still narrow: move it along the sorted list to its new place (a swap or none).
        size_t i = body->_index_slot;
        _sorted[i].bounds = bounds;
        // Compares stored bounds, so marked bodies not yet re-read don't disturb the order. If
        // lefts 10, 20, 30 become 10, 20, 15, one swap gives 10, 15, 20.
        while (i > 0 && _sorted[i - 1].bounds.left > bounds.left) {
            std::swap(_sorted[i - 1], _sorted[i]);
            _sorted[i].body->_index_slot = uint32_t(i);
            --i;
        }
        while (i + 1 < _sorted.size() && _sorted[i + 1].bounds.left < bounds.left) {
            std::swap(_sorted[i + 1], _sorted[i]);
            _sorted[i].body->_index_slot = uint32_t(i);
            ++i;
        }
        body->_index_slot = uint32_t(i);
        return;
    }
    if (where == WIDE && body->_index_where == WIDE) {
        _wide[body->_index_slot].bounds = bounds;
        return;
    }
    _take_out(body);
    if (where == UNPLACED) return;
    --_unplaced;
    if (where == WIDE) {
        _set_slot(body, WIDE, uint32_t(_wide.size()));
        _wide.push_back({bounds, body});
        return;
    }
    const size_t at = _upper(bounds.left);
    _sorted.insert(_sorted.begin() + std::ptrdiff_t(at), Item{bounds, body});
    for (size_t i = at; i < _sorted.size(); ++i) _set_slot(_sorted[i].body, SORTED, uint32_t(i));
}

}  // namespace kel
