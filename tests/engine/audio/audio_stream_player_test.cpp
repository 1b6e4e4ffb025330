// Stream players: positions, loops, end notices, pause, run modes, ramps and alignment.
#include <gtest/gtest.h>

#include <cmath>

#include "audio_test_fixture.h"
#include "engine/math/math_util.h"

namespace kel::test {
namespace {

using PlayerEnd = AudioTest;

TEST_F(PlayerEnd, LoopingCopyAfterTwelveSecondsSitsAtFrame96000WithoutNotice) {
    auto loaded = AudioStream::make_virtual(600000, 48000);
    auto copy = loaded->duplicate();
    // The loop is set on the copy, so the loaded stream must still report none at the end of the
    // test.
    copy->set_loop_frames(0, 480000);
    auto* p = add_player(copy);
    p->play();
    step_frames(720);  // 12.0 s of 1/60 s frames
    // 720 steps of 800 frames make 576000. The loop takes off 480000 once, which leaves 96000, or
    // 2.0 s.
    EXPECT_EQ(p->position_frames(), 96000);
    EXPECT_NEAR(p->position_seconds(), 2.0, 1e-9);
    EXPECT_TRUE(p->is_playing());
    EXPECT_EQ(ends[p], 0);
    EXPECT_FALSE(loaded->loop());
}

TEST_F(PlayerEnd, OneShotRaisesExactlyOneNoticeOnTheNextFrame) {
    auto* p = add_player(unit_stream(48000));  // 1.0 s
    p->play();
    step_frames(60);  // the mix reaches the end in this frame's pass
    EXPECT_EQ(ends[p], 0);
    EXPECT_TRUE(p->is_playing()) << "ended only once the notice is delivered";
    step_frames(1);
    EXPECT_EQ(ends[p], 1);
    EXPECT_FALSE(p->is_playing());
    step_frames(120);
    EXPECT_EQ(ends[p], 1);
}

TEST_F(PlayerEnd, StopNeverRaisesTheNotice) {
    auto* a = add_player(unit_stream(48000), "Master", "A");
    auto* b = add_player(unit_stream(48000), "Master", "B");
    a->play();
    b->play();
    step_frames(30);
    a->stop();        // half way
    step_frames(30);  // b's end is now queued, not yet delivered
    // The end is reached in the mix but announced on the next frame. A stop() between the two must
    // withdraw the notice already queued.
    b->stop();
    step_frames(120);
    EXPECT_EQ(ends[a], 0);
    EXPECT_EQ(ends[b], 0);
    EXPECT_FALSE(a->is_playing());
    EXPECT_EQ(a->position_frames(), 0);
}

TEST_F(PlayerEnd, RestartedPlayerNeverReceivesTheEarlierPlaysNotice) {
    auto* p = add_player(unit_stream(24000));  // 0.5 s
    p->play();
    // This runs the mix without stepping the tree, so the 0.5 s sound ends while its notice stays
    // undelivered.
    audio.advance_seconds(0.6);  // the first play's notice is queued
    p->play();                   // a new play before the next frame delivers it
    step_frames(1);
    EXPECT_EQ(ends[p], 0);
    EXPECT_TRUE(p->is_playing());
    // The second play needs 30 steps of 800 frames for its 24000, and one more for the notice.
    // With the step above that makes 31, so exactly one notice has arrived by now.
    step_frames(30);  // the second play ends in its own time, with its own notice
    EXPECT_EQ(ends[p], 1);
}

TEST_F(PlayerEnd, HandlerMayRestartThePlayer) {
    auto* p = add_player(unit_stream(4800));
    int restarts = 0;
    p->finished.connect(p, [&] {
        // `restarts` counts notices. The first two start the sound again and the third does not,
        // so there are three plays in all. A play() made inside the handler must hold, and not be
        // cleared as part of the play that has just ended.
        if (++restarts < 3) p->play();
    });
    p->play();
    step_frames(60);
    EXPECT_EQ(restarts, 3);
    EXPECT_FALSE(p->is_playing());
}

TEST_F(PlayerEnd, LeavingTheTreeStopsSilently) {
    auto* p = add_player(unit_stream(24000));
    p->play();
    audio.advance_seconds(0.6);  // notice queued
    // `owned` keeps the removed node alive, so `p` can still be read while it is outside the tree.
    // Adding it back must neither resume the old play nor deliver its queued notice.
    auto owned = tree.root()->remove_child(p);
    step_frames(5);
    EXPECT_EQ(ends[p], 0);
    EXPECT_FALSE(p->is_playing());
    EXPECT_EQ(audio.playing_voice_count(), 0);
    tree.root()->add_child(std::move(owned));
    step_frames(5);
    EXPECT_FALSE(p->is_playing());
    EXPECT_EQ(ends[p], 0);
}

using PlayerPause = AudioTest;

TEST_F(PlayerPause, PauseKeepsThePositionAndSilences) {
    auto* p = add_player(unit_stream(480000));
    p->play();
    step_frames(30);
    ASSERT_EQ(p->position_frames(), 24000);
    p->set_stream_paused(true);
    // A paused player still counts as playing, since it holds a position to return to;
    // is_sounding() is what turns false.
    EXPECT_TRUE(p->is_playing());
    EXPECT_FALSE(p->is_sounding());
    step_frames(60);
    EXPECT_EQ(p->position_frames(), 24000);
    EXPECT_EQ(audio.last_output_peak(), 0.0f);
    p->set_stream_paused(false);
    step_frames(30);
    EXPECT_EQ(p->position_frames(), 48000);
    EXPECT_TRUE(p->is_sounding());
}

TEST_F(PlayerPause, PlayAndStopLeaveThePauseFlagAlone) {
    auto* p = add_player(unit_stream(480000));
    p->set_stream_paused(true);
    p->play(1.0);
    // The pause flag and the play state are independent. play() on a paused player sets the
    // position to frame 48000 and waits there, and clearing the flag after stop() does not bring
    // the play back.
    EXPECT_TRUE(p->is_stream_paused());
    EXPECT_TRUE(p->is_playing());
    EXPECT_FALSE(p->is_sounding());
    step_frames(30);
    EXPECT_EQ(p->position_frames(), 48000) << "a paused play stands at its start";
    p->stop();
    EXPECT_TRUE(p->is_stream_paused());
    p->set_stream_paused(false);
    EXPECT_FALSE(p->is_sounding());
}

TEST_F(PlayerPause, AllPausedHoldsEveryVoiceWhereItStands) {
    auto* a = add_player(unit_stream(480000), "Master", "A");
    auto* b = add_player(unit_stream(480000), "Master", "B");
    a->play();
    b->play(2.0);
    step_frames(6);
    audio.set_all_paused(true);
    step_frames(60);
    EXPECT_EQ(a->position_frames(), 4800);
    // b began at 2.0 s, which is frame 96000, and both voices moved 6 * 800 = 4800 frames before
    // the pause.
    EXPECT_EQ(b->position_frames(), 96000 + 4800);
    EXPECT_EQ(audio.last_output_peak(), 0.0f);
    EXPECT_TRUE(a->is_sounding()) << "the global switch is not the player's own pause";
    audio.set_all_paused(false);
    step_frames(6);
    EXPECT_EQ(a->position_frames(), 9600);
}

TEST_F(PlayerPause, ApplicationPauseHoldsEverythingUntilResume) {
    auto* music = add_player(unit_stream(480000), "Master", "Music");
    auto* paused = add_player(unit_stream(480000), "Master", "Paused");
    music->play();
    paused->play();
    // Paused before the first step, so this player's position stays at 0 through the whole test.
    // It shows that resuming the application lifts the global hold and leaves the player's own
    // flag alone.
    paused->set_stream_paused(true);
    step_frames(6);
    tree.send_notice(Notice::APP_PAUSED);
    EXPECT_TRUE(audio.is_all_paused());
    step_frames(60);
    EXPECT_EQ(music->position_frames(), 4800);
    EXPECT_EQ(audio.last_output_peak(), 0.0f);
    auto* late = add_player(unit_stream(480000), "Master", "Late");
    late->play();
    step_frames(6);
    EXPECT_EQ(late->position_frames(), 0) << "a player started during the pause waits too";
    tree.send_notice(Notice::APP_RESUMED);
    step_frames(6);
    EXPECT_EQ(music->position_frames(), 9600);
    EXPECT_EQ(late->position_frames(), 4800);
    EXPECT_EQ(paused->position_frames(), 0) << "its own pause flag still holds it";
    EXPECT_TRUE(paused->is_stream_paused());
    EXPECT_EQ(ends[music], 0);
}

TEST_F(PlayerPause, FollowsTheRunModeWhileTheTreeIsHeld) {
    auto* stops = add_player(unit_stream(480000), "Master", "Stops");
    auto* keeps = add_player(unit_stream(480000), "Master", "Keeps");
    keeps->set_run_mode(RunMode::KEEPS_RUNNING);
    stops->play();
    keeps->play();
    step_frames(6);
    // Holding the tree stops the player with the default run mode, while KEEPS_RUNNING goes on for
    // all 30 held steps: 30 * 800 = 24000 frames on top of the first 4800.
    tree.set_held(true);
    step_frames(30);
    EXPECT_EQ(stops->position_frames(), 4800);
    EXPECT_EQ(keeps->position_frames(), 4800 + 24000);
    tree.set_held(false);
    step_frames(6);
    EXPECT_EQ(stops->position_frames(), 9600);
}

using PlayerPosition = AudioTest;

TEST_F(PlayerPosition, StartsAtAnOffsetInTheStreamsOwnFrames) {
    struct Case {
        int rate;
        double from;
        int64_t frame;
    };
    // The start offset is multiplied by the stream's rate and not the mix rate: 0.5 s at 44.1 kHz
    // is frame 22050, where 48 kHz would give 24000.
    for (const Case c : {Case{48000, 0.25, 12000}, Case{44100, 0.5, 22050}, Case{32000, 1.5, 48000}}) {
        auto* p = add_player(unit_stream(c.rate * 2, c.rate));
        p->play(c.from);
        EXPECT_EQ(p->position_frames(), c.frame) << c.rate;
        EXPECT_NEAR(p->position_seconds(), c.from, 1e-12);
        // Replaying at the position read back lands on the same frame.
        audio.advance_frames(777);
        // At 44.1 kHz, 777 output frames cover 713.86 source frames, so the position reads frame
        // 22763. Turning that into seconds and back must not round down to 22762.
        const double at = p->position_seconds();
        const int64_t frame = p->position_frames();
        p->play(at);
        EXPECT_EQ(p->position_frames(), frame) << c.rate;
        p->free_later();
        step_frames(1);
    }
}

TEST_F(PlayerPosition, OneShotAtAnotherRateEndsOnTime) {
    auto* p = add_player(unit_stream(44100, 44100));  // 1.0 s at 44.1 kHz
    p->play();
    // After 47999 output frames the source position is 47999 * 44100 / 48000 = 44099.08, still
    // inside the stream; one more brings it to 44100, the end. voice_state() is read because
    // is_playing() stays true until the notice is delivered.
    audio.advance_frames(47999);
    EXPECT_TRUE(audio.voice_state(*p).playing);
    audio.advance_frames(1);
    EXPECT_FALSE(audio.voice_state(*p).playing);
    step_frames(1);
    EXPECT_EQ(ends[p], 1);
}

TEST_F(PlayerPosition, PlayFromPastTheEndEndsAtOnce) {
    auto* p = add_player(unit_stream(4800));
    // The sound lasts 0.1 s, so the start lies far beyond it. The play is not refused: it ends
    // normally and raises its one notice.
    p->play(5.0);
    step_frames(2);
    EXPECT_EQ(ends[p], 1);
}

// (device rate, source rate): a 480000-frame loop wraps at exactly that source frame.
class LoopWrap : public AudioTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(LoopWrap, WrapsAtTheLoopEndFrame) {
    const auto [device, source] = GetParam();
    audio.set_mix_rate(device);
    auto copy = unit_stream(600000, source)->duplicate();
    copy->set_loop_frames(0, 480000);
    auto* p = add_player(copy);
    p->play();
    // The first output frame whose source position reaches 480000.
    const int64_t wrap_out = (int64_t(480000) * device + source - 1) / source;
    audio.advance_frames(wrap_out - 1);
    EXPECT_EQ(p->position_frames(), (wrap_out - 1) * source / device);
    EXPECT_LT(p->position_frames(), 480000);
    // The margin is two frames because a source faster than the device skips frames. At 48 kHz on
    // 44.1 kHz, the last output frame before the wrap reads source frame 479998.
    EXPECT_GE(p->position_frames(), 480000 - 2);
    audio.advance_frames(1);
    EXPECT_EQ(p->position_frames(), wrap_out * source / device - 480000);
    EXPECT_LT(p->position_seconds(), 2.0 / source);
    // A long run after the first wrap shows that the loop goes on and never raises an end notice.
    audio.advance_seconds(30.0);
    step_frames(2);
    EXPECT_EQ(ends[p], 0);
    EXPECT_TRUE(p->is_playing());
}

INSTANTIATE_TEST_SUITE_P(Rates, LoopWrap,
                         ::testing::Values(std::pair{48000, 48000}, std::pair{48000, 44100},
                                           std::pair{44100, 48000}));

using PlayerStep = AudioTest;

TEST_F(PlayerStep, PlayersStartedTogetherStaySampleAligned) {
    for (int rate : {48000, 44100, 22050}) {
        auto stream = unit_stream(int64_t(rate) * 60, rate);
        auto* a = add_player(stream, "Master", "A");
        auto* b = add_player(stream->duplicate(), "Master", "B");
        a->play();
        b->play();
        audio.advance_frames(12345);
        auto* c = add_player(stream->duplicate(), "Master", "C");
        // The join must copy the fraction as well as the whole frame. At 22050 Hz, 12345 output
        // frames reach source position 5670.98, so starting at 5670 would leave c almost a full
        // source frame behind.
        c->play_in_step_with(*a);  // a layer joining mid-way
        // The uneven lengths split the advance at different points of the mix buffer, so a
        // rounding error that builds up per call or per buffer would pull the voices apart.
        for (int64_t n : {1, 511, 777, 48000, 3}) {
            audio.advance_frames(n);
            const auto sa = audio.voice_state(*a);
            for (auto* other : {b, c}) {
                const auto so = audio.voice_state(*other);
                EXPECT_EQ(so.frame, sa.frame) << rate;
                EXPECT_EQ(so.frac, sa.frac) << rate;
            }
        }
        for (auto* p : {a, b, c}) p->free_later();
        step_frames(1);
    }
}

TEST_F(PlayerStep, LayerAtAnotherRateJoinsAtTheSameTime) {
    auto* lead = add_player(unit_stream(480000, 48000), "Master", "Lead");
    auto* layer = add_player(unit_stream(441000, 44100), "Master", "Layer");
    lead->play();
    audio.advance_frames(96000);
    // The two rates number their frames differently, so the join goes by time: the leader stands
    // at 2.0 s, which is frame 96000 for it and 88200 for the layer.
    layer->play_in_step_with(*lead);
    EXPECT_NEAR(layer->position_seconds(), lead->position_seconds(), 1.0 / 48000);
    audio.advance_frames(48000);
    EXPECT_NEAR(layer->position_seconds(), lead->position_seconds(), 1.0 / 48000);
}

TEST_F(PlayerStep, LayerOfAStoppedLeaderStartsAtTheTop) {
    auto* lead = add_player(unit_stream(480000), "Master", "Lead");
    auto* layer = add_player(unit_stream(480000), "Master", "Layer");
    // The leader was never played, so it has no position to share. The layer still starts, from
    // frame 0, and does not wait for the leader.
    layer->play_in_step_with(*lead);
    EXPECT_TRUE(layer->is_playing());
    EXPECT_EQ(layer->position_frames(), 0);
}

using PlayerMix = AudioTest;

TEST_F(PlayerMix, VolumeChangeRampsOverOneBuffer) {
    auto* p = add_player(unit_stream(480000));
    p->play();
    audio.advance_frames(AudioMixer::BUFFER_FRAMES);
    EXPECT_FLOAT_EQ(out_last(), 1.0f);
    p->set_volume_db(-20.0);
    audio.advance_frames(AudioMixer::BUFFER_FRAMES);
    const auto& out = audio.last_output();
    // The ramp covers the drop from 1.0 to 0.1 in equal steps. The first frame is already one step
    // down, and the last frame of the buffer lands on the target, so the next buffer starts level
    // at 0.1.
    EXPECT_NEAR(out[0], 1.0f - 0.9f / AudioMixer::BUFFER_FRAMES, 1e-5);
    // Output is interleaved stereo, so a stride of 2 compares left samples with left samples.
    for (size_t i = 2; i < out.size(); i += 2) ASSERT_LT(out[i], out[i - 2]) << "falls every frame";
    EXPECT_NEAR(out_last(), 0.1f, 1e-5);
    audio.advance_frames(64);
    EXPECT_NEAR(out_left(0), 0.1f, 1e-6);
}

TEST_F(PlayerMix, ResamplesLinearlyBetweenFrames) {
    // Half the device rate: every other output frame falls half way between two source frames.
    auto s = AudioStream::from_pcm16({0, 1000, 2000, 3000, 4000, 5000, 6000, 7000}, 1, 24000);
    auto* p = add_player(s);
    p->play();
    audio.advance_frames(8);
    // Each output frame moves half a source frame, or 500 in value: output frame 3 sits at source
    // 1.5, between 1000 and 2000, and gives 1500. Dividing by 32768 turns 16-bit values into
    // floats.
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(out_left(size_t(i)), 500.0f * i / 32768.0f, 1e-6) << i;
}

TEST_F(PlayerMix, LoopSeamInterpolatesIntoTheLoopBegin) {
    auto s = AudioStream::from_pcm16({8000, 100, 200, 300, 400, 9000}, 1, 24000);
    s->set_loop_frames(1, 5);  // 100 200 300 400, then 100 again
    auto* p = add_player(s);
    p->play_from_frame(3);
    audio.advance_frames(6);
    // Playback starts at frame 3 and moves half a frame at a time. At 4.5 the next neighbour is
    // the loop begin, so the value is (400 + 100) / 2 = 250. Reading on past the loop end would
    // mix in the 9000 and give 4700, which is why the outer samples are so large.
    const float want[] = {300, 350, 400, 250, 100, 150};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(out_left(size_t(i)) * 32768.0f, want[i], 1e-3) << i;
}

TEST_F(PlayerMix, StereoWavKeepsItsChannels) {
    auto s = AudioStream::from_pcm16({16384, -8192, 16384, -8192}, 2, 48000);
    auto* p = add_player(s);
    p->play();
    audio.advance_frames(2);
    // Samples are interleaved left then right: 16384 / 32768 is 0.5 and -8192 / 32768 is -0.25.
    // Swapped or averaged channels would show at once.
    EXPECT_FLOAT_EQ(audio.last_output()[0], 0.5f);
    EXPECT_FLOAT_EQ(audio.last_output()[1], -0.25f);
}

}  // namespace
}  // namespace kel::test
