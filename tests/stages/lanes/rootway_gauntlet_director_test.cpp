// The lane gauntlet stage on its packaged scene: start-up, jumps, tells, hazards, the warden's
// events and fight, failure, retry and completion.
#include <cmath>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/input/input_map.h"
#include "engine/input/key.h"
#include "engine/io/json_value.h"
#include "engine/io/packaged_data.h"
#include "engine/render/textures.h"
#include "core/stage_lifecycle.h"
#include "engine/core/strf.h"
#include "ui/hud_profile.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/sprite2d.h"
#include "engine/ui/button.h"
#include "lanes/lane_gauntlet_combat_run_model.h"
#include "stages/lanes/gauntlet_world.h"
#include "support/gauntlet_autopilot.h"
#include "support/temp_folder.h"
#include "support/wav_bytes.h"

namespace kel {

// Feeds warden event records to the director as a run step would.
struct RootwayGauntletDirectorProbe {
    // The record goes straight to the director's handler and not through the run model, so a test
    // can pick an outcome and its numbers freely without playing up to it.
    static void shot_event(RootwayGauntletDirector& d, const WardenEventRecord& r) { d._accept_shot_event(r); }
    static void hazard_event(RootwayGauntletDirector& d, const HazardOutcomeRecord& r) { d._accept_hazard_event(r); }
};

namespace test {
namespace {

using M = LaneGauntletCombatRunModel;

// Checked right after start(), with no input given: the values below are what the first frame
// leaves behind.
TEST_F(GauntletWorld, StartsInMotorModeWithItsPresentationAndOpensInput) {
    start();
    ASSERT_NE(director, nullptr);
    EXPECT_TRUE(director->is_running());
    EXPECT_TRUE(director->controls_enabled());
    EXPECT_FALSE(director->jump_button()->is_disabled());
    EXPECT_FALSE(director->shoot_button()->is_disabled());  // the combat layer offers shots
    ASSERT_NE(director->combat_model(), nullptr);
    for (const auto& sound : RootwayGauntletDirector::SOUNDS) {
        ASSERT_NE(director->sound_player(sound.id), nullptr) << sound.id;
        EXPECT_EQ(director->sound_player(sound.id)->name(), std::string("GauntletSFX_") + sound.id);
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

// The scene is instantiated by hand here because both resources have to be taken away between
// loading and entering the tree.
TEST_F(GauntletWorld, AStageSceneNamingNoCourseOrDefinitionRunsThePackagedOnes) {
    const SceneFile::LoadResult scene = SceneFile::load(GAUNTLET_SCENE);
    ASSERT_TRUE(scene.ok()) << scene.message;
    std::string message;
    auto root = scene.scene->instantiate_as<RootwayGauntletDirector>(&message);
    ASSERT_NE(root, nullptr) << message;
    // Both fields are cleared before the tree takes the node; the director then meets them empty
    // when it starts and has to load its own.
    root->course = nullptr;
    root->definition_res = nullptr;
    // Ownership passes to the tree and root is empty from here on, so the fixture keeps the plain
    // pointer that set_current_scene returns.
    director = static_cast<RootwayGauntletDirector*>(tree->set_current_scene(std::move(root)));
    frame();
    ASSERT_NE(director->course, nullptr);
    EXPECT_EQ(director->course->course_id,
              ResourceLoader::load_as<LaneGauntletCourseDefinition>("content/stage04/rootway_gauntlet_04.res.json")->course_id);
    ASSERT_NE(director->definition_res, nullptr);
    EXPECT_EQ(director->definition_res->stage_id, "rootway_gauntlet_04");
    EXPECT_EQ(count("stage_ready"), 1);
}

TEST_F(GauntletWorld, EachSoundPlayerHoldsItsPackagedSoundOnTheSfxBus) {
    start();
    struct Row {
        const char* id;
        const char* path;
        double gain_db;
    };
    // The gains are in decibels, negative meaning quieter than the file, and are compared as exact
    // doubles; a change of level in the director has to be made here as well.
    const Row rows[] = {
        {"jump", "assets/audio/stage01/sfx_player_jump_takeoff.wav", -4.0},
        {"land", "assets/audio/stage01/sfx_player_land_swamp.wav", -5.0},
        {"hit", "assets/audio/sfx/sfx_player_hurt.wav", -1.5},
        {"clear", "assets/audio/sfx/sfx_wave_complete.wav", -3.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        const AudioStreamPlayer* player = director->sound_player(r.id);
        ASSERT_NE(player, nullptr);
        ASSERT_NE(player->stream(), nullptr);  // the packaged file exists and loads
        EXPECT_EQ(player->stream()->path(), r.path);
        EXPECT_EQ(player->bus(), "SFX");
        EXPECT_DOUBLE_EQ(player->volume_db(), r.gain_db);
    }
}

// A sound whose file carries loop points still plays once: every gauntlet sound is a one-shot.
TEST_F(GauntletWorld, ASoundWhoseFileLoopsPlaysOnce) {
    namespace fs = std::filesystem;
    // The changed data lives in a folder of its own, so the shared data root keeps its landing
    // sound for the other tests.
    TempFolder copy;  // the packaged data as hard links, the landing sound written anew in place
    // The links spare copying the assets, but a hard link cannot cross file systems: the temporary
    // folder has to be on the same volume as the data root, or the copy throws.
    fs::copy(KELVARO_DEFAULT_DATA_ROOT, copy.path(), fs::copy_options::recursive | fs::copy_options::create_hard_links);
    const std::string land = "assets/audio/stage01/sfx_player_land_swamp.wav";
    // The link is removed before the new file is written. Writing through it would change the
    // bytes of the original, since both names stand for one file; removing it drops just this
    // name.
    fs::remove(copy.file(land));
    copy.write(land, looped_wav_bytes(4800));
    // The root is switched before start(), because the director loads its sounds during start-up.
    PackagedData::set_data_root(copy.path());
    start();
    // A load of the same path still reports the loop, even after the director has set up its
    // players. The false below is therefore the doing of the director and not of a file that lacks
    // loop points.
    ASSERT_TRUE(tree->ext<AudioServer>().load(land)->loop());
    const AudioStreamPlayer* player = director->sound_player("land");
    ASSERT_NE(player->stream(), nullptr);
    EXPECT_FALSE(player->stream()->loop());
}

// The request itself shows the jump: legend, flash and sound are there before a frame has run. The
// step that follows must not show the same start again, which would put the flash back to 0.55.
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
    // Screen y grows downward, so a rider in the air has a smaller y than its lane.
    EXPECT_LT(director->rider()->position().y, float(director->model()->current_lane_y()));
    // A second request mid-air is refused and changes nothing.
    EXPECT_FALSE(director->request_jump());
}

TEST_F(GauntletWorld, ATellShowsAheadOfItsHazardWithAChevronUntilTheSpriteIsInView) {
    start();
    const auto& h = director->course->hazards.front();  // a root barrier in lane 1 at 2880, telegraph 1536
    ASSERT_EQ(h->kind, "root_barrier");
    ASSERT_EQ(h->lane_index, 1);
    Label* label = director->tell_label(h->hazard_id);
    Label* chevron = director->tell_chevron(h->hazard_id);
    Sprite2D* sprite = director->hazard_sprite(h->hazard_id);
    ASSERT_TRUE(run_until([&] { return label->is_visible(); }));
    // The tell is due once the remaining distance is 1536 or less. For the barrier at 2880 that is
    // from a run distance of 1344 on, 1.4 s into the run at 960 units a second.
    const double remaining = h->distance - director->model()->distance();
    EXPECT_LE(remaining, h->telegraph_distance);
    // One frame covers 960 * FRAME units, so the first frame that meets the condition can
    // overshoot it by less than that. A larger gap would mean that the tell came up late; the 1e-6
    // allows for rounding.
    EXPECT_GT(remaining, h->telegraph_distance - 960.0 * FRAME - 1e-6);
    // Far off screen: the label is held at its right limit, the chevron at W - 118.
    EXPECT_EQ(label->text(), "\xE2\x96\xB2 JUMP");
    // 206 is the y of lane 1 and the label sits 34 above it, at 172. The vertical limit of 104
    // does not come into play here.
    EXPECT_EQ(label->position(), Vector2(470, 206 - 34));
    EXPECT_FALSE(sprite->is_visible());
    EXPECT_TRUE(chevron->is_visible());
    // The chevron marks the lane at the screen's edge: x is 640 - 118 = 522, y is 206 - 12 = 194.
    EXPECT_EQ(chevron->position(), Vector2(640 - 118, 206 - 12));
    // The chevron stands in for a sprite that is still out of view. Once the sprite shows, the
    // chevron goes and the label stays, as the hazard is still ahead.
    ASSERT_TRUE(run_until([&] { return sprite->is_visible(); }));
    EXPECT_FALSE(chevron->is_visible());
    EXPECT_TRUE(label->is_visible());

    // The row of three barriers at 5520: the label's right limit is 470, 430 in the bottom lane; its
    // y never above 104.
    std::vector<std::shared_ptr<const LaneRunHazardDefinition>> row;
    for (const auto& r : director->course->hazards)
        if (r->distance == 5520.0) row.push_back(r);
    // The size is asserted before row[0] is read, so a course without this row stops the test here
    // instead of reading an empty vector.
    ASSERT_EQ(row.size(), 3u);
    ASSERT_TRUE(run_until([&] { return director->tell_label(row[0]->hazard_id)->is_visible(); }));
    for (const auto& r : row) {
        SCOPED_TRACE(r->hazard_id);
        // The limit of 104 takes over for a lane whose y is below 138, because 34 less would put
        // the label higher than that.
        const double lane_y = director->course->lane_y(r->lane_index);
        EXPECT_EQ(director->tell_label(r->hazard_id)->position(),
                  Vector2(r->lane_index == 2 ? 430.0f : 470.0f, float(std::max(104.0, lane_y - 34.0))));
    }
}

// With no input the rider runs into the first barrier, which takes integrity from 5 to 4. The
// state is read in the frame that resolved the encounter, before the effects have had time to
// fade.
TEST_F(GauntletWorld, AHazardHitShowsItsLegendTintsTheRiderAndIsReported) {
    start();
    const auto& h = director->course->hazards.front();
    ASSERT_TRUE(run_until([&] { return director->model()->is_encounter_resolved(h->encounter_id); }));
    EXPECT_EQ(legend(), "HIT  4/5");
    // The flash is still at its full 0.35 at the end of the frame of the hit, so that frame's
    // countdown must not eat into it.
    EXPECT_NEAR(director->hurt_flash(), 0.35, 1e-9);
    EXPECT_TRUE(director->sound_player("hit")->is_playing());
    EXPECT_EQ(director->rider()->tint(), Color(1.0f, 0.35f, 0.25f, 1.0f));
    const List args = last_args("lane_hazard_resolved");
    // The size is asserted because the lines below index the list: 1 is the hazard's id, 3 the
    // outcome, 4 the integrity left.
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
    // The expected value comes from the lives held at the moment of failure, not at the start,
    // because prizes can earn a life on the way.
    const int lives = lives_at_failure - 1;
    EXPECT_EQ(flow->campaign_lives, lives);
    EXPECT_EQ(last_args("player_lives_changed")[0].as_int(), lives);
    EXPECT_TRUE(director->failure_retry_available());
    EXPECT_TRUE(hud->is_outcome_visible());
    EXPECT_EQ(hud->primary_action(), "restart");
    EXPECT_FALSE(director->jump_button()->is_visible());
    // The picture stays frozen.
    const double distance = director->model()->distance();
    // The run is stopped, so thirty more frames must leave the distance exactly where it was; the
    // comparison has no tolerance.
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(director->model()->distance(), distance);

    // Coins are noted before the retry to show that starting over neither returns nor takes any.
    const int coins = flow->get_coin_count();
    hud->press_primary_outcome();
    EXPECT_TRUE(director->is_running());
    EXPECT_EQ(director->model()->distance(), 0.0);
    EXPECT_EQ(director->model()->integrity(), 5);
    // The life was paid when the run failed. The retry resets distance and integrity but must not
    // charge a second one.
    EXPECT_EQ(flow->campaign_lives, lives);
    EXPECT_EQ(flow->get_coin_count(), coins);
    // The mark of the paid life is down again with the new run; the one set by the failure must
    // not carry over.
    EXPECT_FALSE(director->failure_life_consumed());
    EXPECT_TRUE(director->jump_button()->is_visible());
}

TEST_F(GauntletWorld, TheLastLifeLostShowsGameOverAndRestartAsksForTheCampaign) {
    start(nullptr, 1);
    // Prizes may earn the extra life on the way; the run fails on the last one all the same.
    ASSERT_TRUE(run_until([&] {
        // Lives are put back to 1 whenever a prize has added one, until a single point of
        // integrity is left. Otherwise the failure would leave a life over and offer a retry in
        // place of the game over.
        if (flow->campaign_lives > 1) flow->set_current_lives(1);
        return director->model()->integrity() <= 1;
    }));
    flow->set_current_lives(1);
    ASSERT_TRUE(run_to_failure());
    EXPECT_EQ(flow->campaign_lives, 0);
    EXPECT_EQ(last_args("player_lives_changed")[0].as_int(), 0);
    EXPECT_FALSE(director->failure_retry_available());
    EXPECT_EQ(hud->primary_action(), "restart_campaign");
    // Signal counts add up over the whole test, so the press is measured against the count just
    // before it.
    const int before = count("restart_campaign_requested");
    director->hud()->press_primary_outcome();
    EXPECT_EQ(count("restart_campaign_requested"), before + 1);
}

// Each outcome is handed to the director as a finished record and checked for its legend, sound,
// burst and report. No frame runs between rows, so nothing fades in the meantime.
TEST_F(GauntletWorld, HazardOutcomeTable) {
    start();
    const auto& barrier = director->course->hazards.front();
    // The record is filled alike for the three outcomes; the legend draws on different fields.
    // With these numbers a clear reads "+150  x2" from points and streak, a hit "HIT  3/5" from
    // integrity.
    const auto record = [&](const char* outcome) {
        HazardOutcomeRecord r;
        r.hazard = barrier;
        r.hazard_id = barrier->hazard_id;
        r.kind = barrier->kind;
        r.outcome = outcome;
        r.awarded_points = 150;
        r.clear_streak = 2;
        r.integrity = 3;
        return r;
    };
    struct Case {
        const char* outcome;
        const char* legend;
        const char* sound;
        int bursts;
    };
    // The order helps the last row: its empty legend shows that a guarded hazard wipes the "HIT
    // 3/5" left by the row before it.
    const Case cases[] = {
        {HazardOutcomeRecord::CLEARED, "+150  x2", "clear", 1},
        {HazardOutcomeRecord::HIT, "HIT  3/5", "hit", 0},
        {HazardOutcomeRecord::GUARDED, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        // A sound started by the row before could still be playing and would pass for one started
        // by this row, so the players are silenced first.
        for (const auto& sound : RootwayGauntletDirector::SOUNDS) director->sound_player(sound.id)->stop();
        Node* bursts = director->node_at("BurstLayer");
        // Bursts of earlier rows may still be in the layer, so the check is on the increase and
        // not on the total.
        const size_t before = bursts->child_count();
        const int reported = count("lane_hazard_resolved");
        RootwayGauntletDirectorProbe::hazard_event(*director, record(c.outcome));
        EXPECT_EQ(legend(), c.legend);
        EXPECT_DOUBLE_EQ(director->event_flash(), 1.05);
        for (const auto& sound : RootwayGauntletDirector::SOUNDS)
            EXPECT_EQ(director->sound_player(sound.id)->is_playing(), std::string(sound.id) == c.sound) << sound.id;
        // Asserted, because the position check below takes the last child, and with an empty layer
        // count - 1 would wrap around.
        ASSERT_EQ(bursts->child_count(), before + size_t(c.bursts));
        if (c.bursts) {
            // A new burst is added at the end of the layer, so the last child is the one from this
            // row. It sits at 264, 34 above the y of lane 1: 206 - 34 = 172.
            EXPECT_EQ(static_cast<Node2D*>(bursts->child_at(bursts->child_count() - 1))->position(),
                      Vector2(264, 206 - 34));
        }
        // The outcome is reported once whatever is shown for it, a guarded hazard included.
        EXPECT_EQ(count("lane_hazard_resolved"), reported + 1);
        EXPECT_EQ(last_args("lane_hazard_resolved")[3].as_text(), c.outcome);
    }
}

// A lane step banks the rider, and the bank normally ends when the lane is reached. In the air it
// has to last until the landing, even if the lane settles first.
TEST_F(GauntletWorld, ALaneStepInMidAirKeepsItsBankUntilTheLanding) {
    start(open_road());
    ASSERT_TRUE(director->request_jump());
    ASSERT_TRUE(director->request_lane_step(LaneStageDirector::UP));
    EXPECT_EQ(director->rider()->animation(), "bank_up");
    // The lane position is a fraction that glides toward lane 0, hence the tolerance in place of
    // an exact comparison.
    ASSERT_TRUE(run_until([&] { return std::fabs(director->model()->current_lane_position() - 0.0) <= 0.01; }, 60));
    // The case depends on this order. Had the rider landed before the lane settled, the next check
    // would say nothing about a bank held in mid-air.
    ASSERT_TRUE(director->model()->is_jumping());  // the lane settled in mid-air
    frame();
    EXPECT_EQ(director->rider()->animation(), "bank_up");
    ASSERT_TRUE(run_until([&] { return !director->model()->is_jumping(); }, 120));
    EXPECT_EQ(director->rider()->animation(), "cruise");
}

TEST_F(GauntletWorld, ABufferedJumpShowsOnlyWhenItStarts) {
    start();
    ASSERT_TRUE(director->request_jump());
    // Just before landing, a request is only remembered.
    ASSERT_TRUE(run_until([&] { return director->model()->jump_height() < 12.0 && director->model()->is_jumping() &&
                                       director->event_flash() <= 0.0; }));
    // The first jump's sound is stopped so that a playing sound later can come from the second
    // jump alone.
    director->sound_player("jump")->stop();
    // The request returns false although it is remembered: the result says whether a jump started
    // now, not whether one will follow.
    EXPECT_FALSE(director->request_jump());
    EXPECT_EQ(legend(), "");
    EXPECT_FALSE(director->sound_player("jump")->is_playing());
    // The model starts it on landing: the step that starts it shows it.
    ASSERT_TRUE(run_until([&] { return director->sound_player("jump")->is_playing(); }, 60));
    EXPECT_EQ(legend(), "AIRBORNE");
    EXPECT_TRUE(director->model()->is_jumping());
}

// Records go to the handler one after another with no frame between them, so the legend and the
// flash are exactly what the latest record set.
TEST_F(GauntletWorld, WardenEventTable) {
    start();
    struct Case {
        WardenEventRecord record;
        const char* legend;
        double hold;
        const char* sound;  // started, or ""
    };
    // Health and integrity have defaults because few rows show them. A hit by the player's shot
    // prints the warden's health, a hit by the warden's shot the rider's integrity out of 5.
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
    // The order of the rows matters. The activation comes first, as its story event is the first
    // after the entry, and the boss shell that expires comes last, as its "DEFUSED" is what the
    // final check expects to find untouched.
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
        // Silenced per row; the defeat and the player's hit that follows it both use "clear", and
        // the second could not be told from the first otherwise.
        for (const auto& sound : RootwayGauntletDirector::SOUNDS) director->sound_player(sound.id)->stop();
        RootwayGauntletDirectorProbe::shot_event(*director, c.record);
        EXPECT_EQ(legend(), c.legend);
        EXPECT_DOUBLE_EQ(director->event_flash(), c.hold);
        for (const auto& sound : RootwayGauntletDirector::SOUNDS)
            EXPECT_EQ(director->sound_player(sound.id)->is_playing(), std::string(sound.id) == c.sound) << sound.id;
    }
    // Row 1 asked for story event 1; the warden's hit flash and the runout reveal were started.
    EXPECT_EQ(last_args("story_event_requested")[0].as_text(), "gauntlet_warden_wakes");
    // The defeat row started the reveal at 0.35 s. No frame has run since, so the full time is
    // still there.
    EXPECT_DOUBLE_EQ(director->runout_reveal(), 0.35);
    // A player shot that expired changes nothing.
    RootwayGauntletDirectorProbe::shot_event(*director, rec(M::EVENT_PROJECTILE_RESOLVED, "player", M::OUTCOME_EXPIRED));
    EXPECT_EQ(legend(), "DEFUSED");
}

TEST_F(GauntletWorld, TheWardenHoldsTheRunWhileTheWorldStreamsOnAndShotsFly) {
    start(open_road());
    const M* combat = director->combat_model();
    // The warden wakes at distance 35520, which at 960 units a second is 37 s into the run, so the
    // wait has to be far longer than the others.
    ASSERT_TRUE(run_until([&] { return combat->boss_active(); }, 60 * 60));
    EXPECT_EQ(legend(), "WARDEN");
    EXPECT_EQ(last_args("story_event_requested")[0].as_text(), "gauntlet_warden_wakes");
    EXPECT_TRUE(director->warden()->is_visible());
    EXPECT_TRUE(hud->is_boss_requested());
    // Two distances are kept apart during the fight: the model's, which stands still, and the one
    // the picture is drawn from, which goes on at running speed.
    const double held = director->model()->distance();
    const double shown = director->presentation_distance();
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(director->model()->distance(), held);
    // Thirty frames at 960 units a second, with a slack of one unit, while the model's distance
    // above must not move at all.
    EXPECT_NEAR(director->presentation_distance() - shown, 960.0 * 30 * FRAME, 1.0);
    // A bolt from the rider flies from 296 toward the warden's muzzle at 396.
    ASSERT_TRUE(director->request_shoot());
    EXPECT_EQ(legend(), "FIRE");
    // The request adds the shot to the combat model; its sprite is looked for after the next
    // frame.
    frame();
    ASSERT_EQ(director->shot_sprite_count() >= 1, true);
    Sprite2D* bolt = nullptr;
    // Sprites are found by projectile id, so the owner is looked up in the model's list first. The
    // warden may have a shell in flight at the same time.
    for (const ProjectileView& v : combat->active_projectiles())
        if (v.owner == "player") bolt = director->shot_sprite(v.projectile_id);
    ASSERT_NE(bolt, nullptr);
    // The hundredth of a pixel on either side is for rounding at the two ends of the flight.
    EXPECT_GE(bolt->position().x, 296.0f - 0.01f);
    EXPECT_LE(bolt->position().x, 396.0f + 0.01f);
    // Shoot greys out in its cooldown.
    EXPECT_TRUE(director->shoot_button()->is_disabled());
    // The warden's shells fly from its muzzle at 396 toward the rider at 264.
    std::string shell;
    ASSERT_TRUE(run_until([&] {
        // A shell well inside its flight is picked, because the strict comparisons below would
        // fail at the muzzle or at the rider.
        for (const ProjectileView& v : combat->active_projectiles())
            if (v.owner == "boss" && v.progress > 0.2 && v.progress < 0.8) shell = v.projectile_id;
        return !shell.empty();
    }, 600));
    const float x0 = director->shot_sprite(shell)->position().x;
    EXPECT_GT(x0, 264.0f);
    EXPECT_LT(x0, 396.0f);
    frame();
    // The shell may reach its end in this very frame and lose its sprite, so the movement is
    // compared only if it is still there.
    if (director->shot_sprite(shell)) {
        EXPECT_LT(director->shot_sprite(shell)->position().x, x0);
    }
    // While the warden holds the distance no tell shows.
    for (const auto& h : director->course->hazards) EXPECT_FALSE(director->tell_label(h->hazard_id)->is_visible());
}

TEST_F(GauntletWorld, TheFightFeedsTheBossBarAndHidesWhatLiesBeyondTheWarden) {
    // A prize just beyond the warden's distance, where it would be on screen during the hold.
    auto road = open_road();
    // The entry is taken by reference, since it is the list's own pointer that gets replaced and
    // not a copy of it.
    for (auto& t : road->tokens)
        if (t->token_id == "prize_38") {
            // The prize is moved in a copy. Changing it in place would reach whatever else holds
            // the same definition.
            auto near = std::make_shared<BonusTokenDefinition>(*t);
            // 35800 is 280 units beyond the warden at 35520. At half a pixel per unit that is 140
            // pixels ahead, well inside the 640 wide screen, so the prize would show if it were
            // not hidden.
            near->distance = 35800.0;
            t = near;
        }
    start(road);
    const M* combat = director->combat_model();
    ASSERT_TRUE(run_until([&] { return combat->boss_active(); }, 60 * 60));
    const double activation = director->combat_definition_activation_distance();
    EXPECT_EQ(activation, 35520.0);
    // Without a token beyond the warden the loop below would pass with nothing to check.
    ASSERT_TRUE(std::any_of(director->course->tokens.begin(), director->course->tokens.end(),
                            [&](const auto& t) { return t->distance > activation; }));
    for (int i = 0; i < 90; ++i) {
        frame();
        // The hiding belongs to the fight, so it has to be still going on in each of the checked
        // frames.
        ASSERT_TRUE(combat->boss_active());
        ASSERT_EQ(hud->part<Label>("CombatHUD/BossBar/Label")->text(),
                  strf("WARDEN  %d / 6", combat->boss_health()));
        // Every item beyond the activation distance is checked, not just the moved prize; those at
        // or before it are left out, as they may be on screen.
        for (const auto& t : director->course->tokens)
            if (t->distance > activation) {
                ASSERT_FALSE(director->prize_sprite(t->token_id)->is_visible()) << t->token_id;
            }
        for (const auto& h : director->course->hazards)
            if (h->distance > activation) {
                ASSERT_FALSE(director->hazard_sprite(h->hazard_id)->is_visible()) << h->hazard_id;
            }
    }
}

// One record is reused with the owner and lane kept: the stage of the shell's life decides whether
// the burst is at the muzzle, x 396, or beside the rider, x 264. Both are 31 above the shell's
// lane.
TEST_F(GauntletWorld, WardenShellsBurstAtTheMuzzleWhenFiredAndBesideTheRiderWhenDefused) {
    start();
    WardenEventRecord r;
    r.owner = "boss";
    r.lane_index = 0;
    Node* bursts = director->node_at("BurstLayer");
    // The newest burst is the last child, so this has to be called right after the event it is
    // meant for.
    const auto last_burst = [&] { return static_cast<Node2D*>(bursts->child_at(bursts->child_count() - 1))->position(); };
    const float lane0 = float(director->course->lane_y(0));
    r.event = M::EVENT_PROJECTILE_SPAWNED;
    r.outcome = M::OUTCOME_SPAWNED;
    RootwayGauntletDirectorProbe::shot_event(*director, r);
    EXPECT_EQ(last_burst(), Vector2(396, lane0 - 31));
    r.event = M::EVENT_PROJECTILE_RESOLVED;
    r.outcome = M::OUTCOME_EXPIRED;
    RootwayGauntletDirectorProbe::shot_event(*director, r);
    EXPECT_EQ(legend(), "DEFUSED");
    EXPECT_EQ(last_burst(), Vector2(264, lane0 - 31));
}

// Shots are accepted before the warden is there. With nothing to hit, the bolt runs to the end of
// its path and ends as expired, which for a player's shot shows no legend.
TEST_F(GauntletWorld, ABoltFiredBeforeTheWardenFliesOnAndExpiresSilently) {
    start();
    ASSERT_TRUE(director->request_shoot());
    frame();
    const M* combat = director->combat_model();
    ASSERT_EQ(combat->active_projectiles().size(), 1u);
    // The id is copied, because it is still needed when the list has become empty.
    const std::string id = combat->active_projectiles()[0].projectile_id;
    float last_x = 0.0f;
    ASSERT_TRUE(run_until([&] {
        // The position is noted just while the sprite exists, so the last value seen remains after
        // it has gone.
        if (director->shot_sprite(id)) last_x = director->shot_sprite(id)->position().x;
        return combat->active_projectiles().empty();
    }, 600));
    // It neared W - 122 and left without a legend of its own.
    EXPECT_GT(last_x, 480.0f);
    // The path ends at 640 - 122 = 518. The lower bound of 480 shows that the bolt got close to
    // that end and did not vanish halfway.
    EXPECT_LE(last_x, 518.0f);
    EXPECT_NE(legend(), "MISS");
    // The model drops the projectile first; the sprite is checked after one more frame has brought
    // the picture into line.
    frame();
    EXPECT_EQ(director->shot_sprite(id), nullptr);
}

TEST_F(GauntletWorld, ARestartKeepsItsLifeAndAsksForTheWardensStoryAgain) {
    start(open_road());
    const M* combat = director->combat_model();
    // Noted before the restart, since the stage must not announce itself as ready a second time.
    const int ready = count("stage_ready");
    ASSERT_TRUE(run_until([&] { return combat->boss_active(); }, 60 * 60));
    const int lives = flow->campaign_lives;
    // The restart comes in the middle of the fight, so there is a held distance, a visible warden
    // and a boss bar to be cleared.
    director->restart_current_run();
    frame();
    // One frame has run since the restart, so the distance is one frame's worth from zero. It also
    // shows that the warden's hold is gone, as a held run would still be at zero.
    EXPECT_EQ(director->model()->distance(), 0.0 + 960.0 * FRAME);
    EXPECT_FALSE(director->warden()->is_visible());
    EXPECT_FALSE(hud->is_boss_requested());
    EXPECT_EQ(count("stage_ready"), ready);
    EXPECT_EQ(flow->campaign_lives, lives);
    ASSERT_TRUE(run_until([&] { return combat->boss_active(); }, 60 * 60));
    // The names and the arguments of the signals are parallel lists: entry i of one belongs to
    // entry i of the other.
    int asked = 0;
    for (size_t i = 0; i < emitted.size(); ++i)
        if (emitted[i] == "story_event_requested" && emitted_args[i][0].as_text() == "gauntlet_warden_wakes") ++asked;
    // One request per awakening: the restart makes the story event due again instead of treating
    // it as told.
    EXPECT_EQ(asked, 2);
}

TEST_F(GauntletWorld, ACourseTheWardenRulesRefuseRunsThePlainGauntletAndSaysWhy) {
    auto packaged = ResourceLoader::load_as<LaneGauntletCourseDefinition>("content/stage04/rootway_gauntlet_04.res.json");
    // The course is changed in a copy, as the loaded one may be shared with later users of the
    // same path.
    auto short_course = std::make_shared<LaneGauntletCourseDefinition>(*packaged);
    short_course->course_length = 35000.0;  // the warden would come at 35520
    // Hazards and tokens from 33000 on are dropped too, so none is left beyond the new end at
    // 35000.
    std::erase_if(short_course->hazards, [](const auto& h) { return h->distance >= 33000.0; });
    std::erase_if(short_course->tokens, [](const auto& t) { return t->distance >= 33000.0; });
    // The capture has to exist before start(), because the refusal is logged during start-up.
    LogCapture log;
    start(short_course);
    // A refused combat definition costs the warden and the shots, not the stage: the plain run
    // model is still there.
    EXPECT_EQ(director->combat_model(), nullptr);
    ASSERT_NE(director->model(), nullptr);
    EXPECT_TRUE(log.has_error_containing("RootwayGauntletDirector: LaneGauntletCombatDefinition validation failed"));
    EXPECT_TRUE(director->shoot_button()->is_disabled());
}

TEST_F(GauntletWorld, DownTheWardenAndTheRunCompletesWithItsRecordAndTotal) {
    start(open_road());
    const M* combat = director->combat_model();
    // A prize beyond the warden's distance fades in over 0.35 s once it is down.
    std::string beyond;
    // The loop keeps the last such prize in the list; which one does not matter, as long as it
    // lies beyond the warden.
    for (const auto& t : director->course->tokens)
        if (t->distance > 35520.0) beyond = t->token_id;
    ASSERT_FALSE(beyond.empty());
    std::string defeat_legend;
    bool warden_shown_at_defeat = true, bar_at_defeat = true;
    double alpha_at_defeat = -1.0, alpha_after_reveal = -1.0;
    int defeat_frame = -1, f = 0;
    bool shoot_off_after_defeat = false;
    ASSERT_TRUE(run_until([&] {
        // A shot is asked for on each pass and the result ignored: requests during the cooldown
        // are simply refused, so this fires as fast as the model permits.
        director->request_shoot();
        ++f;
        // Taken once, in the first frame that sees the defeat. Later frames would find the legend
        // replaced and the prize already fading in.
        if (defeat_frame < 0 && combat->boss_defeated()) {
            defeat_frame = f;
            defeat_legend = legend();
            warden_shown_at_defeat = director->warden()->is_visible();
            bar_at_defeat = hud->is_boss_requested();
            alpha_at_defeat = director->prize_sprite(beyond)->tint().a;
        }
        // The state thirty frames after the defeat is kept, since once the stage is complete the
        // controls are off for another reason.
        if (defeat_frame > 0 && f == defeat_frame + 30) shoot_off_after_defeat = director->shoot_button()->is_disabled();
        // Twenty-four frames are 0.4 s at 60 a second, just past the 0.35 s of the fade, so the
        // prize should be fully opaque by then.
        if (defeat_frame > 0 && f == defeat_frame + 24) alpha_after_reveal = director->prize_sprite(beyond)->tint().a;
        // A failed run ends the wait too, so it is reported as a failure below and not as a wait
        // that ran out.
        return director->is_completion_committed() || director->model()->failed();
    }, 60 * 120));
    ASSERT_FALSE(director->model()->failed());
    EXPECT_TRUE(combat->boss_defeated());
    EXPECT_EQ(defeat_legend, "WARDEN DOWN");
    EXPECT_FALSE(warden_shown_at_defeat);
    EXPECT_FALSE(bar_at_defeat);
    EXPECT_NEAR(alpha_at_defeat, 0.0, 0.01);
    EXPECT_NEAR(alpha_after_reveal, 1.0, 0.01);
    const int completed = index_of("stage_completed");
    ASSERT_GE(completed, 0);
    // The stage's own completion signal has to follow the general one directly, with no other
    // signal between them.
    EXPECT_EQ(emitted[size_t(completed + 1)], "lane_gauntlet_completed");
    // The total is the score brought into the stage plus the points of this run, and the banner
    // below has to show the same number.
    EXPECT_EQ(emitted_args[size_t(completed)][1].as_int(), flow->stage04_entry_score() + director->model()->points());
    EXPECT_EQ(last_args("story_event_requested")[0].as_text(), "gauntlet_warden_felled");
    // The search starts at the completion, so a fanfare sent earlier in the run would not count.
    EXPECT_GE(index_of("achievement_fanfare_requested", size_t(completed)), 0);
    EXPECT_EQ(director->lifecycle()->banner_detail()->text(),
              strf("SCORE %d", int(emitted_args[size_t(completed)][1].as_int())));
    EXPECT_TRUE(shoot_off_after_defeat);
    EXPECT_FALSE(director->warden()->is_visible());
    EXPECT_FALSE(hud->is_boss_requested());
    EXPECT_FALSE(director->jump_button()->is_visible());
}

TEST_F(GauntletWorld, APilotedRunOfThePackagedCourseDownsTheWardenAndCompletes) {
    start();
    ASSERT_TRUE(run_until([&] {
        // The pilot acts before the end is tested, so it gets its turn on each pass with the state
        // the last frame left.
        pilot_gauntlet(*director);
        return director->is_completion_committed() || !director->is_running();
    }, 60 * 120));
    // The outcomes are gathered as id:outcome pairs for the failure message, which then shows
    // which hazard stopped the run.
    std::string outcomes;
    for (size_t i = 0; i < emitted.size(); ++i)
        if (emitted[i] == "lane_hazard_resolved")
            outcomes += emitted_args[i][1].as_text() + ":" + emitted_args[i][3].as_text() + " ";
    EXPECT_TRUE(director->is_completion_committed()) << outcomes;
    EXPECT_TRUE(director->combat_model()->boss_defeated());
    EXPECT_GT(director->model()->hazards_cleared(), 0);
    EXPECT_EQ(count("stage_completed"), 1);
}

// Without the warden (combat off in the scene, or a course its rules refuse) the warden's story is
// never told, so the completion tells none either: the presenter takes events strictly in order.
TEST_F(GauntletWorld, AGauntletWithoutItsWardenCompletesWithItsStoryInOrder) {
    // Two ways to be without a warden: combat switched off, or combat on with a course that its
    // rules refuse. Both must tell the same story.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "a course the warden rules refuse" : "combat off");
        auto packaged = ResourceLoader::load_as<LaneGauntletCourseDefinition>("content/stage04/rootway_gauntlet_04.res.json");
        auto course = std::make_shared<LaneGauntletCourseDefinition>(*packaged);
        if (refused) {
            course->course_length = 35000.0;  // the warden would come at 35520
            std::erase_if(course->hazards, [](const auto& h) { return h->distance >= 33000.0; });
            std::erase_if(course->tokens, [](const auto& t) { return t->distance >= 33000.0; });
        }
        LogCapture log;
        // The flag equals refused: the short course is run with combat on, so that the rules are
        // what turns the warden away, and the full course with combat off.
        start(course, 3, /*combat=*/refused);
        ASSERT_EQ(director->combat_model(), nullptr);
        ASSERT_TRUE(run_until([&] {
            pilot_gauntlet(*director);
            return director->is_completion_committed() || !director->is_running();
        }, 60 * 120));
        ASSERT_TRUE(director->is_completion_committed());
        EXPECT_EQ(count("stage_completed"), 1);
        std::vector<std::string> told;
        for (size_t i = 0; i < emitted.size(); ++i)
            if (emitted[i] == "story_event_requested") told.push_back(emitted_args[i][0].as_text());
        // The whole list is compared, so a warden event told out of turn fails the test just as a
        // missing entry does.
        EXPECT_EQ(told, std::vector<std::string>{"gauntlet_rootway_entry"});
        EXPECT_EQ(director->lifecycle()->banner_title()->text(), "STAGE COMPLETE");
        // The fixture is taken down and set up by hand to give the second round a fresh world.
        // SetUp also runs after the last round, so that the framework's own TearDown finds
        // something to take down.
        TearDown();
        // The signal records are emptied after the teardown, which also drops what it may have
        // sent. Left in place, they would make the second round count two completions.
        emitted.clear();
        emitted_args.clear();
        SetUp();
    }
}

TEST_F(GauntletWorld, WithoutCombatThereIsNoWardenAndShootStaysOff) {
    start(nullptr, 3, false);
    EXPECT_EQ(director->combat_model(), nullptr);
    EXPECT_TRUE(director->shoot_button()->is_disabled());
    EXPECT_FALSE(director->request_shoot());
    // Infinity serves as the distance of a warden that does not come: no course distance lies
    // beyond it.
    EXPECT_EQ(director->combat_definition_activation_distance(), std::numeric_limits<double>::infinity());
    for (int i = 0; i < 60; ++i) frame();
    // With nothing to hold the run, the distance drawn and the distance run stay the same.
    EXPECT_DOUBLE_EQ(director->presentation_distance(), director->model()->distance());
}

// A plain test without the fixture, so it has to register the resource types itself before
// loading.
TEST(GauntletData, ProfileRouteBindingsAndArtFitTheStage) {
    register_content_types();
    register_ui_types();
    // Emptied so that the checks read the packaged files, not resources that an earlier test in
    // the process loaded.
    ResourceLoader::clear_cache();
    // The HUD: the motor row with five integrity pips and the label-only boss bar (its segmented
    // form takes only 8, the warden has 6).
    auto profile = ResourceLoader::load_as<HudProfile>("ui/hud_profiles/rootway_gauntlet_04.res.json");
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->is_motor_row());
    // Five pips match the integrity of 5 with which a run starts and the "/5" in the hit legends.
    EXPECT_EQ(profile->health_pips, 5);
    EXPECT_TRUE(profile->has_label_boss());
    // The route: start, warden, completion; markerless banners.
    auto def = ResourceLoader::load_as<StageDefinition>("content/stage04/rootway_gauntlet_04_stage_definition.res.json");
    ASSERT_NE(def, nullptr);
    // The order counts as well as the names, since the stage asks for these events by their place
    // in the list.
    EXPECT_EQ(def->story_event_ids,
              (std::vector<std::string>{"gauntlet_rootway_entry", "gauntlet_warden_wakes", "gauntlet_warden_felled"}));
    Value contract;
    // Asserted, as the loop below dereferences what it finds in the parsed contract.
    ASSERT_TRUE(parse_json(PackagedData::read_text(def->narrative_contract_path).text, contract));
    for (const Value& e : contract.as_dict().find("events")->as_list())
        EXPECT_TRUE(e.as_dict().find("markerless")->as_bool());
    // Jump and shoot have keys of their own.
    const InputMap map = InputMap::default_map();
    EXPECT_TRUE(map.is_key_bound("runner_jump", Key::SPACE));
    EXPECT_TRUE(map.is_key_bound("runner_shoot", Key::L));
    // The six textures; the pit gap spans its 336 course units at half a pixel each.
    for (const char* file : {"root_barrier.png", "pit_gap.png", "spore_trap.png", "rootway_warden.png",
                             "player_seed_bolt.png", "warden_spore_shell.png"})
        EXPECT_NE(Textures::load(std::string(RootwayGauntletDirector::ART_FOLDER) + file), nullptr) << file;
    // The picture has to match the hazard's extent on screen: 336 units at half a pixel give 168.
    // A different width would show a gap longer or shorter than the one that counts.
    EXPECT_EQ(Textures::load(std::string(RootwayGauntletDirector::ART_FOLDER) + "pit_gap.png")->width(), 168);
}

}  // namespace
}  // namespace test
}  // namespace kel
