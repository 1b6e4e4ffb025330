// StageHUD elements: vitals with their pip effects, the economy plate and records line, the motor
// row, the boss bar in both modes, alerts and their timers, the debug readout's three switches,
// the overlay and settings-panel visibility rules, and the start-up contracts of the HUD scene.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hud_world.h"

#include "actors/player/player_controller.h"
#include "engine/input/input_event.h"
#include "engine/ui/filled_polygon.h"
#include "engine/ui/label.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/texture_rect.h"

namespace kel::test {
namespace {

using Hud = HudWorld;

std::vector<std::string> pips(const StageHUD& h) {
    std::vector<std::string> out;
    for (int i = 0; i < StageHUD::HEART_COUNT; ++i) out.push_back(h.pip_state(i));
    return out;
}

const std::string F = StageHUD::HEART_FILLED, E = StageHUD::HEART_EMPTY, D = StageHUD::HEART_DAMAGE_FLASH,
                  R = StageHUD::HEART_RESPAWN_RESTORED;

TEST_F(Hud, StartsWithItsOwnValuesAndNoOverlay) {
    make(profile());
    EXPECT_EQ(pips(*hud), (std::vector<std::string>{F, F, F, F, F}));
    EXPECT_EQ(part<Label>("CombatHUD/LifeTokens/LifeCount")->text(), "\xC3\x97" "3");
    EXPECT_TRUE(shows("CombatHUD/LifeTokens/Token1"));
    EXPECT_FALSE(shows("CombatHUD/LifeTokens/Token2"));
    EXPECT_EQ(part<Label>("CombatHUD/ScorePlate/Score")->text(), "00000");
    EXPECT_EQ(part<Label>("CombatHUD/StatusStrip/Objective")->text(), "REACH THE MIRE GATE");
    EXPECT_TRUE(shows("CombatHUD/StatusStrip/Objective"));
    EXPECT_FALSE(shows("CombatHUD/HazardWarning"));
    EXPECT_FALSE(shows("CombatHUD/BossBar"));
    EXPECT_FALSE(shows("Outcome"));
    EXPECT_FALSE(hud->is_overlay_visible());
    // The coin icon is the sheet's top-left 48 x 48 cell.
    EXPECT_EQ(part<TextureRect>("CombatHUD/ScorePlate/ScoreIcon")->region().region, Rect2(0, 0, 48, 48));
    EXPECT_EQ(part<Control>("CombatHUD/ScorePlate")->rect(), Rect2(408, 8, 144, 42));
}

TEST_F(Hud, LostHealthFlashesThenEmptiesAndARespawnShowsTheRestore) {
    make(profile());
    hud->update_vitals(3, 5, 3);  // the start-up values count as shown
    EXPECT_EQ(pips(*hud), (std::vector<std::string>{F, F, F, D, D}));
    EXPECT_EQ(part<TextureRect>("CombatHUD/HealthPips/Pip4")->tooltip(), "Health 4: damage flash");
    step(8);  // 0.125 s: a second hit replaces the effect with the newly lost pip only
    hud->update_vitals(2, 5, 3);
    EXPECT_EQ(pips(*hud), (std::vector<std::string>{F, F, D, E, E}));
    EXPECT_DOUBLE_EQ(hud->heart_effect_remaining(), StageHUD::HEART_EFFECT_SECONDS);
    step(17);  // 0.266 s: still running
    EXPECT_EQ(hud->pip_state(2), D);
    step(2);
    EXPECT_EQ(pips(*hud), (std::vector<std::string>{F, F, E, E, E}));

    // A lost life flashes what was lost and marks the restore; the respawn shows it.
    hud->update_vitals(0, 5, 2);
    EXPECT_EQ(pips(*hud), (std::vector<std::string>{D, D, E, E, E}));
    EXPECT_TRUE(hud->is_restore_pending());
    EXPECT_EQ(hud->life_state(2), StageHUD::LIFE_LOST);
    hud->update_vitals(5, 5, 2);
    EXPECT_EQ(pips(*hud), (std::vector<std::string>{R, R, R, R, R}));
    EXPECT_FALSE(hud->is_restore_pending());

    // A gain of lives ends any effect at once and cancels a pending restore.
    hud->update_vitals(4, 5, 1);
    EXPECT_TRUE(hud->is_restore_pending());
    hud->update_vitals(4, 5, 3);
    EXPECT_EQ(pips(*hud), (std::vector<std::string>{F, F, F, F, E}));
    EXPECT_FALSE(hud->is_restore_pending());

    // After a restart reset the next values show without an effect.
    hud->reset_vitals_for_restart();
    hud->update_vitals(1, 5, 3);
    EXPECT_EQ(pips(*hud), (std::vector<std::string>{F, E, E, E, E}));
}

TEST_F(Hud, VitalsClampOutOfRangeValues) {
    make(profile());
    hud->reset_vitals_for_restart();
    hud->update_vitals(7, 9, -2);
    EXPECT_EQ(pips(*hud), (std::vector<std::string>{F, F, F, F, F}));
    EXPECT_EQ(hud->life_state(0), StageHUD::LIFE_LOST);
    EXPECT_EQ(part<Label>("CombatHUD/LifeTokens/LifeCount")->text(), "\xC3\x97" "0");
    EXPECT_EQ(part<Label>("CombatHUD/LifeTokens/LifeCount")->tooltip(), "0 lives remaining");
    hud->reset_vitals_for_restart();
    hud->update_vitals(5, 3, 1);  // the maximum caps the filled pips
    EXPECT_EQ(pips(*hud), (std::vector<std::string>{F, F, F, E, E}));
    // Game over drops the flash and the pending restore at once.
    hud->update_vitals(0, 3, 0);
    hud->settle_vitals_for_game_over();
    EXPECT_EQ(pips(*hud), (std::vector<std::string>{E, E, E, E, E}));
    EXPECT_FALSE(hud->is_restore_pending());
}

TEST_F(Hud, EconomyPadsTheCoinsAndBuildsTheRecordsLine) {
    auto p = profile(HudProfile::STATUS_MOTOR_ROW);
    p->records_visible = true;
    make(p);
    Label* score = part<Label>("CombatHUD/ScorePlate/Score");
    Label* records = part<Label>("CombatHUD/ScorePlate/Records");
    hud->update_economy(-4);
    EXPECT_EQ(score->text(), "00000");
    hud->update_economy(1234567);
    EXPECT_EQ(score->text(), "1234567");
    // The coin count moves up to make room for the records line, and all its digits stay inside.
    EXPECT_EQ(score->position(), Vector2(44, 1));
    EXPECT_TRUE(Rect2({0, 0}, StageHUD::ECONOMY_PLATE_SIZE).encloses(score->rect()));

    struct Case {
        int run;
        const char* best;
        const char* line;
    };
    for (const Case& c : {Case{-1, "", ""}, Case{0, "", "RUN 0"}, Case{-1, "BEST 3 \xE2\x80\xA2 40", "BEST 3 \xE2\x80\xA2 40"},
                          Case{120, "BEST 14 \xE2\x80\xA2 340", "RUN 120 \xE2\x80\xA2 BEST 14 \xE2\x80\xA2 340"}}) {
        SCOPED_TRACE(c.line);
        hud->update_economy(10, c.run, c.best);
        EXPECT_EQ(records->text(), c.line);
        EXPECT_EQ(records->is_visible(), std::string(c.line) != "");
    }
    // The longest line still fits inside the plate, at a size that reads on a phone; a fresh record
    // reads larger.
    const Rect2 r = records->rect();
    EXPECT_LE(r.right(), StageHUD::ECONOMY_PLATE_SIZE.x);
    EXPECT_GE(records->font_size(), 10);
    hud->update_economy(10, 0, "BEST 0 \xE2\x80\xA2 0");
    EXPECT_EQ(records->font_size(), StageHUD::RECORDS_FONT_SIZE);
    EXPECT_TRUE(Rect2({0, 0}, StageHUD::ECONOMY_PLATE_SIZE).encloses(records->rect()));

    // A profile without the records switch never shows the line.
    hud->configure_motor_mode(true, false, false);
    EXPECT_FALSE(records->is_visible());
    EXPECT_EQ(score->position(), Vector2(44, 8));
}

TEST_F(Hud, MotorRowShowsLaneProgressAndLegendAsTheProfileAllows) {
    auto p = profile(HudProfile::STATUS_MOTOR_ROW);
    p->progress_visible = true;
    make(p);
    Label* lane = part<Label>("CombatHUD/StatusStrip/LaneIndicator");
    const char* glyphs[] = {"\xE2\x96\xB2", "\xE2\x97\x8F", "\xE2\x96\xBC"};
    for (int i = 0; i < 3; ++i) {
        hud->set_lane_indicator(i);
        EXPECT_EQ(lane->text(), glyphs[i]);
    }
    EXPECT_EQ(broken_contract([&] { hud->set_lane_indicator(3); }), "Motor lane index must be 0, 1, or 2");
    hud->set_progress(1.7);
    EXPECT_DOUBLE_EQ(part<ProgressBar>("CombatHUD/StatusStrip/Progress")->value(), 100.0);
    hud->set_progress(-1.0);
    EXPECT_DOUBLE_EQ(part<ProgressBar>("CombatHUD/StatusStrip/Progress")->value(), 0.0);
    EXPECT_TRUE(shows("CombatHUD/StatusStrip/LaneIndicator"));
    EXPECT_TRUE(shows("CombatHUD/StatusStrip/Progress"));
    EXPECT_FALSE(shows("CombatHUD/StatusStrip/Objective"));
    // The legend needs its profile flag as well as a text.
    hud->set_event_legend("TOKEN STREAK", Color(1, 0.5f, 0));
    EXPECT_FALSE(shows("CombatHUD/StatusStrip/EventLegend"));

    // The integrity switch hides the pips; the life token stays.
    hud->configure_motor_mode(false, false, false);
    EXPECT_FALSE(shows("CombatHUD/HealthPips"));
    EXPECT_TRUE(shows("CombatHUD/LifeTokens"));
}

TEST_F(Hud, MotorModeNeedsTheMotorProfile) {
    make(profile());
    EXPECT_EQ(broken_contract([&] { hud->configure_motor_mode(true, true, true); }),
              "Motor runtime settings require the motor HUD profile");
}

TEST_F(Hud, SegmentedBossBarPaintsItsSegmentsAndReplacesTheStrip) {
    make(profile(HudProfile::STATUS_OBJECTIVE, HudProfile::BOSS_SEGMENTS));
    EXPECT_EQ(broken_contract([&] { hud->update_boss_health(3, 6); }),
              "Segmented boss HUD requires the authored eight-health contract");
    EXPECT_EQ(broken_contract([&] { hud->update_boss_health(3, 0); }), "Boss HUD maximum must be positive");
    EXPECT_FALSE(hud->is_boss_requested());

    hud->update_boss_health(-3, 8);
    Label* name = part<Label>("CombatHUD/BossBar/Label");
    EXPECT_EQ(name->text(), "BOGROOT MATRIARCH  0 / 8");
    for (int n = 1; n <= 8; ++n) {
        auto* seg = part<FilledPolygon>("CombatHUD/BossBar/Segments/Segment" + std::to_string(n));
        EXPECT_EQ(seg->color(), StageHUD::BOSS_SEGMENT_DEPLETED_COLOR);
        EXPECT_EQ(seg->points()[0], Vector2(0, 11)) << n;  // the lower half
    }
    EXPECT_TRUE(shows("CombatHUD/BossBar"));
    EXPECT_FALSE(shows("CombatHUD/StatusStrip"));

    hud->update_boss_health(4, 8);
    const int repaints = hud->boss_repaint_count();
    for (int n = 1; n <= 8; ++n) {
        auto* seg = part<FilledPolygon>("CombatHUD/BossBar/Segments/Segment" + std::to_string(n));
        EXPECT_EQ(seg->color(), n <= 4 ? StageHUD::BOSS_SEGMENT_FILLED_COLOR : StageHUD::BOSS_SEGMENT_DEPLETED_COLOR)
            << n;
        EXPECT_EQ(seg->points().size(), n == 4 ? 7u : 4u) << n;
    }
    EXPECT_EQ(part<FilledPolygon>("CombatHUD/BossBar/Segments/Segment4")->points()[2], Vector2(12, 5));
    hud->update_boss_health(4, 8);  // nothing changed: no repaint
    EXPECT_EQ(hud->boss_repaint_count(), repaints);

    hud->hide_boss_health();
    EXPECT_FALSE(shows("CombatHUD/BossBar"));
    EXPECT_TRUE(shows("CombatHUD/StatusStrip"));
}

TEST_F(Hud, BossUpdatesWithoutABossBarAreIgnored) {
    make(profile());  // "none"
    EXPECT_EQ(broken_contract([&] { hud->update_boss_health(1, 0); }), "");
    EXPECT_FALSE(hud->is_boss_requested());

    tree.reset();
    auto p = profile(HudProfile::STATUS_MOTOR_ROW, HudProfile::BOSS_LABEL_ONLY);
    make(p);
    hud->configure_motor_mode(true, false, false);  // the boss switch off
    EXPECT_EQ(broken_contract([&] { hud->update_boss_health(1, 0); }), "");
    EXPECT_FALSE(hud->is_boss_requested());
}

TEST_F(Hud, LabelOnlyBossBarShowsTheNameLineInItsWideSlotBesideTheStrip) {
    make(profile(HudProfile::STATUS_MOTOR_ROW, HudProfile::BOSS_LABEL_ONLY));
    hud->update_boss_health(4, 6, "WARDEN");
    EXPECT_EQ(part<Label>("CombatHUD/BossBar/Label")->text(), "WARDEN  4 / 6");
    EXPECT_TRUE(shows("CombatHUD/BossBar"));
    EXPECT_FALSE(shows("CombatHUD/BossBar/Segments"));
    EXPECT_TRUE(shows("CombatHUD/StatusStrip"));
    EXPECT_EQ(part<Control>("CombatHUD/BossBar")->rect(), Rect2(140, 100, 360, 25));
}

TEST_F(Hud, AlertsRunOutAndStayHiddenBehindOverlaysAndTheSettingsPanel) {
    make(profile());
    EXPECT_EQ(broken_contract([&] { hud->present_alert("x", 0.0); }), "HUD alert duration must be positive");
    hud->present_spore_vent_warning();
    EXPECT_EQ(part<Label>("CombatHUD/HazardWarning/Label")->text(), "Spore vent warning");
    EXPECT_TRUE(shows("CombatHUD/HazardWarning"));
    step(52);  // 0.8125 s
    EXPECT_FALSE(shows("CombatHUD/HazardWarning"));
    EXPECT_FALSE(hud->is_alert_requested());

    // Behind an overlay the time keeps running; one that runs out meanwhile does not come back.
    hud->present_alert("Roots stir", 0.5);
    hud->set_intro_visible(true);
    EXPECT_TRUE(hud->is_overlay_visible());
    EXPECT_FALSE(shows("CombatHUD/HazardWarning"));
    EXPECT_FALSE(shows("CombatHUD/VitalsPlate"));
    EXPECT_FALSE(shows("CombatHUD/ScorePlate"));
    step(16);
    hud->set_intro_visible(false);
    EXPECT_TRUE(shows("CombatHUD/HazardWarning"));
    hud->set_intro_visible(true);
    step(20);
    hud->set_intro_visible(false);
    EXPECT_FALSE(shows("CombatHUD/HazardWarning"));

    // The settings panel hides the strip, boss bar, alert and readout, but not the plates.
    hud->present_alert("Roots stir", 5.0);
    hud->set_debug_visible(true);
    bus->settings_visibility_changed.emit(true);
    for (const char* path : {"CombatHUD/StatusStrip", "CombatHUD/HazardWarning", "TopBar"}) EXPECT_FALSE(shows(path)) << path;
    EXPECT_TRUE(shows("CombatHUD/VitalsPlate"));
    EXPECT_TRUE(shows("CombatHUD/ScorePlate"));
    bus->settings_visibility_changed.emit(false);
    EXPECT_TRUE(shows("CombatHUD/HazardWarning"));
    EXPECT_FALSE(shows("TopBar"));  // an alert replaces the readout
    hud->clear_hazard_warning();
    EXPECT_TRUE(shows("TopBar"));
}

// The HUD's timed holds at 60 frames a second, each over on the frame its length gives: a pip
// effect's 0.28 s on the 17th frame, an alert's 0.8 s on the 48th, the outcome panel's 0.35 s
// `restart` grace on the 21st. An alert of 0.45 s, whose frames taken off it leave a hair over
// nothing after its 27th, is over on the 27th too (0.8 s happens to run out exactly).
TEST_F(Hud, AtSixtyFramesASecondEveryHoldEndsOnItsExactFrame) {
    frame_seconds = 1.0 / 60.0;
    make(profile());
    const struct {
        const char* name;
        std::function<void()> start;
        std::function<bool()> running;
        int frames;
    } cases[] = {
        {"pip effect", [&] { hud->update_vitals(3, 5, 3); }, [&] { return hud->pip_state(4) == D; }, 17},
        {"alert", [&] { hud->present_alert("Roots stir", 0.8); }, [&] { return hud->is_alert_requested(); }, 48},
        {"alert of 0.45 s", [&] { hud->present_alert("Roots stir", 0.45); }, [&] { return hud->is_alert_requested(); },
         27},
        {"spore vent warning", [&] { hud->present_spore_vent_warning(); },
         [&] { return hud->is_alert_requested(); }, 48},
        {"outcome grace", [&] { hud->show_outcome("STAGE CLEAR", "continue"); },
         [&] { return hud->outcome_input_grace() > 0.0; }, 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.start();
        ASSERT_TRUE(c.running());
        int frames = 0;
        while (c.running() && frames < 200) {
            step();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
    }
}

TEST_F(Hud, TimersRunOnWhileTheGameIsHeld) {
    make(profile());
    hud->present_alert("Roots stir", 0.5);
    hud->update_vitals(3, 5, 3);
    tree->set_held(true);
    step(33);
    EXPECT_FALSE(hud->is_alert_requested());
    EXPECT_EQ(hud->pip_state(4), StageHUD::HEART_EMPTY);
}

TEST_F(Hud, AlertsAreIgnoredWhenTheProfileDisablesThem) {
    auto p = profile();
    p->alert_enabled = false;
    make(p);
    hud->present_alert("Roots stir", 1.0);
    EXPECT_FALSE(hud->is_alert_requested());
}

TEST_F(Hud, DebugReadoutFollowsItsSwitchesAndTheHero) {
    struct Case {
        const char* what;
        bool project_key;
        std::vector<std::string> args;
        bool on;
    };
    for (const Case& c : {Case{"nothing", false, {}, false}, Case{"project key", true, {}, true},
                          Case{"argument", false, {"--show-debug-hud"}, true},
                          Case{"an argument that only looks alike", false, {"--show-debug-hud=1"}, false}}) {
        SCOPED_TRACE(c.what);
        tree.reset();
        OS::reset();
        if (c.project_key) OS::get().set_setting(StageHUD::SETTING_SHOW_DEBUG_HUD, Value(true));
        OS::get().set_user_arguments(c.args);
        make(profile());
        EXPECT_EQ(hud->is_debug_visible(), c.on);
        EXPECT_EQ(shows("TopBar"), c.on);
    }
    // F12 toggles once per press; its repeats do nothing.
    input().push_event(InputEvent::key(Key::F12, true));
    step();
    EXPECT_TRUE(hud->is_debug_visible());
    input().push_event(InputEvent::key(Key::F12, true));
    input().push_event(InputEvent::key(Key::F12, true, true));
    step();
    EXPECT_FALSE(hud->is_debug_visible());
    input().push_event(InputEvent::key(Key::F12, true));
    step();
    EXPECT_TRUE(hud->is_debug_visible());
    EXPECT_EQ(part<Label>("TopBar/StateLabel")->text(), "STATE: --  X: --  FACING: --");

    // The builder's hero, taken at stage_ready.
    PlayerController hero;
    stage->player = &hero;
    bus->stage_ready.emit(nullptr);
    EXPECT_EQ(part<Label>("TopBar/StateLabel")->text(),
              "STATE: " + hero.get_state_name() + "  X: 0  FACING: " + (hero.get_facing_right() ? "right" : "left"));
    stage->player = {};
}

TEST_F(Hud, ADisabledNarrativeKeepsTheStoryBannerHidden) {
    auto p = profile();
    p->narrative_enabled = false;
    make(p);
    part<Control>("StoryPresenter")->show();
    EXPECT_FALSE(part<Control>("StoryPresenter")->is_visible());
}

// An element moved after the layout pass, then the containment check run again: each move that leaves
// the safe area or runs into a reserved area breaks the geometry rule; a hidden alert or readout may lie
// anywhere.
TEST_F(Hud, ContainmentCatchesAnElementThatEscapesItsBounds) {
    const std::string ESCAPED = "Shared HUD geometry escaped safe-area, utility-reserve, or touch-band bounds";
    enum Shown { PLAIN, ALERT, READOUT };
    const char* const WARNING = "CombatHUD/HazardWarning";
    struct Case {
        const char* what;
        const char* path;
        Rect2 at;
        Shown shown;
        bool escapes;
    };
    const Case cases[] = {
        {"status strip in the touch band", "CombatHUD/StatusStrip", {8, 200, 544, 30}, PLAIN, true},
        {"economy plate in the top-right reserve", "CombatHUD/ScorePlate", {470, 8, 144, 42}, PLAIN, true},
        {"vitals plate past the safe left edge", "CombatHUD/VitalsPlate", {-4, 6, 248, 56}, PLAIN, true},
        {"shown alert in the touch band", WARNING, {180, 200, 280, 32}, ALERT, true},
        {"shown readout over the top-right reserve", "TopBar", {480, 40, 120, 24}, READOUT, true},
        {"hidden alert in the touch band", WARNING, {180, 200, 280, 32}, PLAIN, false},
        {"hidden readout over the top-right reserve", "TopBar", {480, 40, 120, 24}, PLAIN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(profile());
        if (c.shown == ALERT) hud->present_alert("SPORES", 5.0);
        hud->set_debug_visible(c.shown == READOUT);
        EXPECT_EQ(broken_contract([&] { hud->_check_containment(); }), "") << "as laid out";
        part<Control>(c.path)->set_rect(c.at);
        EXPECT_EQ(broken_contract([&] { hud->_check_containment(); }), c.escapes ? ESCAPED : "");
        tree.reset();
    }
}

TEST_F(Hud, StartUpContractsOfTheScene) {
    boot();
    EXPECT_EQ(broken_contract([&] { enter(instance(nullptr)); }), "StageHUD requires a typed HudProfile");
    tree.reset();
    boot();
    auto broken = profile();
    broken->health_pips = 2;
    EXPECT_EQ(broken_contract([&] { enter(instance(broken)); }),
              "Invalid HUD profile probe: health_pips must be 0 or 5");
    tree.reset();
    boot();
    auto h = instance(profile());
    h->node_at("CombatHUD/BossBar/Segments/Segment5")->set_name("Spare");
    EXPECT_EQ(broken_contract([&] { enter(std::move(h)); }), "Boss HUD is missing health segment 5");
    tree.reset();
    boot();
    h = instance(profile());
    h->node_at_as<Control>("CombatHUD/ScorePlate/Records")->set_position({120, 25});
    EXPECT_EQ(broken_contract([&] { enter(std::move(h)); }), "Run/BEST value must remain fully inside its plate");
}

}  // namespace
}  // namespace kel::test
