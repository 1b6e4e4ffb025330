#include "engine/app/frame_pacer.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace kel {

FramePacer::FramePacer(double refresh_hz, bool vsync, Now now, SleepUntil sleep_until)
    : _interval(int64_t(std::llround(1e6 / (refresh_hz > 0.0 && std::isfinite(refresh_hz) ? refresh_hz : DEFAULT_HZ)))),
      _vsync(vsync),
      _now(std::move(now)),
      _sleep_until(std::move(sleep_until)) {}

int64_t FramePacer::steady_now() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void FramePacer::steady_sleep_until(int64_t usec) {
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::microseconds(usec)));
}

void FramePacer::before_present() {
    if (_vsync) return;
    const int64_t now = _now();
    if (_deadline < 0 || now > _deadline + _interval) {
        // The first frame, or one late by more than an interval: present now, count from here.
        _deadline = now;
        return;
    }
    if (now < _deadline) _sleep_until(_deadline);
}

void FramePacer::after_present() {
    const int64_t now = _now();
    if (_vsync && _last_present >= 0) {
        // A display without a vblank to wait for lets vsync presents through at once.
        _fast_presents = (now - _last_present) * 4 < _interval * 3 ? _fast_presents + 1 : 0;
        if (_fast_presents >= UNPACED_PRESENTS) _vsync = false;
    }
    _last_present = now;
    if (!_vsync) _deadline = (_deadline < 0 ? now : _deadline) + _interval;
}

void FramePacer::restart() {
    _deadline = -1;
    _last_present = -1;
    _fast_presents = 0;
}

}  // namespace kel
