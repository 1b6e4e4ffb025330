// The lane gauntlet stage on its packaged scene: start-up, jumps, tells, hazards, the warden's
// events and fight, failure, retry and completion.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/audio/audio_stream_player.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/sprite2d.h"
#include "engine/ui/button.h"
#include "lanes/lane_gauntlet_combat_run_model.h"
#include "stages/lanes/gauntlet_world.h"
#include "support/gauntlet_autopilot.h"

namespace kel {

// Feeds warden event records to the director as a run step would.
struct RootwayGauntletDirectorProbe {
    static void shot_event(RootwayGauntletDirector& d, const WardenEventRecord& r) { d._accept_shot_event(r); }
};

namespace test {
namespace {

using M = LaneGauntletCombatRunModel;

TEST_F(GauntletWorld, StartsInMotorModeWithItsPresentationAndOpensInput) {
    start();
    ASSERT_NE(director, nullptr);
    EXPECT_TRUE(director->is_running());
    EXPECT_TRUE(director->controls_enabled());
    EXPECT_FALSE(director->jump_button()->is_disabled());
    EXPECT_FALSE(director->shoot_button()->is_disabled());  // the combat layer offers shots
    ASSERT_NE(director->combat_model(), nullptr);
    for (const char* id : RootwayGauntletDirector::SOUND_IDS) {
        ASSERT_NE(director->sound_player(id), nullptr) << id;
        EXPECT_EQ(director->sound_player(id)->name(), std::string("GauntletSFX_") + id);
    }
    const auto& hazards = director->course->hazards;
    ASSERT_FALSE(hazards.empty());
    for (const auto& h : hazards) {
        ASSERT_NE(director->hazard_sprite(h->hazard_id), nullptr) << h->hazard_id;
        EXPECT_EQ(director->hazard_sprite(h->hazard_id)->name(), "Hazard_" + h->hazard_id);
        EXPECT_FALSE(director->tell_label(h->hazard_id)->is_visible());
    }
    EXPECT_FALSE(director->warden()->is_visible());
    EXPECT_FLOAT_EQ(director->warden()->scale().x, 0.82f);
    EXPECT_EQ(count("stage_ready"), 1);
    EXPECT_EQ(count("story_event_requested"), 1);  // order 0, at the end of the first frame
    EXPECT_EQ(last_args("story_event_requested")[0].as_text(), "gauntlet_rootway_entry");
    EXPECT_EQ(director->rider()->position().x, 252.0f);
}

TEST_F(GauntletWorld, AnAcceptedJumpShowsAirborneOnce) {
    start();
    ASSERT_TRUE(director->request_jump());
    EXPECT_EQ(legend(), "AIRBORNE");
    EXPECT_DOUBLE_EQ(director->event_flash(), 0.55);
    EXPECT_TRUE(director->sound_player("jump")->is_playing());
    frame();
    // The step after sees the model already jumping: no second start.
    EXPECT_NEAR(director->event_flash(), 0.55 - FRAME, 1e-9);
    EXPECT_GT(director->model()->jump_height(), 0.0);
    EXPECT_LT(director->rider()->position().y, float(director->model()->current_lane_y()));
    // A second request mid-air is refused and changes nothing.
    EXPECT_FALSE(director->request_jump());
}

TEST_F(GauntletWorld, ATellShowsAheadOfItsHazardWithAChevronUntilTheSpriteIsInView) {
    start();
    const auto& h = director->course->hazards.front();  // a root barrier in lane 1 at 2880, telegraph 1152
    ASSERT_EQ(h->kind, "root_barrier");
    ASSERT_EQ(h->lane_index, 1);
    Label* label = director->tell_label(h->hazard_id);
    Label* chevron = director->tell_chevron(h->hazard_id);
    Sprite2D* sprite = director->hazard_sprite(h->hazard_id);
    ASSERT_TRUE(run_until([&] { return label->is_visible(); }));
    const double remaining = h->distance - director->model()->distance();
    EXPECT_LE(remaining, h->telegraph_distance);
    EXPECT_GT(remaining, h->telegraph_distance - 960.0 * FRAME - 1e-6);
    // Far off screen: the label is held at its right limit, the chevron at W - 118.
    EXPECT_EQ(label->text(), "\xE2\x96\xB2 JUMP");
    EXPECT_EQ(label->position(), Vector2(470, 215 - 34));
    EXPECT_FALSE(sprite->is_visible());
    EXPECT_TRUE(chevron->is_visible());
    EXPECT_EQ(chevron->position(), Vector2(640 - 118, 215 - 12));
    ASSERT_TRUE(run_until([&] { return sprite->is_visible(); }));
    EXPECT_FALSE(chevron->is_visible());
    EXPECT_TRUE(label->is_visible());
}

TEST_F(GauntletWorld, AHazardHitShowsItsLegendTintsTheRiderAndIsReported) {
    start();
    const auto& h = director->course->hazards.front();
    ASSERT_TRUE(run_until([&] { return director->model()->is_encounter_resolved(h->encounter_id); }));
    EXPECT_EQ(legend(), "HIT  4/5");
    EXPECT_NEAR(director->hurt_flash(), 0.35, 1e-9);
    EXPECT_TRUE(director->sound_player("hit")->is_playing());
    EXPECT_EQ(director->rider()->tint(), Color(1.0f, 0.35f, 0.25f, 1.0f));
    const List args = last_args("lane_hazard_resolved");
    ASSERT_EQ(args.size(), 8u);
    EXPECT_EQ(args[1].as_text(), h->hazard_id);
    EXPECT_EQ(args[3].as_text(), "hit");
    EXPECT_EQ(args[4].as_int(), 4);
    // The tell ended with the resolution.
    EXPECT_FALSE(director->tell_label(h->hazard_id)->is_visible());
}

TEST_F(GauntletWorld, AFailedRunWithLivesLeftOffersARetryThatStartsOver) {
    start();
    ASSERT_TRUE(run_to_failure());
    EXPECT_FALSE(director->is_running());
    const int lives = lives_at_failure - 1;
    EXPECT_EQ(flow->campaign_lives, lives);
    EXPECT_EQ(last_args("player_lives_changed")[0].as_int(), lives);
    EXPECT_TRUE(director->failure_retry_available());
    EXPECT_TRUE(hud->is_outcome_visible());
    EXPECT_EQ(hud->primary_action(), "restart");
    EXPECT_FALSE(director->jump_button()->is_visible());
    // The picture stays frozen.
    const double distance = director->model()->distance();
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(director->model()->distance(), distance);

    const int coins = flow->get_coin_count();
    hud->press_primary_outcome();
    EXPECT_TRUE(director->is_running());
    EXPECT_EQ(director->model()->distance(), 0.0);
    EXPECT_EQ(director->model()->integrity(), 5);
    EXPECT_EQ(flow->campaign_lives, lives);
    EXPECT_EQ(flow->get_coin_count(), coins);
    EXPECT_FALSE(director->failure_life_consumed());
    EXPECT_TRUE(director->jump_button()->is_visible());
}

TEST_F(GauntletWorld, TheLastLifeLostShowsGameOverAndRestartAsksForTheCampaign) {
    start(nullptr, 1);
    // Prizes may earn the extra life on the way; the run fails on the last one all the same.
    ASSERT_TRUE(run_until([&] {
        if (flow->campaign_lives > 1) flow->set_current_lives(1);
        return director->model()->integrity() <= 1;
    }));
    flow->set_current_lives(1);
    ASSERT_TRUE(run_to_failure());
    EXPECT_EQ(flow->campaign_lives, 0);
    EXPECT_EQ(last_args("player_lives_changed")[0].as_int(), 0);
    EXPECT_FALSE(director->failure_retry_available());
    EXPECT_EQ(hud->primary_action(), "restart_campaign");
    const int before = count("restart_campaign_requested");
    director->hud()->press_primary_outcome();
    EXPECT_EQ(count("restart_campaign_requested"), before + 1);
}

TEST_F(GauntletWorld, WardenEventTable) {
    start();
    struct Case {
        WardenEventRecord record;
        const char* legend;
        double hold;
        const char* sound;  // started, or ""
    };
    const auto rec = [](const char* event, const char* owner, const char* outcome, int health = 3, int integrity = 4) {
        WardenEventRecord r;
        r.event = event;
        r.owner = owner;
        r.outcome = outcome;
        r.lane_index = 1;
        r.boss_health = health;
        r.integrity = integrity;
        return r;
    };
    const Case cases[] = {
        {rec(M::EVENT_BOSS_ACTIVATED, "", M::OUTCOME_ACTIVE), "WARDEN", 1.05, ""},
        {rec(M::EVENT_PROJECTILE_SPAWNED, "player", M::OUTCOME_SPAWNED), "FIRE", 0.5, ""},
        {rec(M::EVENT_PROJECTILE_SPAWNED, "boss", M::OUTCOME_SPAWNED), "\xE2\x86\x95", 0.5, ""},
        {rec(M::EVENT_BOSS_DEFEATED, "player", M::OUTCOME_DEFEATED), "WARDEN DOWN", 1.05, "clear"},
        {rec(M::EVENT_PROJECTILE_RESOLVED, "player", M::OUTCOME_HIT, 2), "HIT  2", 1.05, "clear"},
        {rec(M::EVENT_PROJECTILE_RESOLVED, "boss", M::OUTCOME_HIT, 3, 3), "HIT  3/5", 1.05, "hit"},
        {rec(M::EVENT_PROJECTILE_RESOLVED, "boss", M::OUTCOME_MISSED), "DODGE", 0.5, ""},
        {rec(M::EVENT_PROJECTILE_RESOLVED, "player", M::OUTCOME_MISSED), "MISS", 0.65, ""},
        {rec(M::EVENT_PROJECTILE_RESOLVED, "boss", M::OUTCOME_GUARDED), "BLOCK", 0.55, ""},
        {rec(M::EVENT_PROJECTILE_RESOLVED, "boss", M::OUTCOME_EXPIRED), "DEFUSED", 0.45, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.record.event) + " " + c.record.owner + " " + c.record.outcome);
        for (const char* id : RootwayGauntletDirector::SOUND_IDS) director->sound_player(id)->stop();
        RootwayGauntletDirectorProbe::shot_event(*director, c.record);
        EXPECT_EQ(legend(), c.legend);
        EXPECT_DOUBLE_EQ(director->event_flash(), c.hold);
        for (const char* id : RootwayGauntletDirector::SOUND_IDS)
            EXPECT_EQ(director->sound_player(id)->is_playing(), std::string(id) == c.sound) << id;
    }
    // Row 1 asked for story event 1; the warden's hit flash and the runout reveal were started.
    EXPECT_EQ(last_args("story_event_requested")[0].as_text(), "gauntlet_warden_wakes");
    EXPECT_DOUBLE_EQ(director->runout_reveal(), 0.35);
    // A player shot that expired changes nothing.
    RootwayGauntletDirectorProbe::shot_event(*director, rec(M::EVENT_PROJECTILE_RESOLVED, "player", M::OUTCOME_EXPIRED));
    EXPECT_EQ(legend(), "DEFUSED");
}

TEST_F(GauntletWorld, TheWardenHoldsTheRunWhileTheWorldStreamsOnAndShotsFly) {
    start(open_road());
    const M* combat = director->combat_model();
    ASSERT_TRUE(run_until([&] { return combat->boss_active(); }, 60 * 60));
    EXPECT_EQ(legend(), "WARDEN");
    EXPECT_EQ(last_args("story_event_requested")[0].as_text(), "gauntlet_warden_wakes");
    EXPECT_TRUE(director->warden()->is_visible());
    EXPECT_TRUE(hud->is_boss_requested());
    const double held = director->model()->distance();
    const double shown = director->presentation_distance();
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(director->model()->distance(), held);
    EXPECT_NEAR(director->presentation_distance() - shown, 960.0 * 30 * FRAME, 1.0);
    // A bolt from the rider flies from 296 toward the warden's muzzle at 396.
    ASSERT_TRUE(director->request_shoot());
    EXPECT_EQ(legend(), "FIRE");
    frame();
    ASSERT_EQ(director->shot_sprite_count() >= 1, true);
    Sprite2D* bolt = nullptr;
    for (const ProjectileView& v : combat->active_projectiles())
        if (v.owner == "player") bolt = director->shot_sprite(v.projectile_id);
    ASSERT_NE(bolt, nullptr);
    EXPECT_GE(bolt->position().x, 296.0f - 0.01f);
    EXPECT_LE(bolt->position().x, 396.0f + 0.01f);
    // Shoot greys out in its cooldown.
    EXPECT_TRUE(director->shoot_button()->is_disabled());
}

TEST_F(GauntletWorld, DownTheWardenAndTheRunCompletesWithItsRecordAndTotal) {
    start(open_road());
    const M* combat = director->combat_model();
    ASSERT_TRUE(run_until([&] {
        director->request_shoot();
        return director->is_completion_committed() || director->model()->failed();
    }, 60 * 120));
    ASSERT_FALSE(director->model()->failed());
    EXPECT_TRUE(combat->boss_defeated());
    const int completed = index_of("stage_completed");
    ASSERT_GE(completed, 0);
    EXPECT_EQ(emitted[size_t(completed + 1)], "lane_gauntlet_completed");
    EXPECT_EQ(emitted_args[size_t(completed)][1].as_int(), flow->stage04_entry_score() + director->model()->points());
    EXPECT_EQ(last_args("story_event_requested")[0].as_text(), "gauntlet_warden_felled");
    EXPECT_GE(index_of("achievement_fanfare_requested", size_t(completed)), 0);
    EXPECT_FALSE(director->warden()->is_visible());
    EXPECT_FALSE(hud->is_boss_requested());
    EXPECT_FALSE(director->jump_button()->is_visible());
}

TEST_F(GauntletWorld, APilotedRunOfThePackagedCourseDownsTheWardenAndCompletes) {
    start();
    ASSERT_TRUE(run_until([&] {
        pilot_gauntlet(*director);
        return director->is_completion_committed() || !director->is_running();
    }, 60 * 120));
    std::string outcomes;
    for (size_t i = 0; i < emitted.size(); ++i)
        if (emitted[i] == "lane_hazard_resolved")
            outcomes += emitted_args[i][1].as_text() + ":" + emitted_args[i][3].as_text() + " ";
    EXPECT_TRUE(director->is_completion_committed()) << outcomes;
    EXPECT_TRUE(director->combat_model()->boss_defeated());
    EXPECT_GT(director->model()->hazards_cleared(), 0);
    EXPECT_EQ(count("stage_completed"), 1);
}

TEST_F(GauntletWorld, WithoutCombatThereIsNoWardenAndShootStaysOff) {
    start(nullptr, 3, false);
    EXPECT_EQ(director->combat_model(), nullptr);
    EXPECT_TRUE(director->shoot_button()->is_disabled());
    EXPECT_FALSE(director->request_shoot());
    EXPECT_EQ(director->combat_definition_activation_distance(), std::numeric_limits<double>::infinity());
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_DOUBLE_EQ(director->presentation_distance(), director->model()->distance());
}

}  // namespace
}  // namespace test
}  // namespace kel
