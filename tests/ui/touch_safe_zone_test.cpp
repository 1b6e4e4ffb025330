// TouchSafeZone: covered and visible shares of a subject, and whole containment in a control.
#include <gtest/gtest.h>

#include <vector>

#include "ui/touch_safe_zone.h"

namespace kel::test {
namespace {

// The first function measures one exclusion's share of the subject. The second subtracts the
// shares of all exclusions from 1 without merging overlaps and stops at 0: two quarters leave 0.5,
// while 1.0 plus 0.5 leaves 0.0, not -0.5.
TEST(TouchSafeZone, SharesOfASubjectUnderExclusions) {
    struct Case {
        const char* what;
        Rect2 subject;
        std::vector<Rect2> exclusions;
        double covered_by_first;
        double visible;
    };
    const Rect2 S{0, 0, 10, 10};
    // Overlaps S from 5 to 10 on both axes, so 25 of its 100 units of area are covered.
    const Rect2 QUARTER{5, 5, 10, 10};
    const std::vector<Case> cases = {
        {"a quarter", S, {QUARTER}, 0.25, 0.75},
        {"the same exclusion twice counts twice", S, {QUARTER, QUARTER}, 0.25, 0.5},
        {"one and a half times over", S, {Rect2(0, 0, 10, 10), Rect2(0, 0, 5, 10)}, 1.0, 0.0},
        {"touching an edge only", S, {Rect2(10, 0, 5, 10)}, 0.0, 1.0},
        {"touching a corner only", S, {Rect2(10, 10, 5, 5)}, 0.0, 1.0},
        {"a subject of width 0", Rect2(0, 0, 0, 10), {QUARTER}, 0.0, 1.0},
        {"no exclusions", S, {}, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row without exclusions has no first element to measure, so its covered_by_first is
        // not used.
        if (!c.exclusions.empty()) {
            EXPECT_DOUBLE_EQ(TouchSafeZone::screen_rect_intersection_ratio(c.subject, c.exclusions[0]),
                             c.covered_by_first);
        }
        EXPECT_DOUBLE_EQ(TouchSafeZone::visible_ratio_outside_exclusions(c.subject, c.exclusions), c.visible);
    }
}

TEST(TouchSafeZone, ASilhouetteIsInsideOnlyWhenOneControlHoldsAllOfIt) {
    const Rect2 control{100, 200, 40, 40};
    // The match is second in the list, so later controls count too, and equal rectangles show that
    // shared edges are inside.
    EXPECT_TRUE(TouchSafeZone::complete_silhouette_inside_any_control(control, {Rect2(0, 0, 1, 1), control}));
    // One unit too wide: the subject ends at x 141, the control at 140.
    EXPECT_FALSE(TouchSafeZone::complete_silhouette_inside_any_control(Rect2(100, 200, 41, 40), {control}));
    // Two controls that together hold it do not count.
    EXPECT_FALSE(TouchSafeZone::complete_silhouette_inside_any_control(
        Rect2(100, 200, 60, 40), {control, Rect2(140, 200, 40, 40)}));
    EXPECT_FALSE(TouchSafeZone::complete_silhouette_inside_any_control(control, {}));
    EXPECT_STREQ(TouchSafeZone::AUTHORITY, "screen_space_only");
}

}  // namespace
}  // namespace kel::test
