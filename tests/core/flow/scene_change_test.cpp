// Scene changes behind the fade: the fade's timeline, the switch order, refused requests and
// switches, and the overlay swallowing input while it runs.
#include <gtest/gtest.h>

#include <algorithm>

#include "flow_fixture.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_event.h"
#include "engine/render/canvas_layer.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/gui.h"

namespace kel::test {
namespace {

using SceneChange = FlowWorld;

TEST_F(SceneChange, FadesOutSwitchesAndFadesBackOverHalfASecond) {
    boot();
    EXPECT_EQ(flow->stage_transition(), nullptr);
    ASSERT_EQ(flow->_request_scene_change_for_entry(STAGE02_SCENE, CampaignFlow::STAGE02_ID), Error::OK);
    StageTransition* overlay = flow->stage_transition();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->parent(), flow);
    EXPECT_EQ(overlay->layer(), 1000);
    EXPECT_EQ(tree->nodes_in_group("stage_transition_overlay"), std::vector<Node*>{overlay});
    // Accepted, but nothing fades before the end of the frame.
    EXPECT_TRUE(flow->is_scene_transition_busy());
    EXPECT_FALSE(overlay->is_active());
    EXPECT_FALSE(overlay->fade_rect()->is_visible());

    step();  // t = 0: the fade-out begins
    EXPECT_TRUE(overlay->is_active());
    EXPECT_TRUE(overlay->fade_rect()->is_visible());
    EXPECT_DOUBLE_EQ(overlay->fade_alpha(), 0.0);
    step(FADE_FRAMES / 2);  // 0.125 s
    EXPECT_DOUBLE_EQ(overlay->fade_alpha(), 0.5);
    EXPECT_EQ(scene_name(), "Start");
    step(FADE_FRAMES / 2);  // 0.25 s: black, switched in that same frame, fading back in
    EXPECT_DOUBLE_EQ(overlay->fade_alpha(), 1.0);
    EXPECT_EQ(scene_name(), CampaignFlow::STAGE02_ID);
    EXPECT_TRUE(overlay->is_active());
    step(FADE_FRAMES / 2);  // 0.375 s
    EXPECT_DOUBLE_EQ(overlay->fade_alpha(), 0.5);
    step(FADE_FRAMES / 2);  // 0.5 s: clear
    EXPECT_DOUBLE_EQ(overlay->fade_alpha(), 0.0);
    EXPECT_FALSE(overlay->fade_rect()->is_visible());
    EXPECT_FALSE(overlay->is_active());
    // The stage has not acknowledged its entry: still busy.
    EXPECT_TRUE(flow->is_scene_transition_busy());
    EXPECT_TRUE(flow->is_stage_entry_pending(CampaignFlow::STAGE02_ID));
}

TEST_F(SceneChange, OldSceneIsFreedBeforeTheNewOneReadiesWithItsEntryPending) {
    boot();
    tree->set_current_scene(std::make_unique<FlowProbe>())->set_name("old");
    tree->scene_switched.connect(&listener, [] { hook_log().push_back("switched"); });
    hook_log().clear();
    ASSERT_EQ(flow->_request_scene_change_for_entry(STAGE02_SCENE, CampaignFlow::STAGE02_ID), Error::OK);
    // Already true while the old scene fades out.
    EXPECT_TRUE(flow->is_stage_entry_pending(CampaignFlow::STAGE02_ID));
    EXPECT_FALSE(flow->is_stage_entry_pending(CampaignFlow::STAGE01_ID));
    step(1 + FADE_FRAMES);
    EXPECT_EQ(hook_log(),
              (std::vector<std::string>{"exit old", "freed old", "ready swamp_walk_02 pending", "switched"}));
}

TEST_F(SceneChange, TwoRequestsInOneFrameTheSecondIsBusy) {
    boot();
    EXPECT_EQ(flow->_request_scene_change_for_entry(STAGE02_SCENE, CampaignFlow::STAGE02_ID), Error::OK);
    EXPECT_EQ(flow->_request_scene_change_for_entry(STAGE01_SCENE, CampaignFlow::STAGE01_ID), Error::BUSY);
    finish_fades();
    EXPECT_EQ(scene_name(), CampaignFlow::STAGE02_ID);
    EXPECT_TRUE(flow->is_stage_entry_pending(CampaignFlow::STAGE02_ID));
}

TEST_F(SceneChange, RefusedRequestsStartNoFade) {
    boot();
    struct Case {
        const char* path;
        Error expected;
    };
    for (const Case& c : {Case{"", Error::INVALID_PARAMETER},
                          Case{"stages/nowhere/nowhere.scene.json", Error::FILE_NOT_FOUND},
                          Case{"../outside.scene.json", Error::FILE_NOT_FOUND}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(flow->_request_scene_change_for_entry(c.path, CampaignFlow::STAGE02_ID), c.expected);
        EXPECT_FALSE(flow->is_scene_transition_busy());
        EXPECT_FALSE(flow->is_stage_entry_pending(CampaignFlow::STAGE02_ID));
    }
    step(5);
    EXPECT_EQ(flow->stage_transition(), nullptr);  // no overlay, no fade left behind
    EXPECT_EQ(scene_name(), "Start");
}

TEST_F(SceneChange, SwitchRefusedAfterTheFadeOutRestoresTheScreenThenReports) {
    // The file parses (so the request is accepted) but cannot be instanced.
    data.write(STAGE02_SCENE,
               R"({"type": "FlowProbe", "name": "swamp_walk_02", "props": {"no_such_prop": 1}})");
    boot();
    LogCapture log;
    std::vector<Error> failures;
    flow->scene_change_failed.connect(&listener, [&](Error e) { failures.push_back(e); });
    ASSERT_EQ(flow->_request_scene_change_for_entry(STAGE02_SCENE, CampaignFlow::STAGE02_ID), Error::OK);
    step(1 + FADE_FRAMES);
    // Refused at the switch: the old scene runs on, the entry is dropped, the screen comes back.
    EXPECT_EQ(scene_name(), "Start");
    EXPECT_FALSE(flow->is_stage_entry_pending(CampaignFlow::STAGE02_ID));
    EXPECT_TRUE(flow->is_scene_transition_busy());
    EXPECT_TRUE(failures.empty());
    step(FADE_FRAMES - 1);
    EXPECT_TRUE(failures.empty());
    step();
    EXPECT_EQ(failures, std::vector<Error>{Error::FILE_CORRUPT});
    EXPECT_FALSE(flow->is_scene_transition_busy());
    EXPECT_FALSE(flow->stage_transition()->is_active());
    EXPECT_DOUBLE_EQ(flow->stage_transition()->fade_alpha(), 0.0);
    // The flow takes requests again.
    EXPECT_EQ(flow->_request_scene_change_for_entry(STAGE01_SCENE, CampaignFlow::STAGE01_ID), Error::OK);
}

// A stage whose scene cannot be opened says so: the loader's sentence, naming the file, is logged
// once and signalled with the stage id each time, whether the request is refused at once (a file
// the scene names is missing) or the switch is refused after the fade-out.
TEST_F(SceneChange, AStageThatCannotBeOpenedIsLoggedAndSignalledWithTheLoadersSentence) {
    struct Case {
        const char* name;
        const char* scene;
        Error answer;
        int frames_to_failure;
        const char* sentence;  // a part of the loader's sentence
    };
    const std::vector<Case> cases = {
        {"a missing course",
         R"({"type": "FlowProbe", "name": "swamp_walk_02",)"
         R"( "props": {"course": {"$res": "content/none.res.json"}}})",
         Error::FILE_NOT_FOUND, 0, "content/none.res.json"},
        {"a scene that cannot be built",
         R"({"type": "FlowProbe", "name": "swamp_walk_02", "props": {"no_such_prop": 1}})", Error::OK,
         1 + FADE_FRAMES, "prop 'no_such_prop' refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data.write(STAGE02_SCENE, c.scene);
        SceneFile::clear_cache();
        tree.reset();
        boot();
        LogCapture log;
        std::vector<std::string> failed;
        flow->stage_open_failed.connect(&listener, [&](const std::string& id, const std::string& sentence) {
            failed.push_back(id + ": " + sentence);
        });
        for (int attempt = 0; attempt < 2; ++attempt) {
            ASSERT_EQ(flow->_request_scene_change_for_entry(STAGE02_SCENE, CampaignFlow::STAGE02_ID),
                      c.answer);
            step(c.frames_to_failure);
            ASSERT_EQ(failed.size(), size_t(attempt + 1));
            step(2 * FADE_FRAMES);
        }
        const std::string expected =
            "swamp_walk_02: CampaignFlow: stage 'swamp_walk_02' could not be opened: ";
        EXPECT_EQ(failed[0].rfind(expected, 0), 0u) << failed[0];
        EXPECT_NE(failed[0].find(c.sentence), std::string::npos) << failed[0];
        EXPECT_EQ(failed[1], failed[0]);
        EXPECT_EQ(flow->last_stage_open_failure(), failed[0].substr(std::string("swamp_walk_02: ").size()));
        const auto& errors = log.errors();
        EXPECT_EQ(std::count(errors.begin(), errors.end(), flow->last_stage_open_failure()), 1);
        EXPECT_EQ(scene_name(), "Start");
    }
}

TEST_F(SceneChange, EarlyAcknowledgementEndsThePendingEntryAndBusyEndsWithTheFade) {
    boot();
    ASSERT_EQ(flow->_request_scene_change_for_entry(STAGE01_SCENE, CampaignFlow::STAGE01_ID), Error::OK);
    step(1 + FADE_FRAMES + 4);                                              // fading in over the new stage
    EXPECT_FALSE(flow->acknowledge_stage_entry(CampaignFlow::STAGE02_ID));  // not the target
    EXPECT_TRUE(flow->acknowledge_stage_entry(CampaignFlow::STAGE01_ID));
    EXPECT_FALSE(flow->is_stage_entry_pending(CampaignFlow::STAGE01_ID));
    EXPECT_TRUE(flow->is_scene_transition_busy());
    EXPECT_FALSE(flow->acknowledge_stage_entry(CampaignFlow::STAGE01_ID));  // only once
    step(FADE_FRAMES - 4);
    EXPECT_FALSE(flow->is_scene_transition_busy());
}

TEST_F(SceneChange, LandingScreenIsIdleOnceFadedInWithoutAcknowledgement) {
    boot();
    ASSERT_EQ(flow->_request_scene_change_for_entry(CampaignFlow::LANDING_SCENE_PATH, ""), Error::OK);
    EXPECT_FALSE(flow->is_stage_entry_pending(""));
    step(1 + 2 * FADE_FRAMES - 1);
    EXPECT_EQ(scene_name(), "landing");
    EXPECT_TRUE(flow->is_scene_transition_busy());
    step();
    EXPECT_FALSE(flow->is_scene_transition_busy());
}

TEST_F(SceneChange, FadesRunWhileTheTreeIsHeld) {
    boot();
    tree->set_held(true);
    ASSERT_EQ(flow->_request_scene_change_for_entry(CampaignFlow::LANDING_SCENE_PATH, ""), Error::OK);
    step(1 + FADE_FRAMES / 2);
    EXPECT_DOUBLE_EQ(flow->stage_transition()->fade_alpha(), 0.5);
    step(FADE_FRAMES * 3 / 2);
    EXPECT_EQ(scene_name(), "landing");
    EXPECT_FALSE(flow->is_scene_transition_busy());
}

TEST_F(SceneChange, ResetToSafeStateClearsTheOverlayAtOnce) {
    boot();
    ASSERT_EQ(flow->_request_scene_change_for_entry(STAGE01_SCENE, CampaignFlow::STAGE01_ID), Error::OK);
    step(1 + 4);
    StageTransition* overlay = flow->stage_transition();
    overlay->reset_to_safe_state();
    EXPECT_FALSE(overlay->is_active());
    EXPECT_FALSE(overlay->is_fading());
    EXPECT_FALSE(overlay->fade_rect()->is_visible());
    EXPECT_DOUBLE_EQ(overlay->fade_alpha(), 0.0);
    step(2 * FADE_FRAMES);
    EXPECT_DOUBLE_EQ(overlay->fade_alpha(), 0.0);  // the stopped fade never comes back
}

// A touch layer: watches every touch in the general stage and never consumes.
class TouchLayerProbe : public Node {
public:
    TouchLayerProbe() : Node("TouchLayer") {}
    void on_input(InputEvent& e) override {
        if (e.is_touch()) seen.push_back(e.is_pressed() ? "down" : "up");
    }
    std::vector<std::string> seen;
};

class UnhandledProbe : public Node {
public:
    UnhandledProbe() : Node("Unhandled") {}
    void on_unhandled_input(InputEvent& /*e*/) override { ++count; }
    int count = 0;
};

TEST_F(SceneChange, OverlaySwallowsInputWhileTouchLayersStillSeeReleases) {
    boot();
    Node* scene = tree->set_current_scene(std::make_unique<Node>("Scene"));
    auto* touch_layer = scene->add<TouchLayerProbe>();
    auto* unhandled = scene->add<UnhandledProbe>();
    auto* layer = scene->add<CanvasLayer>("Ui");
    auto* button = layer->add<Button>("Jump", "JUMP");
    button->set_rect({{500, 250}, {80, 80}});
    int downs = 0, presses = 0;
    button->button_down.connect(&listener, [&] { ++downs; });
    button->pressed.connect(&listener, [&] { ++presses; });
    Input& input = tree->ext<Input>();
    Gui& gui = tree->ext<Gui>();

    input.finger_down(7, {540, 290});  // held before the fade
    step();
    ASSERT_EQ(downs, 1);
    ASSERT_EQ(gui.touch_capture(0), button);
    presses = 0;

    ASSERT_EQ(flow->_request_scene_change_for_entry(STAGE01_SCENE, CampaignFlow::STAGE01_ID), Error::OK);
    step(3);  // fading out
    input.finger_up(7, {540, 290});
    step();
    EXPECT_EQ(touch_layer->seen, (std::vector<std::string>{"down", "up"}));  // the lift still got through
    EXPECT_EQ(gui.touch_capture(0), nullptr);                                // and the hold ended
    EXPECT_FALSE(button->is_held_down());

    const int unhandled_before = unhandled->count;
    input.finger_down(8, {540, 290});
    step();
    input.finger_up(8, {540, 290});
    input.push_event(InputEvent::action("ui_accept", true));
    input.push_event(InputEvent::key(Key::ENTER, true));
    step();
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(unhandled->count, unhandled_before);
    EXPECT_EQ(touch_layer->seen.size(), 4u);

    // Once the fade is over, input flows again (in the new scene).
    finish_fades();
    EXPECT_FALSE(flow->stage_transition()->is_active());
    auto* after = tree->current_scene()->add<UnhandledProbe>();
    input.push_event(InputEvent::key(Key::ENTER, true));
    step();
    EXPECT_EQ(after->count, 1);
}

}  // namespace
}  // namespace kel::test
