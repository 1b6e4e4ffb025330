// The bonus token run on its packaged scene: the HUD rows, prize reports and the legend flash,
// completion and its signals, the outcome panel's answers, the cue contract, prize placement, and
// the scene's HUD profile and story route.
#include <gtest/gtest.h>

#include "engine/io/json_value.h"
#include "core/dev_settings.h"
#include "core/stage_lifecycle.h"
#include "engine/render/canvas_layer.h"
#include "engine/render/sprite2d.h"
#include "engine/resource/node_type_registry.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/contract.h"
#include "engine/core/strf.h"
#include "engine/resource/scene_file.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "lanes/lane_builders.h"
#include "lane_world.h"
#include "stages/blackwater_bonus_run_01/bonus_lane_stage_director.h"
#include "stages/stage_types.h"
#include "support/process_state.h"
#include "ui/hud_profile.h"
#include "ui/stage_hud.h"
#include "ui/stage_narrative_presenter.h"
#include "engine/input/input.h"
#include "engine/input/input_event.h"
#include "ui/ui_types.h"

namespace kel::test {
namespace {

// Plays the packaged scene frame by frame and reads the results from the HUD, the run and the
// traced signals. SetUp builds the registries, the tree and its services, open() instantiates the
// scene and makes it current, and step() advances it. The raw service and stage pointers point
// into the tree and die with it. The bus trace fills emitted and emitted_args side by side, so
// both must be cleared together for an index to fit both. Timings rest on a ride of 900 units a
// second: 15 units in a 1/60 s frame, 90 in a 0.1 s step.
constexpr const char* SCENE = "stages/blackwater_bonus_run_01/blackwater_bonus_run_01.scene.json";

// The packaged scene in a tree with the game's shell services and a recording music service.
struct BonusStage : ::testing::Test {
    // A new fixture, and so a new folder, serves each test: records saved by one run cannot raise
    // the BEST figure another test expects to be 0.
    TempFolder user;
    std::unique_ptr<SceneTree> tree;
    StageBus* bus = nullptr;
    CampaignFlow* flow = nullptr;
    RecordingMusic* music = nullptr;
    BonusLaneStageDirector* stage = nullptr;
    Node listener{"Listener"};
    std::vector<std::string> emitted;
    std::vector<List> emitted_args;

    void SetUp() override {
        reset_process_state();
        UserDataFolder::set_path(user.path());
        // The engine's node types the two lane scenes use.
        register_node_type<AnimatedSprite2D>("AnimatedSprite2D");
        register_node_type<Sprite2D>("Sprite2D");
        register_node_type<CanvasLayer>("CanvasLayer");
        Gui::register_types();
        register_content_types();
        register_ui_types();
        register_stage_types();
        tree = std::make_unique<SceneTree>();
        install_scene_loader(*tree);
        bus = tree->add_service(std::make_unique<StageBus>());
        tree->add_service(std::make_unique<DevSettings>());
        flow = tree->add_service(std::make_unique<CampaignFlow>());
        music = tree->add_service(std::make_unique<RecordingMusic>());
        tree->ext<Gui>();
        // rfind(prefix, 0) == 0 is a starts-with test. The early return comes before both
        // push_backs, so a skipped signal leaves no gap between names and arguments.
        bus->set_trace([this](std::string_view name, const List& args) {
            if (name.rfind("campaign_", 0) == 0 || name == "extra_life_awarded") return;
            emitted.emplace_back(name);
            emitted_args.push_back(args);
        });
    }
    void TearDown() override {
        // The tree goes first, while the registries its nodes and services were built from are
        // still in place.
        tree.reset();
        reset_process_state();
    }

    // The scene on its own (no pending entry), optionally on another course.
    void open(std::shared_ptr<const BonusCourseDefinition> course = nullptr) {
        // The ASSERTs need a void function and on failure leave only open(), not the calling test,
        // which goes on with whatever stage held before.
        auto loaded = SceneFile::load(SCENE);
        ASSERT_TRUE(loaded.ok()) << loaded.message;
        std::string message;
        auto root = loaded.scene->instantiate_as<BonusLaneStageDirector>(&message);
        ASSERT_NE(root, nullptr) << message;
        // The swap has to happen before the tree takes the root, so that the director enters it
        // with the probe course already set. A null course keeps the one the scene names.
        if (course) root->course = std::move(course);
        stage = static_cast<BonusLaneStageDirector*>(tree->set_current_scene(std::move(root)));
    }
    void step(double dt = 1.0 / 60.0) { tree->step_frame(dt); }
    StageHUD* hud() { return stage->hud(); }
    Label* legend() { return hud()->part<Label>("CombatHUD/StatusStrip/EventLegend"); }
    std::string records_line() { return hud()->part<Label>("CombatHUD/ScorePlate/Records")->text(); }
    int count(const std::string& name) { return int(std::count(emitted.begin(), emitted.end(), name)); }
};

// The three prizes pay 100, 250 and 500, so the sums to expect are 350 after the double pick-up
// and 850 for the whole run.
std::shared_ptr<BonusCourseDefinition> two_in_a_row() {
    // Two prizes crossed in one 0.1 s step (lane 1, 30 units apart), a third 0.5 s later.
    auto c = make_bonus_course({make_token("first", 840.0, 1, "bronze"), make_token("second", 870.0, 1, "silver"),
                                make_token("later", 1320.0, 1, "gold")});
    c->course_id = "probe_run";
    return c;
}

TEST_F(BonusStage, FreshInstallStartedOnItsOwn) {
    open();
    step();
    // The escaped bytes are the UTF-8 bullet. A hex escape swallows every hex digit after it, so
    // the space behind each one is needed to end it.
    EXPECT_EQ(records_line(), "RUN 0 \xE2\x80\xA2 BEST 0 \xE2\x80\xA2 0");
    EXPECT_EQ(hud()->displayed_lives(), 3);
    EXPECT_EQ(hud()->displayed_health(), 0);
    EXPECT_EQ(legend()->text(), "PRIZES 0  B0 S0 G0");
    EXPECT_EQ(legend()->font_color(), Color::white());
    EXPECT_EQ(music->calls, std::vector<std::string>{"play_bonus_stage_music"});
    EXPECT_TRUE(stage->swipe_zone() && stage->swipe_zone()->is_swipe_enabled());
}

// The swipe zone consumes its touches and presses no action, yet a swipe that steps a lane is the
// player's gameplay input as much as the lane keys: it collapses the opening banner. A drag too short
// to step leaves the banner up.
TEST_F(BonusStage, ASwipeThatStepsALaneCollapsesTheOpeningBanner) {
    // One rise on each side of the 36 px step threshold: 20 must leave the lane alone, 40 must
    // change it.
    for (const float rise : {20.0f, 40.0f}) {
        SCOPED_TRACE(rise);
        open();
        auto* story = hud()->part<StageNarrativePresenter>("StoryPresenter");
        ASSERT_NE(story, nullptr);
        using Story = StageNarrativePresenter;
        // The wait is capped at 120 frames (2 s), so a banner that never reaches the state fails
        // the next ASSERT instead of hanging the test.
        for (int i = 0; i < 120 && story->get_state_name() != Story::EMPHASIZED; ++i) step();
        ASSERT_EQ(story->get_state_name(), Story::EMPHASIZED);
        // 30 frames are 0.5 s. A swipe sent earlier could meet the least emphasis time and leave
        // the banner up for a reason unrelated to the drag's length.
        for (int i = 0; i < 30; ++i) step();  // past the least emphasis (0.35 s)
        const int lane = stage->run()->target_lane_index();
        // The touch must begin inside the zone, hence its centre. Screen y grows downward, so
        // subtracting the rise drags upward.
        const Vector2 at = stage->swipe_zone()->global_rect().center();
        Input& input = tree->ext<Input>();
        input.push_event(InputEvent::touch(0, true, at));
        step();
        input.push_event(InputEvent::drag(0, at - Vector2(0, rise)));
        step();
        const bool stepped = stage->run()->target_lane_index() != lane;
        EXPECT_EQ(stepped, rise >= 36.0f);
        // 12 frames are 0.2 s, enough for the collapse to finish and the state to settle at
        // DISMISSED.
        for (int i = 0; i < 12; ++i) step();  // the collapse's 0.15 s
        EXPECT_EQ(story->get_state_name(), stepped ? Story::DISMISSED : Story::EMPHASIZED);
        input.push_event(InputEvent::touch(0, false, at));
        step();
        // The second rise needs an untouched stage and an opening banner of its own. The closing
        // SetUp also leaves a whole world for the TearDown that gtest runs at the end.
        TearDown();
        SetUp();
    }
}

TEST_F(BonusStage, TwoPrizesInOneStepThenTheLegendFlash) {
    open(two_in_a_row());
    step();
    // The opening 1/60 s frame covers 15 units and nine steps of 90 add 810. The tenth step
    // therefore passes both 840 and 870 at once.
    for (int i = 0; i < 9; ++i) step(0.1);  // to 825 units; the next step reaches 915
    emitted.clear();
    emitted_args.clear();
    const int coins = flow->get_coin_count();
    step(0.1);
    ASSERT_EQ(count("bonus_token_collected"), 2);
    EXPECT_EQ(flow->get_coin_count(), coins + 350);
    // The prize reports are picked out by their five arguments. Both must carry the totals of the
    // finished step, 2 prizes and 350 points; a report sent midway would show 1 and 100 for the
    // first prize.
    for (const List& args : emitted_args) {
        if (args.size() != 5) continue;
        EXPECT_EQ(args[3].as_int(), 2) << "totals after the step";
        EXPECT_EQ(args[4].as_int(), 350);
    }
    EXPECT_TRUE(stage->coin_voice(0)->is_playing());
    EXPECT_TRUE(stage->coin_voice(1)->is_playing());
    // Two prizes in one step sound on two separate voices, so neither cuts the other off, and the
    // third stays idle.
    EXPECT_FALSE(stage->coin_voice(2)->is_playing());
    int bursts = 0;
    for (const auto& n : stage->node_at_as<Node>("BurstLayer")->children()) {
        // Both bursts sit at the rider's x of 196. At distance 915 the prizes themselves would
        // already be past it, at 196 - 75 / 2 = 158.5 and 196 - 45 / 2 = 173.5.
        EXPECT_EQ(static_cast<Node2D*>(n.get())->position(), Vector2(196, 215));
        ++bursts;
    }
    EXPECT_EQ(bursts, 2);
    // There is one legend for both prizes, and the later one in course order sets its text and
    // colour.
    EXPECT_EQ(legend()->text(), "+250");
    EXPECT_EQ(legend()->font_color(), LaneStageDirector::prize_tier_color("silver"));

    // The third prize 0.5 s later keeps "+500" up until 0.9 s after it.
    for (int i = 0; i < 5; ++i) step(0.1);
    // Five more steps go from 915 to 1365. The fourth ends at 1275, short of 1320, so the gold
    // prize falls in the fifth and its flash has only just begun.
    ASSERT_EQ(legend()->text(), "+500");
    // 53 frames are 0.883 s, still inside the flash; the single step after them makes 0.9 s and
    // brings the counts back.
    for (int i = 0; i < 53; ++i) step();
    EXPECT_EQ(legend()->text(), "+500");
    step();
    EXPECT_EQ(legend()->text(), "PRIZES 3  B1 S1 G1");
    EXPECT_EQ(legend()->font_color(), Color::white());

    // A restart: counts at 0 at once, prizes back, coins kept.
    const int paid = flow->get_coin_count();
    // No step follows before the checks, so the restart itself must refresh the legend and show
    // the prizes again.
    stage->restart_current_run();
    EXPECT_EQ(legend()->text(), "PRIZES 0  B0 S0 G0");
    EXPECT_TRUE(stage->prize_sprite("first")->is_visible());
    EXPECT_EQ(flow->get_coin_count(), paid);
}

TEST_F(BonusStage, CompletionOrderBannerAndRecordsLine) {
    open(two_in_a_row());
    step();
    // Clearing after the first step drops the signals of the start, leaving those of the ride and
    // its end.
    emitted.clear();
    emitted_args.clear();
    while (stage->is_running()) step(0.1);
    std::vector<std::string> order;
    for (const auto& e : emitted)
        if (e != "bonus_token_collected" && e != "release_inputs_requested" && e != "story_event_presented")
            order.push_back(e);
    ASSERT_EQ(order, (std::vector<std::string>{"stage_completed", "bonus_run_completed", "story_event_requested",
                                               "achievement_fanfare_requested"}));
    // Finds the first emission of a name and returns a copy of its arguments. The name must have
    // been emitted, or the index runs past the end; the ASSERT on the order above guarantees that
    // for the names used here.
    const auto at = [&](const char* name) {
        return emitted_args[size_t(std::find(emitted.begin(), emitted.end(), name) - emitted.begin())];
    };
    const int points = stage->run()->points();
    EXPECT_EQ(points, 850);
    EXPECT_EQ(at("stage_completed")[1].as_int(), points) << "started on its own: the run's points";
    // The frames fall at 9.917 s and 10.017 s, so an exact 10.0 shows that the overshoot of the
    // last step is not counted.
    EXPECT_NEAR(at("stage_completed")[2].as_real(), 10.0, 1e-9);
    const List& done = at("bonus_run_completed");
    EXPECT_EQ(done[0].as_text(), "probe_run");
    EXPECT_EQ(done[1].as_int(), 3);
    EXPECT_EQ(done[3].as_int(), points);
    // The signal already carries the new best of 850, while the HUD line below still shows the old
    // best of 0.
    EXPECT_EQ(done[5].as_dict().get("best_points", Value()).as_int(), 850);
    EXPECT_EQ(at("story_event_requested")[0].as_text(), "bonus_run_complete");
    EXPECT_EQ(at("achievement_fanfare_requested")[1].as_int(), 1);
    EXPECT_EQ(stage->lifecycle()->banner_title()->text(), "STAGE COMPLETE");
    EXPECT_EQ(stage->lifecycle()->banner_detail()->text(), "SCORE 850");
    EXPECT_EQ(records_line(), "RUN 850 \xE2\x80\xA2 BEST 0 \xE2\x80\xA2 0") << "the best from before the run";
    EXPECT_TRUE(user.exists("bonus_records.v1.json"));
}

TEST_F(BonusStage, ContinueAfterCompletionIsTheManualHandOffToStage04) {
    open(two_in_a_row());
    step();
    while (stage->is_running()) step(0.1);
    ASSERT_TRUE(flow->has_stage04_entry);
    for (int i = 0; i < 80; ++i) step();  // the exit ride
    hud()->show_outcome("", "CONTINUE");    // what the fallback shows
    hud()->press_primary_outcome();
    // The hand-off takes frames to finish. It replaces the scene, so from here the result is read
    // from the tree and no longer through stage or hud().
    for (int i = 0; i < 60; ++i) step();
    ASSERT_NE(tree->current_scene(), nullptr);
    EXPECT_EQ(tree->current_scene()->name(), "RootwayGauntlet04") << "the manual hand-off to stage 04";
}

TEST_F(BonusStage, OtherOutcomeActionsRestartTheCampaignOrReplay) {
    open(two_in_a_row());
    step();
    int restarts = 0;
    bus->restart_campaign_requested.connect(&listener, [&] { ++restarts; });
    hud()->show_game_over();  // START FROM STAGE 1: "restart_campaign"
    hud()->press_primary_outcome();
    EXPECT_EQ(restarts, 1);
    // This answer only emits the request, counted by the listener, and starts no scene change of
    // its own. That keeps the busy check after the retry meaningful.
    EXPECT_FALSE(flow->is_scene_transition_busy());
    flow->has_bonus_entry = true;  // as a campaign that came here from stage 02 holds it
    hud()->show_retry();           // RETRY: "restart", answered by a replay of this stage
    hud()->press_primary_outcome();
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(flow->is_scene_transition_busy());
}

TEST_F(BonusStage, AnUnsupportedCollectionCueIsABrokenContract) {
    auto c = two_in_a_row();
    // The course holds its tokens as const, so the cast is needed to alter one. The course was
    // built for this test alone, and the change comes before open().
    std::const_pointer_cast<BonusTokenDefinition>(c->tokens[0])->collect_cue_id = "sfx_other";
    open(c);
    step();
    for (int i = 0; i < 9; ++i) step(0.1);
    // Opening the stage and riding to 825 raise nothing: the cue is checked when the prize is
    // collected, in the step that crosses 840.
    EXPECT_EQ(violation_sentence([&] { step(0.1); }), "Unsupported bonus collection cue: sfx_other");
}

TEST_F(BonusStage, PrizesShowFrom704AndGrowTowardTheRider) {
    auto c = make_bonus_course({make_token("far", 4000.0, 1, "gold")});
    c->course_id = "probe_run";
    open(c);
    step();
    AnimatedSprite2D* prize = stage->prize_sprite("far");
    ASSERT_NE(prize, nullptr);
    // x = 196 + (4000 - distance) / 2: 704 at distance 2984.
    double last_x = 1e9;
    bool seen = false;
    // 200 frames of 15 units after the first step end at 3015, where x is 688.5. The prize is thus
    // visible in the last three passes (703.5, 696, 688.5) and still far from being collected at
    // 4000.
    for (int i = 0; i < 200 && !stage->run()->is_token_collected("far"); ++i) {
        step();
        const double x = prize->position().x;
        if (x > 704.0) {
            EXPECT_FALSE(prize->is_visible()) << x;
        } else if (!stage->run()->is_token_collected("far")) {
            EXPECT_TRUE(prize->is_visible()) << x;
            seen = true;
        }
        if (last_x < 1e8) {
            // Two units make one pixel, so 900 units a second become 450 px, or 7.5 px a frame.
            // The tolerance allows for positions kept as floats.
            EXPECT_NEAR(last_x - x, 450.0 / 60.0, 1e-3) << "450 px/s";
        }
        last_x = x;
    }
    EXPECT_TRUE(seen);
    // The scale at the rider and at the approach's start.
    stage->restart_current_run();
    // The restart puts the distance back to 0, with the prize 4000 units ahead, where its scale is
    // 0.72 * 1.18 = 0.8496.
    EXPECT_NEAR(prize->scale().x, 0.72 * 1.18, 1e-6);
}

TEST(BonusStageData, HudProfileAndStoryRoute) {
    // This test has no fixture, so it clears the process-wide state itself before and after, and
    // registers the types the loader needs before the first load.
    reset_process_state();
    register_content_types();
    register_ui_types();
    std::string message;
    auto profile = ResourceLoader::load_as<HudProfile>("ui/hud_profiles/blackwater_bonus_run_01.res.json", &message);
    ASSERT_TRUE(profile) << message;
    EXPECT_TRUE(profile->is_motor_row());
    EXPECT_EQ(profile->health_pips, 0);
    EXPECT_TRUE(profile->lives_visible && profile->coins_visible && profile->records_visible);
    EXPECT_TRUE(profile->progress_visible && profile->event_legend_visible);
    EXPECT_EQ(profile->boss_bar_mode, HudProfile::BOSS_NONE);

    auto def = ResourceLoader::load_as<StageDefinition>(BonusLaneStageDirector::DEFAULT_DEFINITION_PATH, &message);
    ASSERT_TRUE(def) << message;
    // The order counts: the start event comes first, and the second id is the one the completion
    // test sees requested.
    EXPECT_EQ(def->story_event_ids, (std::vector<std::string>{"bonus_run_start", "bonus_run_complete"}));
    EXPECT_NO_THROW(def->validate());
    const auto contract = read_json(def->narrative_contract_path);
    ASSERT_TRUE(contract.ok()) << contract.message;
    for (const Value& e : contract.value.as_dict().get("events", Value()).as_list())
        EXPECT_TRUE(e.as_dict().get("markerless", Value()).as_bool()) << "a lane stage has no world markers";
    reset_process_state();
}

}  // namespace
}  // namespace kel::test
