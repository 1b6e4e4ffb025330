// The boss's root waves and mire drop: placement, travel, recoil, damage tests against the hero's
// body, and the effect pool's guards.
#include <filesystem>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "actors/enemies/boss_fixture.h"
#include "engine/core/log.h"
#include "engine/io/packaged_data.h"
#include "engine/render/png_file.h"
#include "engine/render/sprite2d.h"
#include "support/temp_folder.h"

namespace kel {

// Reaches the pool's guards, which the state machine never trips by itself.
struct BogrootMatriarchProbe {
    static void spawn_root_wave(BogrootMatriarch& b) { b._spawn_root_wave(); }
    static void rewind_launch_count(BogrootMatriarch& b) { b._root_wave_launch_count = 0; }
    static void spawn_mire_effect(BogrootMatriarch& b, bool active) { b._spawn_mire_effect(active); }
    static void hold_mire_impact(BogrootMatriarch& b) { b._mire_impact_state.in_use = true; }
    static void enter_state(BogrootMatriarch& b, const char* state) { b._enter_state(state); }
};

namespace test {
namespace {

using Probe = BogrootMatriarchProbe;

int frame_of(const Sprite2D* node, float cell_width) { return int(node->region().region.position.x / cell_width); }

TEST(BogrootRootWave, StartsAtTheTellTravelsLeavesTheArenaAndRecoilsAtItsEdge) {
    BossWorld w(4500.0f);  // far beyond the walking range: the boss walks to 5140 and waits
    w.boss->start_battle();
    for (int i = 0; i < 900 && w.boss->position().x > 5140.0f; ++i) w.step();
    ASSERT_EQ(w.boss->position().x, 5140.0f);
    w.hero->set_position({4720, GROUND_Y});  // 420 px: the cycle starts; outside the arena, never hit
    ASSERT_TRUE(w.run_until("root_wave", 300));

    const auto& wave = w.boss->root_wave_record(0);
    EXPECT_TRUE(wave.in_use);
    EXPECT_EQ(wave.root, Vector2(5140 - 84, 704));
    EXPECT_EQ(wave.direction, -1.0f);
    EXPECT_EQ(wave.node->global_position(), Vector2(5056, 704));
    EXPECT_TRUE(wave.node->mirror_x());
    EXPECT_TRUE(wave.node->is_visible());
    EXPECT_EQ(frame_of(wave.node, 128), 0);
    EXPECT_EQ(w.log.back(), "state_changed(root_wave)");
    EXPECT_EQ(w.log[w.log.size() - 2], "root_wave_launched(1,0)");

    std::vector<int> travel_frames, recoil_frames;
    int recoil_tick = -1;
    for (int k = 1; w.boss->state == "root_wave"; ++k) {
        w.step();
        if (w.boss->state != "root_wave") break;
        if (wave.damage_enabled) {
            EXPECT_FLOAT_EQ(wave.root.x, 5056.0f - 320.0f * float(k) / 60.0f) << k;
            EXPECT_EQ(wave.node->global_position().x, std::round(wave.root.x));
            travel_frames.push_back(frame_of(wave.node, 128));
        } else {
            if (recoil_tick < 0) recoil_tick = k;
            EXPECT_EQ(wave.root.x, 5000.0f);
            EXPECT_EQ(wave.node->global_position(), Vector2(5000, 704));
            EXPECT_TRUE(wave.node->is_visible());
            recoil_frames.push_back(frame_of(wave.node, 128));
        }
        EXPECT_EQ(w.boss->get_active_attack_instance_count(), 1);
        EXPECT_EQ(w.boss->get_active_damage_instance_count(), wave.damage_enabled ? 1 : 0);
    }
    // It leaves the arena after about 0.175 s (10.5 ticks) and recoils at once.
    EXPECT_EQ(recoil_tick, 11);
    EXPECT_THAT(travel_frames, ::testing::ElementsAre(0, 0, 0, 0, 1, 1, 1, 1, 1, 2));
    // The recoil plays 3, 2, 1, 0 at 12 frames a second, then holds 0 until the state ends.
    ASSERT_GE(recoil_frames.size(), 20u);
    EXPECT_EQ(recoil_frames.front(), 3);
    EXPECT_TRUE(std::is_sorted(recoil_frames.rbegin(), recoil_frames.rend()));
    for (int f : {3, 2, 1}) EXPECT_EQ(std::count(recoil_frames.begin(), recoil_frames.end(), f), 5) << f;
    EXPECT_EQ(recoil_frames.back(), 0);
    // The state's end removes it.
    EXPECT_FALSE(wave.in_use);
    EXPECT_FALSE(wave.node->is_visible());
    EXPECT_EQ(w.boss->get_active_attack_instance_count(), 0);
    EXPECT_EQ(w.count("player_damage_requested"), 0);
}

// The attack instances' clocks at 60 ticks a second, against the exact arithmetic of their lengths
// and rates: a phase-2 cycle with the boss moved to x 5800, so the first wave's 1.8 s lifetime ends
// inside the arena, 576 px from its start.
TEST(BogrootAttackInstances, EveryClockEndsOnItsExactTick) {
    BossWorld w(5500.0f);
    w.boss->phase = 2;
    w.boss->set_position({5800, GROUND_Y});
    w.boss->start_battle();
    ASSERT_TRUE(w.run_until("mire_tell", 900));
    // Frame k of an effect shown at r frames a second is floor(k × r / 60) mod 4, in whole numbers.
    const auto frames_while = [&](const char* state, const BogrootMatriarch::MireEffectRecord& effect, int rate, int ticks) {
        for (int k = 1; k < ticks; ++k) {
            w.step();
            ASSERT_EQ(w.boss->state, state) << k;
            ASSERT_EQ(frame_of(effect.node, 128), k * rate / 60 % 4) << state << " tick " << k;
        }
        w.step();
        EXPECT_NE(w.boss->state, state) << "lasts " << ticks << " ticks";
    };
    frames_while("mire_tell", w.boss->mire_marker_record(), 8, 51);    // 0.85 s
    frames_while("mire_drop", w.boss->mire_impact_record(), 12, 18);   // 0.3 s
    ASSERT_TRUE(w.run_until("root_wave", 200));
    const auto& first = w.boss->root_wave_record(0);
    const int start = w.tick;
    int second_launch = -1, first_recoil = -1;
    while (w.boss->state == "root_wave" && w.tick - start < 200) {
        w.step();
        if (second_launch < 0 && w.boss->get_active_attack_instance_count() == 2) second_launch = w.tick - start;
        if (first_recoil < 0 && !first.damage_enabled) first_recoil = w.tick - start;
        if (first.damage_enabled) {
            const int k = w.tick - start;
            ASSERT_EQ(frame_of(first.node, 128), k * 12 / 60 % 4) << "travel tick " << k;
        }
    }
    EXPECT_EQ(second_launch, 33);  // 0.55 s into the state
    EXPECT_EQ(first_recoil, 108);  // the 1.8 s lifetime, at x 5716 - 576 = 5140
    EXPECT_EQ(w.tick - start, 110);  // the state's 1.82 s
}

TEST(BogrootRootWave, OneSweepHurtsOnceAndAHeroWhoCannotTakeDamageDoesNotUseAWaveUp) {
    // Phase 2 from the start: the sweep has two waves 0.55 s apart. The first wave covers the hero
    // at 5300 from about 0.71 s to 1.02 s into the state, the second from about 1.26 s.
    struct Case {
        const char* name;
        double invulnerable_seconds;  // from the state's start
        int hurting_wave;
        double earliest, latest;  // seconds into the state of the request
    };
    const Case cases[] = {
        {"the first wave, the second passes harmlessly", 0.0, 0, 0.69, 0.73},
        {"the first wave once the hero can take damage again", 0.85, 0, 0.82, 0.88},
        {"the second wave, for a hero the first could not hurt", 1.1, 1, 1.24, 1.28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BossWorld w(5300.0f);
        w.boss->phase = 2;
        w.boss->start_battle();
        ASSERT_TRUE(w.run_until("root_wave", 600));
        const int start = w.tick;
        w.hero->invulnerability_remaining = c.invulnerable_seconds;
        const size_t before = w.log.size();
        ASSERT_TRUE(w.run_until("core_exposed", 200));
        int requests = 0;
        for (size_t i = before; i < w.log.size(); ++i)
            if (w.log[i].rfind("player_damage_requested", 0) == 0) {
                ++requests;
                EXPECT_EQ(w.log[i], "player_damage_requested(root_sweep,1,-48)");
                const double at = double(w.log_ticks[i] - start) * TICK;
                EXPECT_GE(at, c.earliest);
                EXPECT_LE(at, c.latest);
            }
        EXPECT_EQ(requests, 1);
        EXPECT_EQ(w.boss->root_wave_record(c.hurting_wave).damage_consumed, true);
        EXPECT_EQ(w.boss->root_wave_record(1 - c.hurting_wave).damage_consumed, false);
        EXPECT_EQ(w.count("root_wave_launched"), 2);
    }
}

TEST(BogrootRootWave, PassesUnderAHeroMoreThan28PxAboveTheGround) {
    for (const auto& [root_y, hurt] : {std::pair{676.0f, 1}, std::pair{675.0f, 0}}) {
        SCOPED_TRACE(root_y);
        BossWorld w(5300.0f);
        w.boss->start_battle();
        ASSERT_TRUE(w.run_until("root_wave", 600));
        // Held in the air: the hero's own tick would let it fall.
        w.hero->set_tick_processing(false);
        w.hero->set_position({5300, root_y});
        ASSERT_TRUE(w.run_until("core_exposed", 200));
        EXPECT_EQ(w.count("player_damage_requested"), hurt);
    }
}

TEST(BogrootMireDrop, MarkerAndImpactLandOnTheClampedTargetAndHurtOnce) {
    // The hero's distance from the target when the impact lands, and whether it is hurt.
    for (const auto& [offset, hurt] : {std::pair{0.0f, 1}, std::pair{66.0f, 1}, std::pair{67.0f, 0}, std::pair{70.0f, 0}}) {
        SCOPED_TRACE(offset);
        BossWorld w(5030.0f);  // left of the clamp's 5064
        w.boss->phase = 2;
        w.boss->start_battle();
        ASSERT_TRUE(w.run_until("mire_tell", 900));
        EXPECT_EQ(w.boss->mire_target_x(), 5064.0);
        const auto& marker = w.boss->mire_marker_record();
        const auto& impact = w.boss->mire_impact_record();
        EXPECT_EQ(w.boss->current_mire_effect(), &marker);
        EXPECT_EQ(marker.node->global_position(), Vector2(5064, 704));
        EXPECT_TRUE(marker.node->is_visible());
        EXPECT_EQ(w.boss->get_active_attack_instance_count(), 1);
        EXPECT_EQ(w.boss->get_active_damage_instance_count(), 0);
        // The tell's signal comes before its state's.
        EXPECT_THAT(w.log_since(w.log.size() - 2),
                    ::testing::ElementsAre("attack_tell_started(mire_drop,1)", "state_changed(mire_tell)"));

        w.hero->set_position({5064.0f + offset, GROUND_Y});
        ASSERT_TRUE(w.run_until("mire_drop", 100));
        EXPECT_EQ(w.boss->current_mire_effect(), &impact);
        EXPECT_FALSE(marker.node->is_visible());
        EXPECT_EQ(impact.node->global_position(), Vector2(5064, 704));
        EXPECT_EQ(w.boss->get_active_damage_instance_count(), 1);
        ASSERT_TRUE(w.run_until("mire_recovery", 100));
        EXPECT_EQ(w.boss->current_mire_effect(), nullptr);
        EXPECT_FALSE(impact.node->is_visible());
        EXPECT_EQ(w.count("player_damage_requested(mire_drop,1,0)"), hurt);
        EXPECT_EQ(w.count("player_damage_requested"), hurt);
    }
}

TEST(BogrootAttackInstances, ALifeLossCancelEmptiesThePoolAndFreezesTheBoss) {
    for (const char* state : {"root_wave", "mire_drop"}) {
        SCOPED_TRACE(state);
        BossWorld w(5300.0f);
        w.boss->phase = 2;
        w.boss->start_battle();
        ASSERT_TRUE(w.run_until(state, 900));
        w.run(3);
        ASSERT_GT(w.boss->get_active_attack_instance_count(), 0);
        w.boss->cancel_for_player_life_loss();
        const int requests = w.count("player_damage_requested");
        EXPECT_EQ(w.boss->get_active_attack_instance_count(), 0);
        EXPECT_EQ(w.boss->get_active_damage_instance_count(), 0);
        for (int i = 0; i < 2; ++i) EXPECT_FALSE(w.boss->root_wave_record(i).node->is_visible());
        EXPECT_FALSE(w.boss->mire_impact_record().node->is_visible());
        const double elapsed = w.boss->state_elapsed_seconds;
        const Vector2 root = w.boss->position();
        w.run(120);
        EXPECT_EQ(w.boss->state, state);
        EXPECT_EQ(w.boss->state_elapsed_seconds, elapsed);
        EXPECT_EQ(w.boss->position(), root);
        EXPECT_TRUE(w.boss->resolve_player_attack(w.core_strike(), "player_jab", 1).guarded);
        EXPECT_EQ(w.count("player_damage_requested"), requests);
        // Resumed, it carries on from where it stood.
        w.boss->resume_after_retry();
        w.step();
        EXPECT_GT(w.boss->state_elapsed_seconds, elapsed);
    }
}

TEST(BogrootAttackInstances, DefeatLeavesNoDamageInstance) {
    BossWorld w;
    w.boss->start_battle();
    ASSERT_TRUE(w.run_until("core_exposed", 600));
    w.boss->health = 1;
    w.boss->resolve_player_attack(w.core_strike(), "player_jab", 1);
    EXPECT_EQ(w.boss->get_active_damage_instance_count(), 0);
    EXPECT_EQ(w.boss->get_active_attack_instance_count(), 0);
}

TEST(BogrootAttackInstances, APhaseShiftOrADefeatRemovesEveryWaveAndMireEffectAtOnce) {
    // The fight never reaches either state with an instance out; a wave, its pair and the marker are
    // put out by hand to show the removal.
    for (const char* state : {"phase_shift", "defeat"}) {
        SCOPED_TRACE(state);
        BossWorld w(5300.0f);
        w.boss->start_battle();
        ASSERT_TRUE(w.run_until("root_wave", 600));
        Probe::spawn_root_wave(*w.boss);
        Probe::spawn_mire_effect(*w.boss, false);
        ASSERT_EQ(w.boss->get_active_attack_instance_count(), 3);
        Probe::enter_state(*w.boss, state);
        EXPECT_EQ(w.boss->get_active_attack_instance_count(), 0);
        EXPECT_EQ(w.boss->get_active_damage_instance_count(), 0);
        for (int i = 0; i < 2; ++i) {
            EXPECT_FALSE(w.boss->root_wave_record(i).in_use) << i;
            EXPECT_FALSE(w.boss->root_wave_record(i).node->is_visible()) << i;
        }
        EXPECT_FALSE(w.boss->mire_marker_record().node->is_visible());
    }
}

std::string sentence_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const ContractViolation& e) {
        return e.sentence();
    }
    return "";
}

TEST(BogrootAttackInstances, PoolGuards) {
    BossWorld w(5300.0f);
    EXPECT_EQ(sentence_of([&] { w.boss->configure(w.definition, w.hero); }),
              "Bogroot effect pool may only be prewarmed once");
    w.boss->start_battle();
    ASSERT_TRUE(w.run_until("root_wave", 600));
    Probe::spawn_root_wave(*w.boss);  // the second wave: allowed
    EXPECT_EQ(sentence_of([&] { Probe::spawn_root_wave(*w.boss); }), "Bogroot root-wave pool exhausted");
    Probe::rewind_launch_count(*w.boss);
    EXPECT_EQ(sentence_of([&] { Probe::spawn_root_wave(*w.boss); }),
              "Bogroot attempted to reuse an active root-wave effect");
    Probe::hold_mire_impact(*w.boss);
    EXPECT_EQ(sentence_of([&] { Probe::spawn_mire_effect(*w.boss, true); }),
              "Bogroot attempted to reuse an active mire effect");
}

TEST(BogrootAttackInstances, EachEffectTextureMustBeFourCellsInOneRow) {
    struct Case {
        const char* file;
        int width, height;  // 0: no file
        const char* sentence;
    };
    const Case cases[] = {
        {"bogroot_root_wave.png", 511, 64,
         "Bogroot effect texture assets/effects/bogroot/bogroot_root_wave.png must be four 128x64 cells in one row"},
        {"bogroot_mire_marker.png", 0, 0,
         "Bogroot effect texture assets/effects/bogroot/bogroot_mire_marker.png must be four 128x64 cells in one row"},
        {"bogroot_mire_impact.png", 512, 95,
         "Bogroot effect texture assets/effects/bogroot/bogroot_mire_impact.png must be four 128x96 cells in one row"},
    };
    namespace fs = std::filesystem;
    const fs::path data = PackagedData::data_root();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A data root with the boss's own art and its effect strips, all but the one broken.
        TempFolder folder;
        fs::create_directories(fs::path(folder.path()) / "assets/effects/bogroot");
        fs::copy(data / "assets/enemies", fs::path(folder.path()) / "assets/enemies", fs::copy_options::recursive);
        for (const char* f : {"bogroot_root_wave.png", "bogroot_mire_marker.png", "bogroot_mire_impact.png"})
            if (std::string(f) != c.file)
                fs::copy_file(data / "assets/effects/bogroot" / f, fs::path(folder.path()) / "assets/effects/bogroot" / f);
        if (c.width > 0) {
            ASSERT_TRUE(PngFile::save(folder.file(std::string("assets/effects/bogroot/") + c.file), c.width,
                                      c.height,
                                      std::vector<uint32_t>(size_t(c.width * c.height), 0xffffffffu)));
        }
        PackagedData::set_data_root(folder.path());
        BossWorld w(5300.0f, false);
        EXPECT_EQ(sentence_of([&] { w.boss->configure(w.definition, w.hero); }), c.sentence);
        PackagedData::reset_data_root();
    }
}

}  // namespace
}  // namespace test
}  // namespace kel
