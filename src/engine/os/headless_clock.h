#pragma once
// HeadlessClock: a clock that moves only when advanced, so tests and the headless driver see exact,
// repeatable times. The monotonic counters start at 0; the Unix time starts where it is set.
#include "engine/os/clock.h"

namespace kel {

class HeadlessClock : public Clock {
public:
    explicit HeadlessClock(int64_t unix_start_msec = 0) : _unix_start_msec(unix_start_msec) {}

    int64_t ticks_msec() const override { return _usec / 1000; }
    int64_t ticks_usec() const override { return _usec; }
    int64_t unix_time_msec() const override { return _unix_start_msec + _usec / 1000; }

    void advance_usec(int64_t usec);
    void advance_msec(int64_t msec) { advance_usec(msec * 1000); }
    // Advances by a frame time in seconds, rounded to the nearest microsecond.
    void advance_seconds(double seconds);
    void set_unix_time_msec(int64_t msec) { _unix_start_msec = msec - _usec / 1000; }

private:
    int64_t _unix_start_msec;
    int64_t _usec = 0;
};

}  // namespace kel
