/*
 * Checks sweep_box, which moves one axis-aligned box by (mx, my) and reports where it first meets
 * a fixed box, and the overlap tests that share its tolerance. A parameterized test runs a table
 * of moves against FIXED and compares contact time, axis and normal sign. Two plain tests cover
 * the tolerance itself: 0.005 of depth has to count as touching, not as being inside.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/physics/box_sweep.h"

namespace kel {
namespace {

// Fixed box: x 100..200, y 100..200.
const WorldBox FIXED{100, 100, 200, 200};

// time is the fraction of the motion done at contact, axis is 0 for x and 1 for y, and normal_sign
// is -1 when the normal points left or up. With hit false the last three are not compared.
struct SweepCase {
    const char* what;
    WorldBox moving;
    double mx, my;
    bool hit;
    double time;  // when hit
    int axis;
    int normal_sign;
    friend std::ostream& operator<<(std::ostream& o, const SweepCase& c) { return o << c.what; }
};

class BoxSweepTable : public ::testing::TestWithParam<SweepCase> {};

TEST_P(BoxSweepTable, ContactTimeAxisAndNormal) {
    const SweepCase& c = GetParam();
    const auto h = sweep_box(c.moving, c.mx, c.my, FIXED);
    ASSERT_EQ(h.has_value(), c.hit) << c.what;
    // h is empty here, so reading it below would be undefined behavior.
    if (!c.hit) return;
    EXPECT_DOUBLE_EQ(h->time, c.time) << c.what;
    EXPECT_EQ(h->axis, c.axis) << c.what;
    EXPECT_EQ(h->normal_sign, c.normal_sign) << c.what;
}

// From the left, the right edge at 80 has 20 to go to the face at 100; 20 of 40 gives time 0.5. In
// "diagonal, wall first" the y ranges already overlap, so x alone decides: 10 of 20, axis 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoxSweepTable,
    ::testing::Values(
        SweepCase{"approach from the left", {40, 120, 80, 160}, 40, 0, true, 0.5, 0, -1},
        SweepCase{"approach from the right", {220, 120, 260, 160}, -40, 0, true, 0.5, 0, 1},
        SweepCase{"fall onto the top", {120, 40, 160, 90}, 0, 20, true, 0.5, 1, -1},
        SweepCase{"rise into the bottom", {120, 210, 160, 250}, 0, -20, true, 0.5, 1, 1},
        SweepCase{"resting on top, sliding along", {120, 60, 160, 100}, 30, 0, false, 0, 0, 0},
        SweepCase{"resting on top, pressing down", {120, 60, 160, 100}, 0, 5, true, 0.0, 1, -1},
        SweepCase{"sunk 0.005 into the top still slides", {120, 60.005, 160, 100.005}, 30, 0, false, 0, 0, 0},
        SweepCase{
            "sunk 0.005 into the top, pressing down", {120, 60.005, 160, 100.005}, 0, 5, true, 0.0, 1, -1},
        SweepCase{"touching the left face, moving away", {60, 120, 100, 160}, -10, 0, false, 0, 0, 0},
        SweepCase{"passing beside", {40, 20, 80, 60}, 200, 0, false, 0, 0, 0},
        SweepCase{"ends exactly touching", {40, 120, 80, 160}, 20, 0, false, 0, 0, 0},
        SweepCase{"ends 0.005 inside: still touching", {40, 120, 80, 160}, 20.005, 0, false, 0, 0, 0},
        SweepCase{"grazes a corner by 0.005: no overlap", {40, 40, 80, 100.005}, 100, 0, false, 0, 0, 0},
        SweepCase{"diagonal onto the exact corner lands (vertical wins)",
                  {60, 60, 100, 100},
                  20,
                  20,
                  true,
                  0.0,
                  1,
                  -1},
        SweepCase{"diagonal, wall first", {50, 110, 90, 150}, 20, 40, true, 0.5, 0, -1},
        SweepCase{"no motion", {40, 120, 80, 160}, 0, 0, false, 0, 0, 0}));

TEST(BoxSweep, DeepOverlapUsesTheTouchingTolerance) {
    EXPECT_TRUE(WorldBox({150, 150, 250, 250}).overlaps_deeply(FIXED));
    EXPECT_FALSE(WorldBox({199.995, 150, 250, 250}).overlaps_deeply(FIXED));  // 0.005 wide: touching
    EXPECT_FALSE(WorldBox({200, 150, 250, 250}).overlaps_deeply(FIXED));
    EXPECT_TRUE(WorldBox({199.995, 150, 250, 250}).overlaps(FIXED));  // but a positive-area overlap
}

TEST(BoxSweep, BoxesThinnerThanTwiceTheToleranceCannotBeEntered) {
    // The mover's right edge goes from 80 to 180, right across the sliver, and still no hit is
    // reported.
    const WorldBox sliver{100, 100, 100.015, 200};
    EXPECT_FALSE(sweep_box({40, 120, 80, 160}, 100, 0, sliver).has_value());
}

}  // namespace
}  // namespace kel
