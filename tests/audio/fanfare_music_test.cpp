// The achievement fanfare, the music deferred behind it, and the stage-01 coda.
#include <gtest/gtest.h>

#include "audio/audio_world.h"
#include "audio/music_world.h"
#include "engine/core/contract.h"
#include "engine/core/log.h"

namespace kel::test {
namespace {

using M = MusicManager;

// Sends fanfare requests over the bus and can replace the fanfare's sound, so that either the
// stream's own end or the 4.2 s cap comes first.
struct Fanfare : MusicWorld {
    void fanfare(const char* stage = "swamp_walk_02", int cycle = 1) {
        bus->achievement_fanfare_requested.emit(stage, cycle);
    }
    // A fanfare file of the given length, served in place of the packaged one.
    void long_fanfare(double seconds) { serve(M::ACHIEVEMENT_FANFARE_STREAM_PATH, wav_bytes(int64_t(seconds * 48000))); }
    // Returns an empty string when nothing is thrown, so a request that is wrongly accepted fails
    // the comparison. Other exceptions pass through to the test.
    std::string sentence_of(const std::function<void()>& fn) {
        try {
            fn();
        } catch (const ContractViolation& e) {
            return e.sentence();
        }
        return "";
    }
};

TEST_F(Fanfare, OncePerStageAndCompletionUntilTheNextReadyOrReplay) {
    boot();
    fanfare();
    EXPECT_EQ(mode(), "achievement_fanfare");
    EXPECT_FALSE(main()->stream()->loop());
    EXPECT_DOUBLE_EQ(main()->volume_db(), 0.0);
    // The generation tells a restart from a fanfare that simply went on: it stays the same for a
    // repeated stage and cycle and grows when the cycle changes to 2.
    const uint64_t generation = main()->play_generation();
    fanfare();
    EXPECT_EQ(main()->play_generation(), generation);
    fanfare("swamp_walk_02", 2);
    EXPECT_GT(main()->play_generation(), generation) << "a second completion restarts it from the top";
    EXPECT_DOUBLE_EQ(music->fanfare_elapsed(), 0.0);

    // The replay also forgets which fanfares were played, so stage and cycle 2, already used
    // above, are accepted again afterwards.
    music->reset_for_replay();
    EXPECT_EQ(mode(), "traverse") << "the replay stops the fanfare and starts the stage's music";
    EXPECT_TRUE(music->deferred_destination().empty());
    fanfare("swamp_walk_02", 2);
    EXPECT_EQ(mode(), "achievement_fanfare");
    ready("mire_crossing_05");  // deferred behind the fanfare, and the keys are cleared
    fanfare("swamp_walk_02", 2);
    EXPECT_DOUBLE_EQ(music->fanfare_elapsed(), 0.0);
    EXPECT_EQ(music->deferred_destination(), "traverse");
}

TEST_F(Fanfare, ALongFanfareStopsAfter4Point2SecondsOfPlayOnItsOwnFrame) {
    make_tree();
    // Served after the tree is made and before the music starts. At 6 s the stream outlasts the
    // cap, so the stop cannot come from the sound's own end.
    long_fanfare(6.0);
    start_music();
    fanfare();
    // 4.2 s at 60 fps is 252 frames. After 251 frames about 4.18 s have passed and the fanfare
    // must still be on.
    frames(251);
    EXPECT_EQ(mode(), "achievement_fanfare");
    frames(1);
    EXPECT_EQ(mode(), "outcome_silent") << "ends on frame 252 at 60 fps";
    EXPECT_FALSE(main()->is_playing());
}

TEST_F(Fanfare, AShortFanfareEndsWithItsStream) {
    boot();
    fanfare();  // the packaged fanfare: 3 s
    // 3.1 s is past the end of the stream but short of the 4.2 s cap, so it is the stream that
    // ends this fanfare.
    seconds(3.1);
    EXPECT_EQ(mode(), "outcome_silent");
    EXPECT_FALSE(main()->is_playing());
}

TEST_F(Fanfare, TheCapCountsOnlyUnheldPlay) {
    make_tree();
    // The test spans 1 + 10 + 3.2 = 14.2 s in all. A 20 s sound cannot run out in that time, even
    // if the held part were counted.
    long_fanfare(20.0);
    start_music();
    fanfare();
    seconds(1.0);
    tree->send_notice(Notice::FOCUS_LOST);
    EXPECT_TRUE(main()->is_stream_paused());
    seconds(10.0);
    EXPECT_EQ(mode(), "achievement_fanfare");
    tree->send_notice(Notice::FOCUS_REGAINED);
    // One second was played before the hold, so 3.2 s or 192 frames remain; after 191 the cap is
    // not yet reached. Counting the ten held seconds would have ended the fanfare during the hold.
    frames(191);
    EXPECT_EQ(mode(), "achievement_fanfare");
    frames(1);
    EXPECT_EQ(mode(), "outcome_silent") << "3.2 s of play after the return";
}

TEST_F(Fanfare, TheNextStagesMusicWaitsForItsEnd) {
    boot();
    ready("swamp_walk_02");
    fanfare();
    EXPECT_NE(music->pressure_player()->stream(), nullptr) << "the layer is stopped, its stream kept";
    EXPECT_FALSE(music->pressure_player()->is_playing());
    ready("blackwater_bonus_run_01");
    EXPECT_EQ(music->deferred_destination(), "blackwater_bonus");
    // A direct request for the music is held back just like the ready was; it neither cuts the
    // fanfare nor changes what waits.
    music->play_bonus_stage_music();
    EXPECT_EQ(music->deferred_destination(), "blackwater_bonus");
    EXPECT_EQ(mode(), "achievement_fanfare");
    seconds(3.1);
    EXPECT_EQ(mode(), "blackwater_bonus");
    EXPECT_TRUE(main()->is_sounding());
    // 48000 / 5 is 9600 frames, or 0.2 s. The 3 s fanfare leaves about 0.1 s of the 3.1 s for the
    // new music; had it run silently behind the fanfare, it would be about 3 s in.
    EXPECT_LT(main()->position_frames(), 48000 / 5) << "from the top";
    EXPECT_TRUE(music->deferred_destination().empty());
}

TEST_F(Fanfare, OnlyTheLastDeferredMusicStarts) {
    boot();
    fanfare();
    ready("swamp_walk_02");
    EXPECT_EQ(music->deferred_destination(), "stage02_traversal");
    // A single destination is kept, so this later stage replaces the stage-02 music that was
    // waiting, and that music is never heard.
    ready("rootway_gauntlet_04");
    music->play_stage04_music();
    seconds(3.1);
    EXPECT_EQ(mode(), "rootway_gauntlet");
}

TEST_F(Fanfare, EndedBeforeTheNextStageItLeavesSilenceUntilThatStageAsks) {
    boot();
    fanfare();
    seconds(3.1);
    EXPECT_EQ(mode(), "outcome_silent");
    // With no fanfare left to wait for, the ready for this stage does not start music by itself;
    // the explicit call below does. The ready for mire_crossing_05 further down needs no such
    // call.
    ready("blackwater_bonus_run_01");
    EXPECT_EQ(mode(), "outcome_silent");
    music->play_bonus_stage_music();
    EXPECT_EQ(mode(), "blackwater_bonus");
    ready("mire_crossing_05");
    EXPECT_EQ(mode(), "traverse");
}

TEST_F(Fanfare, ItCutsTheVictoryReprise) {
    boot();
    ready("swamp_walk_02");
    bus->boss_music_pressure_requested.emit(true);
    bus->boss_defeated_music_requested.emit();
    EXPECT_EQ(mode(), "stage02_victory");
    fanfare();
    // The fanfare ends the crossfade and stops the player used for it, so nothing of the reprise
    // is left to come back when the fanfare is over.
    EXPECT_FALSE(music->is_crossfading());
    EXPECT_FALSE(music->transition_player()->is_playing());
    seconds(3.1);
    EXPECT_EQ(mode(), "outcome_silent");
}

TEST_F(Fanfare, BrokenRequestsAreContracts) {
    boot();
    EXPECT_EQ(sentence_of([&] { fanfare("", 1); }), "Achievement fanfare requires a stage ID");
    EXPECT_EQ(sentence_of([&] { fanfare("swamp_walk_01", 0); }), "Achievement fanfare requires a positive completion cycle");
    // Each coda request breaks one part and keeps the other right, first the cue and then the
    // path, so each check is reached on its own.
    EXPECT_EQ(sentence_of([&] { bus->stage01_completion_coda_requested.emit("music_other", M::CODA_STREAM_PATH); }),
              "Unknown Stage 01 completion coda cue");
    EXPECT_EQ(sentence_of([&] { bus->stage01_completion_coda_requested.emit(M::CODA_CUE_ID, "assets/coda.wav"); }),
              "Stage 01 coda stream path drifted");
    // From here reads of the fanfare's sound fail. The request then both logs the path and throws,
    // and the music that was playing stays in its mode.
    fail_reads_of({M::ACHIEVEMENT_FANFARE_STREAM_PATH});
    LogCapture log;
    EXPECT_EQ(sentence_of([&] { fanfare("swamp_walk_01", 1); }), "Achievement fanfare failed to load");
    EXPECT_TRUE(log.has_error("MUSIC_LOAD_FAIL: assets/audio/music/music_achievement_fanfare.wav"));
    EXPECT_EQ(mode(), "traverse");
}

TEST_F(Fanfare, TheCodaPlaysOncePerClearAndHoldsNothingBack) {
    boot();
    bus->stage01_completion_coda_requested.emit(M::CODA_CUE_ID, M::CODA_STREAM_PATH);
    EXPECT_EQ(mode(), "coda");
    const uint64_t generation = main()->play_generation();
    bus->stage01_completion_coda_requested.emit(M::CODA_CUE_ID, M::CODA_STREAM_PATH);
    // The repeated request is ignored without an error, and the unchanged generation shows that
    // the running coda was not restarted.
    EXPECT_EQ(main()->play_generation(), generation);
    seconds(2.1);
    EXPECT_EQ(mode(), "outcome_silent");

    ready("swamp_walk_01");
    EXPECT_EQ(mode(), "traverse") << "the source path was the coda's";
    bus->stage01_completion_coda_requested.emit(M::CODA_CUE_ID, M::CODA_STREAM_PATH);
    EXPECT_EQ(mode(), "coda") << "a new ready clears the coda flag";
    // Unlike the fanfare, the coda defers nothing: the mode changes on the ready itself, with no
    // time passing in between.
    ready("mire_crossing_05");
    EXPECT_EQ(mode(), "traverse") << "a ready during the coda starts its music at once";
}

}  // namespace
}  // namespace kel::test
