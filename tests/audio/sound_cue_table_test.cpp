// The cue files load into one table, and every broken rule of the four files stops the load with
// its own sentence.
#include <gtest/gtest.h>

#include <functional>

#include "audio/audio_world.h"
#include "audio/sound_cue_table.h"
#include "engine/audio/audio_stream.h"
#include "engine/core/contract.h"

namespace kel::test {
namespace {

struct CueTable : AudioWorld {
    SoundCueTable table;

    void load(bool development_build = true) {
        write_files();
        SceneTree t;
        AudioServer& audio = t.ext<AudioServer>();
        table.load([&audio](const std::string& p) { return audio.load(p) != nullptr; }, development_build);
    }

    std::string sentence_of_load(bool development_build = true) {
        try {
            load(development_build);
        } catch (const ContractViolation& e) {
            return e.sentence();
        }
        return "";
    }
};

TEST_F(CueTable, MergesTheFourFilesInOrderKeepingUnreadKeys) {
    Json swing = cue_entry("sfx_player_jab_swing");
    swing["note"] = "carried along";
    add_cue(swing);
    add_cue(cue_entry("sfx_attack_hit"));
    load();
    EXPECT_EQ(table.cue_ids(), (std::vector<std::string>{"sfx_player_jab_swing", "sfx_attack_hit",
                                                         "ambience_swamp_soft_loop", "sfx_boss_mire_mark"}));
    ASSERT_TRUE(table.has("sfx_player_jab_swing"));
    EXPECT_EQ(table.entry("sfx_player_jab_swing")->get("note", Value()).as_text(), "carried along");
    EXPECT_FALSE(table.has("sfx_nowhere"));
}

TEST_F(CueTable, EachBrokenRuleStopsTheLoadWithItsSentence) {
    struct Case {
        const char* what;
        std::function<void(CueTable&)> damage;
        std::string sentence;
    };
    const std::vector<Case> cases = {
        {"an id in both SFX manifests",
         [](CueTable& w) {
             w.add_cue(cue_entry("sfx_attack_hit"));
             w.stage01["runtime_events"].push_back(cue_entry("sfx_attack_hit"));
         },
         "Duplicate typed audio cue id: sfx_attack_hit"},
        {"an id twice in the base manifest",
         [](CueTable& w) {
             w.add_cue(cue_entry("sfx_attack_hit"));
             w.add_cue(cue_entry("sfx_attack_hit"));
         },
         "Duplicate typed audio cue id: sfx_attack_hit"},
        {"a base manifest that is no JSON object",
         [](CueTable& w) { w.base = Json::array(); },
         "SFX manifest failed to parse: content/combat_sfx.cues.v1.json"},
        {"an id in the base manifest and the stage-02 contract",
         [](CueTable& w) { w.add_cue(cue_entry("sfx_boss_mire_mark")); },
         "Stage 02 cue is missing or duplicated: sfx_boss_mire_mark"},
        {"an asset record more than the contract's entries",
         [](CueTable& w) {
             w.add_stage02_cue(cue_entry("sfx_boss_defeat"));
             w.contract["sfx_runtime_events"].erase(1);
         },
         "Stage 02 cue contract and asset manifest must cover the same SFX set"},
        {"a contract entry without an asset record",
         [](CueTable& w) { w.contract["sfx_runtime_events"][0]["cue_id"] = "sfx_boss_elsewhere"; },
         "Stage 02 cue is missing or duplicated: sfx_boss_elsewhere"},
        {"a contract file other than the record's path",
         [](CueTable& w) { w.contract["sfx_runtime_events"][0]["file"] = "assets/audio/stage02/other.wav"; },
         "Stage 02 cue contract disagrees with generated asset manifest: sfx_boss_mire_mark"},
        {"a contract digest other than the record's",
         [](CueTable& w) { w.contract["sfx_runtime_events"][0]["sha256"] = std::string(64, 'a'); },
         "Stage 02 cue contract disagrees with generated asset manifest: sfx_boss_mire_mark"},
        {"a voice limit of 0.5, which truncates to 0",
         [](CueTable& w) { w.contract["sfx_runtime_events"][0]["voice_limit"] = 0.5; },
         "Stage 02 cue runtime metadata is invalid: sfx_boss_mire_mark"},
        {"a negative cooldown",
         [](CueTable& w) { w.contract["sfx_runtime_events"][0]["cooldown_seconds"] = -0.1; },
         "Stage 02 cue runtime metadata is invalid: sfx_boss_mire_mark"},
        {"a priority outside the ten names",
         [](CueTable& w) { w.contract["sfx_runtime_events"][0]["priority"] = "urgent"; },
         "Stage 02 cue runtime metadata is invalid: sfx_boss_mire_mark"},
        {"a stage-02 sound that is not there",
         [](CueTable& w) { w.data.write("assets/audio/stage02/sfx_boss_mire_mark.wav", "not a wav"); },
         "Stage 02 SFX missing: assets/audio/stage02/sfx_boss_mire_mark.wav"},
        {"a stage-02 sound whose bytes changed",
         [](CueTable& w) { w.data.write("assets/audio/stage02/sfx_boss_mire_mark.wav", wav_bytes(4800, 100)); },
         "Stage 02 SFX bytes drifted: sfx_boss_mire_mark"},
        {"an expected peak of 21",
         [](CueTable& w) { w.contract["mix"]["voice_budget"]["expected_peak"] = 21; },
         "Stage 02 runtime voice constants drifted from the typed audio contract"},
        {"a budget without its crossfade voices",
         [](CueTable& w) { w.contract["mix"]["voice_budget"].erase("new_package_music_during_crossfade_max"); },
         "Stage 02 runtime voice constants drifted from the typed audio contract"},
        {"an unparseable asset manifest",
         [](CueTable& w) { w.manifest = Json("text"); },
         "Stage 02 audio asset manifest failed to parse"},
        {"an unparseable contract",
         [](CueTable& w) { w.contract = Json::array(); },
         "Stage 02 typed audio cue contract failed to parse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        struct World : CueTable {
            void TestBody() override {}
        } w;
        w.SetUp();
        c.damage(w);
        EXPECT_EQ(w.sentence_of_load(), c.sentence);
        w.TearDown();
    }
}

TEST_F(CueTable, DriftedStage02BytesLoadOutsideADevelopmentBuild) {
    load();  // writes the files with their digests
    data.write("assets/audio/stage02/sfx_boss_mire_mark.wav", wav_bytes(4800, 100));
    SoundCueTable release;
    SceneTree t;
    AudioServer& audio = t.ext<AudioServer>();
    EXPECT_TRUE(release.load([&audio](const std::string& p) { return audio.load(p) != nullptr; }, false));
    EXPECT_TRUE(release.has("sfx_boss_mire_mark"));
}

TEST_F(CueTable, PlayedFieldsAreTruncatedAndUnknownBasePrioritiesLoad) {
    contract["sfx_runtime_events"][0]["voice_limit"] = 1.9;
    add_cue(cue_entry("sfx_odd", 0.0995, 2, "whenever"));
    load();
    const auto mark = SoundCueTable::read_cue("sfx_boss_mire_mark", *table.entry("sfx_boss_mire_mark"));
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->voice_limit, 1);
    EXPECT_EQ(mark->cooldown_msec, 120);
    const auto odd = SoundCueTable::read_cue("sfx_odd", *table.entry("sfx_odd"));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->cooldown_msec, 99);
    EXPECT_EQ(SoundCueTable::priority_rank(odd->priority), -1);
}

TEST(CuePriorities, RanksOfTheTenNamesAndOfAnythingElse) {
    const std::vector<std::pair<const char*, int>> ranks = {
        {"ambient", 0},          {"low", 100},           {"medium", 200},           {"medium_high", 250},
        {"high", 300},           {"critical", 400},      {"critical_tell", 400},    {"critical_hazard", 400},
        {"critical_opportunity", 400}, {"critical_state", 400}, {"", -1},          {"Critical", -1}};
    for (const auto& [name, rank] : ranks) EXPECT_EQ(SoundCueTable::priority_rank(name), rank) << name;
}

// The packaged cue files: they load with their digests checked, hold every cue the game plays by
// name, and every cue's file is a WAV at 48 kHz.
TEST(PackagedCues, EveryNamedCueHasItsSound) {
    reset_process_state();
    SoundCueTable table;
    SceneTree t;
    AudioServer& audio = t.ext<AudioServer>();
    ASSERT_TRUE(table.load([&audio](const std::string& p) { return audio.load(p) != nullptr; }, true));
    for (const char* id :
         {"ambience_swamp_soft_loop", "sfx_player_jump_takeoff", "sfx_player_land_swamp", "sfx_enemy_hurt",
          "sfx_player_hurt", "sfx_enemy_defeat", "sfx_checkpoint", "sfx_encounter_clear", "sfx_stage_complete",
          "ui_guidance_nudge", "sfx_boss_mire_mark", "sfx_wave_complete", "sfx_life_loss", "sfx_boss_guard_block",
          "sfx_boss_phase_shift", "sfx_boss_core_open", "sfx_boss_mire_impact", "sfx_boss_root_tell",
          "sfx_boss_root_wave", "sfx_boss_defeat", "sfx_player_jab_swing", "sfx_attack_hit"})
        EXPECT_TRUE(table.has(id)) << id;
    for (const std::string& id : table.cue_ids()) {
        const auto cue = SoundCueTable::read_cue(id, *table.entry(id));
        ASSERT_TRUE(cue) << id;
        const auto stream = audio.load(cue->file);
        ASSERT_TRUE(stream) << id << ": " << cue->file;
        EXPECT_EQ(stream->sample_rate(), 48000) << id;
        EXPECT_EQ(stream->channels(), 1) << id;
        EXPECT_TRUE(SoundCueTable::is_priority_name(cue->priority)) << id;
    }
    reset_process_state();
}

}  // namespace
}  // namespace kel::test
