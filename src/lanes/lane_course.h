#pragma once
// What the lane track renderer needs of a course: the screen y of each of the three lanes.
namespace kel {

class LaneCourse {
public:
    virtual ~LaneCourse() = default;
    // Screen y, in pixels, of lane 0, 1 or 2 (top to bottom).
    virtual double lane_y(int lane_index) const = 0;
};

}  // namespace kel
