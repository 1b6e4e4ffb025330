// PlaceholderStage: the stand-in stage scenes play their part in the campaign: entry acknowledged
// after the scripted entry, the win reported with the entry score and the stage's banner, the
// automatic hand-off onwards, and the CONTINUE fallback.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ui_world.h"

#include "core/stage_lifecycle.h"
#include "engine/core/strf.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "stages/lane_stage_director.h"
#include "ui/placeholder_stage.h"
#include "ui/stage_narrative_presenter.h"

namespace kel::test {
namespace {

using Placeholder = UiWorld;

PlaceholderStage* stage_of(UiWorld& w) { return dynamic_cast<PlaceholderStage*>(w.tree->current_scene()); }

// Every packaged stage is a real stage now; the stand-in is played from a scene of its own, with the
// HUD and touch controls the stand-in scenes carried, in place of the stage's packaged scene.
std::string stand_in_json(const std::string& id) {
    return strf(R"({"type": "PlaceholderStage", "name": "StandIn",
        "props": {"stage_id": "%s", "stage_title": "STAND-IN", "run_points": 100},
        "children": [{"instance": "ui/stage_hud.scene.json", "name": "HUD",
                      "props": {"hud_profile": {"$res": "ui/hud_profiles/%s.res.json"}}},
                     {"instance": "ui/mobile_controls.scene.json", "name": "MobileControls"}]})",
                id.c_str(), id.c_str());
}

void open_stand_in(UiWorld& w, const std::string& id) {
    if (!w.tree) w.boot();
    const auto scene = SceneFile::parse_text(stand_in_json(id), "stand-in scene");
    ASSERT_TRUE(scene.ok()) << scene.message;
    w.tree->switch_scene_to(scene.scene->instantiate());
    w.step();
}

TEST_F(Placeholder, EveryStageSceneWinsOnAcceptWithItsBannerAndReportsItsScore) {
    struct Case {
        const char* id;
        const char* title;
        const char* detail;
    };
    const Case cases[] = {
        {"swamp_walk_02", "STAGE COMPLETE", "SCORE 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        tree.reset();
        open_stand_in(*this, c.id);
        PlaceholderStage* stage = stage_of(*this);
        ASSERT_NE(stage, nullptr);
        EXPECT_EQ(stage->stage_id(), c.id);
        // Run on its own: no entry, a campaign begun with the starting lives.
        EXPECT_EQ(stage->run_state(), PlaceholderStage::RunState::PLAYING);
        EXPECT_EQ(flow->campaign_lives, 3);
        std::vector<std::string> order;
        bus->stage_completed.connect(&listener, [&](const std::string& id, int score, double) {
            order.push_back(strf("completed %s %d banner %d", id.c_str(), score,
                                 int(stage->lifecycle()->is_completion_banner_visible())));
        });
        press("ui_accept");
        ASSERT_EQ(order.size(), 1u);
        // Lane directors report before arming the exit; the others arm first.
        const bool lane = stage->is_lane_stage();
        EXPECT_EQ(order[0], strf("completed %s 100 banner %d", c.id, lane ? 0 : 1));
        EXPECT_EQ(stage->lifecycle()->banner_title()->text(), c.title);
        EXPECT_EQ(stage->lifecycle()->banner_detail()->text(), c.detail);
        EXPECT_EQ(flow->get_coin_count(), 100);
        press("attack");  // a second win is not reported
        EXPECT_EQ(order.size(), 1u);
    }
}

TEST_F(Placeholder, PendingEntryIsAcknowledgedAfterTheScriptedEntryAndInputWaitsForIt) {
    // The campaign switches to the stage's scene path, so the stand-in stands there in a data copy.
    use_data_copy();
    std::filesystem::copy(std::filesystem::path(KELVARO_DEFAULT_DATA_ROOT) / "assets",
                          std::filesystem::path(data.path()) / "assets", std::filesystem::copy_options::recursive);
    data.write("stages/swamp_walk_02/swamp_walk_02.scene.json", stand_in_json(CampaignFlow::STAGE02_ID));
    boot();
    ASSERT_EQ(flow->start_fresh_stage(CampaignFlow::STAGE02_ID), Error::OK);
    step(1 + 16 + 2);  // deferred start, fade-out, switch
    PlaceholderStage* stage = stage_of(*this);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->run_state(), PlaceholderStage::RunState::ENTERING);
    EXPECT_TRUE(flow->is_stage_entry_pending(CampaignFlow::STAGE02_ID));
    int completions = 0;
    bus->stage_completed.connect(&listener, [&](const std::string&, int, double) { ++completions; });
    press("ui_accept");  // during the entry: ignored
    EXPECT_EQ(completions, 0);
    step(int(PlaceholderStage::ENTRY_SECONDS * 64) + 1);
    EXPECT_EQ(stage->run_state(), PlaceholderStage::RunState::PLAYING);
    EXPECT_FALSE(flow->is_stage_entry_pending(CampaignFlow::STAGE02_ID));
    press("ui_accept");
    EXPECT_EQ(completions, 1);
}

TEST_F(Placeholder, WinHandsOnToTheNextStageWithItsEntryScore) {
    open_stand_in(*this, CampaignFlow::STAGE02_ID);
    press("ui_accept");
    // Exit walk, hold, then the request; fades; the bonus run enters.
    step(int((PlaceholderStage::EXIT_SECONDS + StageLifecycle::AUTO_ADVANCE_HOLD_SECONDS) * 64) + 40);
    auto* bonus = dynamic_cast<LaneStageDirector*>(tree->current_scene());
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(bonus->values().stage_id, CampaignFlow::BONUS_STAGE_ID);
    EXPECT_EQ(flow->bonus_entry_score(), 100);  // stage 02's completion score
}

TEST_F(Placeholder, FallbackShowsContinueWhichGoesOutOnTheBusOrThroughTheLifecycle) {
    // The lane stages are real now; stage 02's stand-in goes out on the bus.
    for (const char* id : {CampaignFlow::STAGE02_ID}) {
        SCOPED_TRACE(id);
        tree.reset();
        open_stand_in(*this, id);
        PlaceholderStage* stage = stage_of(*this);
        ASSERT_NE(stage, nullptr);
        // CampaignFlow forgets the completion at once, so every automatic request is refused and
        // the hand-off runs into its fail-safe.
        bus->stage_completed.connect(
            &listener, [&](const std::string&, int, double) { flow->last_completed_stage_id.clear(); });
        int bus_continues = 0;
        bus->continue_requested.connect(&listener, [&] { ++bus_continues; });
        press("ui_accept");
        EXPECT_FALSE(stage->continue_button()->visible_in_scene());
        step(int((PlaceholderStage::EXIT_SECONDS + StageLifecycle::HANDOFF_FAILSAFE_SECONDS) * 64) + 2);
        ASSERT_EQ(stage_of(*this), stage);
        ASSERT_TRUE(stage->continue_button()->visible_in_scene());
        EXPECT_TRUE(stage->continue_button()->has_focus());
        flow->last_completed_stage_id = id;
        press("ui_accept");  // presses the focused CONTINUE
        EXPECT_EQ(bus_continues, 1);
        EXPECT_TRUE(flow->is_scene_transition_busy());  // stage 02 -> the bonus run
    }
}

}  // namespace
}  // namespace kel::test

namespace kel::test {
namespace {

TEST_F(Placeholder, StandInsTellTheirStoryAsTheDirectorsAsk) {
    open_stand_in(*this, CampaignFlow::STAGE02_ID);
    std::vector<std::string> asked;
    bus->story_event_requested.connect(&listener, [&](const std::string& id, const std::string&, const std::string&) {
        asked.push_back(id);
    });
    auto* story = stage_of(*this)->node_at_as<StageNarrativePresenter>("HUD/StoryPresenter");
    ASSERT_NE(story, nullptr);
    // The first event was asked for when play began.
    EXPECT_EQ(story->get_current_event_id(), "blackwater_reach_arrival");
    EXPECT_TRUE(story->is_visible());
    step(int(PlaceholderStage::STORY_BEAT_SECONDS * 64) + 1);
    EXPECT_EQ(asked, std::vector<std::string>{"homeward_ward_glimpse"});
    press("ui_accept");
    EXPECT_EQ(asked, (std::vector<std::string>{"homeward_ward_glimpse", "rootheart_ward_reclaimed"}));
    EXPECT_EQ(story->get_state_name(), StageNarrativePresenter::COMPLETION_PERSISTENT);
}

}  // namespace
}  // namespace kel::test
