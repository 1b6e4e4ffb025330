#pragma once
// Countdowns of the stage directors, counted in the physics tick: the shared tick-time rules, under
// the names the directors use. A remainder within COUNTDOWN_EPSILON counts as run out.
#include "engine/core/tick_time.h"

namespace kel {

inline constexpr double COUNTDOWN_EPSILON = TIME_EPSILON;

// Whether a remaining time has run out.
inline bool countdown_spent(double remaining) { return time_spent(remaining); }

}  // namespace kel
