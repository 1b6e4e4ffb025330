// The lane stage frame, through a small director on the bonus model: start-up with and without a
// pending campaign entry, the rides, the capped step and coins before prizes, lane keys, the restart
// hold, blockers, coin voices, and where the background and prizes stand.
#include <gtest/gtest.h>

#include "core/stage_lifecycle.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/contract.h"
#include "engine/render/sprite2d.h"
#include "lane_world.h"
#include "lanes/lane_builders.h"
#include "support/wav_bytes.h"

namespace kel::test {
namespace {

using LaneFrame = LaneWorld;

// Gives the text of the contract violation raised while `f` runs. The refused-acknowledgement test
// reads an empty string as "nothing broken yet" and goes on ticking.
std::string violation_of(const std::function<void()>& f) { return violation_sentence(f); }

TEST_F(LaneFrame, StartUpWithoutAPendingEntryOpensInputAndAsksForTheFirstStoryEvent) {
    start(false);
    // start() clears the trace just before it adds the director, so the list holds what start-up
    // itself emitted. Names that begin with campaign_ are left out because the campaign reports on
    // the same bus.
    std::vector<std::string> stage_signals;
    for (const auto& name : emitted)
        if (name.rfind("campaign_", 0) != 0) stage_signals.push_back(name);
    EXPECT_EQ(stage_signals, (std::vector<std::string>{"stage_ready", "story_run_reset_requested"}));
    EXPECT_EQ(music->calls, std::vector<std::string>{"play_bonus_stage_music"});
    EXPECT_TRUE(director->swipe_enabled()) << "input opens at once";
    EXPECT_TRUE(director->is_running());
    EXPECT_FALSE(director->is_entry_ride_active());
    EXPECT_NE(director->lifecycle(), nullptr);
    // The first story event is missing from the start-up signals above because it waits for the
    // end of a frame, so one step has to run before it can be counted.
    step();
    ASSERT_EQ(count("story_event_requested"), 1) << "order 0 at the end of the first frame";
    const List& args = emitted_args[size_t(std::find(emitted.begin(), emitted.end(), "story_event_requested") - emitted.begin())];
    EXPECT_EQ(args[0].as_text(), "bonus_run_start");
    EXPECT_EQ(flow->campaign_lives, 3) << "a stage started on its own plays in a fresh campaign";
    EXPECT_FALSE(director->is_entry_ride_active());
}

TEST_F(LaneFrame, ADefinitionOfAnotherStageStopsStartUp) {
    auto other = std::make_shared<StageDefinition>(*definition());
    other->stage_id = "rootway_gauntlet_04";
    // Built by hand because start() would set the matching definition. The wrong one must be in
    // place before add_child, since start-up and its stage check run inside that call.
    scene = tree->set_current_scene(std::make_unique<Node2D>("Scene"));
    auto d = std::make_unique<ProbeLaneDirector>(course());
    d->definition_res = other;
    EXPECT_EQ(violation_of([&] { scene->add_child(std::move(d)); }),
              "blackwater_bonus_run_01 cannot start on the stage definition of 'rootway_gauntlet_04'");
    EXPECT_TRUE(emitted.empty() || std::find(emitted.begin(), emitted.end(), "stage_ready") == emitted.end());
}

TEST_F(LaneFrame, EntryRideArrivesOnThe37thTickAndAcknowledgesTheEntry) {
    std::vector<bool> finished;
    start(true);
    director->campaign_entry_finished.connect(&listener, [&](bool timed_out) { finished.push_back(timed_out); });
    EXPECT_EQ(count("release_inputs_requested"), 1);
    EXPECT_TRUE(director->is_entry_ride_active());
    EXPECT_FALSE(director->swipe_enabled());
    EXPECT_DOUBLE_EQ(director->rider()->position().x, -96.0f);
    // The ride covers 196 - (-96) = 292 px. At 8 px a tick that is 36.5 ticks: tick 36 leaves the
    // rider at 192, and tick 37 sets it exactly on 196 instead of 200. The bound of 100 ends the
    // loop if the ride never does.
    int ticks = 0;
    while (director->is_entry_ride_active() && ticks < 100) {
        tree->step_tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 37);
    EXPECT_DOUBLE_EQ(director->rider()->position().x, 196.0f);
    // One emission, with timed_out false: the ride ended by arriving, and it reported that once.
    EXPECT_EQ(finished, std::vector<bool>{false});
    EXPECT_FALSE(flow->is_stage_entry_pending("blackwater_bonus_run_01")) << "acknowledged";
    EXPECT_TRUE(director->swipe_enabled());
}

TEST_F(LaneFrame, TheSwipeZoneStepsLanesOnlyWhileInputIsOpen) {
    start(true);
    LaneSwipeControls* swipe = director->swipe_zone();
    ASSERT_NE(swipe, nullptr);
    EXPECT_FALSE(swipe->is_swipe_enabled()) << "closed during the entry ride";
    // Emitting the zone's signal directly goes round the zone's own gesture handling, so the
    // unchanged middle lane shows that closed input also holds on the director's side.
    swipe->lane_step_requested.emit(LaneStageDirector::UP);
    EXPECT_EQ(director->run->target_lane_index(), 1);
    while (director->is_entry_ride_active()) tree->step_tick();
    EXPECT_TRUE(swipe->is_swipe_enabled());
    swipe->lane_step_requested.emit(LaneStageDirector::UP);
    EXPECT_EQ(director->run->target_lane_index(), 0);
    tree->send_notice(Notice::FOCUS_LOST);
    EXPECT_FALSE(swipe->is_swipe_enabled());
    tree->send_notice(Notice::FOCUS_REGAINED);
    while (director->is_running()) step(0.1);
    EXPECT_FALSE(swipe->is_swipe_enabled());
    EXPECT_FALSE(swipe->is_swipe_visible()) << "hidden for the exit ride";
}

TEST_F(LaneFrame, GauntletValuesRideTo252OnThe44thTick) {
    // Starts from the bonus values and changes what the gauntlet needs. With rider_x at 252 the
    // ride is 56 px longer than the bonus stage's.
    LaneStageValues v = bonus_values();
    v.stage_id = "rootway_gauntlet_04";
    v.rider_x = 252.0;
    v.entry_refused_sentence = "CampaignFlow rejected the completed Stage 4 entry";
    LaneStageDirector* d = nullptr;
    {
        // Starting the stage through the flow is what leaves an entry pending; without it the
        // director would open input at once and there would be no ride to count.
        EXPECT_EQ(flow->start_fresh_stage(v.stage_id), Error::OK);
        for (int i = 0; i < 120 && scene_name() != v.stage_id; ++i) step();
        auto probe = std::make_unique<ProbeLaneDirector>(course(), v);
        // The definition has to name the same stage as the values, or start-up stops on the
        // mismatch. start() loads the bonus definition, so this test sets up its director itself.
        probe->definition_res = definition("content/stage04/rootway_gauntlet_04_stage_definition.res.json");
        probe->add_child(std::make_unique<AnimatedSprite2D>("Rider"));
        d = static_cast<LaneStageDirector*>(tree->current_scene()->add_child(std::move(probe)));
    }
    // From -96 to 252 is 348 px, or 43.5 ticks at 8 px each, so the rider arrives on tick 44.
    int ticks = 0;
    while (d->is_entry_ride_active() && ticks < 100) {
        tree->step_tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 44);
    EXPECT_DOUBLE_EQ(d->rider()->position().x, 252.0f);
}

// The frame's timed holds at 60 frames (and ticks) a second: the restart hold's 0.6 s is 36
// frames, the exit ride's 540 px at 480 px/s (1.125 s) ends on its 68th tick.
TEST_F(LaneFrame, TheRestartHoldAndTheExitRideEndOnTheirExactTick) {
    start(false);
    // Six steps of 0.1 s carry the run to about 540 units, so that a restart shows as a drop in
    // distance.
    for (int i = 0; i < 6; ++i) step(0.1);
    ASSERT_GT(director->run->distance(), 0.0);
    input().inject("restart", true);
    int frames = 0;
    // Counts frames until the distance falls below that of the frame before, which happens in the
    // frame that restarts the run. That frame is included in the count, so 36 frames are 36/60 =
    // 0.6 s.
    for (double before = -1.0; frames < 100 && director->run->distance() >= before; ++frames) {
        before = director->run->distance();
        step(1.0 / 60.0);
    }
    EXPECT_EQ(frames, 36);
    input().inject("restart", false);

    while (director->is_running()) step(0.1);
    for (int i = 0; i < 600 && !director->is_exit_ride_active(); ++i) step(1.0 / 60.0);
    ASSERT_TRUE(director->is_exit_ride_active());
    // The rider must still stand at its starting x when counting begins; a tick already spent on
    // the exit ride would make the count below come out short.
    ASSERT_DOUBLE_EQ(director->rider()->position().x, 196.0f);
    int ticks = 0;
    while (director->is_exit_ride_active() && ticks < 100) {
        tree->step_tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 68);
    EXPECT_TRUE(director->is_exit_ride_finished());
}

TEST_F(LaneFrame, ARefusedAcknowledgementIsABrokenContract) {
    start(true);
    flow->acknowledge_stage_entry("blackwater_bonus_run_01");  // someone else took it first
    std::string sentence;
    // The ride needs 37 ticks, so 60 are enough to reach the acknowledgement. The entry is no
    // longer pending by then, the director's own call is refused, and the tick raises the sentence
    // held in the stage values.
    for (int i = 0; i < 60 && sentence.empty() && director->is_entry_ride_active(); ++i)
        sentence = violation_of([&] { tree->step_tick(); });
    EXPECT_EQ(sentence, "CampaignFlow rejected the completed bonus-stage entry");
}

TEST_F(LaneFrame, FocusLossHoldsTheEntryRiderButNotTheExitRide) {
    start(true);
    for (int i = 0; i < 10; ++i) tree->step_tick();
    // After ten ticks the rider is at about -96 + 80 = -16. The 212 px left would take 27 ticks,
    // so the 30 ticks below would bring it home if the lost focus did not hold it.
    const float held_x = director->rider()->position().x;
    tree->send_notice(Notice::FOCUS_LOST);
    // The first release came with the entry ride at start-up, the second with the loss of focus.
    EXPECT_EQ(count("release_inputs_requested"), 2);
    for (int i = 0; i < 30; ++i) tree->step_tick();
    EXPECT_EQ(director->rider()->position().x, held_x);
    tree->send_notice(Notice::FOCUS_REGAINED);
    while (director->is_entry_ride_active()) tree->step_tick();

    // Ride the short course to its end, then lose focus during the exit ride.
    int frames = 0;
    while (director->is_running() && frames < 2000) {
        step(0.1);
        ++frames;
    }
    ASSERT_TRUE(director->is_exit_ride_active());
    tree->send_notice(Notice::FOCUS_LOST);
    // Focus stays lost for the whole ride, and it still takes the usual 68 ticks and ends at 196 +
    // 540 = 736. A held exit ride would never reach the handoff.
    int ticks = 0;
    while (director->is_exit_ride_active() && ticks < 200) {
        tree->step_tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 68) << "540 px at 480 px/s";
    EXPECT_DOUBLE_EQ(director->rider()->position().x, 736.0f);
    EXPECT_TRUE(director->is_exit_ride_finished());
    EXPECT_TRUE(director->lifecycle()->is_handoff_active()) << "finish_successful_exit";
}

TEST_F(LaneFrame, TheStepIsCappedAndCoinsArePaidBeforePrizesAreReported) {
    start(false);
    // At 900 units a second an uncapped 0.25 s frame would cover 225 units; the cap of 0.1 s gives
    // 90.
    step(0.25);
    EXPECT_DOUBLE_EQ(director->run->distance(), 90.0) << "0.1 s of a 0.25 s frame";
    const int coins = flow->get_coin_count();
    // Twelve more steps bring the run to 90 + 1080 = 1170 units, past the prizes at 900 and 1000
    // and far short of the gold one at 8000. Each report carries the coin balance at that moment:
    // +100 after bronze, then 100 + 250 = +350 after silver. Reporting before paying would give +0
    // and +100.
    for (int i = 0; i < 12; ++i) step(0.1);
    ASSERT_EQ(director->reports.size(), 2u);
    EXPECT_EQ(director->reports[0], "prize:bronze_one:" + std::to_string(coins + 100));
    EXPECT_EQ(director->reports[1], "prize:silver_one:" + std::to_string(coins + 350));
    EXPECT_FALSE(director->prize_sprite("bronze_one")->is_visible());
}

TEST_F(LaneFrame, BurstsFreeThemselvesOnceEvenWhenARestartFreesThemToo) {
    start(false);
    director->_spawn_burst({196, 215});
    EXPECT_EQ(director->_burst_count(), 1);
    for (int i = 0; i < 12; ++i) step();  // four frames at 24 per second end within 0.2 s
    EXPECT_EQ(director->_burst_count(), 0);
    // A burst that ends in the frame a restart frees it.
    director->_spawn_burst({196, 215});
    // Nine frames are 0.15 s, just short of the burst's 4/24 = 0.167 s. The restart then frees a
    // burst whose animation ends in the next frame, so both ways of freeing it meet.
    for (int i = 0; i < 9; ++i) step();
    director->restart_current_run();
    step();
    step();
    EXPECT_EQ(director->_burst_count(), 0);
}

TEST_F(LaneFrame, LaneKeysGiveOneStepAFrameAndUpWins) {
    start(false);
    step();
    // The run starts in lane 1. With both keys down, lane 0 shows that up won; down would give 2,
    // and applying both would leave 1.
    input().inject("lane_up", true);
    input().inject("lane_down", true);
    step();
    EXPECT_EQ(director->run->target_lane_index(), 0);
    EXPECT_EQ(director->rider()->animation(), "bank_up");
    input().inject("lane_up", false);
    input().inject("lane_down", false);
    for (int i = 0; i < 20; ++i) step();
    EXPECT_EQ(director->rider()->animation(), "cruise") << "back to cruise once the lane is reached";
}

TEST_F(LaneFrame, RestartHoldAndWhatARestartKeeps) {
    start(false);
    for (int i = 0; i < 14; ++i) step(0.1);  // both near prizes taken: 350 coins
    const int coins = flow->get_coin_count();
    ASSERT_EQ(director->run->tokens_collected(), 2);
    // Two prizes and this extra coin have moved the voice cursor to 3, so the checks for silent
    // voices and cursor 0 after the restart have something to undo.
    director->_play_coin();

    input().inject("restart", true);
    for (int i = 0; i < 5; ++i) step(0.1);
    input().inject("restart", false);
    step(0.1);  // a one-frame release starts the hold over
    input().inject("restart", true);
    // Together the two presses last 1.0 s, well over the 0.6 s hold. The run still moves because
    // the released frame between them threw the first 0.5 s away.
    for (int i = 0; i < 5; ++i) step(0.1);
    EXPECT_GT(director->run->distance(), 0.0) << "0.5 s since the release: no restart yet";
    clear_trace();
    music->calls.clear();
    step(0.1);
    EXPECT_DOUBLE_EQ(director->run->distance(), 0.0) << "restarted after 0.6 s held";
    EXPECT_EQ(music->calls, std::vector<std::string>{"reset_for_replay"});
    EXPECT_EQ(count("story_run_reset_requested"), 1);
    EXPECT_EQ(flow->get_coin_count(), coins) << "paid coins stay paid";
    EXPECT_TRUE(director->prize_sprite("bronze_one")->is_visible());
    for (int i = 0; i < LaneStageDirector::COIN_VOICE_COUNT; ++i) EXPECT_FALSE(director->coin_voice(i)->is_playing());
    EXPECT_EQ(director->coin_voice_cursor(), 0);
    step(0.1);
    EXPECT_EQ(count("story_event_requested"), 1) << "order 0 again";
    // The key is still down. If the hold kept its old total, the run would restart in every frame
    // and the distance would stay at 0.
    step(0.1);
    EXPECT_GT(director->run->distance(), 0.0) << "held on, the hold starts again from 0";
    input().inject("restart", false);

    // After completion the restart is not polled.
    while (director->is_running()) step(0.1);
    // Ten steps hold the key for 1.0 s, longer than a restart needs, and the run must still read
    // as completed.
    input().inject("restart", true);
    for (int i = 0; i < 10; ++i) step(0.1);
    EXPECT_TRUE(director->run->completed());
    EXPECT_TRUE(director->is_completion_committed());
}

TEST_F(LaneFrame, BlockersReleaseInputsAndPauseTheCoinVoices) {
    start(false);
    for (int i = 0; i < 4; ++i) {
        const AudioStreamPlayer* voice = director->coin_voice(i);
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(voice->name(), "CoinVoice" + std::to_string(i));
        EXPECT_EQ(voice->bus(), "SFX");
        EXPECT_DOUBLE_EQ(voice->volume_db(), -3.0);
        ASSERT_NE(voice->stream(), nullptr);
        EXPECT_EQ(voice->stream()->path(), "assets/audio/bonus/sfx_bonus_token_collect.wav");
    }
    // Four voices are used in turn, so the cursor goes 1, 2, 3, 0 and then 1: the fifth coin takes
    // voice 0 again.
    for (int i = 0; i < 5; ++i) director->_play_coin();  // the fifth cuts the oldest
    EXPECT_EQ(director->coin_voice_cursor(), 1);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(director->coin_voice(i)->is_playing()) << i;
    clear_trace();
    tree->send_notice(Notice::FOCUS_LOST);
    tree->send_notice(Notice::APP_PAUSED);
    EXPECT_EQ(count("release_inputs_requested"), 2);
    EXPECT_FALSE(director->swipe_enabled());
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(director->coin_voice(i)->is_stream_paused()) << i;
    const double distance = director->run->distance();
    step(0.1);
    EXPECT_DOUBLE_EQ(director->run->distance(), distance) << "the frame update holds";
    // Lost focus and a paused app block separately. Lifting one leaves the voices paused and input
    // closed; they come back when the second is lifted as well.
    tree->send_notice(Notice::FOCUS_REGAINED);
    EXPECT_TRUE(director->coin_voice(0)->is_stream_paused()) << "one blocker still holds";
    tree->send_notice(Notice::APP_RESUMED);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(director->coin_voice(i)->is_stream_paused()) << i;
    EXPECT_TRUE(director->swipe_enabled());
}

// A coin sound whose file carries loop points still plays once: the coin voices never loop.
TEST_F(LaneFrame, ACoinWhoseFileLoopsPlaysOnce) {
    // Replaces the packaged coin sound that SetUp copied. It has to happen before start(), which
    // builds the director and its voices.
    data.write(LaneStageDirector::COIN_SOUND, looped_wav_bytes(4800));
    start(false);
    // Checks that the server's stream for this file really loops. Without this, the voices' false
    // below could come from the file and prove nothing about the director.
    ASSERT_TRUE(tree->ext<AudioServer>().load(LaneStageDirector::COIN_SOUND)->loop());
    for (int i = 0; i < LaneStageDirector::COIN_VOICE_COUNT; ++i) {
        ASSERT_NE(director->coin_voice(i)->stream(), nullptr);
        EXPECT_FALSE(director->coin_voice(i)->stream()->loop()) << i;
    }
}

TEST_F(LaneFrame, CompletionSequenceInOrder) {
    start(false);
    // Lets the opening story event go out and then drops it from the trace; otherwise it would
    // stand as an extra story_event_requested ahead of the completion signals.
    step();
    clear_trace();
    while (director->is_running()) step(0.1);
    const std::vector<std::string> expected = {"stage_completed", "bonus_run_completed", "story_event_requested",
                                               "achievement_fanfare_requested", "release_inputs_requested"};
    const auto signals = stage_signals();
    std::vector<std::string> names;
    for (const auto& [name, args] : signals) names.push_back(name);
    ASSERT_EQ(names, expected);
    EXPECT_EQ(signals[0].second[1].as_int(), director->run->points()) << "started on its own: no entry score";
    EXPECT_EQ(signals[2].second[0].as_text(), "bonus_run_complete");
    EXPECT_EQ(signals[3].second[1].as_int(), 1);
    EXPECT_TRUE(director->lifecycle()->is_exit_armed());
    EXPECT_TRUE(director->is_exit_ride_active());
    EXPECT_FALSE(director->swipe_visible());
}

TEST_F(LaneFrame, BackgroundChunksAndPrizeScale) {
    auto c = course();
    // A gold prize that stands at x 450 when the run is at distance 0: (450 - 196) / 0.5 units ahead.
    std::const_pointer_cast<BonusTokenDefinition>(c->tokens[2])->distance = 508.0;
    // Moves the gold prize to the front, so the list stays in order of distance: 508, 900, 1000.
    std::rotate(c->tokens.begin(), c->tokens.begin() + 2, c->tokens.end());
    // Long enough that the jump to 10000 units below does not complete the run.
    c->course_length = 20000.0;
    start(false, c);
    ASSERT_NE(director->prize_sprite("gold_far"), nullptr);
    EXPECT_FLOAT_EQ(director->prize_sprite("gold_far")->position().x, 450.0f);
    EXPECT_NEAR(director->prize_sprite("gold_far")->scale().x, 1.0856, 1e-4);

    // Scroll distance 10000: the background loop stands at 750 px.
    director->run->advance(10000.0 / 900.0 - 1e-12);
    // The model was advanced directly, without a frame and its 0.1 s cap, so the view has to be
    // refreshed by hand to follow it.
    director->_refresh_view();
    // The chunks are 640 px wide on screen, with centres at 320, 960, 1600 and 2240 before
    // scrolling. Taking off 750 gives -430, 210, 850 and 1490. The first has left the screen and
    // moves on by the loop of 4 x 640 = 2560 px, to 2130.
    const float xs[] = {2130, 210, 850, 1490};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(director->background_chunk(i)->position().x, xs[i], 1e-3) << i;
        EXPECT_EQ(director->background_chunk(i)->position().y, 188.0f);
        EXPECT_FLOAT_EQ(director->background_chunk(i)->scale().x, 0.4f);
        EXPECT_EQ(director->background_chunk(i)->z_index(), -100);
    }
}

}  // namespace
}  // namespace kel::test
