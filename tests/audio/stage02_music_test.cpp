// Stage 02's adaptive music: the pressure layer's ramps, the crossfade to the boss loop, the
// phase duck, the boss music off and on, the victory reprise and the replay.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "audio/music_world.h"

namespace kel::test {
namespace {

// Each test starts in the stage-02 traversal, with the pressure layer running at -60 dB and no
// crossfade under way.
struct Stage02Music : MusicWorld {
    void SetUp() override {
        MusicWorld::SetUp();
        boot();
        ready("swamp_walk_02");
    }
    AudioStreamPlayer* layer() const { return music->pressure_player(); }
    AudioStreamPlayer* outgoing() const { return music->transition_player(); }
    // Exactly `s` seconds of frame update, without mixing.
    void update(double s) { music->on_frame(s); }
    // The std::string makes this compare the text and not two pointers. The count sent along is 3
    // for an active wave and 0 for any other state.
    void wave(const char* state) { bus->wave_state_changed.emit(state, state == std::string("active") ? 3 : 0); }
};

TEST_F(Stage02Music, TheLayerRunsInStepAndRisesAndFallsLinearlyInDecibels) {
    EXPECT_EQ(mode(), "stage02_traversal");
    // 1440000 frames at 48000 a second are 30 seconds.
    EXPECT_EQ(layer()->stream()->loop_end(), 1440000);
    frames(30);
    EXPECT_EQ(layer()->position_frames(), main()->position_frames()) << "the two loops run in step";

    wave("active");
    frames(12);  // 0.2 s of the 0.4 s rise
    // Half of the way from -60 to -4.5 dB: -60 + 55.5 / 2 = -32.25.
    EXPECT_NEAR(layer()->volume_db(), -32.25, 1e-6);
    wave("active");  // a rise toward the same level runs on
    frames(11);
    // 12 and 11 frames make 23 of the 24. Had the second wave call begun a new ramp, the layer
    // would still be well below this level.
    EXPECT_NEAR(layer()->volume_db(), -60.0 + 55.5 * 23.0 / 24.0, 1e-6);
    frames(1);
    EXPECT_DOUBLE_EQ(layer()->volume_db(), -4.5) << "the rise ends on its 24th frame at 60 fps";

    wave("complete");
    // The fall takes 0.5 seconds, 30 frames, so 15 frames bring the layer back to the same
    // midpoint of -32.25 dB.
    frames(15);
    EXPECT_NEAR(layer()->volume_db(), -32.25, 1e-6);
    frames(15);
    EXPECT_DOUBLE_EQ(layer()->volume_db(), -60.0);
}

// Every timed change of the stage-02 music at 60 frames a second ends on the frame its length gives:
// the 0.75 s crossfade to the boss on its 45th, the 0.6 s one to the reprise on its 36th, and the
// 1.2 s phase duck on its 72nd, at its full depth from the 3rd frame (0.05 s) and rising after the
// 63rd (1.05 s).
TEST_F(Stage02Music, AtSixtyFramesASecondEveryChangeEndsOnItsExactFrame) {
    // Steps frames as long as the condition holds and returns how many it took. The limit of 200
    // turns a change that never ends into a wrong count instead of a hang.
    const auto frames_while = [&](const std::function<bool()>& running) {
        int n = 0;
        while (running() && n < 200) {
            frames(1);
            ++n;
        }
        return n;
    };
    bus->boss_music_pressure_requested.emit(true);
    EXPECT_EQ(frames_while([&] { return music->is_crossfading(); }), 45);
    bus->boss_phase_changed.emit(2);
    std::vector<double> gains;
    EXPECT_EQ(frames_while([&] {
                  // The condition is asked once more after the last frame, when the duck is over.
                  // The check keeps that call from adding a gain, so there are 72 values.
                  if (music->is_ducking()) gains.push_back(music->duck_gain_db());
                  return music->is_ducking();
              }),
              72);
    ASSERT_EQ(gains.size(), 72u);  // the gain before each frame: index k after k frames
    // The fall lasts 3 frames, so two of them reach two thirds of -4 dB, about -2.67.
    EXPECT_NEAR(gains[2], -4.0 * 2.0 / 3.0, 1e-9) << "still falling after two frames";
    EXPECT_DOUBLE_EQ(gains[3], -4.0) << "full depth from the 3rd frame";
    EXPECT_NEAR(gains[63], -4.0, 1e-9) << "the release starts from full depth on the 63rd";
    // The release runs from 1.05 to 1.2 seconds, which is 9 frames, so one frame lifts the gain by
    // 4/9 dB to about -3.56.
    EXPECT_NEAR(gains[64], -4.0 + 4.0 / 9.0, 1e-9) << "a ninth of the way up after the 64th";
    bus->boss_defeated_music_requested.emit();
    EXPECT_EQ(frames_while([&] { return music->is_crossfading(); }), 36);
}

TEST_F(Stage02Music, AClearMidRiseFallsFromWhereTheLayerStandsOverTheWholeHalfSecond) {
    wave("active");
    // 0.2 of the 0.4 seconds leaves the layer at -32.25 dB, and that is where the fall starts.
    update(0.2);
    wave("complete");
    update(0.25);
    // Half of the fall gives -46.125 dB. A fall at the full ramp's speed of 111 dB a second would
    // already have reached -60 here.
    EXPECT_NEAR(layer()->volume_db(), -32.25 + (-60.0 + 32.25) * 0.5, 1e-9);
    update(0.25);
    EXPECT_DOUBLE_EQ(layer()->volume_db(), -60.0);
    wave("active");
    update(0.4);
    wave("active");  // a new ramp from -4.5 to -4.5: inaudible
    update(0.2);
    EXPECT_DOUBLE_EQ(layer()->volume_db(), -4.5);
}

TEST_F(Stage02Music, BossMusicCrossfadesFromTheTraversalAndEmptiesTheLayer) {
    wave("active");
    update(0.4);
    // update() left the positions alone, so frames are stepped to bring the traversal to a place
    // worth comparing.
    frames(30);
    const int64_t traversal_at = main()->position_frames();
    ASSERT_GT(traversal_at, 0);
    bus->boss_music_pressure_requested.emit(true);
    EXPECT_EQ(mode(), "stage02_boss");
    // The traversal has moved to the transition player, and main() now holds the boss loop.
    EXPECT_EQ(outgoing()->position_frames(), traversal_at) << "the traversal fades out from where it stood";
    EXPECT_EQ(main()->position_frames(), 0) << "the boss loop starts from the top";
    EXPECT_EQ(music->stream_source_path(), MusicManager::STAGE02_BOSS_STREAM_PATH);
    EXPECT_FALSE(layer()->is_playing());
    EXPECT_EQ(layer()->stream(), nullptr);
    EXPECT_TRUE(outgoing()->is_sounding());
    // The boss loop comes in from the silent level while the traversal goes down to it.
    EXPECT_DOUBLE_EQ(main()->volume_db(), -60.0);
    update(0.375);
    // Halfway through the 0.75 seconds both players stand at -30 dB, since both fades are linear
    // in decibels.
    EXPECT_NEAR(main()->volume_db(), -30.0, 1e-9);
    EXPECT_NEAR(outgoing()->volume_db(), -30.0, 1e-9);
    wave("active");
    EXPECT_EQ(layer()->stream(), nullptr) << "no ramp without a pressure stream";
    // This completes the crossfade, after which the outgoing player stops and lets go of its
    // stream.
    update(0.375);
    EXPECT_FALSE(music->is_crossfading());
    EXPECT_DOUBLE_EQ(main()->volume_db(), 0.0);
    EXPECT_FALSE(outgoing()->is_playing());
    EXPECT_EQ(outgoing()->stream(), nullptr);

    const uint64_t generation = main()->play_generation();
    bus->boss_music_pressure_requested.emit(true);
    EXPECT_GT(main()->play_generation(), generation) << "boss on again restarts the boss loop at once";
    EXPECT_FALSE(music->is_crossfading());
}

TEST_F(Stage02Music, BossOnWhileOutOfFocusStartsTheBossLoopHeld) {
    tree->send_notice(Notice::FOCUS_LOST);
    bus->boss_music_pressure_requested.emit(true);
    EXPECT_EQ(mode(), "stage02_boss");
    EXPECT_FALSE(music->is_crossfading()) << "a held player is not playing: an immediate start";
    EXPECT_TRUE(main()->is_stream_paused());
    tree->send_notice(Notice::FOCUS_REGAINED);
    EXPECT_TRUE(main()->is_sounding());
    // The boss loop is at full level as soon as it sounds, with no fade left to run after the
    // return.
    EXPECT_DOUBLE_EQ(main()->volume_db(), 0.0);
}

TEST_F(Stage02Music, ThePhaseDuckHasItsShapeOncePerEngagement) {
    bus->boss_music_pressure_requested.emit(true);
    // The crossfade has to be over first, so that the main player's volume below is the duck's
    // gain and nothing else.
    update(0.75);
    bus->boss_phase_changed.emit(2);
    ASSERT_TRUE(music->is_ducking());
    // Each pair is the time since the duck began and the gain expected then: down to -4 dB in 0.05
    // seconds, held until 1.05, and back to 0 at 1.2. At 1.125, halfway up, it is -2.
    const std::vector<std::pair<double, double>> shape = {
        {0.025, -2.0}, {0.05, -4.0}, {0.5, -4.0}, {1.0, -4.0}, {1.125, -2.0}, {1.2, 0.0}};
    double at = 0.0;
    for (const auto& [t, gain] : shape) {
        // The times count from the start of the duck, while update() takes a length, so only the
        // difference to the last point is passed.
        update(t - at);
        at = t;
        EXPECT_NEAR(music->duck_gain_db(), gain, 1e-9) << t;
        EXPECT_NEAR(main()->volume_db(), gain, 1e-9) << t;
    }
    EXPECT_FALSE(music->is_ducking());

    bus->boss_phase_changed.emit(2);
    EXPECT_FALSE(music->is_ducking()) << "once per engagement";
    bus->boss_music_pressure_requested.emit(false);  // a life lost in the fight
    EXPECT_EQ(mode(), "stage02_traversal");
    bus->boss_phase_changed.emit(2);
    EXPECT_FALSE(music->is_ducking()) << "outside boss mode";
    // Switching the boss music off and on again begins a new engagement, which allows one more
    // duck.
    bus->boss_music_pressure_requested.emit(true);
    update(0.75);
    bus->boss_phase_changed.emit(2);
    EXPECT_TRUE(music->is_ducking()) << "a new engagement ducks again";
}

TEST_F(Stage02Music, ADuckDuringTheBossCrossfadeDeepensTheRisingLoop) {
    bus->boss_music_pressure_requested.emit(true);
    update(0.375);
    bus->boss_phase_changed.emit(2);
    update(0.5);  // crossfade over (0.875 > 0.75), the duck at its floor
    // The crossfade has reached 0 dB and the duck adds its -4, so the two levels are summed in the
    // player's volume.
    EXPECT_NEAR(main()->volume_db(), -4.0, 1e-9);
    bus->boss_music_pressure_requested.emit(true);
    bus->achievement_fanfare_requested.emit("swamp_walk_02", 1);
    bus->boss_phase_changed.emit(2);
    EXPECT_FALSE(music->is_ducking()) << "no duck while the fanfare plays";
}

TEST_F(Stage02Music, BossOffCutsToTheTraversalAtOnceWithASilentLayer) {
    bus->boss_music_pressure_requested.emit(true);
    update(0.75);
    // The boss loop has moved on by now, so the position of 0 below belongs to a newly started
    // traversal.
    frames(20);
    bus->boss_music_pressure_requested.emit(false);
    EXPECT_EQ(mode(), "stage02_traversal");
    EXPECT_FALSE(music->is_crossfading());
    EXPECT_EQ(main()->position_frames(), 0);
    // The boss crossfade had emptied the layer, so it must have been given its stream again to
    // sound here, though at -60 dB.
    EXPECT_TRUE(layer()->is_sounding());
    EXPECT_DOUBLE_EQ(layer()->volume_db(), -60.0);
}

TEST_F(Stage02Music, TheVictoryReprisePlaysOnceAndLeavesSilence) {
    bus->boss_music_pressure_requested.emit(true);
    update(0.75);
    bus->boss_defeated_music_requested.emit();
    EXPECT_EQ(mode(), "stage02_victory");
    EXPECT_TRUE(music->is_crossfading());
    // The reprise does not loop, which is what lets it run out and lead to the finished mode.
    EXPECT_FALSE(main()->stream()->loop());
    update(0.3);
    // Halfway through the 0.6 second crossfade the reprise has risen from -60 to -30 dB.
    EXPECT_NEAR(main()->volume_db(), -30.0, 1e-9);
    const uint64_t generation = main()->play_generation();
    bus->boss_defeated_music_requested.emit();
    // Clearing the wave after the defeat must not disturb the reprise either.
    wave("complete");
    EXPECT_EQ(main()->play_generation(), generation) << "a second defeat is ignored";
    // The 0.3 seconds above were not mixed, so the whole reprise is still to play. These 132
    // frames cover its 2 seconds with a little to spare.
    seconds(2.2);  // the 2 s reprise ends
    EXPECT_EQ(mode(), "stage02_victory_finished");
    EXPECT_FALSE(main()->is_playing());
    EXPECT_EQ(main()->stream(), nullptr);
}

TEST_F(Stage02Music, AReplayAfterTheBossFightStartsAFreshTraversalWithTheSameCopies) {
    // This pointer is only compared, never read through; it identifies the stream copy in use
    // before the boss fight.
    const AudioStream* traversal = main()->stream().get();
    bus->boss_music_pressure_requested.emit(true);
    // The replay comes in the middle of the 0.75 second crossfade, so it has to end the fade as
    // well as change the music.
    update(0.3);
    music->reset_for_replay();
    EXPECT_EQ(mode(), "stage02_traversal");
    EXPECT_FALSE(music->is_crossfading());
    EXPECT_EQ(main()->stream().get(), traversal) << "the copies are made once per visit";
    EXPECT_TRUE(layer()->is_sounding());
    EXPECT_DOUBLE_EQ(layer()->volume_db(), -60.0);

    // Going on to a lane stage ends the visit, and the two extra players and the stage-02 streams
    // go with it.
    ready("blackwater_bonus_run_01");
    EXPECT_EQ(music->pressure_player(), nullptr);
    EXPECT_EQ(music->transition_player(), nullptr);
    EXPECT_FALSE(music->has_stage02_streams());
}

}  // namespace
}  // namespace kel::test
