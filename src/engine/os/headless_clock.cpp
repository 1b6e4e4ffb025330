/*
 * Moves a manually driven clock forward, with seconds converted to microseconds first.
 */
#include "engine/os/headless_clock.h"

#include <cmath>

namespace kel {

void HeadlessClock::advance_usec(int64_t usec) {
    // A monotonic clock never runs backwards.
    if (usec > 0) _usec += usec;
}

void HeadlessClock::advance_seconds(double seconds) {
    if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
    const double usec = std::round(seconds * 1e6);
    // Keeps the cast below within int64_t's range.
    if (usec >= 9.2e18) return;
    advance_usec(int64_t(usec));
}

}  // namespace kel
