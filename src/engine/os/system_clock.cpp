/*
 * Measures ticks on the monotonic steady_clock, so changing the system time never turns them back,
 * and reads Unix time from system_clock. Casts truncate: 1999 microseconds of ticks are 1
 * millisecond.
 */
#include "engine/os/system_clock.h"

namespace kel {

SystemClock::SystemClock() : _start(std::chrono::steady_clock::now()) {}

int64_t SystemClock::ticks_msec() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - _start)
        .count();
}

int64_t SystemClock::ticks_usec() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - _start)
        .count();
}

int64_t SystemClock::unix_time_msec() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace kel
