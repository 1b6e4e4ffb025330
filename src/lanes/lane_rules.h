#pragma once
// Small rules shared by the lane course records: the stable id rule, the two records' own
// approximate equalities, and the slot and distance keys.
#include <string>
#include <string_view>

namespace kel::lanes {

constexpr int LANE_COUNT = 3;

// The longest run step a lane director takes in one frame update; time beyond it is dropped.
constexpr double MAX_RUN_STEP_SECONDS = 0.1;

// A speed that crosses the whole course in one run step cannot be meant (every prize and hazard
// would pass unseen, and the run's own checks would run out of order): its sentence, else empty.
// Only for a speed and a course length that are finite and positive.
std::string course_overrun_error(double speed, double course_length);

// Not empty, lower case, a letter a-z first, then a-z, 0-9 and underscores.
bool is_stable_id(std::string_view id);

// Prize rows of the bonus course: equal, or closer than max(1e-5, 1e-5 * |later|).
bool approx_equal_by_later(double earlier, double later);
// Gauntlet course: equal, or closer than max(1e-5, 1e-5 * |first|).
bool approx_equal_by_first(double first, double second);
// Magnitude below 1e-5.
bool approx_zero(double x);

// "%.3f:%d" (960 in lane 2 gives "960.000:2").
std::string slot_key(double distance, int lane_index);
// "%.3f" (960 gives "960.000").
std::string distance_key(double distance);

}  // namespace kel::lanes
