#pragma once
// Countdowns of the stage directors, counted in the physics tick. Ticks are 1/60 s, which no binary
// real holds exactly, so subtracting it n times from a duration of n ticks leaves a remainder of a few
// 1e-16 either side of 0; ending on "<= 0" would then run some countdowns one tick long. A remainder
// within COUNTDOWN_EPSILON counts as run out.
namespace kel {

inline constexpr double COUNTDOWN_EPSILON = 1e-6;

// Whether a remaining time has run out.
inline bool countdown_spent(double remaining) { return remaining <= COUNTDOWN_EPSILON; }

// Counts remaining down by delta (floored at 0); answers true when it has run out.
inline bool count_down(double& remaining, double delta) {
    remaining -= delta;
    if (!countdown_spent(remaining)) return false;
    remaining = 0.0;
    return true;
}

}  // namespace kel
