#pragma once
// The motion tolerances the hero's locomotion shares with its stage interface (scripted walks,
// runtime bounds, obstacle sweeps, pushes and telemetry, in player_stage_interface.cpp); the class
// itself is declared in player_controller.h.
#include "engine/math/vector2.h"

namespace kel::player_detail {

// A root-motion step smaller than this is no motion.
constexpr double ROOT_MOTION_EPSILON_PX = 0.0001;
// A horizontal displacement at or below this is not swept against obstacles.
constexpr double SWEEP_EPSILON_PX = 0.000001;
// Squared length below which a request counts as none (slide events, pushes from outside).
constexpr double MOTION_EPSILON_SQUARED = 0.000001;
// A probe whose safe fraction reaches this is no hit.
constexpr double PROBE_HIT_FRACTION = 0.999999;
// Candidate y at most this far below an obstacle's bottom still counts as above it.
constexpr double VERTICAL_BLOCK_SLACK_PX = 0.001;
constexpr double FLOAT_TOLERANCE_PX = 0.00001;
constexpr const char* UNRESOLVED_OBSTACLE_ID = "unresolved_physical_obstacle";

inline Vector2 pair(double a, double b) { return {float(a), float(b)}; }

}  // namespace kel::player_detail
