#pragma once
// StaticGrid: the broad phase over static body shapes, a uniform grid rebuilt whenever a static
// body is added, removed, moved or reshaped. Moving bodies have their own (MoverIndex).
#include <cstdint>
#include <vector>

#include "engine/physics/box_sweep.h"

namespace kel {

class CollisionObject2D;

class StaticGrid {
public:
    struct Entry {
        CollisionObject2D* object;
        uint32_t shape;
        WorldBox box;
    };

    // The finest cell edge, px; larger worlds get coarser cells so the grid stays small.
    static constexpr double CELL_SIZE = 64.0;
    static constexpr int MAX_CELLS = 1 << 16;

    void rebuild(const std::vector<CollisionObject2D*>& objects);
    void mark_dirty() { _dirty = true; }
    bool dirty() const { return _dirty; }

    // Calls fn(entry) once for each shape whose box meets `box` (touching included), in no set order.
    template <class F>
    void query(const WorldBox& box, F&& fn) const {
        if (_entries.empty()) return;
        int x0, y0, x1, y1;
        _cell_range(box, x0, y0, x1, y1);
        if (x0 > x1 || y0 > y1) return;
        if (++_query_id == 0) {
            std::fill(_stamp.begin(), _stamp.end(), 0u);
            _query_id = 1;
        }
        for (int cy = y0; cy <= y1; ++cy) {
            for (int cx = x0; cx <= x1; ++cx) {
                const size_t c = size_t(cy) * size_t(_nx) + size_t(cx);
                for (uint32_t k = _cell_start[c]; k < _cell_start[c + 1]; ++k) {
                    const uint32_t e = _items[k];
                    if (_stamp[e] == _query_id) continue;
                    _stamp[e] = _query_id;
                    if (_entries[e].box.meets(box)) fn(_entries[e]);
                }
            }
        }
    }

    size_t entry_count() const { return _entries.size(); }

private:
    void _cell_range(const WorldBox& b, int& x0, int& y0, int& x1, int& y1) const;

    bool _dirty = true;
    double _cell = CELL_SIZE;
    double _ox = 0.0, _oy = 0.0;
    int _nx = 0, _ny = 0;
    std::vector<Entry> _entries;
    std::vector<uint32_t> _cell_start;
    std::vector<uint32_t> _items;
    mutable std::vector<uint32_t> _stamp;
    mutable uint32_t _query_id = 0;
};

}  // namespace kel
