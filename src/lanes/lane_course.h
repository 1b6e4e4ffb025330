#pragma once
// What the lane track renderer needs of a course: the screen y of each of the three lanes.
namespace kel {

class LaneCourse {
public:
    virtual ~LaneCourse() = default;
    // Screen y, in pixels, of lane 0, 1 or 2 (top to bottom).
    virtual double lane_y(int lane_index) const = 0;

    // The screen y of a rider at a lane position between 0 and 2: its lane's y when whole, else
    // the blend of the two lanes around it by the fraction.
    double lane_y_at(double lane_position) const;
};

}  // namespace kel
