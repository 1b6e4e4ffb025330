// StageLifecycle: the completion banner, the automatic hand-off's request times, retries and
// fallback, the skip inputs, busy answers while an entry is pending, refusals that leave no trace,
// lost scene changes, cancel, and the entry acknowledgement.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lifecycle_world.h"

#include "core/stage_transition.h"
#include "engine/core/strf.h"
#include "engine/input/input_event.h"
#include "engine/render/canvas_layer.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"

namespace kel::test {
namespace {

using Lifecycle = LifecycleWorld;

// What a hand-off did, frame by frame: frames are counted from finish_successful_exit (frame 1 is
// the first frame after it).
struct HandoffRun {
    std::vector<int> request_frames;
    int fallback_frame = 0;
    int fallback_calls = 0;
    int accepted_frame = 0;
};

HandoffRun run_handoff(LifecycleWorld& w, Handle<StageLifecycle> lc, int frames,
                       const std::function<void(int)>& before_frame = {}) {
    HandoffRun run;
    int frame = 0;
    lc->fallback_shown.connect(&w.listener, [&] { run.fallback_frame = frame; });
    lc->handoff_accepted.connect(&w.listener, [&] { run.accepted_frame = frame; });
    int seen = lc->attempt_count();
    for (frame = 1; frame <= frames; ++frame) {
        if (before_frame) before_frame(frame);
        w.step();
        if (!lc) break;
        if (lc->attempt_count() > seen) {
            for (int i = seen; i < lc->attempt_count(); ++i) run.request_frames.push_back(frame);
            seen = lc->attempt_count();
        }
    }
    return run;
}

// The flow state a refusal must leave as it was.
std::string flow_state(const CampaignFlow& f) {
    return strf("entries %d%d%d%d target '%s' last '%s' coins %d lives %d active %d busy %d pending01 %d",
                f.has_stage02_entry, f.has_bonus_entry, f.has_stage04_entry, f.has_stage05_entry,
                f.required_handoff_target_id.c_str(), f.last_completed_stage_id.c_str(),
                f.campaign_coin_count, f.campaign_lives, f.campaign_active, f.is_scene_transition_busy(),
                f.is_stage_entry_pending(CampaignFlow::STAGE01_ID));
}

TEST_F(Lifecycle, RefusedHandOffRequestsAtHoldEndThenEveryHalfSecondAndFallsBackAtFiveSeconds) {
    LifecycleStage* stage = enter_stage01(true);
    ASSERT_NE(stage, nullptr);
    Handle<StageLifecycle> lc = stage->lifecycle;
    int fallback_calls = 0;
    // Nothing completed yet: every CONTINUE answers unavailable.
    ASSERT_TRUE(lc->begin_successful_exit("STAGE COMPLETE", "SCORE 000", [&] { ++fallback_calls; }));
    step(100);  // the exit walk; the fail-safe counts from the hand-off, not from arming
    EXPECT_EQ(lc->attempt_count(), 0);
    lc->finish_successful_exit();
    const std::string before = flow_state(*flow);

    const HandoffRun run = run_handoff(*this, lc, 400);
    // 0.6 s hold = 38.4 frames; then 0.5 s = 32 frames between requests; 5.0 s = frame 320.
    EXPECT_EQ(run.request_frames, (std::vector<int>{39, 71, 103, 135, 167, 199, 231, 263, 295}));
    EXPECT_EQ(run.fallback_frame, 320);
    EXPECT_EQ(fallback_calls, 1);
    EXPECT_FALSE(lc->is_exit_armed());
    EXPECT_FALSE(lc->is_handoff_active());
    EXPECT_FALSE(lc->is_frame_processing());
    // Nine refusals left no trace: no fade, no flag, the same scene.
    EXPECT_EQ(flow_state(*flow), before);
    EXPECT_FALSE(flow->stage_transition() && flow->stage_transition()->is_active());
    EXPECT_EQ(scene_name(), CampaignFlow::STAGE01_ID);
}

// At 60 frames a second, whose 1/60 s no binary real holds, every wait still ends on the frame its
// length gives: the 0.6 s hold on the 36th, each 0.5 s retry 30 frames later, the 5.0 s fail-safe on
// the 300th, the banner's 1.8 s on the 108th and the 0.15 s skip grace on the 9th.
TEST_F(Lifecycle, AtSixtyFramesASecondEveryWaitEndsOnItsExactFrame) {
    frame_seconds = 1.0 / 60.0;
    LifecycleStage* stage = enter_stage01(true);
    ASSERT_NE(stage, nullptr);
    Handle<StageLifecycle> lc = stage->lifecycle;
    ASSERT_TRUE(lc->begin_successful_exit("STAGE COMPLETE", "SCORE 000", [] {}));
    lc->finish_successful_exit();
    int banner_gone = 0;
    const HandoffRun run = run_handoff(*this, lc, 320, [&](int frame) {
        if (!banner_gone && frame > 1 && !lc->is_completion_banner_visible()) banner_gone = frame - 1;
    });
    EXPECT_EQ(run.request_frames, (std::vector<int>{36, 66, 96, 126, 156, 186, 216, 246, 276}));
    EXPECT_EQ(run.fallback_frame, 300);
    EXPECT_EQ(banner_gone, 108);

    // A tap is dispatched before its frame's countdown: after 8 frames (0.133 s) it passes on, after
    // 9 (0.15 s) it skips.
    for (const auto& [frames_before, skips] : {std::pair{8, false}, std::pair{9, true}}) {
        SCOPED_TRACE(frames_before);
        TearDown();
        SetUp();
        frame_seconds = 1.0 / 60.0;
        LifecycleStage* again = enter_stage01(true);
        ASSERT_NE(again, nullptr);
        StageLifecycle* skip = again->lifecycle;
        ASSERT_TRUE(skip->begin_successful_exit("STAGE COMPLETE", "", {}));
        skip->finish_successful_exit();
        step(frames_before);
        tree->ext<Input>().push_event(InputEvent::touch(0, true, {320, 300}));
        step();
        EXPECT_EQ(skip->attempt_count(), skips ? 1 : 0);
    }
}

// The fallback hides the banner even while the banner's own 1.8 s still run.
TEST_F(Lifecycle, FallbackHidesTheBannerBeforeItsOwnTimeIsOut) {
    LifecycleStage* stage = enter_stage01(true);
    ASSERT_NE(stage, nullptr);
    Handle<StageLifecycle> lc = stage->lifecycle;
    ASSERT_TRUE(lc->begin_successful_exit("STAGE COMPLETE", "SCORE 000", [] {}));
    lc->finish_successful_exit();
    const HandoffRun run = run_handoff(*this, lc, 321, [&](int frame) {
        if (frame == 300) lc->show_completion_banner("STAGE COMPLETE", "SCORE 000");  // 20 frames before
    });
    ASSERT_EQ(run.fallback_frame, 320);
    EXPECT_FALSE(lc->is_completion_banner_visible());
}

TEST_F(Lifecycle, RequestsAnswerBusyWhileTheStageEntryIsPending) {
    LifecycleStage* stage = enter_stage01(false);
    ASSERT_NE(stage, nullptr);
    Handle<StageLifecycle> lc = stage->lifecycle;
    bus->stage_completed.emit(CampaignFlow::STAGE01_ID, 120, 10.0);  // CONTINUE would lead to stage 02
    ASSERT_TRUE(flow->is_stage_entry_pending(CampaignFlow::STAGE01_ID));
    EXPECT_EQ(lc->request_manual_handoff(), Error::BUSY);

    bool fell_back = false;
    ASSERT_TRUE(lc->begin_successful_exit("STAGE COMPLETE", "SCORE 120", [&] { fell_back = true; }));
    lc->finish_successful_exit();
    const std::string before = flow_state(*flow);
    const HandoffRun run = run_handoff(*this, lc, 330);
    EXPECT_EQ(run.request_frames.size(), 9u);
    EXPECT_EQ(run.accepted_frame, 0);
    EXPECT_EQ(run.fallback_frame, 320);
    EXPECT_TRUE(fell_back);
    EXPECT_EQ(flow_state(*flow), before);
    EXPECT_EQ(scene_name(), CampaignFlow::STAGE01_ID);

    // The entry acknowledgement goes through the lifecycle: the wrong stage is refused, the right
    // one ends the pending change, and then CONTINUE is served.
    EXPECT_FALSE(lc->acknowledge_entry(CampaignFlow::STAGE02_ID));
    EXPECT_TRUE(flow->is_scene_transition_busy());
    EXPECT_TRUE(lc->acknowledge_entry(CampaignFlow::STAGE01_ID));
    EXPECT_FALSE(flow->is_scene_transition_busy());
    EXPECT_EQ(lc->request_manual_handoff(), Error::OK);
    EXPECT_TRUE(flow->is_stage_entry_pending(CampaignFlow::STAGE02_ID));
}

TEST_F(Lifecycle, AcceptedHandOffGoesOutWhenTheHoldEndsAndTheStageIsLeft) {
    LifecycleStage* stage = enter_stage01(true);
    ASSERT_NE(stage, nullptr);
    Handle<StageLifecycle> lc = stage->lifecycle;
    bus->stage_completed.emit(CampaignFlow::STAGE01_ID, 150, 20.0);
    bool fell_back = false;
    ASSERT_TRUE(lc->begin_successful_exit("STAGE COMPLETE", "SCORE 150", [&] { fell_back = true; }));
    lc->finish_successful_exit();

    const HandoffRun run = run_handoff(*this, lc, 200);
    EXPECT_EQ(run.request_frames, (std::vector<int>{39}));
    EXPECT_EQ(run.accepted_frame, 39);
    EXPECT_FALSE(fell_back);
    EXPECT_FALSE(lc.alive());  // freed with its stage
    EXPECT_EQ(scene_name(), CampaignFlow::STAGE02_ID);
    EXPECT_TRUE(flow->is_stage_entry_pending(CampaignFlow::STAGE02_ID));
}

TEST_F(Lifecycle, LostSceneChangeIsRetriedHalfASecondAfterTheFailure) {
    // Stage 02's scene parses but cannot be built: the flow accepts, fades out, and the switch fails.
    data.write("stages/swamp_walk_02/swamp_walk_02.scene.json",
               R"({"type": "Node", "props": {"no_such_prop": 1}})");
    LifecycleStage* stage = enter_stage01(true);
    ASSERT_NE(stage, nullptr);
    Handle<StageLifecycle> lc = stage->lifecycle;
    bus->stage_completed.emit(CampaignFlow::STAGE01_ID, 150, 20.0);
    std::vector<int> failures;
    int frame_now = 0;
    flow->scene_change_failed.connect(&listener, [&](Error e) {
        EXPECT_EQ(e, Error::FILE_CORRUPT);
        failures.push_back(frame_now);
    });
    bool fell_back = false;
    ASSERT_TRUE(lc->begin_successful_exit("STAGE COMPLETE", "SCORE 150", [&] { fell_back = true; }));
    lc->finish_successful_exit();

    const HandoffRun run = run_handoff(*this, lc, 330, [&](int f) { frame_now = f; });
    ASSERT_GE(failures.size(), 2u);
    ASSERT_GE(run.request_frames.size(), 3u);
    EXPECT_EQ(run.request_frames[0], 39);
    // Each retry waits 0.5 s from the failure notice (counted down from the following frame).
    EXPECT_EQ(run.request_frames[1], failures[0] + 32);
    EXPECT_EQ(run.request_frames[2], failures[1] + 32);
    EXPECT_EQ(run.fallback_frame, 320);
    EXPECT_TRUE(fell_back);
    EXPECT_EQ(scene_name(), CampaignFlow::STAGE01_ID);
}

struct SkipCase {
    const char* label;
    std::function<void(Input&)> send;
    bool skips;
};

// Skip inputs: a tap or a press of ui_accept, attack, jump or runner_jump skips the hold from
// 0.15 s into the hand-off; before that, or for other input, nothing happens and the event passes.
TEST_F(Lifecycle, SkipInputsRequestAtOnceFromTheGraceTimeOn) {
    const std::vector<SkipCase> cases = {
        {"touch",
         [](Input& in) {
             in.push_event(InputEvent::touch(0, true, {320, 300}));
         },
         true},
        {"ui_accept", [](Input& in) { in.inject("ui_accept", true); }, true},
        {"attack", [](Input& in) { in.inject("attack", true); }, true},
        {"jump", [](Input& in) { in.inject("jump", true); }, true},
        {"runner_jump", [](Input& in) { in.inject("runner_jump", true); }, true},
        {"jump key", [](Input& in) { in.push_event(InputEvent::key(Key::SPACE, true)); }, true},
        {"touch lift",
         [](Input& in) {
             in.push_event(InputEvent::touch(0, false, {320, 300}));
         },
         false},
        {"move_left", [](Input& in) { in.inject("move_left", true); }, false},
        {"undefined runner_jump",
         [](Input& in) {
             in.map().erase_action("runner_jump");
             in.push_event(InputEvent::action("runner_jump", true));
         },
         false},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.label);
        for (const int frames_before : {6, 9, 10, 13}) {  // 0.094 s, 0.141 s, 0.156 s, 0.203 s
            SCOPED_TRACE(frames_before);
            TearDown();
            SetUp();
            LifecycleStage* stage = enter_stage01(true);
            ASSERT_NE(stage, nullptr);
            Handle<StageLifecycle> lc = stage->lifecycle;
            ASSERT_TRUE(lc->begin_successful_exit("STAGE COMPLETE", "", {}));
            lc->finish_successful_exit();
            step(frames_before);
            stage->unhandled.clear();
            c.send(tree->ext<Input>());
            step();  // dispatched before this frame's countdown
            const bool in_grace = frames_before >= 10;
            if (c.skips && in_grace) {
                EXPECT_EQ(lc->attempt_count(), 1);
                EXPECT_TRUE(stage->unhandled.empty());  // consumed
                // Refused (nothing completed): the next request waits a full retry from here.
                const HandoffRun run = run_handoff(*this, lc, 40);
                ASSERT_FALSE(run.request_frames.empty());
                EXPECT_EQ(run.request_frames[0], 31);
            } else {
                EXPECT_EQ(lc->attempt_count(), 0);
                EXPECT_EQ(stage->unhandled.size(), 1u);  // passed on
            }
        }
    }
}

TEST_F(Lifecycle, CancelDuringTheHandOffHidesTheBannerAndStopsEverything) {
    LifecycleStage* stage = enter_stage01(true);
    ASSERT_NE(stage, nullptr);
    Handle<StageLifecycle> lc = stage->lifecycle;
    int fallback_calls = 0;
    ASSERT_TRUE(lc->begin_successful_exit("STAGE COMPLETE", "SCORE 010", [&] { ++fallback_calls; }));
    lc->finish_successful_exit();
    step(50);
    EXPECT_EQ(lc->attempt_count(), 1);
    EXPECT_TRUE(lc->is_completion_banner_visible());
    lc->cancel();
    EXPECT_FALSE(lc->is_completion_banner_visible());
    EXPECT_FALSE(lc->is_frame_processing());
    const HandoffRun run = run_handoff(*this, lc, 400);
    EXPECT_TRUE(run.request_frames.empty());
    EXPECT_EQ(run.fallback_frame, 0);
    EXPECT_EQ(fallback_calls, 0);
    // A tap after the cancel is not a skip.
    stage->unhandled.clear();
    tree->ext<Input>().push_event(InputEvent::touch(0, true, {100, 100}));
    step();
    EXPECT_EQ(stage->unhandled.size(), 1u);
    // The lifecycle can be armed again for the restarted run.
    EXPECT_TRUE(lc->begin_successful_exit("STAGE COMPLETE", "", {}));
}

TEST_F(Lifecycle, ExitArmsOnceAndTheHandOffStartsOnce) {
    LifecycleStage* stage = enter_stage01(true);
    ASSERT_NE(stage, nullptr);
    Handle<StageLifecycle> lc = stage->lifecycle;
    lc->finish_successful_exit();  // not armed: nothing
    EXPECT_FALSE(lc->is_handoff_active());
    step(400);
    EXPECT_EQ(lc->attempt_count(), 0);

    int first = 0, second = 0;
    ASSERT_TRUE(lc->begin_successful_exit("STAGE COMPLETE", "SCORE 001", [&] { ++first; }));
    EXPECT_FALSE(lc->begin_successful_exit("MIRE CROSSED", "SCORE 002", [&] { ++second; }));
    EXPECT_EQ(lc->banner_title()->text(), "STAGE COMPLETE");
    lc->finish_successful_exit();
    step(100);
    lc->finish_successful_exit();  // a second call must not restart the clock
    const HandoffRun run = run_handoff(*this, lc, 300);
    EXPECT_EQ(run.fallback_frame, 220);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(Lifecycle, BannerShowsAtTheTopCentreForOnePointEightSeconds) {
    LifecycleStage* stage = enter_stage01(true);
    ASSERT_NE(stage, nullptr);
    StageLifecycle* lc = stage->lifecycle;
    auto* layer = dynamic_cast<CanvasLayer*>(lc->child("CompletionBannerLayer"));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->layer(), 30);
    Panel* banner = lc->banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->in_group("completion_banner"));
    EXPECT_EQ(banner->mouse_filter(), MouseFilter::IGNORE);
    EXPECT_EQ(banner->focus_mode(), FocusMode::NONE);
    EXPECT_FALSE(lc->is_completion_banner_visible());  // hidden at start
    EXPECT_FALSE(lc->is_frame_processing());

    ASSERT_TRUE(lc->begin_successful_exit("MIRE CROSSED", "", {}));
    EXPECT_TRUE(lc->is_completion_banner_visible());
    EXPECT_EQ(lc->banner_title()->text(), "MIRE CROSSED");
    EXPECT_FALSE(lc->banner_detail()->is_visible());  // empty detail row hidden
    step();
    const Rect2 r = banner->global_rect();
    EXPECT_FLOAT_EQ(r.position.x, 320.0f - 126.0f);
    EXPECT_FLOAT_EQ(r.position.y, 70.0f);
    EXPECT_FLOAT_EQ(r.size.x, 252.0f);
    EXPECT_FLOAT_EQ(r.size.y, 96.0f);
    EXPECT_EQ(lc->banner_title()->font_size(), 22);
    EXPECT_EQ(lc->banner_detail()->font_size(), 14);

    lc->show_completion_banner("STAGE COMPLETE", "SCORE 042");
    EXPECT_TRUE(lc->banner_detail()->is_visible());
    EXPECT_EQ(lc->banner_detail()->text(), "SCORE 042");
    // 1.8 s = 115.2 frames: still up after 115, gone after 116; processing stops with it.
    step(115);
    EXPECT_TRUE(lc->is_completion_banner_visible());
    step();
    EXPECT_FALSE(lc->is_completion_banner_visible());
    EXPECT_FALSE(lc->is_frame_processing());  // armed, but no hand-off yet: nothing to count
}

TEST_F(Lifecycle, KeepsCountingWhileTheGameIsHeld) {
    LifecycleStage* stage = enter_stage01(true);
    ASSERT_NE(stage, nullptr);
    Handle<StageLifecycle> lc = stage->lifecycle;
    bool fell_back = false;
    ASSERT_TRUE(lc->begin_successful_exit("STAGE COMPLETE", "", [&] { fell_back = true; }));
    lc->finish_successful_exit();
    tree->set_held(true);
    const HandoffRun run = run_handoff(*this, lc, 330);
    EXPECT_EQ(run.request_frames.front(), 39);
    EXPECT_EQ(run.fallback_frame, 320);
    EXPECT_TRUE(fell_back);
}

TEST_F(Lifecycle, WithoutCampaignFlowRequestsAreUnavailable) {
    tree = std::make_unique<SceneTree>();
    Node* scene = tree->set_current_scene(std::make_unique<Node>("Stage"));
    auto* lc = scene->add<StageLifecycle>();
    EXPECT_EQ(lc->request_manual_handoff(), Error::UNAVAILABLE);
    EXPECT_FALSE(lc->acknowledge_entry(CampaignFlow::STAGE01_ID));
}

}  // namespace
}  // namespace kel::test
