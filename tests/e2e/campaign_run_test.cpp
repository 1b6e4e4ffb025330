// The campaign's roads with scripted input: the headless driver with a bus trace (PLAY opening
// stage 01, runs started at stage 02 and at stage 05), and the road driven in-process, where the
// scenes themselves can be checked. The whole campaign played by the autopilot is
// autopilot_campaign_test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/content_types.h"
#include "core/campaign_flow.h"
#include "core/campaign_record_store.h"
#include "core/dev_settings.h"
#include "core/stage_bus.h"
#include "engine/app/engine_types.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/io/user_data_folder.h"
#include "engine/os/os.h"
#include "engine/resource/resource_loader.h"
#include "engine/resource/scene_file.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "bus_trace.h"
#include "support/temp_folder.h"
#include "ui/landing_screen.h"
#include "stages/blackwater_bonus_run_01/bonus_lane_stage_director.h"
#include "ui/ui_types.h"
#include "actors/actor_types.h"
#include "actors/player/player_controller.h"
#include "content/encounter_definition.h"
#include "content/stage_definition.h"
#include "engine/core/strf.h"
#include "stages/mire_crossing_05/mire_crossing_director.h"
#include "stages/mire_crossing_05/mire_crossing_loader.h"
#include "lanes/lane_types.h"
#include "stages/rootway_gauntlet_04/rootway_gauntlet_director.h"
#include "support/gauntlet_autopilot.h"
#include "actors/enemies/bogroot_matriarch.h"
#include "stages/stage_director.h"
#include "stages/swamp_walk_02/stage02_director.h"
#include "stages/stage_loader.h"
#include "stages/stage_types.h"

namespace kel::test {
namespace {

// Runs kelvaro-headless from the landing screen with the given input script; answers its exit code.
int run_headless(const TempFolder& dir, const std::string& input, long frames) {
    dir.write("input.txt", input);
    const std::string cmd = std::string(KELVARO_BIN_DIR) + "/kelvaro-headless --frames " +
                            std::to_string(frames) + " --input " + dir.file("input.txt") + " --user-dir " +
                            dir.file("user") + " --trace-bus " + dir.file("trace.jsonl") + " > " +
                            dir.file("driver.log") + " 2>&1";
    return std::system(cmd.c_str());
}

// ui_accept pressed and released every 20 ticks: PLAY on the landing screen (it has the focus),
// the win in each stage once its entry has played, and a skip of each hand-off's wait.
std::string accept_presses(long from, long to) {
    std::string s;
    for (long t = from; t <= to; t += 20)
        s += std::to_string(t) + " press ui_accept\n" + std::to_string(t + 2) + " release ui_accept\n";
    return s;
}

// The stage completions of a trace in order, and the index of each line.
std::vector<std::pair<size_t, std::string>> completions(const std::vector<TraceLine>& trace) {
    std::vector<std::pair<size_t, std::string>> out;
    for (size_t i = 0; i < trace.size(); ++i)
        if (trace[i].signal == "stage_completed") out.emplace_back(i, trace[i].args.at(0).get<std::string>());
    return out;
}

// The landing screen's button for a stage, centred, in logical pixels (read from the packaged scene).
Vector2 stage_button_centre(const std::string& stage_id);

TEST(HeadlessCampaign, PlayOpensStage01WhoseRunAndOpeningStoryBeginAfterItsEntry) {
    TempFolder dir;
    ASSERT_EQ(run_headless(dir, "10 press ui_accept\n12 release ui_accept\n", 240), 0) << dir.read("driver.log");
    const std::vector<TraceLine> trace = read_trace(dir.file("trace.jsonl"));
    std::vector<std::string> seen;
    for (const TraceLine& t : trace)
        if (t.signal == "stage_ready" || t.signal == "story_event_requested" || t.signal == "stage_completed")
            seen.push_back(t.signal);
    EXPECT_EQ(seen, (std::vector<std::string>{"stage_ready", "story_event_requested"})) << dir.read("trace.jsonl");
}

// The driver's scripted accept presses skip the hand-off waits; the bonus run rides its course by
// itself; the lane gauntlet is a real stage (ridden through in-process below), so the scripted road
// ends when it starts.
TEST(HeadlessCampaign, RunStartedAtTheBonusStageReachesTheLaneGauntlet) {
    TempFolder dir;
    const Vector2 at = stage_button_centre(CampaignFlow::BONUS_STAGE_ID);
    std::string input = strf("10 touch_down 0 %d %d\n12 touch_up 0 %d %d\n", int(at.x), int(at.y), int(at.x), int(at.y)) +
                        accept_presses(40, 1300);
    ASSERT_EQ(run_headless(dir, input, 1400), 0) << dir.read("driver.log");
    const std::vector<TraceLine> trace = read_trace(dir.file("trace.jsonl"));
    const auto done = completions(trace);
    ASSERT_EQ(done.size(), 1u) << dir.read("trace.jsonl");
    // The bonus token run is the real stage: its points are what the rider took in lane 1.
    int bonus_points = -1;
    for (const TraceLine& t : trace)
        if (t.signal == "bonus_run_completed") bonus_points = t.args.at(2).get<int>();
    ASSERT_GT(bonus_points, 0);
    EXPECT_EQ(done[0].second, CampaignFlow::BONUS_STAGE_ID);
    EXPECT_EQ(trace[done[0].first].args.at(1).get<int>(), bonus_points);
    // The gauntlet started after the bonus stage: its stage definition announced, its opening story asked.
    bool gauntlet_ready = false, gauntlet_story = false;
    for (size_t i = done[0].first; i < trace.size(); ++i) {
        if (trace[i].signal == "stage_ready" && trace[i].args.dump().find("rootway_gauntlet_04") != std::string::npos)
            gauntlet_ready = true;
        if (trace[i].signal == "story_event_requested" && trace[i].args.at(0) == "gauntlet_rootway_entry")
            gauntlet_story = true;
    }
    EXPECT_TRUE(gauntlet_ready) << dir.read("trace.jsonl");
    EXPECT_TRUE(gauntlet_story);
}

TEST(HeadlessCampaign, RunStartedAtStage05OpensTheMudCrossingAndItsOpeningStory) {
    TempFolder dir;
    // Tap the stage-05 button (touch-down starts it).
    std::string input = "10 touch_down 0 559 248\n12 touch_up 0 559 248\n";
    ASSERT_EQ(run_headless(dir, input, 240), 0) << dir.read("driver.log");
    const std::vector<TraceLine> trace = read_trace(dir.file("trace.jsonl"));
    std::vector<std::string> seen;
    for (const TraceLine& t : trace) {
        if (t.signal == "stage_ready") seen.push_back("stage_ready");
        if (t.signal == "story_event_requested") seen.push_back(t.args.at(0).get<std::string>());
        if (t.signal == "score_changed") seen.push_back(strf("score %d", t.args.at(0).get<int>()));
    }
    // A fresh start: entry score 0; the opening story after the entry.
    EXPECT_EQ(seen, (std::vector<std::string>{"stage_ready", "score 0", "mire_crossing_start"})) << dir.read("trace.jsonl");
}

// In-process, with the game's own services, so the scene on screen can be asked at each step.
struct InProcessCampaign : ::testing::Test {
    TempFolder user;
    std::unique_ptr<SceneTree> tree;
    CampaignFlow* flow = nullptr;

    void SetUp() override {
        OS::reset();
        UserDataFolder::set_path(user.path());
        ResourceLoader::clear_cache();
        SceneFile::clear_cache();
        register_engine_types();
        register_content_types();
        register_ui_types();
        register_actor_types();
        register_lane_types();
        register_stage_types();
        tree = std::make_unique<SceneTree>();
        install_scene_loader(*tree);
        tree->add_service(std::make_unique<StageBus>());
        tree->add_service(std::make_unique<DevSettings>());
        flow = tree->add_service(std::make_unique<CampaignFlow>());
        ASSERT_EQ(tree->switch_scene(CampaignFlow::LANDING_SCENE_PATH), Error::OK);
        step();
    }
    void TearDown() override {
        tree.reset();
        ResourceLoader::clear_cache();
        SceneFile::clear_cache();
        UserDataFolder::reset_path();
        OS::reset();
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) tree->step_frame(1.0 / 60.0);
    }
    template <class T>
    T* wait_for(const std::function<bool(T&)>& ready, int max_frames = 600) {
        for (int i = 0; i < max_frames; ++i) {
            if (auto* t = dynamic_cast<T*>(tree->current_scene()); t && ready(*t)) return t;
            step();
        }
        return nullptr;
    }
    void accept() {
        tree->ext<Input>().inject("ui_accept", true);
        step();
        tree->ext<Input>().inject("ui_accept", false);
        step();
    }
};

TEST_F(InProcessCampaign, PlayLeadsThroughTheFiveStagesBackToTheLandingScreen) {
    auto* landing = wait_for<LandingScreen>([](LandingScreen& s) { return s.play_button()->has_focus(); });
    ASSERT_NE(landing, nullptr);
    EXPECT_EQ(landing->record_label()->text(), "");
    accept();
    // Stage 01 is the real stage: its encounters are marked cleared and the hero stands on the
    // completion trigger, so the director's own exit and hand-off run.
    auto* stage01 = wait_for<StageLoader>([](StageLoader& s) {
        return s.is_started() && s.get_player() && !s.get_player()->is_scripted_entry_active();
    });
    ASSERT_NE(stage01, nullptr);
    EXPECT_FALSE(flow->is_stage_entry_pending(CampaignFlow::STAGE01_ID));
    auto* director = dynamic_cast<StageDirector*>(stage01->child("StageDirector"));
    ASSERT_NE(director, nullptr);
    for (const auto& e : director->encounters) director->completed_encounter_ids.push_back(e->encounter_id);
    // The story of the first clear, which the skipped fight would have asked for.
    const StageDefinition& def = *stage01->definition_res;
    tree->service<StageBus>(StageBus::SERVICE_NAME)
        ->story_event_requested.emit(def.story_event_ids[1], def.story_localization_keys[1], def.story_marker_ids[1]);
    stage01->get_player()->set_position({float(stage01->definition_res->completion_trigger_x), 704.0f});
    step(90);
    EXPECT_EQ(flow->last_completed_stage_id, CampaignFlow::STAGE01_ID);
    accept();
    // Stage 02 is real as well: its regular encounters count as cleared, the hero crosses the boss
    // trigger and the boss's defeat is reported, so the director's completion, exit and hand-off run.
    auto* stage02 = wait_for<StageLoader>([](StageLoader& s) {
        return s.stage_id == CampaignFlow::STAGE02_ID && s.is_started() && s.get_player() &&
               !s.get_player()->is_scripted_entry_active();
    });
    ASSERT_NE(stage02, nullptr);
    auto* director02 = dynamic_cast<Stage02Director*>(stage02->child("StageDirector"));
    ASSERT_NE(director02, nullptr);
    director02->completed_encounter_ids = {Stage02Director::HOUND_ENCOUNTER_ID, Stage02Director::GATE_ENCOUNTER_ID};
    director02->current_encounter_index = 1;
    const StageDefinition& def02 = *stage02->definition_res;  // the homeward story the route would ask
    tree->service<StageBus>(StageBus::SERVICE_NAME)
        ->story_event_requested.emit(def02.story_event_ids[1], def02.story_localization_keys[1], def02.story_marker_ids[1]);
    stage02->get_player()->set_position({5150.0f, 704.0f});
    step();
    stage02->get_player()->set_position({5160.0f, 704.0f});
    step();
    ASSERT_NE(director02->get_boss(), nullptr);
    director02->get_boss()->defeated.emit(1000);
    step(150);
    EXPECT_EQ(flow->last_completed_stage_id, CampaignFlow::STAGE02_ID);
    accept();
    // The real bonus run: it rides in, runs its course on its own and completes.
    auto* bonus = wait_for<BonusLaneStageDirector>(
        [](BonusLaneStageDirector& d) { return d.is_running() && !d.is_entry_ride_active(); });
    ASSERT_NE(bonus, nullptr);
    EXPECT_FALSE(flow->is_stage_entry_pending(CampaignFlow::BONUS_STAGE_ID));
    bonus = wait_for<BonusLaneStageDirector>([](BonusLaneStageDirector& d) { return d.is_completion_committed(); },
                                             900);
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(flow->last_completed_stage_id, CampaignFlow::BONUS_STAGE_ID);
    step(80);  // the exit ride, then a skip of the hand-off's wait
    accept();
    // The lane gauntlet: a pilot rides it, downs the warden and lets the director's own completion,
    // exit ride and hand-off run.
    auto* gauntlet = wait_for<RootwayGauntletDirector>(
        [](RootwayGauntletDirector& d) { return d.is_running() && !d.is_entry_ride_active(); });
    ASSERT_NE(gauntlet, nullptr);
    EXPECT_FALSE(flow->is_stage_entry_pending(CampaignFlow::STAGE04_ID));
    for (int f = 0; f < 60 * 120 && !gauntlet->is_completion_committed(); ++f) {
        pilot_gauntlet(*gauntlet);
        step();
    }
    ASSERT_TRUE(gauntlet->is_completion_committed());
    EXPECT_EQ(flow->last_completed_stage_id, CampaignFlow::STAGE04_ID);
    // Stage 05 is real too: its gauntlet is marked cleared and the hero stands on the exit line.
    auto* stage05 = wait_for<MireCrossingLoader>([](MireCrossingLoader& s) {
        return s.is_started() && s.get_player() && !s.get_player()->is_scripted_entry_active();
    });
    ASSERT_NE(stage05, nullptr);
    auto* mire = dynamic_cast<MireCrossingDirector*>(stage05->child("StageDirector"));
    ASSERT_NE(mire, nullptr);
    EXPECT_EQ(mire->score, flow->stage04_completion_score);  // the mud crossing starts from it
    mire->gauntlet_started = mire->gauntlet_cleared = true;
    const StageDefinition& def05 = *stage05->definition_res;  // the gauntlet's story, as its start asks
    tree->service<StageBus>(StageBus::SERVICE_NAME)
        ->story_event_requested.emit(def05.story_event_ids[1], def05.story_localization_keys[1],
                                     def05.story_marker_ids[1]);
    stage05->get_player()->set_position({float(MireCrossingDirector::EXIT_TRIGGER_X), 704.0f});
    step(90);
    EXPECT_EQ(flow->last_completed_stage_id, CampaignFlow::STAGE05_ID);
    accept();
    landing = wait_for<LandingScreen>([](LandingScreen&) { return true; });
    ASSERT_NE(landing, nullptr);
    step(40);
    EXPECT_FALSE(flow->is_scene_transition_busy());
    // The campaign's score is stage 05's completion score; the coins are every point paid on the way.
    EXPECT_EQ(landing->record_label()->text(), strf("BEST  %05d   \xe2\x80\xa2   COINS  %05d", flow->stage05_completion_score,
                                                    flow->stage05_completion_score));
    EXPECT_TRUE(landing->play_button()->has_focus());
    EXPECT_FALSE(landing->play_button()->is_disabled());
    EXPECT_TRUE(user.exists("campaign_records.v1.json"));
}

Vector2 stage_button_centre(const std::string& stage_id) {
    register_engine_types();
    register_content_types();
    register_ui_types();
    SceneTree tree;
    install_scene_loader(tree);
    tree.add_service(std::make_unique<StageBus>());
    tree.add_service(std::make_unique<DevSettings>());
    tree.add_service(std::make_unique<CampaignFlow>());
    if (tree.switch_scene(CampaignFlow::LANDING_SCENE_PATH) != Error::OK) return {};
    tree.step_frame(1.0 / 60.0);
    auto* landing = dynamic_cast<LandingScreen*>(tree.current_scene());
    return landing ? landing->stage_button(stage_id)->global_rect().center() : Vector2{};
}

}  // namespace
}  // namespace kel::test
