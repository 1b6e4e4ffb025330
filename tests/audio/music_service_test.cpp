// The music service: start-up, the modes chosen by stage_ready and the lane calls, volume and
// mute, the lifecycle blockers, the replay, failed streams, and loops that join without a jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "audio/music_world.h"
#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/io/packaged_data.h"

namespace kel::test {
namespace {

using M = MusicManager;

TEST_F(MusicWorld, StartsOnTheTraverseLoopAndStageOneKeepsItRunning) {
    boot();
    EXPECT_EQ(mode(), "traverse");
    EXPECT_EQ(main()->name(), "Phase02TraverseMusic");
    EXPECT_EQ(main()->bus(), "Music");
    EXPECT_TRUE(main()->is_sounding());
    EXPECT_DOUBLE_EQ(bus_db(), -8.0);
    EXPECT_FALSE(tree->ext<AudioServer>().is_bus_muted("Music"));
    const auto& s = main()->stream();
    EXPECT_TRUE(s->loop());
    EXPECT_EQ(s->loop_begin(), 0);
    // At 48000 frames a second this loop lasts 10 seconds.
    EXPECT_EQ(s->loop_end(), 480000);
    EXPECT_EQ(music->active_stage_id(), "swamp_walk_01");

    // The play generation goes up with each start of the player, so an equal value later proves
    // that no restart happened in between, which the mode alone could not show.
    const uint64_t generation = main()->play_generation();
    frames(30);
    ready("swamp_walk_01");
    ready("mire_crossing_05");
    EXPECT_EQ(main()->play_generation(), generation) << "the traverse loop runs on unbroken";
    EXPECT_GT(main()->position_frames(), 0);
}

TEST_F(MusicWorld, StageFiveAfterStageTwoStartsTheTraverseAndFreesTheStageTwoPlayers) {
    boot();
    ready("swamp_walk_02");
    EXPECT_EQ(mode(), "stage02_traversal");
    // The pointer is kept because pressure_player() is null after the change of stage. It is asked
    // is_freeing() below before another frame is stepped, while the player still exists.
    AudioStreamPlayer* layer = music->pressure_player();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(music->transition_player(), nullptr);
    EXPECT_TRUE(layer->is_sounding());
    // The layer already sounds at the start, only at -60 dB, so a later rise needs just a volume
    // change and no new start.
    EXPECT_DOUBLE_EQ(layer->volume_db(), -60.0);
    // These frames move the traversal off its first frame, so the position of 0 below can only
    // come from a fresh start.
    frames(10);
    ready("mire_crossing_05");
    EXPECT_EQ(mode(), "traverse");
    EXPECT_EQ(main()->position_frames(), 0) << "from the top";
    EXPECT_EQ(music->pressure_player(), nullptr);
    EXPECT_EQ(music->transition_player(), nullptr);
    EXPECT_TRUE(layer->is_freeing());
    EXPECT_FALSE(music->has_stage02_streams());
}

TEST_F(MusicWorld, LaneStagesWaitForTheirDirectorsCallAndEachCallRestartsTheLoop) {
    boot();
    const uint64_t generation = main()->play_generation();
    ready("blackwater_bonus_run_01");
    // A lane stage becoming ready leaves the running loop alone; the music changes with the play
    // call that follows.
    EXPECT_EQ(mode(), "traverse");
    EXPECT_EQ(main()->play_generation(), generation) << "stage_ready starts no lane music";
    music->play_bonus_stage_music();
    EXPECT_EQ(mode(), "blackwater_bonus");
    EXPECT_EQ(music->stream_source_path(), M::BONUS_STREAM_PATH);
    // 2304000 frames at 48000 a second are 48 seconds.
    EXPECT_EQ(main()->stream()->loop_end(), 2304000);
    const uint64_t bonus = main()->play_generation();
    // Ten frames move the bonus loop forward, so that the second call has a position to send back
    // to 0.
    frames(10);
    music->play_bonus_stage_music();
    EXPECT_GT(main()->play_generation(), bonus);
    EXPECT_EQ(main()->position_frames(), 0);

    ready("rootway_gauntlet_04");
    // Both lanes share one stream file, so the mode and the active stage id are what tell them
    // apart here.
    music->play_stage04_music();
    EXPECT_EQ(mode(), "rootway_gauntlet");
    EXPECT_EQ(music->stream_source_path(), M::BONUS_STREAM_PATH);
    EXPECT_EQ(music->active_stage_id(), "rootway_gauntlet_04");
}

TEST_F(MusicWorld, VolumeRequestsAreClampedAppliedAndAnnounced) {
    boot();
    // Each pair holds the asked and the applied level. The range is -40 to 0 dB with both ends
    // allowed: -55 becomes -40, 3 becomes 0, and -40 stays as it is.
    const std::vector<std::pair<double, double>> cases = {{-55.0, -40.0}, {3.0, 0.0}, {-12.0, -12.0}, {-40.0, -40.0}};
    for (const auto& [asked, applied] : cases) {
        bus->music_volume_requested.emit(asked);
        EXPECT_DOUBLE_EQ(music->get_volume_db(), applied) << asked;
        EXPECT_DOUBLE_EQ(bus_db(), applied) << asked;
        EXPECT_DOUBLE_EQ(volume_announcements.back(), applied) << asked;
    }
    // Four requests give four announcements, which also shows that booting announces no volume.
    EXPECT_EQ(volume_announcements.size(), cases.size());
}

TEST_F(MusicWorld, TwoMuteRequestsLeaveTheMusicUnmutedAndAnnounceEach) {
    boot();
    bus->music_mute_requested.emit();
    EXPECT_TRUE(music->is_muted());
    EXPECT_TRUE(tree->ext<AudioServer>().is_bus_muted("Music"));
    bus->music_mute_requested.emit();
    EXPECT_FALSE(music->is_muted());
    EXPECT_FALSE(tree->ext<AudioServer>().is_bus_muted("Music"));
    EXPECT_EQ(mute_announcements, (std::vector<bool>{true, false}));
    // The music is unmuted already, so this call changes nothing and still adds a third
    // announcement.
    music->set_muted(false);
    EXPECT_EQ(mute_announcements.size(), 3u) << "announced whether it changed or not";
}

TEST_F(MusicWorld, BlockersAreCountedApartAndHoldTheBusAtSilence) {
    boot();
    // Losing focus and pausing the app are two separate causes. Each loss and each return asks
    // once for the inputs to be released, so the count goes 1, 2, 3, 4 over the four notices.
    tree->send_notice(Notice::FOCUS_LOST);
    EXPECT_EQ(releases, 1);
    EXPECT_DOUBLE_EQ(bus_db(), -60.0);
    EXPECT_TRUE(main()->is_stream_paused());
    tree->send_notice(Notice::APP_PAUSED);
    EXPECT_EQ(releases, 2);

    bus->music_volume_requested.emit(-12.0);
    EXPECT_DOUBLE_EQ(volume_announcements.back(), -12.0);
    EXPECT_DOUBLE_EQ(bus_db(), -60.0) << "a request while held is only recorded";

    // Focus is back but the app is still paused, so one cause remains and the player stays paused.
    tree->send_notice(Notice::FOCUS_REGAINED);
    EXPECT_EQ(releases, 3);
    EXPECT_TRUE(music->is_held());
    EXPECT_TRUE(main()->is_stream_paused());
    // The focus cause went with the notice above, so lifting it again must neither ask for a
    // release nor touch the remaining cause.
    music->resume_from_lifecycle(M::CAUSE_FOCUS);
    EXPECT_EQ(releases, 3) << "a cause not held changes nothing";

    tree->send_notice(Notice::APP_RESUMED);
    EXPECT_EQ(releases, 4);
    EXPECT_FALSE(music->is_held());
    // The -12 dB recorded while the music was held reaches the bus only now, when the last cause
    // has gone.
    EXPECT_DOUBLE_EQ(bus_db(), -12.0);
    EXPECT_TRUE(main()->is_sounding());
}

TEST_F(MusicWorld, StageTwoReadyWhileOutOfFocusSetsUpHeldAndSoundsOnReturn) {
    boot();
    tree->send_notice(Notice::FOCUS_LOST);
    ready("swamp_walk_02");
    EXPECT_EQ(mode(), "stage02_traversal");
    // A paused player still counts as playing; is_sounding() is the check that tells the two
    // states apart.
    EXPECT_TRUE(main()->is_playing());
    EXPECT_TRUE(main()->is_stream_paused());
    EXPECT_TRUE(music->pressure_player()->is_stream_paused());
    tree->send_notice(Notice::FOCUS_REGAINED);
    EXPECT_TRUE(main()->is_sounding());
    EXPECT_TRUE(music->pressure_player()->is_sounding());
}

TEST_F(MusicWorld, ReplayRestartsTheActiveStagesMusicFromTheTop) {
    boot();
    // The loop has to be past its first frame, or the position of 0 after the replay would prove
    // nothing.
    frames(20);
    const uint64_t generation = main()->play_generation();
    music->reset_for_replay();
    EXPECT_EQ(mode(), "traverse");
    EXPECT_GT(main()->play_generation(), generation);
    EXPECT_EQ(main()->position_frames(), 0);

    ready("blackwater_bonus_run_01");
    // The lane music must be started by its own call, because ready() alone would leave the
    // traverse loop on.
    music->play_bonus_stage_music();
    music->reset_for_replay();
    EXPECT_EQ(mode(), "blackwater_bonus");

    ready("swamp_walk_02");
    frames(10);
    music->reset_for_replay();
    EXPECT_EQ(mode(), "stage02_traversal");
    EXPECT_EQ(main()->position_frames(), 0);
    // The replay also puts the pressure layer back at its silent level.
    EXPECT_DOUBLE_EQ(music->pressure_player()->volume_db(), -60.0);
}

TEST_F(MusicWorld, AMissingTraverseLoopIsReportedAndTriedAgainOnlyByAReplay) {
    // The tree and the service are made in two steps, so that the failing reader is in place
    // before the service first loads the traverse loop.
    make_tree();
    fail_reads_of({M::TRAVERSE_STREAM_PATH});
    LogCapture log;
    start_music();
    EXPECT_TRUE(log.has_error("MUSIC_LOAD_FAIL: assets/audio/music/traverse_base_loop.wav"));
    // The mode is set even though the loop could not be loaded, so the mode alone does not tell
    // whether anything plays.
    EXPECT_EQ(mode(), "traverse");
    EXPECT_FALSE(main()->is_playing());
    // The start-up error is cleared, so the next check sees only what ready() reports.
    log.clear();
    ready("swamp_walk_01");
    EXPECT_TRUE(log.errors().empty()) << "its source path is the traverse path already";
    music->reset_for_replay();
    EXPECT_TRUE(log.has_error("MUSIC_LOAD_FAIL: assets/audio/music/traverse_base_loop.wav"));

    // A missing lane loop is a broken contract.
    fail_reads_of({M::BONUS_STREAM_PATH});
    // A contract violation arrives as an exception; ADD_FAILURE is reached only if the call
    // returns normally.
    try {
        music->play_bonus_stage_music();
        ADD_FAILURE() << "no contract";
    } catch (const ContractViolation& e) {
        EXPECT_EQ(e.sentence(), "Blackwater bonus music failed to load");
    }
}

TEST_F(MusicWorld, AFailedTraverseStartLeavesWhatPlayedPlaying) {
    boot();
    ready("blackwater_bonus_run_01");
    music->play_bonus_stage_music();
    // The loop was read without trouble at boot, so the error below shows that this start reads
    // the file again.
    fail_reads_of({M::TRAVERSE_STREAM_PATH});
    LogCapture log;
    ready("mire_crossing_05");
    EXPECT_TRUE(log.has_error("MUSIC_LOAD_FAIL: assets/audio/music/traverse_base_loop.wav"));
    EXPECT_EQ(mode(), "blackwater_bonus");
    EXPECT_TRUE(main()->is_sounding());
}

// Each packaged loop ends on the frame its mode loops at (the lane loop too, at 2304000), and its
// last frame flows into its first with a step no larger than the steps around the seam: a click there
// stands out from its neighbourhood even when it is small beside the loop's loudest steps.
TEST(MusicLoops, EveryLoopJoinsAtItsLoopPointWithoutAJump) {
    // This is a plain TEST without the fixture, so it resets the process state itself, before and
    // after.
    reset_process_state();
    SceneTree t;
    AudioServer& audio = t.ext<AudioServer>();
    const std::vector<std::pair<const char*, int64_t>> loops = {
        {M::TRAVERSE_STREAM_PATH, M::LOOP_END_FRAMES},
        {M::BONUS_STREAM_PATH, M::BONUS_LOOP_END_FRAMES},
        {M::STAGE02_TRAVERSAL_STREAM_PATH, M::STAGE02_LOOP_END_FRAMES},
        {M::STAGE02_PRESSURE_STREAM_PATH, M::STAGE02_LOOP_END_FRAMES},
        {M::STAGE02_BOSS_STREAM_PATH, M::STAGE02_LOOP_END_FRAMES},
        {"assets/audio/stage01/ambience_swamp_soft_loop.wav", 480000},
    };
    for (const auto& [path, end] : loops) {
        SCOPED_TRACE(path);
        const auto stream = audio.load(path);
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->sample_rate(), 48000);
        EXPECT_EQ(stream->channels(), 1);
        // The samples near the end are indexed from this length below, so a mismatch has to stop
        // the test here.
        ASSERT_EQ(stream->frame_count(), end) << "the loop end is the file's last frame";
        const AudioSampleData& d = *stream->samples();
        // With one channel there is one sample per frame, so the sample count equals the frame
        // count.
        ASSERT_EQ(int64_t(d.pcm.size()), end);
        // The size of the change from sample i - 1 to sample i, so i must be at least 1. The
        // samples are widened to int because the difference of two 16-bit values can exceed 16
        // bits.
        auto step = [&](int64_t i) { return std::abs(int(d.pcm[size_t(i)]) - int(d.pcm[size_t(i - 1)])); };
        // The steps within 17 frames (a third of a millisecond) either side of the seam, leaving out the
        // two that touch its frames, so that a spike on the first or last frame shows too.
        int around = 0;
        // Starting at k = 2 skips step(1), which touches frame 0, and step(end - 1), which touches
        // the last frame. For 480000 frames the first pair is step(2) and step(479998).
        for (int64_t k = 2; k <= 17; ++k) around = std::max({around, step(k), step(end - k)});
        // Digital silence around the seam would give 0 and leave no measure to hold the join
        // against.
        EXPECT_GT(around, 0);
        // The seam is the step from the last frame back to frame 0, which no call of step()
        // covers.
        EXPECT_LE(std::abs(int(d.pcm[0]) - int(d.pcm[size_t(end - 1)])), around);
    }
    reset_process_state();
}

}  // namespace
}  // namespace kel::test
