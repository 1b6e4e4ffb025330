// The voice pool: limits, priorities, cooldowns, pool sizes by stage and the lifecycle hold.
#include <gtest/gtest.h>

#include "audio/audio_world.h"
#include "engine/core/log.h"

namespace kel::test {
namespace {

// Tests that need a full pool use the twelve-voice size, so twelve plays of a cue with a limit of
// 12 fill it exactly.
struct VoicePool : AudioWorld {
    // Twelve voices, as stage 01 gives.
    void boot_stage01() {
        boot();
        bus->stage_ready.emit(stage("swamp_walk_01"));
        ASSERT_EQ(sfx->pool_size(), 12);
    }
};

TEST_F(VoicePool, StartsWithEightVoicesAndItsTwoBuses) {
    // No stage is ready yet, so this is the size and the bus setup that the service starts with by
    // itself.
    boot();
    AudioServer& audio = tree->ext<AudioServer>();
    EXPECT_EQ(sfx->pool_size(), 8);
    EXPECT_DOUBLE_EQ(audio.bus_volume_db("SFX"), -3.0);
    EXPECT_DOUBLE_EQ(audio.bus_volume_db("Ambience"), -10.0);
    EXPECT_EQ(sfx->voice(0)->name(), "CombatVoice0");
    EXPECT_EQ(sfx->voice(0)->bus(), "SFX");
    EXPECT_EQ(sfx->ambience_player()->name(), "Stage01Ambience");
    EXPECT_EQ(sfx->ambience_player()->bus(), "Ambience");
}

TEST_F(VoicePool, ACueAtItsVoiceLimitRestartsItsOldestVoice) {
    add_cue(cue_entry("sfx_one", 0.0, 1));
    add_cue(cue_entry("sfx_two", 0.0, 2));
    boot();
    EXPECT_TRUE(sfx->play_cue("sfx_one"));
    // The cue has a limit of one, so this play takes voice 0 again and gives it a new number, 2,
    // instead of using the free voice 1.
    EXPECT_TRUE(sfx->play_cue("sfx_one"));
    EXPECT_EQ(voices()[0], "sfx_one");
    EXPECT_EQ(voices()[1], "") << "the second play restarts the first voice";
    EXPECT_EQ(sequence_of(0), 2);

    EXPECT_TRUE(sfx->play_cue("sfx_two"));  // voice 1, sequence 3
    EXPECT_TRUE(sfx->play_cue("sfx_two"));  // voice 2, sequence 4
    EXPECT_TRUE(sfx->play_cue("sfx_two"));  // at its limit: voice 1 again
    EXPECT_EQ(voices()[1], "sfx_two");
    EXPECT_EQ(voices()[2], "sfx_two");
    EXPECT_EQ(voices()[3], "");
    // The fifth accepted play went to voice 1, whose number 3 was older than the 4 on voice 2.
    // Idle voices were left, so the limit and not the pool size forced the reuse.
    EXPECT_EQ(sequence_of(1), 5);
    EXPECT_EQ(sequence_of(2), 4);
}

TEST_F(VoicePool, AFullPoolStealsOnlyFromStrictlyLowerRanksEarliestFirst) {
    add_cue(cue_entry("sfx_high", 0.0, 12, "high"));
    add_cue(cue_entry("sfx_medium", 0.0, 12, "medium"));
    add_cue(cue_entry("sfx_critical", 0.0, 12, "critical"));
    // A second cue of high rank is needed for the equal-rank check: sfx_high itself is at its
    // limit of 12, so another play of it would restart its own oldest voice and steal nothing.
    add_cue(cue_entry("sfx_high_b", 0.0, 12, "high"));
    add_cue(cue_entry("sfx_state", 0.0, 12, "critical_state"));
    boot_stage01();
    // Fills voices 0 to 11 with the numbers 1 to 12, so voice 0 is the earliest and has to be the
    // first to give way.
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(sfx->play_cue("sfx_high"));
    EXPECT_FALSE(sfx->play_cue("sfx_medium"));
    EXPECT_FALSE(sfx->play_cue("sfx_high_b")) << "an equal rank steals nothing";
    EXPECT_EQ(sfx->play_sequence(), 12) << "a refused play uses no sequence number";
    EXPECT_TRUE(sfx->play_cue("sfx_critical"));
    EXPECT_EQ(voices()[0], "sfx_critical") << "the earliest high play gives way";
    EXPECT_TRUE(sfx->play_cue("sfx_critical"));
    EXPECT_EQ(voices()[1], "sfx_critical");
    // No critical cue takes a voice from another critical one.
    for (int i = 2; i < 12; ++i) ASSERT_TRUE(sfx->play_cue("sfx_critical"));
    EXPECT_FALSE(sfx->play_cue("sfx_state"));
}

TEST_F(VoicePool, TheLowestRankGoesFirstThenTheEarliestOfTheNextRank) {
    add_cue(cue_entry("sfx_high", 0.0, 12, "high"));
    add_cue(cue_entry("sfx_low", 0.0, 12, "low"));
    add_cue(cue_entry("sfx_ambient", 0.0, 12, "ambient"));
    // The two medium cues are separate and limited to one voice each. A second play of the same
    // cue would restart its own voice and would not show which voice is stolen next.
    add_cue(cue_entry("sfx_medium", 0.0, 1, "medium"));
    add_cue(cue_entry("sfx_medium_b", 0.0, 1, "medium"));
    boot_stage01();
    ASSERT_TRUE(sfx->play_cue("sfx_low"));  // voice 0, sequence 1
    // The nine high plays take voices 1 to 9, which places one low play before them and one after.
    // The pool is full once the ambient cue takes voice 11.
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(sfx->play_cue("sfx_high"));
    ASSERT_TRUE(sfx->play_cue("sfx_low"));      // voice 10, sequence 11
    ASSERT_TRUE(sfx->play_cue("sfx_ambient"));  // voice 11, sequence 12
    EXPECT_TRUE(sfx->play_cue("sfx_medium"));
    EXPECT_EQ(voices()[11], "sfx_medium") << "ambient ranks lowest";
    // No ambient voice is left, so the choice falls between the low plays numbered 1 and 11, and
    // the smaller number on voice 0 loses.
    EXPECT_TRUE(sfx->play_cue("sfx_medium_b"));
    EXPECT_EQ(voices()[0], "sfx_medium_b") << "then the earlier of the two low plays";
    EXPECT_EQ(voices()[10], "sfx_low");
}

TEST_F(VoicePool, CriticalTellVoicesAreNeverStolen) {
    add_cue(cue_entry("sfx_tell", 0.0, 12, "critical_tell"));
    add_cue(cue_entry("sfx_critical", 0.0, 12, "critical"));
    add_cue(cue_entry("sfx_odd", 0.0, 12, "whenever"));
    boot_stage01();
    // With every voice on a critical_tell cue, both a critical cue and one of unknown priority are
    // turned away.
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(sfx->play_cue("sfx_tell"));
    EXPECT_FALSE(sfx->play_cue("sfx_critical"));
    EXPECT_FALSE(sfx->play_cue("sfx_odd"));
    // The tell itself at its limit restarts its own oldest voice.
    EXPECT_TRUE(sfx->play_cue("sfx_tell"));
    // The two refusals used no number, so the restart that follows twelve plays is number 13. It
    // lands on voice 0, which held number 1.
    EXPECT_EQ(sequence_of(0), 13);
}

TEST_F(VoicePool, AnUnknownPriorityNeverStealsAndIsStolenFirst) {
    add_cue(cue_entry("sfx_odd", 0.0, 12, "whenever"));
    add_cue(cue_entry("sfx_ambient", 0.0, 12, "ambient"));
    boot_stage01();
    for (int i = 0; i < 11; ++i) ASSERT_TRUE(sfx->play_cue("sfx_ambient"));
    ASSERT_TRUE(sfx->play_cue("sfx_odd"));  // voice 11
    // One play is well below the limit of 12, so this request has to steal. The single voice of
    // its own rank does not count as lower, and the cooldown flag does not help it past the rank
    // check.
    EXPECT_FALSE(sfx->play_cue("sfx_odd", true)) << "rank -1 steals nothing";
    // The stolen voice is the most recent of all twelve, which shows that rank is compared before
    // age.
    EXPECT_TRUE(sfx->play_cue("sfx_ambient"));
    EXPECT_EQ(voices()[11], "sfx_ambient");
}

TEST_F(VoicePool, CooldownsCountWholeMillisecondsAndIgnoreCooldownRestartsThem) {
    // 0.12 s is 120 ms. From the play at 500 the cooldown lasts through 619, when 119 ms have
    // passed, and is over at 620.
    add_cue(cue_entry("sfx_cool", 0.12, 4));
    boot();
    at_msec(500);
    EXPECT_TRUE(sfx->play_cue("sfx_cool")) << "a first play is never in its cooldown";
    at_msec(619);
    EXPECT_FALSE(sfx->play_cue("sfx_cool"));
    at_msec(620);
    EXPECT_TRUE(sfx->play_cue("sfx_cool"));

    at_msec(739);
    // At 739 just 119 ms have passed since 620, so an ordinary play would be refused. The forced
    // one moves the end from 740 to 859, which is why 858 is still refused.
    EXPECT_TRUE(sfx->play_cue("sfx_cool", true)) << "ignoring the cooldown at 739";
    at_msec(858);
    EXPECT_FALSE(sfx->play_cue("sfx_cool")) << "the forced play restarted the cooldown";
    at_msec(859);
    EXPECT_TRUE(sfx->play_cue("sfx_cool"));
    // The clock stays at 859 for the next play, so it could not succeed if the last play were
    // still remembered.
    sfx->reset_for_run();
    EXPECT_TRUE(sfx->play_cue("sfx_cool")) << "a run reset forgets the history";
}

TEST_F(VoicePool, AGainOverrideHoldsForOnePlay) {
    // With a limit of one, the second play returns to voice 0, so the same player shows whether
    // the override was left behind.
    add_cue(cue_entry("sfx_chime", 0.0, 1, "high", -3.0));
    boot();
    ASSERT_TRUE(sfx->play_cue("sfx_chime", false, -17.5));
    EXPECT_DOUBLE_EQ(sfx->voice(0)->volume_db(), -17.5);
    ASSERT_TRUE(sfx->play_cue("sfx_chime"));
    EXPECT_DOUBLE_EQ(sfx->voice(0)->volume_db(), -3.0);
}

// A one-shot whose file carries loop points still plays once: the pool's voices never loop.
TEST_F(VoicePool, ACueWhoseFileLoopsPlaysOnce) {
    add_cue(cue_entry("sfx_looped", 0.0, 1, "high"));
    // Overwrites the plain sound that add_cue just wrote, so it has to come after add_cue. boot
    // does not write this sound again.
    data.write("assets/sfx/sfx_looped.wav", looped_wav_bytes(4800));
    boot();
    AudioServer& audio = tree->ext<AudioServer>();
    ASSERT_TRUE(audio.load("assets/sfx/sfx_looped.wav")->loop());
    ASSERT_TRUE(sfx->play_cue("sfx_looped"));
    audio.advance_frames(4000);
    EXPECT_TRUE(sfx->voice(0)->is_sounding());
    // 4000 and 1600 make 5600 frames, past the 4800 in the file. A voice that followed the file's
    // loop points would still be sounding here.
    audio.advance_frames(1600);
    audio.deliver_end_notices();
    EXPECT_FALSE(sfx->voice(0)->is_sounding());
    EXPECT_TRUE(audio.load("assets/sfx/sfx_looped.wav")->loop()) << "the loaded sound keeps the file's loop";
}

TEST_F(VoicePool, RefusedQuietlyOrWithALoadError) {
    add_cue(cue_entry("sfx_ok"));
    // Goes straight into the manifest and not through add_cue, which would also write the sound.
    base["runtime_events"].push_back(cue_entry("sfx_gone"));  // no file written
    boot();
    // Capturing starts after boot, so the errors checked below come from the plays alone.
    LogCapture log;
    EXPECT_FALSE(sfx->play_cue("sfx_unknown"));
    // The ambience cue is in the stage-01 manifest, yet it is refused as a one-shot, as quietly as
    // an unknown id.
    EXPECT_FALSE(sfx->play_cue("ambience_swamp_soft_loop"));
    EXPECT_TRUE(log.errors().empty());
    EXPECT_FALSE(sfx->play_cue("sfx_gone"));
    EXPECT_TRUE(log.has_error("SFX_LOAD_FAIL assets/sfx/sfx_gone.wav"));
    // A play that fails to load uses no sequence number, like any refused play. The failure is not
    // remembered either: once the file exists, the same cue plays without a new boot.
    EXPECT_EQ(sfx->play_sequence(), 0);
    data.write("assets/sfx/sfx_gone.wav", wav_bytes(4800));
    EXPECT_TRUE(sfx->play_cue("sfx_gone")) << "the next request tries again";
}

TEST_F(VoicePool, TheStagesSizeThePool) {
    add_cue(cue_entry("sfx_a", 0.0, 17));
    boot();
    bus->stage_ready.emit(stage("swamp_walk_02"));
    EXPECT_EQ(sfx->pool_size(), 17);
    EXPECT_EQ(sfx->voice(16)->name(), "CombatVoice16");
    for (int i = 0; i < 17; ++i) ASSERT_TRUE(sfx->play_cue("sfx_a"));
    bus->stage_ready.emit(stage("blackwater_bonus_run_01"));
    EXPECT_EQ(sfx->pool_size(), 17);
    // Taken before the pool shrinks, since index 12 lies outside a pool of twelve.
    AudioStreamPlayer* removed = sfx->voice(12);
    EXPECT_TRUE(removed->is_sounding());
    bus->stage_ready.emit(stage("swamp_walk_01"));
    EXPECT_EQ(sfx->pool_size(), 12);
    EXPECT_FALSE(removed->is_playing());
    // The removed player is stopped at once but only marked for freeing, so the pointer can still
    // be read here. The step below lets the tree free it, and the pointer must not be used after
    // that.
    EXPECT_TRUE(removed->is_freeing());
    EXPECT_TRUE(sfx->voice(11)->is_sounding()) << "voices that stay keep sounding";
    tree->step_frame(1.0 / 60.0);
    EXPECT_EQ(tree->root()->node_at("CombatSFXManager/CombatVoice12"), nullptr);
}

TEST_F(VoicePool, FocusLossAndPauseHoldTheServiceUntilTheFirstReturn) {
    add_cue(cue_entry("sfx_a", 0.5));
    boot();
    ASSERT_TRUE(sfx->play_cue("sfx_a"));
    tree->send_notice(Notice::FOCUS_LOST);
    tree->send_notice(Notice::APP_PAUSED);
    EXPECT_TRUE(sfx->is_suspended());
    // While held, a voice still counts as playing and is merely paused. The return then stops it
    // instead of letting the rest of the sound run on.
    EXPECT_TRUE(sfx->voice(0)->is_playing());
    EXPECT_TRUE(sfx->voice(0)->is_stream_paused());
    EXPECT_FALSE(sfx->play_cue("sfx_a", true)) << "nothing plays while held";
    tree->send_notice(Notice::FOCUS_REGAINED);
    EXPECT_FALSE(sfx->is_suspended()) << "one flag: the first return ends it";
    EXPECT_FALSE(sfx->voice(0)->is_playing()) << "one-shots do not continue";
    EXPECT_FALSE(sfx->voice(0)->is_stream_paused());
    // The clock has not moved since the first play, so the 0.5 s cooldown would refuse this one if
    // the return had not cleared it.
    EXPECT_TRUE(sfx->play_cue("sfx_a")) << "the cooldown was forgotten";
    // Each cause holds the service on its own: the application paused, then resumed.
    tree->send_notice(Notice::APP_PAUSED);
    EXPECT_TRUE(sfx->is_suspended());
    EXPECT_TRUE(sfx->voice(0)->is_stream_paused());
    tree->send_notice(Notice::APP_RESUMED);
    EXPECT_FALSE(sfx->is_suspended());
    EXPECT_FALSE(sfx->voice(0)->is_playing());
}

}  // namespace
}  // namespace kel::test
