// The regular enemy against a standing hero, with the director's slot arbitration played by the
// test between ticks: the queued hound's range band, walk-in, commit gates and cooldown; the legacy
// grunt's slot rule; difficulty multipliers; damage intake, hit stop, flash and the counted defeat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/attack_definition.h"
#include "engine/render/animated_sprite2d.h"
#include "enemy_world.h"

namespace kel {
namespace {

using E = EnemyActor;
constexpr double TICK = test::TICK;

bool holds_slot_state(const std::string& s) {
    return s == E::STATE_QUEUED || s == E::STATE_TELL || s == E::STATE_ATTACK_ACTIVE || s == E::STATE_RECOVERY;
}

// One enemy's share of the director's arbitration: eligibility from the enemy's own samples, and a
// slot for every eligible candidate (legacy: every walker), kept through the attack.
void arbitrate(test::EnemyWorld& w, E* e, bool grant = true) {
    if (e->state == E::STATE_MOVE || e->state == E::STATE_QUEUED)
        e->set_attack_queue_eligibility(e->is_attack_queue_candidate(true), TICK, "outside_range_band");
    const bool wants = e->uses_attack_queue() ? e->attack_queue_eligible : e->state == E::STATE_MOVE;
    const bool held = holds_slot_state(e->state) || (wants && e->state == E::STATE_MOVE);
    const int side = e->position().x >= w.hero->position().x ? 1 : -1;
    e->configure_attack_slot(grant && held, side, w.difficulty.get());
}

struct Trace {
    std::vector<std::string> states;
    std::vector<float> xs;
    std::vector<double> ages;
    int first(const std::string& s, int from = 0) const {
        for (size_t i = size_t(from); i < states.size(); ++i)
            if (states[i] == s) return int(i);
        return -1;
    }
};

Trace run_sparring(test::EnemyWorld& w, E* e, int ticks, bool grant = true) {
    Trace t;
    for (int i = 0; i < ticks && !e->is_freeing(); ++i) {
        arbitrate(w, e, grant);
        w.step();
        t.states.push_back(e->state);
        t.xs.push_back(e->position().x);
        t.ages.push_back(e->attack_queue_age_seconds);
    }
    return t;
}

// The states after each tick of sparring, with the state before the first tick at index 0.
std::vector<std::string> states_by_tick(test::EnemyWorld& w, E* e, int ticks) {
    std::vector<std::string> states{e->state};
    for (int i = 0; i < ticks && !e->is_freeing(); ++i) {
        arbitrate(w, e);
        w.step();
        states.push_back(e->is_freeing() ? "freed" : e->state);
    }
    return states;
}

// Ticks spent in the first stretch of `state`: the index at which it was left minus the one at
// which it was entered; -1 when it is never entered or never left.
int ticks_in(const std::vector<std::string>& states, const std::string& state) {
    const auto from = std::find(states.begin(), states.end(), state);
    if (from == states.end()) return -1;
    const auto to = std::find_if(from, states.end(), [&](const std::string& s) { return s != state; });
    return to == states.end() ? -1 : int(to - from);
}

// Every timed state of the regular enemy, at 60 ticks a second, lasts the whole ticks its length
// gives (rounded up), however the ticks add up in binary: 0.45 s is 27 ticks, not 28.
TEST(EnemyTiming, EveryTimedStateEndsOnItsExactTick) {
    struct Case {
        const char* kind;
        float x;
        double tell_multiplier, recovery_multiplier;
        bool hurt;  // a hit at once (with health to spare), then the stun and the walk after it
        std::vector<std::pair<std::string, int>> ticks;
    };
    const Case cases[] = {
        {"leech_hound", 390.0f, 1.0, 1.0, false,
         {{"idle", 8}, {"tell", 27}, {"attack_active", 12}, {"recovery", 27}, {"cooldown", 132}}},
        {"mire_grunt", 360.0f, 1.0, 1.0, false, {{"idle", 8}, {"tell", 24}, {"attack_active", 11}, {"recovery", 26}}},
        // The difficulty stretches the tell and the recovery: 0.8 s and 0.63 s.
        {"mire_grunt", 360.0f, 2.0, 1.5, false, {{"tell", 48}, {"attack_active", 11}, {"recovery", 38}}},
        {"leech_hound", 600.0f, 1.0, 1.0, true, {{"hurt", 17}}},  // 0.28 s
        {"mire_grunt", 600.0f, 1.0, 1.0, true, {{"hurt", 18}}},   // 0.3 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " x " << c.tell_multiplier << ", " << c.recovery_multiplier);
        test::EnemyWorld w;
        w.difficulty->tell_time_multiplier = c.tell_multiplier;
        w.difficulty->recovery_time_multiplier = c.recovery_multiplier;
        E* e = w.spawn(c.kind, c.x, 0);
        if (c.hurt) {
            ASSERT_TRUE(e->apply_jab_damage(1, 0.0));
        }
        const std::vector<std::string> states = states_by_tick(w, e, 400);
        for (const auto& [state, ticks] : c.ticks) EXPECT_EQ(ticks_in(states, state), ticks) << state;
    }
    // Defeat lasts 0.65 s: the enemy frees itself on the 39th tick.
    for (const char* kind : {"leech_hound", "mire_grunt"}) {
        test::EnemyWorld w;
        E* e = w.spawn(kind, 600.0f, 0);
        ASSERT_TRUE(e->apply_jab_damage(e->health, 0.0));
        EXPECT_EQ(ticks_in(states_by_tick(w, e, 60), E::STATE_DEFEAT), 39) << kind;
    }
}

// Hit stop freezes the enemy's own step for its whole ticks, and the flash blinks by its exact
// remainder.
TEST(EnemyTiming, HitStopFreezesItsExactTicks) {
    const struct {
        double seconds;
        int frozen;
    } cases[] = {{0.05, 3}, {0.045, 3}, {0.08, 5}, {0.1, 5}, {1.0 / 60.0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        test::EnemyWorld w;
        E* e = w.spawn("mire_grunt", 600.0f, 0);
        w.run(10);
        e->apply_hit_stop(c.seconds);
        int frozen = 0;
        for (int i = 0; i < 10; ++i) {
            const double elapsed = e->state_elapsed;
            w.step();
            if (e->state_elapsed == elapsed) ++frozen;
        }
        EXPECT_EQ(frozen, c.frozen);
        EXPECT_FALSE(e->is_hit_stopped());
    }
}

TEST(EnemyAttackQueue, HoundIsACandidateOnlyInsideItsRangeBand) {
    const struct {
        float dx, dy;
        bool candidate;
    } cases[] = {{58.0f, 0.0f, false}, {59.0f, 0.0f, true},  {96.0f, 0.0f, true},  {97.0f, 0.0f, false},
                 {-80.0f, 0.0f, true}, {80.0f, -2.0f, true}, {80.0f, -3.0f, false}, {80.0f, 2.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        test::EnemyWorld w;
        E* e = w.spawn("leech_hound", 320.0f + c.dx, -1, test::GROUND_Y + c.dy);
        e->_enter_state(E::STATE_MOVE);
        EXPECT_EQ(e->is_attack_queue_candidate(), c.candidate);
        // The samples of the enemy's last tick stand in for the current distances when asked.
        e->attack_queue_state_check_root_distance = 80.0;
        e->attack_queue_state_check_vertical_distance = 0.0;
        EXPECT_TRUE(e->is_attack_queue_candidate(true));
    }
}

TEST(EnemyAttackQueue, QueuedHoundWalksInToCommitDistanceTellsAfterItsAgeAndRestsRootLocked) {
    test::EnemyWorld w;
    E* e = w.spawn("leech_hound", 440.0f, 0);
    const Trace t = run_sparring(w, e, 420);
    const int queued = t.first(E::STATE_QUEUED);
    const int tell = t.first(E::STATE_TELL);
    const int active = t.first(E::STATE_ATTACK_ACTIVE);
    const int cooldown = t.first(E::STATE_COOLDOWN);
    const int back = t.first(E::STATE_MOVE, cooldown);
    ASSERT_GT(queued, 0);
    ASSERT_GT(tell, queued);
    ASSERT_GT(active, tell);
    ASSERT_GT(cooldown, active);
    ASSERT_GT(back, cooldown);
    // Eligible only once inside the band; walking in it never closes past the commit distance.
    EXPECT_LE(t.xs[size_t(queued) - 1] - 320.0f, 96.0f + 92.0f * float(TICK));
    for (int i = queued; i < active; ++i) EXPECT_GE(t.xs[size_t(i)] - 320.0f, 72.0f - 2e-3f) << "tick " << i;
    EXPECT_NEAR(t.xs[size_t(tell)] - 320.0f, 72.0f, 2e-3f);
    // The commit gates held at the tell: queue age, distance and height.
    // Walking 96 -> 72 px takes longer than the queue age, so the distance gate opened last.
    EXPECT_GE(t.ages[size_t(tell) - 1] + TICK + 1e-6, 0.2);
    EXPECT_GT(t.xs[size_t(tell) - 2] - 320.0f, 72.0f + 1e-3f);
    // The tell lasts startup_end (0.45 s, 27 ticks) and the active phase opens with the attack-started
    // record.
    EXPECT_EQ(active - tell, 27);
    ASSERT_GE(w.combat_events.size(), 1u);
    const CombatEvent& started = w.combat_events[0];
    EXPECT_EQ(started.event_type, CombatEvent::ATTACK_STARTED);
    EXPECT_EQ(started.source.id(), e->object_id());
    EXPECT_EQ(started.target.id(), w.hero->object_id());
    EXPECT_EQ(started.attack_name, "leech_hound_lunge");
    EXPECT_EQ(started.attack_cycle_id, 1);
    EXPECT_EQ(started.health_after, 2);
    EXPECT_EQ(started.cue_id, "sfx_hound_snap");
    // The lunge carries the root 24 px toward the hero; the cooldown holds it for 2.2 s.
    EXPECT_NEAR(t.xs[size_t(cooldown)] - 320.0f, 72.0f - 24.0f, 2e-3f);
    for (int i = cooldown; i < back; ++i) EXPECT_EQ(t.xs[size_t(i)], t.xs[size_t(cooldown)]) << "tick " << i;
    EXPECT_EQ(back - cooldown, 132);  // 2.2 s
    // 48 px is inside the band's floor, where no attack starts: it backs out to the floor (59 px),
    // never past it, and its next attack commits from there.
    const int again = t.first(E::STATE_TELL, back);
    ASSERT_GT(again, back);
    for (int i = back + 1; i < again; ++i) {
        EXPECT_GE(t.xs[size_t(i)], t.xs[size_t(i) - 1]) << "tick " << i;
        EXPECT_LE(t.xs[size_t(i)] - 320.0f, 59.0f + 2e-3f) << "tick " << i;
    }
    EXPECT_NEAR(e->last_attack_commit_root_distance, 59.0, 2e-3);
    EXPECT_EQ(e->last_attack_commit_vertical_distance, 0.0);
    ASSERT_EQ(w.combat_events.size(), 2u);
    EXPECT_EQ(w.combat_events[1].attack_cycle_id, 2);
}

// A float root lands a hair off where a walk aims; a hound left a hair outside its band's floor or
// its commit distance could never step across (no step that small moves it). Just left of 1024 px
// the hound's root, right of the hero, rounds coarser than the hero's.
TEST(EnemyAttackQueue, WalksToTheBandsEdgesEndInsideThemWhereverTheHeroStands) {
    for (const bool granted : {false, true}) {
        SCOPED_TRACE(granted ? "the walk-in to the commit distance" : "the walk to the floor");
        test::EnemyWorld w;
        E* e = w.spawn("leech_hound", 400.0f, 0);
        for (int k = 0; k < 24; ++k) {
            const float hero_x = 960.0f + 0.37f * float(k);
            w.hero->set_position({hero_x, test::GROUND_Y});
            e->set_position({hero_x + (granted ? 90.0f : 30.0f), test::GROUND_Y});
            e->configure_attack_slot(false, 0, nullptr);
            e->_enter_state(E::STATE_MOVE);
            const Trace t = run_sparring(w, e, 90, granted);
            SCOPED_TRACE(testing::Message() << "hero at " << hero_x << ", hound "
                                            << double(e->position().x) - double(hero_x) << " px off");
            if (granted)
                EXPECT_NE(t.first(E::STATE_TELL), -1);
            else
                EXPECT_TRUE(e->is_attack_queue_candidate());
        }
    }
}

TEST(EnemyAttackQueue, HoundAtItsCommitDistanceWaitsForItsQueueAge) {
    test::EnemyWorld w;
    E* e = w.spawn("leech_hound", 320.0f + 70.0f, 0);
    const Trace t = run_sparring(w, e, 60);
    const int queued = t.first(E::STATE_QUEUED);
    const int tell = t.first(E::STATE_TELL);
    ASSERT_GT(queued, 0);
    // Eligible from the first arbitration after idle; the tell waits until the age reaches 0.2 s:
    // twelve more ticks of unbroken eligibility.
    EXPECT_EQ(std::lround(e->last_attack_commit_queue_age_seconds / TICK), 12);
    EXPECT_GE(e->last_attack_commit_queue_age_seconds + 1e-6, 0.2);
    EXPECT_LT(t.ages[size_t(tell) - 1], 0.2 - 1e-6);
    for (int i = queued; i < tell; ++i) EXPECT_FLOAT_EQ(t.xs[size_t(i)], 390.0f) << "never closer, never away";
}

TEST(EnemyAttackQueue, QueuedHoundFallsBackToMoveWhenTheHeroRisesOrTheSlotGoes) {
    test::EnemyWorld w;
    E* e = w.spawn("leech_hound", 400.0f, 0);
    Trace t = run_sparring(w, e, 20);
    ASSERT_EQ(e->state, E::STATE_QUEUED);
    // A hero more than 2 px above the hound's root breaks its eligibility.
    w.hero->set_position(w.hero->position() - Vector2(0, 3));
    e->_reset_movement_telemetry();
    w.tree.step_tick();  // the enemy samples the height ...
    arbitrate(w, e);     // ... and the director revokes eligibility
    EXPECT_EQ(e->state, E::STATE_MOVE);
    EXPECT_FALSE(e->attack_queue_eligible);
    // Revoking the slot in queued sends it back to move with its own reason.
    w.hero->set_position(w.hero->position() + Vector2(0, 3));
    w.tree.step_tick();
    t = run_sparring(w, e, 3);
    ASSERT_EQ(e->state, E::STATE_QUEUED);
    e->configure_attack_slot(false, 0, nullptr);
    EXPECT_EQ(e->state, E::STATE_MOVE);
    EXPECT_EQ(e->attack_queue_exit_reason, "slot_revoked");
    const EnemyMotionEvent& record = e->last_motion_events.back();
    EXPECT_EQ(record.authority, "attack_slot");
    EXPECT_EQ(record.to_dict().get("corrections", Value()).as_list()[0].as_dict().get("details", Value()).as_dict(),
              (Dict{{"granted", false}, {"side", 0}}));
}

TEST(EnemyLegacyLifecycle, GruntTellsOnlyWithASlotAndAtItsRange) {
    {
        test::EnemyWorld w;
        E* e = w.spawn("mire_grunt", 500.0f, 0);
        const Trace t = run_sparring(w, e, 300, /*grant=*/false);
        EXPECT_EQ(t.first(E::STATE_TELL), -1);
        EXPECT_EQ(e->position().x, 320.0f) << "without a slot it walks up to the hero's root";
        // ... and stops there, its last step only what was left: no stepping over and back.
        const bool facing = e->facing_right;
        for (int i = 0; i < 60; ++i) {
            arbitrate(w, e, false);
            w.step();
            ASSERT_EQ(e->position().x, 320.0f) << "tick " << i;
            ASSERT_EQ(e->facing_right, facing) << "tick " << i;
        }
    }
    {
        // Exactly preferred_range_max (58) times aggression (1.5) from the hero, with a slot.
        test::EnemyWorld w;
        w.difficulty->aggression_multiplier = 1.5;
        E* e = w.spawn("mire_grunt", 320.0f + 87.0f, 0);
        e->_enter_state(E::STATE_MOVE);
        arbitrate(w, e);
        w.step();
        EXPECT_EQ(e->state, E::STATE_TELL);
        EXPECT_EQ(e->attack_cycle_id, 1);
        EXPECT_FALSE(e->attack_facing_right);
    }
}

TEST(EnemyLegacyLifecycle, DifficultyStretchesTellAndRecovery) {
    test::EnemyWorld w;
    w.difficulty->tell_time_multiplier = 2.0;
    w.difficulty->recovery_time_multiplier = 1.5;
    E* e = w.spawn("mire_grunt", 360.0f, 0);
    const Trace t = run_sparring(w, e, 200);
    const int tell = t.first(E::STATE_TELL);
    const int active = t.first(E::STATE_ATTACK_ACTIVE);
    const int recovery = t.first(E::STATE_RECOVERY);
    const int move = t.first(E::STATE_MOVE, recovery);
    ASSERT_GT(tell, 0);
    EXPECT_EQ(active - tell, 48);      // 0.4 s × 2
    EXPECT_EQ(recovery - active, 11);  // 0.18 s: the active phase is never scaled
    EXPECT_EQ(move - recovery, 38);    // 0.42 s × 1.5 = 0.63 s, 37.8 ticks
    EXPECT_EQ(t.first(E::STATE_COOLDOWN), -1) << "the legacy lifecycle has no cooldown";
}

TEST(EnemyAttack, RectanglesFollowTheTimelineAndEachCycleHitsOnce) {
    test::EnemyWorld w;
    E* e = w.spawn("mire_grunt", 370.0f, 0);
    e->_enter_state(E::STATE_MOVE);
    arbitrate(w, e);
    w.step();
    ASSERT_EQ(e->state, E::STATE_TELL);
    // No window is open in the tell: the first window's shape, mirrored to the left.
    EXPECT_EQ(e->get_attack_rect(), Rect2(370 - 40 - 30, 704 - 52 - 22, 60, 44));
    EXPECT_FALSE(e->consume_attack_hit());
    while (e->state != E::STATE_ATTACK_ACTIVE) {
        arbitrate(w, e);
        w.step();
    }
    w.step();
    EXPECT_TRUE(e->previous_attack_rect.has_area());
    EXPECT_EQ(e->get_attack_swept_rect(), e->get_attack_rect().merge(e->previous_attack_rect));
    EXPECT_TRUE(e->consume_attack_hit());
    EXPECT_TRUE(e->_attack_hit_consumed);
    EXPECT_FALSE(e->consume_attack_hit());
    // The attack animation is shown paused, frame by the attack clock.
    EXPECT_EQ(e->sprite->animation(), "attack");
    EXPECT_FALSE(e->sprite->is_playing());
    const AttackDefinition& club = *e->definition->attack_definition;
    const int strip = e->sprite->animation_set()->frame_count("attack");
    EXPECT_EQ(e->sprite->frame(), int(std::floor(e->attack_elapsed * club.animation_fps)) % strip);
}

TEST(EnemyDamage, HitsEndAttacksClampKnockbackAndCountTheDefeatOnce) {
    test::EnemyWorld w;
    E* e = w.spawn("mire_grunt", 370.0f, 0);
    e->_enter_state(E::STATE_MOVE);
    arbitrate(w, e);
    w.step();
    ASSERT_EQ(e->state, E::STATE_TELL);
    EXPECT_TRUE(e->apply_jab_damage(1, 40.0));
    EXPECT_EQ(e->state, E::STATE_HURT);
    EXPECT_EQ(e->health, 2);
    EXPECT_FLOAT_EQ(e->position().x, 370.0f + 24.0f);  // clamped to 24 px
    EXPECT_EQ(e->last_correction_reason, "damage_contact");
    EXPECT_EQ(e->sprite->animation(), "hurt");
    EXPECT_FALSE(e->consume_attack_hit()) << "the interrupted attack can no longer land";
    // Stunned for hurt_stun_seconds, then a new cycle.
    const Trace t = run_sparring(w, e, 19);
    EXPECT_EQ(t.first(E::STATE_MOVE) + 1, 18);  // 0.3 s
    for (int i = 0; i < 60 && e->state != E::STATE_TELL; ++i) run_sparring(w, e, 1);
    ASSERT_EQ(e->state, E::STATE_TELL);
    EXPECT_EQ(e->attack_cycle_id, 2);

    EXPECT_TRUE(e->apply_jab_damage(5, -3.0));
    EXPECT_EQ(e->state, E::STATE_DEFEAT);
    EXPECT_EQ(e->health, 0);
    EXPECT_EQ(e->collision_layer(), 0u);
    EXPECT_EQ(e->collision_mask(), 0u);
    EXPECT_FALSE(e->apply_jab_damage(1, 10.0));
    EXPECT_EQ(e->state, E::STATE_DEFEAT);
    e->_enter_state(E::STATE_MOVE);
    EXPECT_EQ(e->state, E::STATE_DEFEAT) << "defeat is final";
    EXPECT_TRUE(e->consume_counted_defeat());
    EXPECT_FALSE(e->consume_counted_defeat());

    // After defeat_count_seconds (0.65 s, 39 ticks) it frees itself and leaves no connection behind.
    const size_t connections = w.bus->combat_event.connection_count();
    Handle<E> handle(e);
    w.run(38);
    w.tree.run_end_of_frame();
    ASSERT_TRUE(handle.alive());
    w.run(1);
    w.tree.run_end_of_frame();
    EXPECT_FALSE(handle.alive());
    EXPECT_EQ(w.bus->combat_event.connection_count(), connections);
    w.run(5);
}

TEST(EnemyDamage, HitStopTakesTheLongestClampedRequestAndFreezesOnlyTheEnemysOwnStep) {
    test::EnemyWorld w;
    E* e = w.spawn("mire_grunt", 600.0f, 0);
    w.run(10);
    ASSERT_EQ(e->state, E::STATE_MOVE);
    e->apply_hit_stop(0.2);
    e->apply_hit_stop(0.03);
    EXPECT_DOUBLE_EQ(e->_hit_stop_remaining, 0.08);
    e->apply_damage_flash(0.5);
    EXPECT_DOUBLE_EQ(e->_damage_flash_remaining, 0.18);
    const Vector2 root = e->position();
    const double elapsed = e->state_elapsed;
    w.step();
    EXPECT_EQ(e->position(), root);
    EXPECT_EQ(e->state_elapsed, elapsed);
    EXPECT_DOUBLE_EQ(e->_damage_flash_remaining, 0.18);
    EXPECT_EQ(e->sprite->play_speed(), 0.0);
    EXPECT_EQ(e->last_correction_reason, "hit_stop");
    EXPECT_TRUE(e->is_hit_stopped());
    // The director can still move it.
    EXPECT_TRUE(e->apply_jab_damage(1, 10.0));
    EXPECT_FLOAT_EQ(e->position().x, root.x + 10.0f);
    w.run(5);  // 0.08 s = 4.8 ticks
    EXPECT_FALSE(e->is_hit_stopped());
    EXPECT_EQ(e->sprite->play_speed(), 1.0);
}

TEST(EnemyDamage, FlashBlinksInFortiethsThenDefeatTint) {
    for (bool flash_on : {true, false}) {
        SCOPED_TRACE(flash_on);
        test::EnemyWorld w;
        w.dev->damage_flash_enabled = flash_on;
        E* e = w.spawn("leech_hound", 600.0f, 0);
        w.run(2);
        e->apply_jab_damage(2, 0.0);
        std::vector<Color> tints;
        for (int i = 0; i < 8; ++i) {
            w.step();
            tints.push_back(e->sprite->tint());
        }
        if (flash_on) {
            // Flash left after each tick: 0.083, 0.067, 0.05, 0.033, 0.017, 0; the whole part of 40 x
            // that even shows the flash tint, odd white. At 0.05 the exact part is 2, and the flash is
            // over on the sixth tick.
            const Color expected[] = {Color::white(), E::FLASH_TINT,   E::FLASH_TINT,  Color::white(),
                                      E::FLASH_TINT,  E::DEFEAT_TINT, E::DEFEAT_TINT, E::DEFEAT_TINT};
            for (size_t i = 0; i < 8; ++i) EXPECT_EQ(tints[i], expected[i]) << "tick " << i;
        } else {
            for (const Color& c : tints) EXPECT_EQ(c, E::DEFEAT_TINT);
        }
    }
}

TEST(EnemyActorContract, ChecksItsSetUp) {
    test::EnemyWorld w;
    auto bad = std::make_unique<E>();
    EXPECT_THROW(
        {
            try {
                bad->configure(test::packaged_enemy("mire_grunt"), w.hero, {500.0f, 400.0f});
            } catch (const ContractViolation& v) {
                EXPECT_EQ(v.sentence(), "EnemyActor arena planes must be ordered");
                throw;
            }
        },
        ContractViolation);
    auto bare = std::make_unique<E>();
    try {
        w.stage->add_owned(std::move(bare));
        ADD_FAILURE() << "entered without a definition";
    } catch (const ContractViolation& v) {
        EXPECT_EQ(v.sentence(), "EnemyActor requires EnemyDefinition before entering tree");
    }
}

TEST(EnemyActorContract, AnOutsideWriteDuringCooldownIsCaught) {
    test::EnemyWorld w;
    E* e = w.spawn("leech_hound", 600.0f, 0);
    e->_enter_state(E::STATE_COOLDOWN);
    w.step();
    e->set_position(e->position() + Vector2(3, 0));
    try {
        w.step();
        ADD_FAILURE() << "the moved root went unnoticed";
    } catch (const ContractViolation& v) {
        EXPECT_EQ(v.sentence(), "COOLDOWN root changed outside the bounded motion authority");
    }
}

TEST(EnemyActorContract, WithoutItsHeroItStandsStill) {
    test::EnemyWorld w;
    E* e = w.spawn("mire_grunt", 600.0f, 0);
    w.run(12);
    const Vector2 root = e->position();
    const std::string state = e->state;
    w.hero->free_later();
    w.tree.run_end_of_frame();
    for (int i = 0; i < 30; ++i) w.tree.step_tick();
    EXPECT_EQ(e->position(), root);
    EXPECT_EQ(e->state, state);
}

}  // namespace
}  // namespace kel

namespace kel {
namespace {

// The hero names what stopped its slide; an enemy body is told by the enemy actor itself, not by the
// collision layer it lies on.
TEST(HeroAgainstEnemyBodies, TheHeroTellsAnEnemyBodyByItsActor) {
    auto pressed_sources = [](test::EnemyWorld& w) {
        w.press("move_right");
        std::vector<std::string> seen;
        for (int i = 0; i < 40; ++i) {
            w.step();
            for (const auto& s : w.hero->telemetry().last_correction_sources) seen.push_back(s);
        }
        return seen;
    };
    {
        test::EnemyWorld w;
        w.spawn("mire_grunt", 400.0f, 0);
        const auto seen = pressed_sources(w);
        EXPECT_NE(std::find(seen.begin(), seen.end(), "actor_movement_body"), seen.end());
    }
    {
        test::EnemyWorld w;
        w.add_static("NotAnEnemy", {0, 0}, {38, 76}, {400, test::GROUND_Y - 38}, CollisionLayers::ENEMY, "");
        const auto seen = pressed_sources(w);
        EXPECT_EQ(std::find(seen.begin(), seen.end(), "actor_movement_body"), seen.end());
        EXPECT_FLOAT_EQ(w.hero->position().x, 400.0f - 19.0f - 22.0f);
    }
}

}  // namespace
}  // namespace kel
