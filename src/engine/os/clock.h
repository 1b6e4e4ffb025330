#pragma once
// Clock: the process's time sources behind one injectable interface.
//   ticks_msec()      monotonic milliseconds (keeps running while the game is held)
//   ticks_usec()      monotonic microseconds (callers take it modulo 1 000 000)
//   unix_time_msec()  wall-clock Unix time in milliseconds (exceeds 32 bits)
#include <cstdint>

namespace kel {

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t ticks_msec() const = 0;
    virtual int64_t ticks_usec() const = 0;
    virtual int64_t unix_time_msec() const = 0;
};

}  // namespace kel
