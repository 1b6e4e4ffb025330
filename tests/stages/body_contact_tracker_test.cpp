// BodyContactTracker: a touch hurts once per approach. Profile: slop 1 px, re-arm 8 px, cooldown 0.65 s.
#include <gtest/gtest.h>

#include "content/contact_damage_profile.h"
#include "stages/body_contact_tracker.h"

namespace kel::test {
namespace {

constexpr double TICK = 1.0 / 60.0;
constexpr BodyContactTracker::Key SOURCE = 7;

ContactDamageProfile profile() {
    ContactDamageProfile p;
    p.contact_id = "test_body";
    p.contact_slop_px = 1.0;
    p.rearm_clearance_px = 8.0;
    p.source_cooldown_seconds = 0.65;
    return p;
}

// The hero: 40 x 80 at x 100..140. Sources are 20 x 40, placed by their left edge.
const Rect2 HERO{100, 0, 40, 80};
Rect2 source_at(float left) { return {left, 20, 20, 40}; }
// Left edges: touching the hero's right edge, and 7 / 8 px clear of it.
constexpr float TOUCHING = 140, SEVEN_AWAY = 147, EIGHT_AWAY = 148;

struct Tracker {
    BodyContactTracker tracker;
    ContactDamageProfile p = profile();
    BodyContactTracker::Sample at(float left, bool active = true, double delta = TICK) {
        return tracker.sample(SOURCE, source_at(left), HERO, &p, active, delta);
    }
    // Samples n ticks at one place; answers how many triggered.
    int hold(float left, int n, bool active = true) {
        int hits = 0;
        for (int i = 0; i < n; ++i) hits += at(left, active).triggered ? 1 : 0;
        return hits;
    }
};

TEST(BodyContactTracker, AFirstOverlappingActiveSampleTriggersAndHoldingOnNeverTriggersAgain) {
    Tracker t;
    const auto first = t.at(130);
    EXPECT_TRUE(first.triggered);
    EXPECT_TRUE(first.overlapping);
    EXPECT_FALSE(first.armed);
    EXPECT_DOUBLE_EQ(first.cooldown_remaining, 0.65);
    EXPECT_EQ(t.hold(130, 120), 0);  // two more seconds overlapping: the cooldown ran out long ago
}

TEST(BodyContactTracker, ReArmingNeedsTheFullClearanceAndASpentCooldown) {
    Tracker t;
    ASSERT_TRUE(t.at(TOUCHING).triggered);
    // 7 px away and back: still disarmed, however long it waits there.
    EXPECT_EQ(t.hold(SEVEN_AWAY, 60), 0);
    EXPECT_FALSE(t.at(SEVEN_AWAY).armed);
    EXPECT_FALSE(t.at(TOUCHING).triggered);

    // 8 px away: re-arms only once the 0.65 s cooldown (counted from the trigger) is spent.
    Tracker u;
    ASSERT_TRUE(u.at(TOUCHING).triggered);
    int ticks = 1;
    while (!u.at(EIGHT_AWAY).armed && ticks < 200) ++ticks;
    EXPECT_EQ(ticks, 39);  // the 39th tick after the trigger leaves 0.65 - 39/60 <= 0
    EXPECT_TRUE(u.at(TOUCHING).triggered);
}

TEST(BodyContactTracker, AnOverlapWhileInactiveDisarmsSoBecomingActiveInContactDoesNotHurt) {
    Tracker t;
    const auto inactive = t.at(130, false);
    EXPECT_FALSE(inactive.triggered);
    EXPECT_FALSE(inactive.armed);
    EXPECT_EQ(t.hold(130, 30, true), 0);
    t.at(EIGHT_AWAY);
    EXPECT_TRUE(t.at(130).triggered);
}

TEST(BodyContactTracker, TouchingEdgesAndGapsWithinTheSlopOverlap) {
    struct Case {
        float left;
        bool overlapping;
    };
    for (const Case c : {Case{TOUCHING, true}, Case{140.5f, true}, Case{141, true}, Case{141.5f, false},
                         Case{80, true}, Case{79, true}, Case{78.5f, false}}) {
        Tracker t;
        const auto s = t.at(c.left);
        EXPECT_EQ(s.overlapping, c.overlapping) << c.left;
        EXPECT_EQ(s.triggered, c.overlapping) << c.left;
    }
}

TEST(BodyContactTracker, ConsumeNeverShortensACooldownAndANegativeDeltaCountsAsZero) {
    Tracker t;
    t.tracker.consume(SOURCE, 0.5);  // first seen here: disarmed, overlapping
    ASSERT_NE(t.tracker.episode(SOURCE), nullptr);
    EXPECT_FALSE(t.tracker.episode(SOURCE)->armed);
    EXPECT_TRUE(t.tracker.episode(SOURCE)->overlapping);
    t.tracker.consume(SOURCE, 0.3);
    EXPECT_DOUBLE_EQ(t.tracker.episode(SOURCE)->cooldown_remaining, 0.5);
    t.tracker.consume(SOURCE, 0.9);
    EXPECT_DOUBLE_EQ(t.tracker.episode(SOURCE)->cooldown_remaining, 0.9);

    EXPECT_DOUBLE_EQ(t.at(EIGHT_AWAY, true, -1.0).cooldown_remaining, 0.9);
    EXPECT_DOUBLE_EQ(t.at(EIGHT_AWAY, true, 0.4).cooldown_remaining, 0.5);
}

TEST(BodyContactTracker, TheContactPointIsTheHerosCentreClampedIntoTheSource) {
    Tracker t;
    EXPECT_EQ(t.at(130).contact_point, Vector2(130, 40));  // hero centre (120, 40): x clamped to the left edge
    Tracker u;
    EXPECT_EQ(u.at(110).contact_point, Vector2(120, 40));  // the source spans the centre's x
    Rect2 low{110, 70, 20, 40};
    EXPECT_EQ(u.tracker.sample(2, low, HERO, &u.p, true, TICK).contact_point, Vector2(120, 70));
}

TEST(BodyContactTracker, KeysKeepTheirOwnEpisodesUntilForgottenOrCleared) {
    Tracker t;
    ASSERT_TRUE(t.at(130).triggered);
    EXPECT_TRUE(t.tracker.sample(8, source_at(130), HERO, &t.p, true, TICK).triggered);
    t.tracker.forget(SOURCE);
    EXPECT_EQ(t.tracker.episode(SOURCE), nullptr);
    EXPECT_TRUE(t.at(130).triggered);  // a forgotten key starts afresh
    t.tracker.clear();
    EXPECT_EQ(t.tracker.size(), 0u);
}

TEST(BodyContactTracker, GapIsTheEuclideanDistanceBetweenTheRectangles) {
    EXPECT_DOUBLE_EQ(BodyContactTracker::gap_between({0, 0, 10, 10}, {13, 14, 5, 5}), 5.0);
    EXPECT_DOUBLE_EQ(BodyContactTracker::gap_between({0, 0, 10, 10}, {10, 0, 5, 5}), 0.0);
    EXPECT_DOUBLE_EQ(BodyContactTracker::gap_between({0, 0, 10, 10}, {2, 2, 5, 5}), 0.0);
}

}  // namespace
}  // namespace kel::test
