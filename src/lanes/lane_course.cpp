/*
 * Turns a fractional lane position into a screen y by blending linearly between the two
 * neighbouring lanes.
 */
#include "lanes/lane_course.h"

#include <algorithm>
#include <cmath>

namespace kel {

double LaneCourse::lane_y_at(double lane_position) const {
    const int below = std::clamp(int(std::floor(lane_position)), 0, 2);
    const int above = std::clamp(int(std::ceil(lane_position)), 0, 2);
    if (below == above) return lane_y(below);
    // At position 1.25 this gives lane 1's y plus a quarter of the gap to lane 2.
    return lane_y(below) + (lane_y(above) - lane_y(below)) * (lane_position - below);
}

}  // namespace kel
