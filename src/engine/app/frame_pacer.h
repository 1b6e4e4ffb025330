#pragma once
// FramePacer: paces the windowed loop to the display, so an idle game does not draw hundreds of
// frames a second (a hot phone, a flat battery). Where the renderer presents with vsync, presenting
// itself waits for the display and the pacer only watches that it does; where it does not (or vsync
// turns out not to hold the presents back, as on a virtual display), the pacer waits until the next
// display interval before each present, with a high-resolution sleep and never a busy loop. The
// fixed physics tick does not depend on it: the tree counts ticks from the frame time.
//
// Deadlines follow one another by the display interval; a frame that comes later than a whole
// interval restarts the count from then instead of rushing out frames to catch up.
#include <cstdint>
#include <functional>

namespace kel {

class FramePacer {
public:
    // Monotonic microseconds, and a wait until such a time.
    using Now = std::function<int64_t()>;
    using SleepUntil = std::function<void(int64_t)>;

    static constexpr double DEFAULT_HZ = 60.0;
    // This many presents in a row, each less than three quarters of an interval after the one
    // before, mean vsync is not holding them back.
    static constexpr int UNPACED_PRESENTS = 30;

    // refresh_hz <= 0 (unknown) counts as DEFAULT_HZ.
    FramePacer(double refresh_hz, bool vsync, Now now = steady_now, SleepUntil sleep_until = steady_sleep_until);

    // Before presenting: waits for the frame's deadline unless vsync paces the presents.
    void before_present();
    // After presenting: notes the time; watches that vsync keeps the presents apart.
    void after_present();
    // After a pause or focus change: the next frame presents at once and the count starts afresh.
    void restart();

    bool timed() const { return !_vsync; }  // waiting by the clock
    int64_t interval_usec() const { return _interval; }
    int64_t last_present_usec() const { return _last_present; }

    static int64_t steady_now();
    static void steady_sleep_until(int64_t usec);

private:
    int64_t _interval;
    bool _vsync;
    Now _now;
    SleepUntil _sleep_until;
    int64_t _deadline = -1;  // the next present's time; -1: none yet
    int64_t _last_present = -1;
    int _fast_presents = 0;
};

}  // namespace kel
