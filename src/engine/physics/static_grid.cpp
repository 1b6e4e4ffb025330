/*
 * Sorts static shapes' boxes into uniform cells. rebuild() copies each finite box, fits the grid
 * to their union and packs the entry indices of all cells into one array. query() then walks the
 * cells a box covers. Both use _cell_range(), so a box is looked up by the same rounding that
 * stored it.
 */
#include "engine/physics/static_grid.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collision_object_2d.h"

namespace kel {

void StaticGrid::_cell_range(const WorldBox& b, int& x0, int& y0, int& x1, int& y1) const {
    // Clamped to the grid: a box beyond the grid's edge reaches the border cells, which hold
    // everything up to the world's extent.
    auto cell = [this](double v, double o, int n) {
        // With origin -100 and 64 px cells, 30 falls in floor(130 / 64) = cell 2. Limits are
        // tested as doubles, before a huge value could overflow the int cast.
        const double c = std::floor((v - o) / _cell);
        if (!(c >= 0.0)) return 0;  // NaN and negatives
        return c >= double(n - 1) ? n - 1 : int(c);
    };
    x0 = cell(b.left, _ox, _nx);
    x1 = cell(b.right, _ox, _nx);
    y0 = cell(b.top, _oy, _ny);
    y1 = cell(b.bottom, _oy, _ny);
}

void StaticGrid::rebuild(const std::vector<CollisionObject2D*>& objects) {
    _dirty = false;
    _entries.clear();
    for (CollisionObject2D* o : objects) {
        const auto& boxes = o->_world_boxes();
        for (size_t i = 0; i < boxes.size(); ++i) {
            const WorldBox& b = boxes[i];
            // Shapes with non-finite edges can never be met; keep them out of the grid.
            if (!std::isfinite(b.left) || !std::isfinite(b.right) || !std::isfinite(b.top) ||
                !std::isfinite(b.bottom))
                continue;
            // The index is the position in _world_boxes(), so skipped shapes do not renumber later
            // ones.
            _entries.push_back({o, uint32_t(i), b});
        }
    }
    // Stamps start at 0 and query() raises the id before comparing, so no entry looks visited yet.
    _stamp.assign(_entries.size(), 0u);
    _query_id = 0;
    if (_entries.empty()) {
        _nx = _ny = 0;
        _cell_start.assign(1, 0);
        _items.clear();
        return;
    }
    WorldBox ext = _entries[0].box;
    for (const Entry& e : _entries) ext = ext.merged(e.box);
    _ox = ext.left;
    _oy = ext.top;
    _cell = CELL_SIZE;
    auto dims = [&](int& nx, int& ny) {
        nx = int(std::min(1.0e6, std::floor((ext.right - ext.left) / _cell))) + 1;
        ny = int(std::min(1.0e6, std::floor((ext.bottom - ext.top) / _cell))) + 1;
    };
    dims(_nx, _ny);
    // A 100000 px square world needs 1563 cells a side at 64 px; doubling stops at 512 px with 196
    // x 196 = 38416.
    while (double(_nx) * double(_ny) > double(MAX_CELLS)) {
        _cell *= 2.0;
        dims(_nx, _ny);
    }
    const size_t ncells = size_t(_nx) * size_t(_ny);
    _cell_start.assign(ncells + 1, 0);
    for (const Entry& e : _entries) {
        int x0, y0, x1, y1;
        _cell_range(e.box, x0, y0, x1, y1);
        for (int cy = y0; cy <= y1; ++cy)
            for (int cx = x0; cx <= x1; ++cx) ++_cell_start[size_t(cy) * size_t(_nx) + size_t(cx) + 1];
    }
    // Counts sit one slot late, so summing gives start offsets: cells holding 2, 0 and 1 entries
    // give 0, 2, 2, 3.
    for (size_t c = 0; c < ncells; ++c) _cell_start[c + 1] += _cell_start[c];
    _items.assign(_cell_start[ncells], 0);
    std::vector<uint32_t> fill(_cell_start.begin(), _cell_start.end() - 1);
    for (uint32_t idx = 0; idx < _entries.size(); ++idx) {
        int x0, y0, x1, y1;
        _cell_range(_entries[idx].box, x0, y0, x1, y1);
        for (int cy = y0; cy <= y1; ++cy)
            for (int cx = x0; cx <= x1; ++cx) _items[fill[size_t(cy) * size_t(_nx) + size_t(cx)]++] = idx;
    }
}

}  // namespace kel
