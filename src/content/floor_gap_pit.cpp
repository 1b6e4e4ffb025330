/*
 * Answers which side of a gap a grounded root is on and whether a fall counts, using the edges and
 * fall line supplied by the derived pit.
 */
#include "content/floor_gap_pit.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kel {

int FloorGapPit::gap_width() const {
    const Vector2i gap = get_floor_gap_x();
    return int(std::clamp<int64_t>(int64_t(gap.y) - gap.x, std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max()));
}

int FloorGapPit::safe_side_for_grounded_root(double root_x) const {
    const Vector2i gap = get_floor_gap_x();
    // For a gap of 1040 to 1120, x 1040 gives -1, yet accepted_fall includes that same edge.
    if (root_x <= gap.x) return -1;
    if (root_x >= gap.y) return 1;
    return 0;
}

bool FloorGapPit::accepted_fall(Vector2 root, double velocity_y, bool grounded) const {
    const Vector2i gap = get_floor_gap_x();
    return !grounded && velocity_y > 0.0 && gap.x <= root.x && root.x <= gap.y &&
           root.y >= get_fall_minimum_root_y();
}

}  // namespace kel
