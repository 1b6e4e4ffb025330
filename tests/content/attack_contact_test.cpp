// Hit geometry: shape sampling and placement, hurt regions, swept contact and contact resolution.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "content/contact_policy.h"
#include "content/hurt_region.h"
#include "content_builders.h"
#include "engine/core/log.h"

namespace kel {
namespace {

using test::violation_of;

// The checks run inside this helper, so a failure is reported at these lines and not at the
// calling test.
void expect_rect(const Rect2& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.position.x, x, 1e-4);
    EXPECT_NEAR(r.position.y, y, 1e-4);
    EXPECT_NEAR(r.size.x, w, 1e-4);
    EXPECT_NEAR(r.size.y, h, 1e-4);
}

// Uses the keys that HurtRegion::entry writes, so resolve_contact can read a list built by hand.
Value entry(const char* id, Rect2 rect) { return Dict{{"id", id}, {"landmark", "chest"}, {"rect", rect}}; }

// Facing right puts the centre at 100 + 40 = 140 and the left edge at 120; facing left gives 60
// and 40. Facing leaves y alone: the top is 704 - 50 - 10 = 644 both times.
TEST(AttackShapeGeometry, WorldRectMirrorsTheCentreWithFacing) {
    auto shape = test::make_shape("s", {40, -50}, {20, 10});
    expect_rect(shape->world_rect({100, 704}, true, 0.0), 120, 644, 40, 20);
    expect_rect(shape->world_rect({100, 704}, false, 0.0), 40, 644, 40, 20);
}

// The two lists keep separate time grids. At 0.2 the centre is on its last sample while the half
// extents are halfway from 0.1 to 0.3, so their y is 20. Times outside a list hold the nearest
// end.
TEST(AttackShapeGeometry, SamplesInterpolateBetweenTimesAndHoldTheEnds) {
    AttackShape shape = *test::make_shape();
    shape.center_samples = {{0.1f, 10.0f, -40.0f}, {0.2f, 30.0f, -60.0f}};
    shape.half_extents_samples = {{0.0f, 10.0f, 10.0f}, {0.1f, 20.0f, 10.0f}, {0.3f, 20.0f, 30.0f}};
    EXPECT_EQ(shape.sample_center(0.0), Vector2(10, -40));
    EXPECT_NEAR(shape.sample_center(0.15).x, 20.0f, 1e-4);
    EXPECT_NEAR(shape.sample_center(0.15).y, -50.0f, 1e-4);
    EXPECT_EQ(shape.sample_center(0.5), Vector2(30, -60));
    EXPECT_NEAR(shape.sample_half_extents(0.05).x, 15.0f, 1e-4);
    EXPECT_NEAR(shape.sample_half_extents(0.2).y, 20.0f, 1e-4);
}

TEST(AttackShapeGeometry, SamplingAnEmptyListIsABrokenContract) {
    AttackShape shape;
    EXPECT_EQ(violation_of([&] { shape.sample_center(0.0); }), "AttackShape samples required");
    // In this mode a broken contract is logged and the call still returns, so it needs a defined
    // result: a zero vector.
    ContractModeScope lenient(ContractMode::CONTINUE);
    LogCapture log;
    EXPECT_EQ(shape.sample_half_extents(0.0), Vector2());
    EXPECT_TRUE(log.has_error("AttackShape samples required"));
}

// Without the flag both facings put the centre at 100 + 10 = 110 and the left edge at 105. With
// it, facing left gives 90 and 85, and entry must carry the rectangle for the facing it was given.
TEST(HurtRegionGeometry, MirrorsOnlyWhenAsked) {
    auto region = test::make_region("torso", {10, -40}, {5, 20});
    expect_rect(region->world_rect({100, 704}, true), 105, 644, 10, 40);
    expect_rect(region->world_rect({100, 704}, false), 105, 644, 10, 40);
    region->mirror_with_facing = true;
    expect_rect(region->world_rect({100, 704}, false), 85, 644, 10, 40);
    const Dict e = region->entry({100, 704}, false);
    EXPECT_EQ(e.get("id", {}).as_text(), "torso");
    EXPECT_EQ(e.get("landmark", {}).as_text(), "chest");
    EXPECT_EQ(e.get("rect", {}).as_rect2(), region->world_rect({100, 704}, false));
}

// The 40 px move is cut into 40 steps. At step 10 the right edge is at 20 and merely touches; at
// step 11 it is at 21, so the sample is 11 / 40 = 0.275. The contact point is the middle of the
// overlap, x 20 to 21 and y 0 to 10. The end rectangle starts at 40, past the target, so the end
// position alone would miss.
TEST(SweptContact, FindsTheFirstTouchingStep) {
    auto shape = test::make_shape();
    auto hit = shape->swept_contact({0, 0, 10, 10}, {40, 0, 10, 10}, {20, 0, 5, 10});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->sample, 0.275, 1e-6);
    expect_rect(hit->shape_rect, 11, 0, 10, 10);
    EXPECT_NEAR(hit->point.x, 20.5f, 1e-4);
    EXPECT_NEAR(hit->point.y, 5.0f, 1e-4);
}

// Overlap needs a positive width and height. In the last case the sweep crosses the target's x
// range, but the shape ends at y 10 where the target starts, so the overlap has no height.
TEST(SweptContact, TouchingEdgesNeverCount) {
    auto shape = test::make_shape();
    // The current rectangle ends exactly where the hurt rectangle starts.
    EXPECT_FALSE(shape->swept_contact({0, 0, 10, 10}, {10, 0, 10, 10}, {20, 0, 5, 10}));
    // Sharing only a corner.
    EXPECT_FALSE(shape->swept_contact({0, 0, 10, 10}, {10, 10, 10, 10}, {20, 20, 5, 5}));
    // Passing right by along an edge for the whole sweep.
    EXPECT_FALSE(shape->swept_contact({0, 0, 10, 10}, {60, 0, 10, 10}, {20, 10, 10, 10}));
}

// An overlap at the end position takes precedence over the path: the sample is 1.0 even though the
// right edge passes 20 earlier in the move. A previous rectangle without area stands for no
// earlier position, so the jump to x 40 is not swept and misses.
TEST(SweptContact, CurrentOverlapAnswersAtOnceAndNoPreviousAreaMeansNoSweep) {
    auto shape = test::make_shape();
    auto hit = shape->swept_contact({0, 0, 10, 10}, {18, 0, 10, 10}, {20, 0, 5, 10});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->sample, 1.0);
    expect_rect(hit->shape_rect, 18, 0, 10, 10);
    EXPECT_FALSE(shape->swept_contact({0, 0, 0, 0}, {40, 0, 10, 10}, {20, 0, 5, 10}));
}

TEST(SweptContact, StepCountFollowsTheTravelWithinBounds) {
    auto shape = test::make_shape();
    // Below one pixel of travel: one step, the current rectangle itself. The hurt rectangle ends at
    // x 0.3, so any sample before the end of the 0.5 px move (x 0.25 at two steps) would touch it.
    EXPECT_FALSE(shape->swept_contact({0, 0, 10, 10}, {0.5f, 0, 10, 10}, {-5, 0, 5.3f, 10}));
    // 1000 px of travel: 256 steps, so the first touching sample lies on a 1/256 grid.
    auto hit = shape->swept_contact({0, 0, 10, 10}, {1000, 0, 10, 10}, {500, 0, 4, 10});
    // Without the cap, one step per pixel would first touch at 491 / 1000 = 0.491, and the
    // tolerance tells that from 0.4922. Step 125 leaves the right edge at about 498.3, short of
    // the target.
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->sample, 126.0 / 256.0, 1e-6);  // x 492.2: the first sample whose right edge passes 500
}

// A default policy looks at the end position alone, so the move from 0 to 40 misses the target at
// 20. At x 16 the shape covers the target's whole width, so the contact point is its middle, 22.5.
TEST(ContactResolution, CurrentFrameIgnoresThePath) {
    auto shape = test::make_shape();
    ContactPolicy policy;
    List regions{entry("torso", {20, 0, 5, 10})};
    EXPECT_FALSE(policy.resolve_contact(*shape, {0, 0, 10, 10}, {40, 0, 10, 10}, regions));
    auto hit = policy.resolve_contact(*shape, {0, 0, 10, 10}, {16, 0, 10, 10}, regions);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->hurtbox_id, "torso");
    EXPECT_EQ(hit->sample, 1.0);
    expect_rect(hit->hurt_rect, 20, 0, 5, 10);
    EXPECT_NEAR(hit->point.x, 22.5f, 1e-4);
}

TEST(ContactResolution, SweptModeCatchesWhatPassedThrough) {
    auto shape = test::make_shape();
    auto policy = test::make_policy(ContactPolicy::MODE_SWEPT);
    List regions{entry("torso", {20, 0, 5, 10})};
    auto hit = policy->resolve_contact(*shape, {0, 0, 10, 10}, {40, 0, 10, 10}, regions);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->sample, 0.275, 1e-6);
    EXPECT_EQ(hit->hurtbox_id, "torso");
    // Without a previous rectangle, swept behaves like current_frame.
    EXPECT_FALSE(policy->resolve_contact(*shape, Rect2(), {40, 0, 10, 10}, regions));
}

// The first three entries have no rectangle or one without height. Of the two that overlap, the
// deep one covers the shape completely, yet the shallow one is listed first and wins: the order of
// the list sets the priority.
TEST(ContactResolution, FirstListedEntryWinsAndBrokenEntriesAreSkipped) {
    auto shape = test::make_shape();
    ContactPolicy policy;
    const Rect2 current{0, 0, 40, 40};
    List regions{
        Dict{{"id", "no_rect"}},           entry("flat", {0, 0, 10, 0}),  Value(7),
        entry("shallow", {35, 0, 10, 10}), entry("deep", {0, 0, 40, 40}),
    };
    auto hit = policy.resolve_contact(*shape, Rect2(), current, regions);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->hurtbox_id, "shallow");
    // A missing id does not void the hit; the result carries an empty one.
    List anonymous{Dict{{"rect", Rect2(0, 0, 5, 5)}}};
    hit = policy.resolve_contact(*shape, Rect2(), current, anonymous);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->hurtbox_id, "");
}

TEST(ContactResolution, BroadPathEnclosesOnlyWhenSwept) {
    ContactPolicy current;
    auto swept = test::make_policy(ContactPolicy::MODE_SWEPT);
    const Rect2 prev{0, 0, 10, 10}, cur{40, 5, 10, 10};
    EXPECT_EQ(current.broad_path_rect(prev, cur), cur);
    EXPECT_EQ(swept->broad_path_rect(prev, cur), Rect2(0, 0, 50, 15));
    // Joining the empty rectangle at the origin would stretch the result to (0, 0, 50, 15), so it
    // must be left out.
    EXPECT_EQ(swept->broad_path_rect(Rect2(), cur), cur);
}

TEST(HitGeometryValidation, ShapeRulesInOrder) {
    struct Case {
        std::function<void(AttackShape&)> spoil;
        const char* sentence;
    };
    const Case cases[] = {
        {[](AttackShape& s) { s.socket_id.clear(); },
         "AttackShape shape_id, socket_id and visual_contact_landmark required"},
        {[](AttackShape& s) { s.center_samples.clear(); },
         "AttackShape center and half extents samples required"},
        {[](AttackShape& s) {
             // NaN has to be caught as non-finite, not by the test for positive size, which has
             // its own sentence.
             s.half_extents_samples = {{0.0f, std::nanf(""), 4}};
         },
         "AttackShape samples must be three finite numbers"},
        {[](AttackShape& s) {
             s.center_samples = {{0.1f, 0, 0}, {0.1f, 1, 1}};
         },
         "AttackShape sample times must strictly increase"},
        {[](AttackShape& s) {
             // A lone sample has no neighbour to compare with, so the first time is checked too: a
             // negative start fails with the same sentence.
             s.center_samples = {{-0.1f, 0, 0}};
         },
         "AttackShape sample times must strictly increase"},
        {[](AttackShape& s) {
             s.half_extents_samples = {{0.2f, 5, 5}, {0.1f, 5, 5}};
         },
         "AttackShape sample times must strictly increase"},
        {[](AttackShape& s) {
             s.half_extents_samples = {{0.0f, 5, 0}};
         },
         "AttackShape half extents must be positive"},
    };
    for (const Case& c : cases) {
        AttackShape s = *test::make_shape();
        c.spoil(s);
        EXPECT_EQ(violation_of([&] { s.validate(); }), c.sentence);
    }
    AttackShape late = *test::make_shape();
    late.center_samples = {{0.0f, 1, 1}, {5.0f, 2, 2}};  // times are not bounded by the attack
    EXPECT_EQ(violation_of([&] { late.validate(); }), "");
}

TEST(HitGeometryValidation, RegionAndPolicyRulesInOrder) {
    struct Case {
        std::function<void(HurtRegion&)> spoil;
        const char* sentence;
    };
    const Case cases[] = {
        {[](HurtRegion& r) { r.region_id.clear(); }, "HurtRegion region_id required"},
        {[](HurtRegion& r) { r.anatomical_landmark.clear(); }, "HurtRegion anatomical landmark required"},
        {[](HurtRegion& r) {
             r.half_extents = {4, 0};
         },
         "HurtRegion half extents must be positive"},
    };
    for (const Case& c : cases) {
        HurtRegion r = *test::make_region();
        c.spoil(r);
        EXPECT_EQ(violation_of([&] { r.validate(); }), c.sentence);
    }
    EXPECT_EQ(violation_of([] { test::make_policy("swept")->validate(); }), "");
    EXPECT_EQ(violation_of([] { test::make_policy("")->validate(); }), "Unsupported contact policy mode");
}

}  // namespace
}  // namespace kel
