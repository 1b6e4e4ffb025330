// The window loop's pacing on a clock of the test's own: presents one display interval apart
// whatever the frame's work, late frames shown at once without a burst to catch up, vsync trusted
// only while it holds the presents back.
#include "engine/app/frame_pacer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace kel {
namespace {

struct Loop {
    int64_t now = 1'000'000;
    int sleeps = 0;
    int64_t present_takes = 0;  // a present that waits for the display
    std::vector<int64_t> presents;
    FramePacer pacer;

    Loop(double hz, bool vsync)
        : pacer(hz, vsync, [this] { return now; },
                [this](int64_t until) {
                    ++sleeps;
                    EXPECT_GT(until, now);  // asked to wait only for a time still to come
                    now = until;
                }) {}

    // One frame: its work, then the paced present.
    void frame(int64_t work_usec) {
        now += work_usec;
        pacer.before_present();
        now += present_takes;
        presents.push_back(now);
        pacer.after_present();
    }
    std::vector<int64_t> gaps() const {
        std::vector<int64_t> g;
        for (size_t i = 1; i < presents.size(); ++i) g.push_back(presents[i] - presents[i - 1]);
        return g;
    }
};

TEST(FramePacer, TimedPresentsComeOneDisplayIntervalApart) {
    struct Case {
        double hz;
        int64_t interval;
    };
    for (const Case c : {Case{60.0, 16'667}, Case{0.0, 16'667}, Case{120.0, 8'333}, Case{-5.0, 16'667}}) {
        Loop loop(c.hz, false);
        EXPECT_EQ(loop.pacer.interval_usec(), c.interval) << c.hz;
        for (int64_t work : std::initializer_list<int64_t>{1'000, 3'000, 500, c.interval - 100, 2'000}) loop.frame(work);
        EXPECT_EQ(loop.presents.front(), 1'001'000) << "the first frame is shown at once";
        for (int64_t g : loop.gaps()) EXPECT_EQ(g, c.interval) << c.hz;
    }
}

TEST(FramePacer, ALateFrameIsShownAtOnceAndTheCountGoesOnWithoutABurst) {
    Loop loop(60.0, false);
    loop.frame(1'000);  // presented at 1'001'000
    loop.frame(20'000);  // 4 ms after its deadline: at once, no wait
    EXPECT_EQ(loop.presents[1], 1'021'000);
    loop.frame(1'000);  // back on the count: the deadline after the missed one
    EXPECT_EQ(loop.presents[2], 1'001'000 + 2 * 16'667);
    // A hitch of three intervals: shown at once, then counted from there, not rushed.
    loop.frame(50'000);
    const int64_t hitch = loop.presents[3];
    EXPECT_EQ(hitch, loop.presents[2] + 50'000);
    loop.frame(1'000);
    loop.frame(1'000);
    EXPECT_EQ(loop.presents[4], hitch + 16'667);
    EXPECT_EQ(loop.presents[5], hitch + 2 * 16'667);
    // After a pause the next frame is shown at once.
    loop.now += 10'000'000;
    loop.pacer.restart();
    const int sleeps = loop.sleeps;
    loop.frame(1'000);
    EXPECT_EQ(loop.sleeps, sleeps);
    EXPECT_EQ(loop.presents.back(), loop.now);
}

TEST(FramePacer, VsyncIsTrustedWhileItHoldsThePresentsBack) {
    Loop held(60.0, true);
    held.present_takes = 15'000;  // the display's wait
    for (int i = 0; i < 100; ++i) held.frame(1'667);
    EXPECT_EQ(held.sleeps, 0);
    EXPECT_FALSE(held.pacer.timed());

    // A virtual display lets vsync presents through at once: after a run of them, the clock paces.
    Loop loose(60.0, true);
    loose.present_takes = 9'000;  // 11 ms apart: faster than a 60 Hz display
    for (int i = 0; i <= FramePacer::UNPACED_PRESENTS; ++i) loose.frame(2'000);
    EXPECT_EQ(loose.sleeps, 0);
    EXPECT_TRUE(loose.pacer.timed());
    loose.presents.clear();
    loose.present_takes = 0;
    for (int i = 0; i < 10; ++i) loose.frame(2'000);
    for (int64_t g : loose.gaps()) EXPECT_EQ(g, 16'667);
    // An odd quick present under a working vsync does not turn it off.
    Loop mostly(60.0, true);
    for (int i = 0; i < 200; ++i) {
        mostly.present_takes = i % 10 == 0 ? 0 : 14'000;
        mostly.frame(2'000);
    }
    EXPECT_FALSE(mostly.pacer.timed());
}

}  // namespace
}  // namespace kel
