// The shared rules of times counted tick by tick: a length of n ticks at 60 a second is reached on
// the n-th tick whether the ticks are summed up or taken off it, and bands of a rate (frames,
// blinks, amounts that grow with time) begin on the tick the exact arithmetic gives.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_tree.h"
#include "engine/core/tick_time.h"

namespace kel {
namespace {

constexpr double TICK = SceneTree::TICK_SECONDS;

TEST(TickTime, ALengthIsReachedOnItsExactTickCountedUpOrDown) {
    // Lengths whose ticks do not add up exactly in binary (0.45 s summed is 0.44999999999999996),
    // and some that fall between ticks (0.12 s is 7.2 ticks: the 8th).
    const struct {
        double seconds;
        int tick;
    } cases[] = {{0.1, 6},  {0.12, 8},  {0.2, 12},  {0.3, 18},   {0.45, 27},   {0.5, 30},
                 {0.55, 33}, {0.85, 51}, {1.2, 72}, {1.55, 93}, {1.8, 108}, {1.82, 110}, {2.2, 132}, {5.0, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        double elapsed = 0.0, remaining = c.seconds, clock = 0.0;
        int up = 0, down = 0, counted = 0;
        for (int t = 1; t <= 400 && !(up && down && counted); ++t) {
            elapsed += TICK;
            if (!up && time_reached(elapsed, c.seconds)) up = t;
            if (!down && count_down(remaining, TICK)) down = t;
            if (!counted && count_up(clock, TICK, c.seconds)) counted = t;
        }
        EXPECT_EQ(up, c.tick);
        EXPECT_EQ(down, c.tick);
        EXPECT_EQ(counted, c.tick);
        EXPECT_EQ(remaining, 0.0) << "a spent countdown is exactly 0";
        EXPECT_EQ(clock, c.seconds) << "a reached clock is exactly its length";
    }
}

TEST(TickTime, SpentAndRemainingAreOppositesAtTheTolerance) {
    EXPECT_TRUE(time_spent(0.0));
    EXPECT_TRUE(time_spent(-0.5));
    EXPECT_TRUE(time_spent(TIME_EPSILON));
    EXPECT_FALSE(time_spent(2 * TIME_EPSILON));
    EXPECT_TRUE(time_remains(2 * TIME_EPSILON));
    EXPECT_FALSE(time_remains(1e-16));
    // A countdown of nothing is spent at once; a zero step leaves a live one alone.
    double none = 0.0, some = 0.3;
    EXPECT_TRUE(count_down(none, TICK));
    EXPECT_FALSE(count_down(some, 0.0));
    EXPECT_EQ(some, 0.3);
}

TEST(TickTime, BandsOfARateBeginOnTheirExactTick) {
    // Steps of 12 a second over a time summed tick by tick: a new step every 5 ticks, the 5th tick
    // included (5 × 1/60 × 12 is 1, summed it is a hair below).
    double elapsed = 0.0;
    for (int t = 0; t <= 60; ++t, elapsed += TICK) EXPECT_EQ(time_steps(elapsed, 12.0), double(t / 5)) << "tick " << t;
    // A countdown's remainder: 0.1 s of flash less 3 ticks is 0.05 s, two whole fortieths.
    double flash = 0.1;
    for (int i = 0; i < 3; ++i) count_down(flash, TICK);
    EXPECT_EQ(time_steps(flash, 40.0), 2.0);
    // An amount growing at 42 a second: 14 is reached on the 20th tick (20 × 0.7), not the 21st.
    double depth = 0.0;
    int reached = 0;
    for (int t = 1; t <= 30 && !reached; ++t) {
        depth += 42.0 * TICK;
        if (amount_reached(depth, 14.0, 42.0)) reached = t;
    }
    EXPECT_EQ(reached, 20);
    EXPECT_FALSE(amount_reached(13.99, 14.0, 42.0));
}

}  // namespace
}  // namespace kel
