// LandingScreen: the record line, the scene's widgets and bindings, starts by PLAY, by stage
// buttons on touch-down and by ui_accept, one start at a time, and the way back to ready after a
// refused start or a scene switch that the platform refused after the fade.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ui_world.h"

#include "core/campaign_record_store.h"
#include "engine/core/log.h"
#include "engine/input/input_event.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/safe_area_container.h"
#include "stages/lane_stage_director.h"
#include "stages/stage_loader.h"
#include "ui/landing_screen.h"

namespace kel::test {
namespace {

using Landing = UiWorld;

constexpr const char* STAGE_IDS[] = {"swamp_walk_01", "swamp_walk_02", "blackwater_bonus_run_01",
                                     "rootway_gauntlet_04", "mire_crossing_05"};

LandingScreen* landing(UiWorld& w) { return dynamic_cast<LandingScreen*>(w.tree->current_scene()); }

// The stage id of the scene on screen: the stage builder's or a lane director's; "" for anything else.
std::string current_stage_id(UiWorld& w) {
    if (auto* loader = dynamic_cast<StageLoader*>(w.tree->current_scene())) return loader->stage_id;
    if (auto* lane = dynamic_cast<LaneStageDirector*>(w.tree->current_scene())) return lane->values().stage_id;
    return "";
}

void tap(UiWorld& w, Control* c, int index = 0) {
    const Vector2 at = c->global_rect().center();
    w.input().push_event(InputEvent::touch(index, true, at));
    w.input().push_event(InputEvent::touch(index, false, at));
    w.step();
}

void expect_buttons_disabled(LandingScreen& s, bool disabled) {
    EXPECT_EQ(s.play_button()->is_disabled(), disabled);
    for (const char* id : STAGE_IDS) EXPECT_EQ(s.stage_button(id)->is_disabled(), disabled) << id;
}

TEST(LandingRecordLine, FormatsScoreAndCoinsWithFiveDigitsOrStaysEmpty) {
    struct Case {
        int score, coins;
        std::string line;
    };
    const Case cases[] = {
        {0, 0, ""},
        {0, 12, "BEST  00000   \xe2\x80\xa2   COINS  00012"},
        {500, 0, "BEST  00500   \xe2\x80\xa2   COINS  00000"},
        {123456, 255, "BEST  123456   \xe2\x80\xa2   COINS  00255"},
    };
    for (const Case& c : cases) {
        CampaignRecord r;
        r.best_campaign_score = c.score;
        r.best_coin_count = c.coins;
        EXPECT_EQ(LandingScreen::record_line(r), c.line) << c.score << " " << c.coins;
    }
}

TEST_F(Landing, SceneHoldsThePlayButtonRecordLineAndFiveBoundStageButtonsInTheSafeArea) {
    open(LandingScreen::SCENE_PATH);
    LandingScreen* s = landing(*this);
    ASSERT_NE(s, nullptr);
    auto* safe = dynamic_cast<SafeAreaContainer*>(s->node_at("Ui/SafeArea"));
    ASSERT_NE(safe, nullptr);
    ASSERT_NE(s->play_button(), nullptr);
    EXPECT_TRUE(safe->is_ancestor_of(s->play_button()));
    ASSERT_NE(s->record_label(), nullptr);
    EXPECT_TRUE(safe->is_ancestor_of(s->record_label()));
    for (const auto& b : LandingScreen::STAGE_BUTTONS) {
        Button* button = s->stage_button(b.stage_id);
        ASSERT_NE(button, nullptr) << b.stage_id;
        EXPECT_EQ(button->name(), b.button_name);
        EXPECT_TRUE(safe->is_ancestor_of(button));
        const Value* id = button->meta().find("stage_id");
        ASSERT_NE(id, nullptr);
        EXPECT_EQ(id->as_text(), b.stage_id);
    }
    EXPECT_EQ(s->run_mode(), RunMode::KEEPS_RUNNING);
    EXPECT_TRUE(s->play_button()->has_focus());
    expect_buttons_disabled(*s, false);
    // A fresh install: no record, an empty line.
    EXPECT_EQ(s->record_label()->text(), "");
}

TEST_F(Landing, RecordLineShowsTheStoredBestRecord) {
    {
        CampaignRecordStore store;
        store.submit_completed_campaign("campaign_1_2", 0, 12, 3.5);
    }
    open(LandingScreen::SCENE_PATH);
    ASSERT_NE(landing(*this), nullptr);
    EXPECT_EQ(landing(*this)->record_label()->text(), "BEST  00000   \xe2\x80\xa2   COINS  00012");
}

TEST_F(Landing, AcceptOnTheFocusedPlayButtonStartsANewCampaignAtStage01) {
    open(LandingScreen::SCENE_PATH);
    LandingScreen* s = landing(*this);
    ASSERT_NE(s, nullptr);
    input().inject("ui_accept", true);
    step();
    EXPECT_TRUE(s->is_start_pending());
    expect_buttons_disabled(*s, true);
    EXPECT_TRUE(flow->campaign_active);
    EXPECT_EQ(flow->campaign_lives, 3);
    EXPECT_TRUE(flow->is_stage_entry_pending(CampaignFlow::STAGE01_ID));
    step(40);
    EXPECT_EQ(current_stage_id(*this), CampaignFlow::STAGE01_ID);
}

TEST_F(Landing, EachStageButtonStartsAFreshCampaignAtItsStageOnTouchDown) {
    for (const char* id : STAGE_IDS) {
        SCOPED_TRACE(id);
        tree.reset();
        open(LandingScreen::SCENE_PATH);
        LandingScreen* s = landing(*this);
        ASSERT_NE(s, nullptr);
        input().push_event(InputEvent::touch(0, true, s->stage_button(id)->global_rect().center()));
        step();  // no lift yet: the start happens on touch-down
        EXPECT_TRUE(s->is_start_pending());
        EXPECT_TRUE(flow->is_stage_entry_pending(id));
        EXPECT_EQ(flow->campaign_lives, 3);
        input().push_event(InputEvent::touch(0, false, s->stage_button(id)->global_rect().center()));
        step(40);
        EXPECT_EQ(current_stage_id(*this), id);
    }
}

TEST_F(Landing, TwoStageButtonsTappedInQuickSuccessionStartOnlyTheFirst) {
    open(LandingScreen::SCENE_PATH);
    LandingScreen* s = landing(*this);
    ASSERT_NE(s, nullptr);
    // Both touch-downs in the same frame, then another tap a frame later.
    input().push_event(
        InputEvent::touch(0, true, s->stage_button("rootway_gauntlet_04")->global_rect().center()));
    input().push_event(InputEvent::touch(1, true, s->stage_button("swamp_walk_02")->global_rect().center()));
    step();
    tap(*this, s->stage_button("mire_crossing_05"), 2);
    EXPECT_TRUE(flow->is_stage_entry_pending(CampaignFlow::STAGE04_ID));
    EXPECT_TRUE(flow->has_stage04_entry);
    EXPECT_FALSE(flow->has_stage02_entry);
    EXPECT_FALSE(flow->has_stage05_entry);
    expect_buttons_disabled(*s, true);
}

TEST_F(Landing, RefusedStartReenablesTheButtonsAndRefocusesTheOneUsed) {
    open(LandingScreen::SCENE_PATH);
    LandingScreen* s = landing(*this);
    ASSERT_NE(s, nullptr);
    // A required hand-off is pending (as after stage 02): every start answers busy.
    flow->has_bonus_entry = true;
    flow->required_handoff_target_id = CampaignFlow::BONUS_STAGE_ID;
    tap(*this, s->stage_button("swamp_walk_02"));
    EXPECT_FALSE(s->is_start_pending());
    expect_buttons_disabled(*s, false);
    EXPECT_TRUE(s->stage_button("swamp_walk_02")->has_focus());
    EXPECT_FALSE(flow->is_scene_transition_busy());

    s->play_button()->take_focus();
    input().inject("ui_accept", true);
    step();
    EXPECT_FALSE(s->is_start_pending());
    expect_buttons_disabled(*s, false);
    EXPECT_TRUE(s->play_button()->has_focus());
    EXPECT_EQ(scene_name(), "LandingScreen");
}

// A stage that cannot be opened (its scene, or a file the scene names, is missing) is refused: the
// screen stays ready and one line names the stage, until the next start.
TEST_F(Landing, MissingStageSceneIsRefusedAndTheScreenStaysReady) {
    struct Case {
        const char* stage_id;
        const char* missing;
        const char* line;
    };
    const Case cases[] = {
        {"mire_crossing_05", CampaignFlow::STAGE05_SCENE_PATH, "STAGE 05 MIRE CROSSING COULD NOT BE OPENED"},
        {"blackwater_bonus_run_01", "content/bonus/rootway_token_run.res.json",
         "BONUS BLACKWATER COULD NOT BE OPENED"},
        {"swamp_walk_02", "ui/hud_profiles/swamp_walk_02.res.json",
         "STAGE 02 BOGROOT DEN COULD NOT BE OPENED"},
    };
    use_data_copy();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage_id);
        const std::string kept = data.read(c.missing);
        ASSERT_TRUE(std::filesystem::remove(data.file(c.missing)));
        SceneFile::clear_cache();
        tree.reset();
        open(LandingScreen::SCENE_PATH);
        LandingScreen* s = landing(*this);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->notice_label(), nullptr);
        EXPECT_EQ(s->notice_label()->text(), "");
        LogCapture log;
        tap(*this, s->stage_button(c.stage_id));
        EXPECT_FALSE(s->is_start_pending());
        expect_buttons_disabled(*s, false);
        EXPECT_TRUE(s->stage_button(c.stage_id)->has_focus());
        EXPECT_FALSE(flow->campaign_active);
        EXPECT_EQ(s->notice_label()->text(), c.line);
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find(c.missing), std::string::npos) << log.errors()[0];
        // The other stages still start, and the line goes.
        tap(*this, s->stage_button("swamp_walk_01"));
        EXPECT_TRUE(s->is_start_pending());
        EXPECT_EQ(s->notice_label()->text(), "");
        data.write(c.missing, kept);
    }
}

// CampaignFlow accepts the start, fades out, and then the switch is refused (the stage scene
// cannot be built); once the screen has faded back in the landing screen is usable again.
TEST_F(Landing, SceneSwitchRefusedAfterTheFadeReturnsTheScreenToReady) {
    use_data_copy();
    data.write(CampaignFlow::STAGE05_SCENE_PATH,
               R"({"type": "MireCrossingLoader", "props": {"no_such_prop": 1}})");
    open(LandingScreen::SCENE_PATH);
    LandingScreen* s = landing(*this);
    ASSERT_NE(s, nullptr);
    int failures = 0;
    flow->scene_change_failed.connect(&listener, [&](Error) { ++failures; });
    LogCapture log;
    tap(*this, s->stage_button("mire_crossing_05"));
    EXPECT_TRUE(s->is_start_pending());
    step(20);
    EXPECT_EQ(failures, 0);
    expect_buttons_disabled(*s, true);  // still fading
    step(20);
    ASSERT_EQ(failures, 1);
    EXPECT_EQ(landing(*this), s);
    EXPECT_FALSE(s->is_start_pending());
    expect_buttons_disabled(*s, false);
    EXPECT_TRUE(s->stage_button("mire_crossing_05")->has_focus());
    EXPECT_EQ(s->notice_label()->text(), "STAGE 05 MIRE CROSSING COULD NOT BE OPENED");
    // And it can start again.
    tap(*this, s->stage_button("swamp_walk_01"));
    EXPECT_TRUE(s->is_start_pending());
    EXPECT_TRUE(flow->is_stage_entry_pending(CampaignFlow::STAGE01_ID));
}

}  // namespace
}  // namespace kel::test
