#pragma once
// MoverIndex: the broad phase over moving bodies. Each body's bounds (the union of its shapes'
// world boxes) are kept sorted by their left edge, so a query looks only at the bodies whose left
// edge lies within one body width of the queried box. Bodies wider than MAX_SORTED_WIDTH (a boss, a
// long moving platform) sit in a short side list that every query checks.
//
// Movers move all the time, so a body that moved is only marked; the marked bodies are re-read
// when the next query starts. A move is a few pixels, so re-sorting one is a swap or none.
#include <cstdint>
#include <vector>

#include "engine/physics/box_sweep.h"

namespace kel {

class CollisionObject2D;
class PhysicsBody2D;

class MoverIndex {
public:
    static constexpr double MAX_SORTED_WIDTH = 256.0;

    void add(PhysicsBody2D* body);
    // Safe from the body's destructor: reads nothing of the body but its index fields.
    void remove(CollisionObject2D* body);
    // The body's shapes or root changed: re-read it before the next query.
    void moved(PhysicsBody2D* body);

    // Calls fn(body) once for each body whose bounds meet `box` (touching included), in no set order.
    template <class F>
    void query(const WorldBox& box, F&& fn) {
        _refresh();
        // The first item whose left edge lies beyond the box, then back while one could still reach.
        size_t hi = _upper(box.right);
        const double reach = box.left - MAX_SORTED_WIDTH;
        while (hi-- > 0) {
            const Item& it = _sorted[hi];
            if (it.bounds.left < reach) break;
            if (it.bounds.meets(box)) fn(it.body);
        }
        for (const Item& it : _wide)
            if (it.bounds.meets(box)) fn(it.body);
    }

    size_t size() const { return _sorted.size() + _wide.size() + _unplaced; }

private:
    struct Item {
        WorldBox bounds;
        PhysicsBody2D* body;
    };
    void _refresh();
    void _place(PhysicsBody2D* body);
    void _take_out(CollisionObject2D* body);
    size_t _upper(double x) const;
    static void _set_slot(CollisionObject2D* body, uint8_t where, uint32_t slot);

    std::vector<Item> _sorted;              // by bounds.left
    std::vector<Item> _wide;                // no order
    std::vector<PhysicsBody2D*> _marked;    // to re-read, each once
    size_t _unplaced = 0;                   // indexed bodies without finite bounds (no shapes)
};

}  // namespace kel
