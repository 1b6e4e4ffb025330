#pragma once
// Times counted tick by tick. A tick is 1/60 s, which no binary real holds exactly, so a length
// built from n ticks (summed up, or taken off a duration) lands a few 1e-16 either side of its exact
// value; compared exactly, a state meant to last n ticks would sometimes last n + 1. Every timed
// state, clock, cooldown, hold and band of the game compares its time through these helpers, which
// count a time within TIME_EPSILON of its mark as there: a timed state ends on the first tick at
// which its time, exactly summed, reaches its length.
#include <algorithm>
#include <cmath>

namespace kel {

inline constexpr double TIME_EPSILON = 1e-6;

// Whether a time counted up has reached a length.
inline bool time_reached(double elapsed, double length) { return elapsed + TIME_EPSILON >= length; }

// Whether a time counted down has run out.
inline bool time_spent(double remaining) { return remaining <= TIME_EPSILON; }

// Whether some of a time counted down is left: the opposite of time_spent.
inline bool time_remains(double remaining) { return !time_spent(remaining); }

// Counts remaining down by delta; once it has run out it is exactly 0 (never below). Answers whether
// it has run out.
inline bool count_down(double& remaining, double delta) {
    remaining -= delta;
    if (!time_spent(remaining)) return false;
    remaining = 0.0;
    return true;
}

// Counts elapsed up by delta toward length; once it has reached the length it is exactly the length
// (never beyond). Answers whether it has reached it.
inline bool count_up(double& elapsed, double delta, double length) {
    elapsed += delta;
    if (!time_reached(elapsed, length)) return false;
    elapsed = std::max(length, 0.0);
    return true;
}

// Whether an amount that grows by rate per second has reached a mark: an amount short of the mark
// by less than TIME_EPSILON's worth of growth counts as there, so a band tied to time begins on the
// tick the exact sums give.
inline bool amount_reached(double amount, double mark, double rate) {
    return amount + std::fabs(rate) * TIME_EPSILON >= mark;
}

// The whole steps of a rate (frames, blinks) that fit in a time, floor(time × rate), with a time
// within TIME_EPSILON of a step's start counted into that step. Works for a time counted up or down.
inline double time_steps(double time, double rate) { return std::floor((time + TIME_EPSILON) * rate); }

}  // namespace kel
