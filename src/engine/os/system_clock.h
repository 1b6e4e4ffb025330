#pragma once
// SystemClock: the real clocks (steady_clock since construction, system_clock for Unix time).
#include <chrono>

#include "engine/os/clock.h"

namespace kel {

class SystemClock : public Clock {
public:
    SystemClock();
    int64_t ticks_msec() const override;
    int64_t ticks_usec() const override;
    int64_t unix_time_msec() const override;

private:
    std::chrono::steady_clock::time_point _start;
};

}  // namespace kel
