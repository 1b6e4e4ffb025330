// The boss's states, phases and hits, against the reviewed tuning and the packaged art.
#include <cmath>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "actors/enemies/boss_fixture.h"
#include "actors/actor_types.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/resource/scene_file.h"

namespace kel::test {
namespace {

using ::testing::ElementsAre;

TEST(BogrootMatriarch, ConfigureThenStartBattleEmitInOrderAndSetUpTheBody) {
    BossWorld w(5300.0f, false);
    w.boss->configure(w.definition, w.hero);
    w.boss->start_battle();
    EXPECT_THAT(w.log, ElementsAre("state_changed(dormant)", "health_changed(8,8)", "state_changed(intro)"));
    EXPECT_EQ(w.boss->health, 8);
    EXPECT_EQ(w.boss->position(), Vector2(5660, 704));
    EXPECT_FALSE(w.boss->facing_right);  // the hero stands to the left
    EXPECT_EQ(w.boss->get_movement_body_rect(), Rect2(5604, 560, 112, 144));
    EXPECT_EQ(w.boss->shape_world_rect(0), Rect2(5604, 560, 112, 144));
    EXPECT_EQ(w.boss->get_guarded_region_rect(), Rect2(5600, 552, 120, 152));
    EXPECT_EQ(w.boss->get_exposed_core_rect(), Rect2(5660 - 68, 704 - 122, 52, 48));
    EXPECT_EQ(w.boss->collision_layer(), CollisionLayers::ENEMY);
    EXPECT_EQ(w.boss->collision_mask(), CollisionLayers::ARENA_PLANE);
    EXPECT_EQ(w.boss->sprite->animation_set()->animation_count(), 10u);
    EXPECT_EQ(w.boss->sprite->offset(), Vector2(0, -104));
    EXPECT_TRUE(w.boss->sprite->mirror_x());
    // A second start is a broken contract, and so is a second configure.
    EXPECT_THROW(w.boss->start_battle(), ContractViolation);
    EXPECT_THROW(w.boss->configure(w.definition, w.hero), ContractViolation);
}

TEST(BogrootMatriarch, ThePackagedBossSceneMakesAMatriarchThatConfigures) {
    register_actor_types();
    const SceneFile::LoadResult scene = SceneFile::load("actors/enemies/bogroot_matriarch.scene.json");
    ASSERT_TRUE(scene.ok()) << scene.message;
    std::string message;
    std::unique_ptr<BogrootMatriarch> made = scene.scene->instantiate_as<BogrootMatriarch>(&message);
    ASSERT_NE(made, nullptr) << message;
    EXPECT_EQ(made->child("Sprite"), made->sprite);
    BossWorld w(5300.0f, false);
    BogrootMatriarch* boss = w.stage->add_owned(std::move(made));
    boss->configure(w.definition, w.hero);
    EXPECT_EQ(boss->state, "dormant");
    EXPECT_EQ(boss->collision_layer(), CollisionLayers::ENEMY);
}

TEST(BogrootMatriarch, ConfigureRefusesADefinitionThatFailsValidation) {
    BossWorld w(5300.0f, false);
    w.definition->max_health = 9;
    EXPECT_THROW(w.boss->configure(w.definition, w.hero), ContractViolation);
}

// Ticks between consecutive state entries, exactly: a state of the authored seconds lasts the whole
// ticks they give at 60 a second, rounded up (0.45 s is 27 ticks, 0.18 s is 11).
void expect_durations(const BossWorld& w, size_t first, const std::vector<std::pair<std::string, int>>& expected) {
    ASSERT_GE(w.entries.size(), first + expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& [state, tick] = w.entries[first + i];
        EXPECT_EQ(state, expected[i].first) << "entry " << first + i;
        EXPECT_EQ(w.entries[first + i + 1].second - tick, expected[i].second) << state;
    }
}

TEST(BogrootMatriarch, PhaseOneCycleRunsItsStatesForTheirAuthoredSeconds) {
    BossWorld w(5300.0f);  // 360 px away: within the preferred separation at once
    w.boss->start_battle();
    ASSERT_TRUE(w.run_until("lumber", 200));
    w.run(1);
    ASSERT_TRUE(w.run_until("recovery", 600));
    ASSERT_TRUE(w.run_until("lumber", 100));
    w.run(1);
    // dormant, intro, lumber, cycle_read, root_tell, root_slam, root_wave, core_exposed, recovery, lumber
    // 1.2 s, one walking tick, 0.75, 0.8, 0.18, 1.8, 1.8 and 0.45 s.
    expect_durations(w, 1, {{"intro", 72}, {"lumber", 1}, {"cycle_read", 45}, {"root_tell", 48},
                            {"root_slam", 11}, {"root_wave", 108}, {"core_exposed", 108}, {"recovery", 27}});
    EXPECT_EQ(w.entries.back().first, "cycle_read");
    // The tell named the sweep, then one wave launched with the tell's id.
    EXPECT_EQ(w.count("attack_tell_started(root_sweep,1)"), 1);
    EXPECT_EQ(w.count("root_wave_launched(1,0)"), 1);
    EXPECT_EQ(w.count("root_wave_launched"), 1);
}

// Drives a fresh boss of the phase-1 cycle to its open core.
void open_core(BossWorld& w) {
    w.boss->start_battle();
    ASSERT_TRUE(w.run_until("core_exposed", 600));
}

TEST(BogrootMatriarch, ResolvePlayerAttackTable) {
    enum Outcome { IGNORED, GUARDED, ACCEPTED };
    struct Case {
        const char* name;
        // Brings the boss to the situation; answers the attack to resolve.
        std::function<void(BossWorld&)> setup;
        std::function<Rect2(BossWorld&)> rect;
        const char* attack_id;
        int cycle;
        Outcome outcome;
        int health_after;
    };
    const auto core = [](BossWorld& w) { return w.core_strike(); };
    const auto body = [](BossWorld& w) {
        // Inside the guarded region, clear of the core.
        const Rect2 g = w.boss->get_guarded_region_rect();
        return Rect2(g.position.x + g.size.x - 20, g.position.y + g.size.y - 30, 10, 10);
    };
    const auto strike = [](BossWorld& w, int cycle) { return w.boss->resolve_player_attack(w.core_strike(), "player_jab", cycle); };
    const std::vector<Case> cases = {
        {"accepted on the open core", open_core, core, "player_jab", 1, ACCEPTED, 7},
        {"tackle and duck jab count too", open_core, core, "player_duck_jab", 1, ACCEPTED, 7},
        {"third hit in one exposure is guarded",
         [&](BossWorld& w) {
             open_core(w);
             strike(w, 1);
             ASSERT_TRUE(w.run_until("core_exposed", 20));
             strike(w, 2);
             ASSERT_TRUE(w.run_until("core_exposed", 20));
         },
         core, "player_jab", 3, GUARDED, 6},
        {"the same attack cycle counts once",
         [&](BossWorld& w) {
             open_core(w);
             strike(w, 1);
             ASSERT_TRUE(w.run_until("core_exposed", 20));
         },
         core, "player_jab", 1, IGNORED, 7},
        {"an attack id outside the hero's three", open_core, core, "enemy_swipe", 1, IGNORED, 8},
        {"a rectangle touching only the core's edge",
         open_core,
         [](BossWorld& w) {
             const Rect2 c = w.boss->get_exposed_core_rect();
             return Rect2(c.position.x + c.size.x, c.position.y, 10, 10);
         },
         "player_jab", 1, IGNORED, 8},
        {"the guarded body while the core is open", open_core, body, "player_jab", 1, IGNORED, 8},
        {"the guarded body during a tell",
         [](BossWorld& w) {
             w.boss->start_battle();
             ASSERT_TRUE(w.run_until("root_tell", 300));
         },
         body, "player_tackle", 1, GUARDED, 8},
        {"the core's place while it is shut",
         [](BossWorld& w) {
             w.boss->start_battle();
             ASSERT_TRUE(w.run_until("root_wave", 300));
         },
         core, "player_jab", 1, GUARDED, 8},
        {"while dormant", [](BossWorld&) {}, core, "player_jab", 1, IGNORED, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BossWorld w;
        c.setup(w);
        const size_t before = w.log.size();
        const BossHitResult r = w.boss->resolve_player_attack(c.rect(w), c.attack_id, c.cycle);
        EXPECT_EQ(r.accepted, c.outcome == ACCEPTED);
        EXPECT_EQ(r.guarded, c.outcome == GUARDED);
        EXPECT_EQ(w.boss->health, c.health_after);
        const auto emitted = w.log_since(before);
        if (c.outcome == IGNORED) {
            EXPECT_TRUE(emitted.empty());
        } else if (c.outcome == GUARDED) {
            EXPECT_THAT(emitted, ElementsAre(strf("guarded_player_attack(%s,%d)", c.attack_id, c.cycle)));
        } else {
            EXPECT_EQ(r.health, c.health_after);
            EXPECT_EQ(r.point, c.rect(w).intersection(w.boss->get_exposed_core_rect()).center());
            EXPECT_THAT(emitted, ElementsAre(strf("health_changed(%d,8)", c.health_after),
                                             strf("accepted_player_attack(%s,%d,%d)", c.attack_id, c.cycle,
                                                  c.health_after),
                                             "state_changed(exposed_hit_react)"));
        }
    }
}

TEST(BogrootMatriarch, AnIgnoredCycleIsNotRecordedAndMayLandLaterInItsWindow) {
    BossWorld w;
    open_core(w);
    const Rect2 c = w.boss->get_exposed_core_rect();
    EXPECT_TRUE(w.boss->resolve_player_attack(Rect2(c.position.x - 10, c.position.y, 10, 10), "player_jab", 4).ignored());
    EXPECT_TRUE(w.boss->resolve_player_attack(w.core_strike(), "player_jab", 4).accepted);
    // A cycle guarded before the core opened stays used up.
    BossWorld g;
    g.boss->start_battle();
    ASSERT_TRUE(g.run_until("root_slam", 300));
    EXPECT_TRUE(g.boss->resolve_player_attack(g.core_strike(), "player_jab", 9).guarded);
    ASSERT_TRUE(g.run_until("core_exposed", 300));
    EXPECT_TRUE(g.boss->resolve_player_attack(g.core_strike(), "player_jab", 9).ignored());
}

TEST(BogrootMatriarch, HitReactionsPauseTheExposureClock) {
    BossWorld w;
    open_core(w);
    const int opened = w.tick;
    w.boss->resolve_player_attack(w.core_strike(), "player_jab", 1);
    ASSERT_TRUE(w.run_until("core_exposed", 20));
    w.boss->resolve_player_attack(w.core_strike(), "player_jab", 2);
    ASSERT_TRUE(w.run_until("recovery", 300));
    // The exposure's 108 ticks and the two reactions' six each.
    EXPECT_EQ(w.tick - opened, 108 + 2 * 6);
}

// Lands n accepted strikes from a fresh battle, two per exposure; stops right after the n-th.
void land_hits(BossWorld& w, int n, int& cycle) {
    w.boss->start_battle();
    for (int hit = 0; hit < n; ++hit) {
        ASSERT_TRUE(w.run_until("core_exposed", 1200));
        ASSERT_TRUE(w.boss->resolve_player_attack(w.core_strike(), "player_jab", ++cycle).accepted) << hit;
        // After the second hit of an exposure wait for the next one.
        if (w.boss->exposure_hits == 2 && hit + 1 < n) {
            ASSERT_TRUE(w.run_until("recovery", 300));
        }
    }
}

TEST(BogrootMatriarch, FourthHitShiftsToPhaseTwoAfterTheHitReaction) {
    BossWorld w;
    int cycle = 0;
    land_hits(w, 3, cycle);
    ASSERT_TRUE(w.run_until("recovery", 300));
    ASSERT_TRUE(w.run_until("core_exposed", 1200));
    const size_t before = w.log.size();
    w.boss->resolve_player_attack(w.core_strike(), "player_jab", ++cycle);
    const int hit_tick = w.tick;
    ASSERT_TRUE(w.run_until("lumber", 200));
    EXPECT_THAT(w.log_since(before),
                ElementsAre("health_changed(4,8)", strf("accepted_player_attack(player_jab,%d,4)", cycle),
                            "state_changed(exposed_hit_react)", "phase_changed(2)", "state_changed(phase_shift)",
                            "state_changed(lumber)"));
    EXPECT_EQ(w.boss->phase, 2);
    // The reaction's 0.1 s (6 ticks), then the shift's 1.2 s (72).
    const auto& e = w.entries;
    EXPECT_EQ(e[e.size() - 2].second - hit_tick, 6);
    EXPECT_EQ(e.back().second - e[e.size() - 2].second, 72);
    // The rest of that exposure is dropped: the core is shut during the shift's time and after.
    EXPECT_TRUE(w.boss->resolve_player_attack(w.core_strike(), "player_jab", ++cycle).guarded);
}

TEST(BogrootMatriarch, PhaseTwoCycleOpensWithTheMireDropAndConsecutiveTellIds) {
    BossWorld w;
    int cycle = 0;
    land_hits(w, 4, cycle);
    ASSERT_TRUE(w.run_until("lumber", 200));
    const size_t first = w.entries.size() - 1;
    ASSERT_TRUE(w.run_until("recovery", 1200));
    ASSERT_TRUE(w.run_until("lumber", 100));
    w.run(1);
    // One walking tick, 0.75, 0.85, 0.3, 0.45, 0.65, 0.18, 1.82 (109.2 ticks), 1.55 and 0.35 s.
    expect_durations(w, first, {{"lumber", 1}, {"cycle_read", 45}, {"mire_tell", 51}, {"mire_drop", 18},
                                {"mire_recovery", 27}, {"root_tell", 39}, {"root_slam", 11},
                                {"root_wave", 110}, {"core_exposed", 93}, {"recovery", 21}});
    // Tell ids: phase 1 used 1 and 2; the mire tell and the root tell carry 3 and 4; both waves 4.
    EXPECT_EQ(w.count("attack_tell_started(mire_drop,3)"), 1);
    EXPECT_EQ(w.count("attack_tell_started(root_sweep,4)"), 1);
    EXPECT_EQ(w.count("root_wave_launched(4,0)"), 1);
    EXPECT_EQ(w.count("root_wave_launched(4,1)"), 1);
    // The next cycle opens with the mire drop again.
    ASSERT_TRUE(w.run_until("cycle_read", 300));
    ASSERT_TRUE(w.run_until("mire_tell", 100));
}

TEST(BogrootMatriarch, TheLethalHitEntersDefeatThenEmitsDefeatedOnce) {
    BossWorld w;
    open_core(w);
    w.boss->health = 1;
    w.boss->phase = 2;
    const size_t before = w.log.size();
    const BossHitResult r = w.boss->resolve_player_attack(w.core_strike(), "player_tackle", 7);
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(r.health, 0);
    EXPECT_THAT(w.log_since(before), ElementsAre("health_changed(0,8)", "accepted_player_attack(player_tackle,7,0)",
                                                 "state_changed(defeat)", "defeated(1000)"));
    EXPECT_EQ(w.boss->collision_layer(), 0u);
    EXPECT_EQ(w.boss->collision_mask(), 0u);
    w.run(200);
    EXPECT_EQ(w.boss->state, "defeat");  // final
    EXPECT_TRUE(w.boss->is_disabled());
    EXPECT_TRUE(w.boss->resolve_player_attack(w.core_strike(), "player_jab", 8).ignored());
    EXPECT_EQ(w.count("defeated"), 1);
}

TEST(BogrootMatriarch, WalksWithinItsRangeAndStopsAtItsEnd) {
    BossWorld w(4500.0f);  // 640 px left of the range's end: never close enough to attack
    w.boss->start_battle();
    double least = 1e9;
    for (int i = 0; i < 900; ++i) {
        w.step();
        least = std::min(least, double(w.boss->position().x));
    }
    EXPECT_EQ(w.boss->state, "lumber");
    EXPECT_EQ(w.boss->position().x, 5140.0f);
    EXPECT_EQ(least, 5140.0);
    EXPECT_FALSE(w.boss->facing_right);
    // The hero coming within 520 px of it arms the cycle.
    w.hero->set_position({4640, GROUND_Y});
    w.step();
    EXPECT_EQ(w.boss->state, "cycle_read");
}

TEST(BogrootMatriarch, FacingRightMirrorsTheCoreAndARootTellOnTheBossTurnsTheWayItFaces) {
    BossWorld w(5660.0f);  // the hero exactly at the boss's x
    EXPECT_TRUE(w.boss->facing_right);
    EXPECT_EQ(w.boss->get_exposed_core_rect(), Rect2(5660 + 16, 704 - 122, 52, 48));
    EXPECT_FALSE(w.boss->sprite->mirror_x());
    w.boss->start_battle();
    ASSERT_TRUE(w.run_until("root_wave", 300));
    EXPECT_TRUE(w.boss->facing_right);
    EXPECT_EQ(w.boss->root_wave_record(0).direction, 1.0f);
}

}  // namespace
}  // namespace kel::test
