// Combat records and stage signals become cues; some once per run; the swamp ambience loops from
// stage 01 on and follows the music mute.
#include <gtest/gtest.h>

#include <algorithm>

#include "actors/enemies/bogroot_matriarch.h"
#include "actors/enemies/enemy_actor.h"
#include "actors/player/player_controller.h"
#include "audio/audio_world.h"
#include "core/combat_event.h"
#include "engine/audio/audio_stream.h"
#include "engine/core/contract.h"

namespace kel::test {
namespace {

// Adds possible targets for combat records and the cues that those records and the stage signals
// ask for. Tests emit on the bus and read played() straight away, without stepping a frame, so the
// service has to react inside the emit.
struct Routing : AudioWorld {
    PlayerController hero;
    EnemyActor enemy{"Hound"};
    BogrootMatriarch boss;  // the real boss: it must not count as a regular enemy

    void SetUp() override {
        // The base SetUp runs first because it sets the data root and the documents that the lines
        // below add to.
        AudioWorld::SetUp();
        for (const char* id : {"sfx_player_jab_swing", "sfx_attack_hit", "sfx_enemy_hurt", "sfx_player_hurt",
                               "sfx_enemy_defeat", "sfx_player_jump_takeoff", "sfx_checkpoint", "sfx_encounter_clear"})
            add_cue(cue_entry(id, 0.0, 17));
        // Unlike the cues above, this one has a long cooldown and a gain of -2 dB, so a completion
        // that ignores both can be told apart from an ordinary play.
        add_cue(cue_entry("sfx_stage_complete", 5.0, 17, "critical_state", -2.0));
        add_cue(cue_entry("ui_guidance_nudge", 1.5, 17, "low"));
        // The landing cue is listed in the stage-01 manifest and not in the base one, yet it has
        // to play after the stage-02 ready that boot_routing sends.
        stage01["runtime_events"].push_back(cue_entry("sfx_player_land_swamp", 0.0, 17));
        data.write("assets/sfx/sfx_player_land_swamp.wav", wav_bytes(480000));
    }

    // Seventeen voices match the limit of 17 given to most cues here, so in these short tests a
    // missing cue means a routing decision and not a full pool.
    void boot_routing() {
        boot();
        bus->stage_ready.emit(stage("swamp_walk_02"));  // 17 voices, no ambience
    }

    // Cue ids of the sounding voices in the order they started.
    std::vector<std::string> played() const {
        // Pool order is not start order once a voice is reused, so each id is paired with its
        // sequence number and the sort goes by that number first.
        std::vector<std::pair<int64_t, std::string>> seq;
        for (int i = 0; i < sfx->pool_size(); ++i)
            if (sfx->voice(i)->is_sounding()) seq.emplace_back(sequence_of(i), voices()[size_t(i)]);
        std::sort(seq.begin(), seq.end());
        std::vector<std::string> out;
        for (auto& [n, id] : seq) out.push_back(id);
        return out;
    }

    // The defaults stand for a record that carries no health and no cue. The target may be null,
    // which is how the case with a vanished target is made.
    void record(CombatEvent::Type type, Node* target, int health_after = 0, const std::string& cue = "") {
        CombatEvent e(type, {}, target);
        e.health_after = health_after;
        e.cue_id = cue;
        bus->combat_event.emit(e);
    }

    // The four records of one accepted hit (a counted defeat adds the fourth).
    void hit(Node* target, int health_after, const std::string& hit_cue, bool defeat = false) {
        // Each record carries just its own part: the accepted hit has the cue and a health of 0,
        // the damage record has the real health. For hit(&enemy, 2, "sfx_attack_hit") the first
        // gives the hit sound and the second, with 2 left, the hurt sound. Choosing the reaction
        // from the first record would see 0 for an enemy that still stands.
        record(CombatEvent::HIT_ACCEPTED, target, 0, hit_cue);
        record(CombatEvent::DAMAGE_APPLIED, target, health_after);
        record(CombatEvent::KNOCKBACK_APPLIED, target);
        if (defeat) record(CombatEvent::ENEMY_DEFEATED, target);
    }
};

// Every case runs in a world of its own, so sounds, cooldowns and sequence numbers from one case
// cannot show up in the next.
TEST_F(Routing, CombatRecordsPlayTheirCues) {
    struct Case {
        const char* what;
        std::function<void(Routing&)> records;
        std::vector<std::string> cues;
    };
    // The cases pin how the reaction depends on the target. An enemy left at 0 gets its defeat cue
    // in place of the hurt cue, the hero gets the hurt cue even at 0, and the boss at 6 gets
    // neither, just the sound of the hit itself.
    const std::vector<Case> cases = {
        {"a swing", [](Routing& w) { w.record(CombatEvent::ATTACK_STARTED, nullptr, 5, "sfx_player_jab_swing"); },
         {"sfx_player_jab_swing"}},
        {"an attack without a swing cue", [](Routing& w) { w.record(CombatEvent::ATTACK_STARTED, nullptr, 5); }, {}},
        {"a jab that leaves the enemy standing", [](Routing& w) { w.hit(&w.enemy, 2, "sfx_attack_hit"); },
         {"sfx_attack_hit", "sfx_enemy_hurt"}},
        {"a lethal jab", [](Routing& w) { w.hit(&w.enemy, 0, "sfx_attack_hit", true); },
         {"sfx_attack_hit", "sfx_enemy_defeat"}},
        {"an enemy attack on the hero, whatever the health after",
         [](Routing& w) { w.hit(&w.hero, 0, "sfx_attack_hit"); }, {"sfx_attack_hit", "sfx_player_hurt"}},
        {"a body contact on the hero", [](Routing& w) { w.hit(&w.hero, 3, ""); }, {"sfx_player_hurt"}},
        {"a hit on the boss", [](Routing& w) { w.hit(&w.boss, 6, "sfx_attack_hit"); }, {"sfx_attack_hit"}},
        {"a record whose target is gone", [](Routing& w) { w.record(CombatEvent::DAMAGE_APPLIED, nullptr, 3); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is abstract until TestBody is defined; the empty body lets the loop
        // construct one by hand.
        struct World : Routing {
            void TestBody() override {}
        } w;
        // GoogleTest calls SetUp and TearDown for the running test's own fixture, not for an
        // object made here, so the loop calls both. The check between them is an EXPECT, which
        // lets a failing case still reach TearDown.
        w.SetUp();
        w.boot_routing();
        c.records(w);
        EXPECT_EQ(w.played(), c.cues);
        w.TearDown();
    }
}

TEST_F(Routing, HeroMovementSignalsPlayTheirCues) {
    boot_routing();
    bus->player_jump_accepted.emit();
    bus->player_landed.emit();
    EXPECT_EQ(played(), (std::vector<std::string>{"sfx_player_jump_takeoff", "sfx_player_land_swamp"}));
}

// The clock stands still throughout, so a repeat is told from a new beat by what the signal
// carries and not by time.
TEST_F(Routing, StageSignalsSoundOncePerRunUntilTheRunResets) {
    boot_routing();
    bus->checkpoint_activated.emit("homeward", Vector2i{2600, 704});
    bus->checkpoint_activated.emit("homeward", Vector2i{2600, 704});
    // The same name at another position counts as a different checkpoint, which is why two
    // checkpoint sounds are expected from three signals.
    bus->checkpoint_activated.emit("homeward", Vector2i{5040, 704});
    bus->encounter_cleared.emit("swamp_walk_02__hound_relay_01", 100);
    bus->encounter_cleared.emit("swamp_walk_02__hound_relay_01", 100);
    bus->spore_vent_tell_started.emit("spore_vent_01", 1);
    // The second argument is part of what makes a tell new: 1 and then 2 both sound, the repeated
    // 2 does not. Both sounds fall in the same millisecond although the cue has a 0.12 s cooldown,
    // and together they fill its limit of two voices.
    bus->spore_vent_tell_started.emit("spore_vent_01", 2);
    bus->spore_vent_tell_started.emit("spore_vent_01", 2);
    EXPECT_EQ(played(), (std::vector<std::string>{"sfx_checkpoint", "sfx_checkpoint", "sfx_encounter_clear",
                                                  "sfx_boss_mire_mark", "sfx_boss_mire_mark"}));
    // The reset both forgets the spent beats and stops the voices. Without the stop, the five
    // earlier sounds would still be listed ahead of the two new ones.
    sfx->reset_for_run();
    bus->checkpoint_activated.emit("homeward", Vector2i{2600, 704});
    bus->encounter_cleared.emit("swamp_walk_02__hound_relay_01", 100);
    EXPECT_EQ(played(), (std::vector<std::string>{"sfx_checkpoint", "sfx_encounter_clear"}));
}

TEST_F(Routing, GuidanceKeepsItsCooldownAndARefusedBeatStaysSpent) {
    boot_routing();
    at_msec(1000);
    bus->guidance_revealed.emit("hound_relay");
    at_msec(1500);
    bus->guidance_revealed.emit("homeward_checkpoint");  // inside the 1.5 s cooldown: refused
    at_msec(4000);
    // At 4000 the cooldown that began at 1000 ended long ago, at 2500, so silence here can come
    // just from the beat having been spent by the refused attempt. The next line repeats a beat
    // that was spent by actually playing.
    bus->guidance_revealed.emit("homeward_checkpoint");
    bus->guidance_revealed.emit("hound_relay");
    EXPECT_EQ(played(), (std::vector<std::string>{"ui_guidance_nudge"}));
}

TEST_F(Routing, StageCompletionAccentsAtItsOwnGainEvenInItsCooldown) {
    boot_routing();
    // The clock does not move after this play, so the first completion arrives 0 ms into the
    // cooldown and must still sound. The second completion of the same stage adds nothing, which
    // leaves two sounds: this one and the accent.
    ASSERT_TRUE(sfx->play_cue("sfx_stage_complete"));  // starts the 5 s cooldown
    bus->stage_completed.emit("blackwater_bonus_run_01", 1000, 40.0);
    bus->stage_completed.emit("blackwater_bonus_run_01", 1200, 38.0);
    EXPECT_EQ(played(), (std::vector<std::string>{"sfx_stage_complete", "sfx_stage_complete"}));
    // The accent is the voice with the highest sequence number. Its gain has to be the -17.5 dB of
    // the completion route, not the -2 dB in the cue's entry.
    int newest = 0;
    for (int i = 0; i < sfx->pool_size(); ++i)
        if (sequence_of(i) > sequence_of(newest)) newest = i;
    EXPECT_DOUBLE_EQ(sfx->voice(newest)->volume_db(), -17.5);
}

TEST_F(Routing, ACheckpointDuringTheHoldIsSilentForTheRestOfTheRun) {
    boot_routing();
    sfx->suspend_for_lifecycle();
    // The signal arrives while the service is held, so it makes no sound but still spends the
    // checkpoint; the same signal after the resume is therefore ignored.
    bus->checkpoint_activated.emit("homeward", Vector2i{2600, 704});
    sfx->resume_from_lifecycle();
    bus->checkpoint_activated.emit("homeward", Vector2i{2600, 704});
    EXPECT_TRUE(played().empty());
}

// loop() goes through sfx, so it can be called after boot and not before.
struct Ambience : Routing {
    AudioStreamPlayer* loop() const { return sfx->ambience_player(); }
};

TEST_F(Ambience, StartsWithStageOneAndRunsUnbrokenThroughResetsAndLaterStages) {
    boot();
    EXPECT_FALSE(loop()->is_playing());
    bus->stage_ready.emit(stage("swamp_walk_01"));
    ASSERT_TRUE(loop()->is_sounding());
    const auto& s = loop()->stream();
    EXPECT_TRUE(s->loop());
    EXPECT_EQ(s->loop_begin(), 0);
    EXPECT_EQ(s->loop_end(), 480000);
    EXPECT_DOUBLE_EQ(loop()->volume_db(), -4.0);
    // Loading the sound again and comparing shows that the loop points were set on the player's
    // own copy and did not leak into what load returns to other users.
    auto loaded = tree->ext<AudioServer>().load("assets/sfx/ambience_swamp_soft_loop.wav");
    EXPECT_NE(s.get(), loaded.get()) << "the loop plays a copy";
    EXPECT_FALSE(loaded->loop()) << "the loaded sound keeps no loop";

    // A restarted loop would also be sounding, so the generation is compared as well: an unchanged
    // number shows that neither the reset nor the later readies started it again.
    const uint64_t generation = loop()->play_generation();
    sfx->reset_for_run();
    bus->stage_ready.emit(stage("swamp_walk_02"));
    bus->stage_ready.emit(stage("swamp_walk_01"));  // a retry or a return
    EXPECT_TRUE(loop()->is_sounding());
    EXPECT_EQ(loop()->play_generation(), generation);
}

TEST_F(Ambience, FollowsTheMusicMuteWhileEffectsStayAudible) {
    boot();
    AudioServer& audio = tree->ext<AudioServer>();
    // The mute reaches the ambience through its own bus. Effects run on another bus, so a play
    // during the mute is still accepted.
    bus->music_is_muted_changed.emit(true);
    EXPECT_TRUE(audio.is_bus_muted("Ambience"));
    EXPECT_FALSE(audio.is_bus_muted("SFX"));
    EXPECT_TRUE(sfx->play_cue("sfx_attack_hit"));
    bus->music_is_muted_changed.emit(false);
    EXPECT_FALSE(audio.is_bus_muted("Ambience"));
}

TEST_F(Ambience, HoldsWithTheServiceAndStartsOnlyFromAStageOneReady) {
    boot();
    bus->stage_ready.emit(stage("swamp_walk_01"));
    sfx->suspend_for_lifecycle();
    EXPECT_TRUE(loop()->is_stream_paused());
    sfx->resume_from_lifecycle();
    EXPECT_TRUE(loop()->is_sounding());

    // A second world is needed because the ambience of the first is already running. Its SetUp
    // points the process-wide clock and data root at its own, so the outer world is not driven any
    // further from here.
    struct World : Ambience {
        void TestBody() override {}
    } w;
    w.SetUp();
    w.boot();
    w.sfx->suspend_for_lifecycle();
    // A ready during the hold is dropped, not remembered: the resume starts nothing, and the
    // ambience waits for another stage-01 ready.
    w.bus->stage_ready.emit(stage("swamp_walk_01"));
    w.sfx->resume_from_lifecycle();
    EXPECT_FALSE(w.loop()->is_sounding()) << "no ambience from a ready during the hold";
    w.bus->stage_ready.emit(stage("swamp_walk_01"));
    EXPECT_TRUE(w.loop()->is_sounding());
    w.TearDown();
}

TEST_F(Ambience, AStageOneWithoutItsAmbienceCueIsABrokenContract) {
    // Index 0 is the ambience cue, because AudioWorld puts it there and Routing appends the
    // landing cue behind it. It must go before boot writes the files. The boot itself succeeds;
    // the violation comes out of the emit of the stage-01 ready.
    stage01["runtime_events"].erase(0);
    boot();
    EXPECT_THROW(bus->stage_ready.emit(stage("swamp_walk_01")), ContractViolation);
}

}  // namespace
}  // namespace kel::test
