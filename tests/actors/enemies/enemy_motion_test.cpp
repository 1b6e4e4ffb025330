// Every move of an enemy passes its bounded motion: the cooldown root lock, the least request that
// moves, arena planes and their contact record, soft separation by distance and spawn order, and the
// movement telemetry dictionary.
#include <gtest/gtest.h>

#include <cmath>

#include "enemy_world.h"

namespace kel {
namespace {

using E = EnemyActor;

// An absent key reads as a default Value here, so the test of the key order is what proves that a
// key is present.
List sources(const Dict& d, const char* key) { return d.get(key, Value()).as_list(); }

// Keeps the list's order, so comparing the result with a vector checks the order of the sources as
// well as their names.
std::vector<std::string> texts(const List& l) {
    std::vector<std::string> out;
    for (const Value& v : l) out.push_back(v.as_text());
    return out;
}

TEST(EnemySoftSeparation, PushPerSideByRootDistance) {
    // Two grunts overlap below 136 px and each takes half of the penetration, at most 2 px. At 134
    // the penetration is 2, so each moves 1; at 100 it is 36, whose half of 18 is cut to 2; at
    // exactly 136 nothing moves.
    const struct {
        float distance;
        float push_each;
    } cases[] = {{100.0f, 2.0f}, {134.0f, 1.0f}, {135.0f, 0.5f}, {136.0f, 0.0f}, {200.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        test::EnemyWorld w;
        E* a = w.spawn("mire_grunt", 600.0f, 0);
        E* b = w.spawn("mire_grunt", 600.0f + c.distance, 1);
        // Each side from the same distance (the director's second call of a pair sees the first's move).
        EXPECT_FLOAT_EQ(float(a->apply_soft_separation_from(b)), c.push_each);
        // The call returns a plain distance, positive even though this enemy moves left, so the
        // direction has to be read from the position.
        EXPECT_FLOAT_EQ(a->position().x, 600.0f - c.push_each);
        // Put back so that the other side measures the original gap. Left where it was at distance
        // 134, the first enemy would have widened the gap to 135 and the second would move 0.5
        // instead of 1.
        a->set_position({600.0f, test::GROUND_Y});
        EXPECT_FLOAT_EQ(float(b->apply_soft_separation_from(a)), c.push_each);
        EXPECT_FLOAT_EQ(b->position().x, 600.0f + c.distance + c.push_each);
        // Only x is separated.
        EXPECT_FLOAT_EQ(a->position().y, test::GROUND_Y);
    }
}

TEST(EnemySoftSeparation, SharedRootsSplitBySpawnOrderThenSiblingIndex) {
    // With no left or right to go by, the enemy with the lower order goes left and the other
    // right. Equal orders that were set explicitly are not split by node index: in the 2 and 2 row
    // both go right. Only the -1 row falls back to the index, where the first spawned is the
    // lower.
    const struct {
        int first_order, second_order;
        float first_dir, second_dir;
    } cases[] = {{3, 1, 1.0f, -1.0f}, {1, 3, -1.0f, 1.0f}, {2, 2, 1.0f, 1.0f}, {-1, -1, -1.0f, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first_order << " vs " << c.second_order);
        test::EnemyWorld w;
        E* a = w.spawn("mire_grunt", 600.0f, c.first_order);
        E* b = w.spawn("mire_grunt", 600.0f, c.second_order);  // unset orders fall back to the node index
        a->apply_soft_separation_from(b);
        EXPECT_FLOAT_EQ(a->position().x, 600.0f + 2.0f * c.first_dir);
        // The roots must coincide again before the second call. With the first enemy still 2 px
        // aside, the direction would come from which side it stands on and the order would go
        // untested.
        a->set_position({600.0f, test::GROUND_Y});
        b->apply_soft_separation_from(a);
        EXPECT_FLOAT_EQ(b->position().x, 600.0f + 2.0f * c.second_dir);
    }
}

TEST(EnemySoftSeparation, AnEnemyInCooldownHoldsAndItsNeighbourTakesTheWholeOverlap) {
    test::EnemyWorld w;
    E* resting = w.spawn("leech_hound", 600.0f, 0);
    E* walker = w.spawn("leech_hound", 735.0f, 1);
    resting->_enter_state(E::STATE_COOLDOWN);
    // Drops whatever was recorded earlier, so that the event count below covers the separation
    // call alone.
    resting->_reset_movement_telemetry();
    EXPECT_EQ(resting->apply_soft_separation_from(walker), 0.0);
    EXPECT_EQ(resting->last_motion_events.size(), 0u) << "a refused separation records nothing";
    // The roots are 135 px apart. Against a neighbour that could move, this would be half of the
    // penetration, 0.5; the resting one cannot, so the walker takes all of it.
    EXPECT_DOUBLE_EQ(walker->apply_soft_separation_from(resting), 1.0);  // penetration 1, share 1.0
    walker->set_position({700.0f, test::GROUND_Y});
    EXPECT_DOUBLE_EQ(walker->apply_soft_separation_from(resting), 2.0);  // capped at 2 px
    // A defeated enemy neither pushes nor is pushed from.
    resting->_enter_state(E::STATE_HURT);
    // It has left cooldown first, so the zeros below come from its defeat and not from the root
    // lock. The knockback of 0 leaves the roots 102 px apart, still well within the overlap
    // distance.
    resting->apply_jab_damage(99, 0.0);
    EXPECT_EQ(walker->apply_soft_separation_from(resting), 0.0);
    EXPECT_EQ(resting->apply_soft_separation_from(walker), 0.0);
}

// A slot holder that has not yet attacked (granted in move, queued, telling) holds its ground, or
// separation could push it out of its commit distance for good; from the active phase on it yields.
TEST(EnemySoftSeparation, ASlotHolderHoldsItsGroundUntilItsAttackIsActive) {
    // The same states appear with and without a slot, because neither decides alone: move and tell
    // hold only with the slot, while active and recovery yield in spite of it.
    const struct {
        const char* state;
        bool slot;
        double pushed;
    } cases[] = {{E::STATE_MOVE, true, 0.0},          {E::STATE_QUEUED, true, 0.0}, {E::STATE_TELL, true, 0.0},
                 {E::STATE_ATTACK_ACTIVE, true, 2.0}, {E::STATE_RECOVERY, true, 2.0}, {E::STATE_MOVE, false, 2.0},
                 {E::STATE_TELL, false, 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << (c.slot ? " with a slot" : " without"));
        test::EnemyWorld w;
        // The neighbour stands to the left, so the push goes away from the hero and the band floor
        // cannot be what stops it. The roots are 100 px apart, which gives a full 2 px push
        // whenever the holder yields.
        E* holder = w.spawn("leech_hound", 400.0f, 0);  // 80 px right of the hero
        E* other = w.spawn("leech_hound", 300.0f, 1);   // on the hero's other side
        holder->configure_attack_slot(c.slot, 1, nullptr);
        // Assigned directly instead of through _enter_state, so each row sets just the pair of
        // slot and state under test.
        holder->state = c.state;
        EXPECT_DOUBLE_EQ(holder->apply_soft_separation_from(other), c.pushed);
        EXPECT_DOUBLE_EQ(other->apply_soft_separation_from(holder), 2.0) << "its neighbour still yields";
    }
}

// Nor does separation push a hound in past its band's floor (59 px from the hero), from where no
// attack starts; it may push it out, and the grunt, with no band, goes wherever it is pushed.
TEST(EnemySoftSeparation, AHoundIsNeverPushedInPastItsBandFloor) {
    // With the hero at 320 the floor on the right is 379. From 390 the full 2 px fits; from 380
    // only 1 px is left; at 379, or already inside at 340, an inward push gives nothing. From 250
    // the push is also inward but ends 68 px from the hero, so it is allowed. At 340 with the
    // neighbour at 300 the push leads outward and is taken whole.
    const struct {
        const char* kind;
        float x, neighbour_x;
        double pushed;
    } cases[] = {{"leech_hound", 390.0f, 430.0f, 2.0}, {"leech_hound", 380.0f, 430.0f, 1.0},
                 {"leech_hound", 379.0f, 430.0f, 0.0}, {"leech_hound", 340.0f, 430.0f, 0.0},
                 {"leech_hound", 250.0f, 200.0f, 2.0}, {"leech_hound", 340.0f, 300.0f, 2.0},
                 {"mire_grunt", 340.0f, 430.0f, 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " at " << c.x << ", neighbour at " << c.neighbour_x);
        test::EnemyWorld w;  // the hero at 320
        E* e = w.spawn(c.kind, c.x, 0);
        E* neighbour = w.spawn("leech_hound", c.neighbour_x, 1);
        e->_enter_state(E::STATE_MOVE);
        EXPECT_NEAR(e->apply_soft_separation_from(neighbour), c.pushed, 2e-3);
    }
}

TEST(EnemyBoundedMotion, CooldownRefusesEveryMoveButZeroAndRecordsTheLock) {
    test::EnemyWorld w;
    E* e = w.spawn("leech_hound", 600.0f);
    e->_enter_state(E::STATE_COOLDOWN);
    // Taken before the hit, to compare with the position afterwards and with the entry root that
    // the lock reports.
    const Vector2 root = e->position();
    e->_reset_movement_telemetry();
    EXPECT_TRUE(e->apply_jab_damage(1, 16.0));  // health taken, knockback refused
    EXPECT_EQ(e->position(), root);
    // The hit still changes the state although its knockback was refused; the move itself was
    // judged under the cooldown lock.
    EXPECT_EQ(e->state, E::STATE_HURT);
    ASSERT_EQ(e->last_motion_events.size(), 1u);
    const Dict event = e->last_motion_events[0].to_dict();
    EXPECT_EQ(event.get("authority", Value()).as_text(), "damage_contact_knockback");
    EXPECT_EQ(event.get("applied_displacement", Value()).as_vector2(), Vector2());
    // The correction is the applied move minus the requested one: 0 - 16 = -16. A refused move
    // therefore still leaves an event, unlike a refused separation.
    EXPECT_EQ(event.get("correction_displacement", Value()).as_vector2(), Vector2(-16, 0));
    EXPECT_EQ(texts(event.get("correction_sources", Value()).as_list()),
              std::vector<std::string>{"cooldown_root_lock"});
    EXPECT_EQ(e->last_correction_reason, "cooldown_root_lock");
    const Dict details = e->last_correction_details();
    EXPECT_EQ(details.get("entry_root", Value()).as_vector2(), root);
    EXPECT_EQ(details.get("requested_displacement", Value()).as_vector2(), Vector2(16, 0));
    EXPECT_EQ(e->last_requested_displacement, Vector2(16, 0));
    EXPECT_EQ(e->last_applied_displacement, Vector2());

    // A zero request in cooldown is an ordinary event.
    E* other = w.spawn("leech_hound", 900.0f);
    // A second enemy is needed because the hit has taken the first out of cooldown.
    other->_enter_state(E::STATE_COOLDOWN);
    other->_reset_movement_telemetry();
    EXPECT_EQ(other->_apply_bounded_motion({}, E::AUTHORITY_STATE_OWNED), Vector2());
    ASSERT_EQ(other->last_motion_events.size(), 1u);
    EXPECT_EQ(other->last_motion_events[0].correction_count, 0u);
    EXPECT_EQ(other->last_correction_reason, "none");
}

TEST(EnemyBoundedMotion, TinyRequestsStandStillButAreRecorded) {
    test::EnemyWorld w;
    E* e = w.spawn("mire_grunt", 600.0f);
    e->_reset_movement_telemetry();
    // The least request that moves lies between this 0.0005 px and the 0.01 px tried below.
    EXPECT_EQ(e->_apply_bounded_motion({0.0005f, 0.0f}, E::AUTHORITY_PURSUIT), Vector2());
    EXPECT_EQ(e->position().x, 600.0f);
    EXPECT_EQ(e->last_motion_events.size(), 1u);
    EXPECT_EQ(e->last_requested_displacement, Vector2(0.0005f, 0.0f));
    // Compared with a tolerance because neighbouring floats near 600 are about 0.00006 apart, so a
    // step of 0.01 may not come back exactly.
    EXPECT_NEAR(e->_apply_bounded_motion({0.01f, 0.0f}, E::AUTHORITY_PURSUIT).x, 0.01f, 1e-4f);
}

TEST(EnemyBoundedMotion, ArenaPlaneStopsASeparationAndRecordsBothSources) {
    test::EnemyWorld w;
    // The grunt's body is 38 px wide: its root can reach 219 against the plane at 200.
    E* e = w.spawn("mire_grunt", 220.0f, 0);
    // The roots are 80 px apart, so the grunt is asked to go 2 px left, to 218, which is 1 px past
    // its limit.
    E* pusher = w.spawn("mire_grunt", 300.0f, 1);
    e->_reset_movement_telemetry();
    // The return value is the distance really moved, not the 2 px requested.
    EXPECT_DOUBLE_EQ(e->apply_soft_separation_from(pusher), 1.0);
    EXPECT_FLOAT_EQ(e->position().x, 219.0f);
    EXPECT_EQ(texts(sources(e->get_movement_telemetry(), "correction_sources")),
              (std::vector<std::string>{"actor_soft_separation", "arena_plane_sweep"}));
    // The list above keeps both sources in the order they acted, while the reason names just the
    // last one.
    EXPECT_EQ(e->last_correction_reason, "arena_plane_sweep");
    const Dict details = e->last_correction_details();
    EXPECT_EQ(details.get("authority", Value()).as_text(), "actor_soft_separation");
    EXPECT_EQ(details.get("normal", Value()).as_vector2(), Vector2(1, 0));
    // Travel and remainder add up to the request: -1 and -1 make the -2 px asked for. The normal
    // points back into the arena.
    EXPECT_EQ(details.get("travel", Value()).as_vector2(), Vector2(-1, 0));
    EXPECT_EQ(details.get("remainder", Value()).as_vector2(), Vector2(-1, 0));
    EXPECT_NE(details.get("collider_id", Value()).as_int(), 0);
    // The enemy never meets the hero's body, nor another enemy's.
    e->set_position({330.0f, test::GROUND_Y});
    // The path from 330 to 290 crosses the hero at 320 and the other grunt at 300, and the whole
    // move is still applied.
    EXPECT_EQ(e->_apply_bounded_motion({-40.0f, 0.0f}, E::AUTHORITY_PURSUIT), Vector2(-40.0f, 0.0f));
}

TEST(EnemyMovementTelemetry, KeysInOrderAndAResetClearsTheTick) {
    test::EnemyWorld w;
    E* e = w.spawn("leech_hound", 600.0f, 4);
    // Three ticks run, yet a single request source is expected below, so the telemetry holds the
    // last tick and does not add up over ticks.
    w.run(3);
    const Dict t = e->get_movement_telemetry();
    std::vector<std::string> keys;
    for (const auto& [k, v] : t) keys.push_back(k);
    // The comparison is exact in names and order, so adding, renaming or moving a key in the
    // dictionary means changing this list too.
    EXPECT_EQ(keys, (std::vector<std::string>{"requested_displacement",
                                              "applied_displacement",
                                              "correction_reason",
                                              "correction_details",
                                              "request_sources",
                                              "correction_sources",
                                              "motion_events",
                                              "bounds_source",
                                              "arena_planes_x",
                                              "legal_root_bounds_x",
                                              "authored_spawn_root",
                                              "spawn_correction",
                                              "attack_queue_eligible",
                                              "attack_queue_age_seconds",
                                              "attack_queue_state_check_root_distance",
                                              "attack_queue_state_check_vertical_distance",
                                              "attack_queue_exit_reason",
                                              "attack_queue_root_distance",
                                              "attack_queue_vertical_distance",
                                              "last_attack_commit_queue_age_seconds",
                                              "last_attack_commit_root_distance",
                                              "last_attack_commit_vertical_distance"}));
    EXPECT_EQ(t.get("bounds_source", Value()).as_text(), "arena_planes_inset_by_movement_body_half_width");
    EXPECT_EQ(t.get("arena_planes_x", Value()).as_vector2(), Vector2(200, 1200));
    // Each plane is moved inward by the half width: 200 + 26 = 226 and 1200 - 26 = 1174.
    EXPECT_EQ(t.get("legal_root_bounds_x", Value()).as_vector2(), Vector2(226, 1174));  // half width 26
    // The spawn root at 600 less the hero's 320.
    EXPECT_DOUBLE_EQ(t.get("attack_queue_root_distance", Value()).as_real(), 280.0);
    // One tick's own move, as the enemy's single event.
    EXPECT_EQ(texts(sources(t, "request_sources")), std::vector<std::string>{"state_owned_motion"});

    // Without planes the legal bounds become infinite and any root tried below counts as inside,
    // however far out.
    e->clear_arena_constraints();
    const Dict released = e->get_movement_telemetry();
    EXPECT_EQ(released.get("bounds_source", Value()).as_text(), "released_no_actor_constraint");
    EXPECT_TRUE(std::isinf(released.get("legal_root_bounds_x", Value()).as_vector2().x));
    for (double x : {-1e9, 0.0, 5000.0}) EXPECT_TRUE(e->is_root_inside_arena(x));

    // Clears the requests, corrections and events of the tick; the list fields must then be empty
    // and the reason back to "none".
    e->_reset_movement_telemetry();
    const Dict cleared = e->get_movement_telemetry();
    EXPECT_EQ(cleared.get("requested_displacement", Value()).as_vector2(), Vector2());
    EXPECT_EQ(cleared.get("applied_displacement", Value()).as_vector2(), Vector2());
    EXPECT_EQ(cleared.get("correction_reason", Value()).as_text(), "none");
    EXPECT_TRUE(cleared.get("correction_details", Value()).as_dict().empty());
    for (const char* key : {"request_sources", "correction_sources", "motion_events"})
        EXPECT_TRUE(sources(cleared, key).empty()) << key;
}

TEST(EnemyMovementTelemetry, ArenaContainmentHasItsTolerance) {
    test::EnemyWorld w;
    E* e = w.spawn("leech_hound", 600.0f);
    // The tolerance is 0.001 px on both sides and its edge still counts as inside: 225.999 passes
    // and 225.998 does not.
    EXPECT_TRUE(e->is_root_inside_arena(226.0 - 0.001));
    EXPECT_FALSE(e->is_root_inside_arena(226.0 - 0.002));
    EXPECT_TRUE(e->is_root_inside_arena(1174.0 + 0.001));
    EXPECT_FALSE(e->is_root_inside_arena(1174.0 + 0.002));
}

}  // namespace
}  // namespace kel
