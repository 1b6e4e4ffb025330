/*
 * Checks the numeric helpers, Rect2 and Value with fixed inputs, mainly at the edges: halves,
 * limits, shared borders, negative operands and mixed kinds. The tests share no state and can run
 * in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/value.h"
#include "engine/math/math_util.h"
#include "engine/math/rect2.h"

namespace kel {
namespace {

TEST(Rounding, HalfAwayFromZero) {
    struct Case {
        double in, out;
    };
    for (Case c :
         {Case{2.5, 3}, {-2.5, -3}, {-0.5, -1}, {0.5, 1}, {5659.9995, 5660}, {5659.5, 5660}, {1.49, 1}}) {
        EXPECT_EQ(round_half_away(c.in), c.out) << c.in;
    }
}

TEST(Trunc, RefusesWhatDoesNotFit) {
    EXPECT_EQ(trunc_to_int64(2.9, -1), 2);
    EXPECT_EQ(trunc_to_int64(-2.9, -1), -2);
    EXPECT_EQ(trunc_to_int64(1e300, -1), -1);
    EXPECT_EQ(trunc_to_int64(NAN, -1), -1);
    EXPECT_EQ(trunc_to_int64(INFINITY, -1), -1);
    // This is 2^63, one more than the largest int64_t, so it gives the fallback; values that do
    // not fit are not clamped here.
    EXPECT_EQ(trunc_to_int64(9223372036854775808.0, -1), -1);
}

TEST(ApproxEqual, ScalesWithTheReference) {
    EXPECT_TRUE(approx_equal(0.0, 0.000009));
    // The tolerance is 0.00001 near zero and the comparison is strict, so a difference of exactly
    // that much fails. At 1000 it grows to 0.01.
    EXPECT_FALSE(approx_equal(0.0, 0.00001));
    EXPECT_TRUE(approx_equal(1000.0, 1000.009));
    EXPECT_FALSE(approx_equal(1000.0, 1000.011));
}

TEST(Rect2, OverlapMeetIntersectMerge) {
    const Rect2 a(0, 0, 10, 10);
    const Rect2 touching(10, 0, 5, 5);
    const Rect2 corner(10, 10, 5, 5);
    const Rect2 inside(2, 3, 4, 4);
    EXPECT_FALSE(a.overlaps(touching));
    // Sharing an edge or just a corner counts as meeting but not as overlapping.
    EXPECT_TRUE(a.meets(touching));
    EXPECT_FALSE(a.overlaps(corner));
    EXPECT_TRUE(a.meets(corner));
    EXPECT_TRUE(a.overlaps(inside));
    EXPECT_EQ(a.intersection(Rect2(5, 5, 10, 10)), Rect2(5, 5, 5, 5));
    // x runs from 0 to 21 and y from -5 to 10, hence the size 21 by 15.
    EXPECT_EQ(a.merge(Rect2(20, -5, 1, 1)), Rect2(0, -5, 21, 15));
    EXPECT_TRUE(a.encloses(Rect2(0, 0, 10, 10)));
    EXPECT_FALSE(Rect2(0, 0, 0, 5).has_area());
}

TEST(Modulo, NonNegativeForNegativeLeftSide) {
    EXPECT_DOUBLE_EQ(fposmod(-1.0, 3.0), 2.0);
    EXPECT_EQ(posmod(-1, 3), 2);
    EXPECT_EQ(sign(0.0), 0);
    EXPECT_EQ(sign(-3), -1);
}

TEST(Value, KindsAndComparisons) {
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_NE(Value(true), Value(1));
    EXPECT_FALSE(Value(true).is_number());
    // A bool is not converted to 1.0; the fallback comes back.
    EXPECT_EQ(Value(true).as_real(-1.0), -1.0);
    EXPECT_EQ(Value(2.5).as_int(-1), -1);  // a fraction is not a whole number
    Dict d{{"b", 1}, {"a", 2}};
    d.set("b", 3);
    EXPECT_EQ(d.entries().front().first, "b");  // replacing keeps the key's place
    Value copy = Value(d);
    copy.dict_ptr()->set("c", 4);
    EXPECT_EQ(d.size(), 2u);  // deep copy
}

}  // namespace
}  // namespace kel
