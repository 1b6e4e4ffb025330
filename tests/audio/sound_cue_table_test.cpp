// The cue files load into one table, and every broken rule of the four files stops the load with
// its own sentence.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "audio/audio_world.h"
#include "audio/sound_cue_table.h"
#include "content/attack_definition.h"
#include "content/content_types.h"
#include "content/enemy_definition.h"
#include "engine/resource/resource_loader.h"
#include "engine/audio/audio_stream.h"
#include "engine/core/contract.h"

namespace kel::test {
namespace {

// Tests edit the cue files as JSON in memory first; load() then writes them out and reads them
// into the table.
struct CueTable : AudioWorld {
    SoundCueTable table;

    void load(bool development_build = true) {
        write_files();
        // The tree lives only for this call. The table is given a callback that refers to its
        // audio server, so the callback must not be used after load() returns.
        SceneTree t;
        AudioServer& audio = t.ext<AudioServer>();
        table.load([&audio](const std::string& p) { return audio.load(p) != nullptr; }, development_build);
    }

    // An empty result means the load raised no contract violation. Each case below expects a
    // non-empty sentence, so a rule that stopped being checked shows up as a mismatch.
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
    // The note key means nothing to playback; it is there to show that entry() hands back the
    // whole record, not just the fields that are read.
    Json swing = cue_entry("sfx_player_jab_swing");
    swing["note"] = "carried along";
    add_cue(swing);
    add_cue(cue_entry("sfx_attack_hit"));
    load();
    // The order is that of the files and then of the entries in them: the two cues added to the
    // base manifest come first, the stage-02 contract's cue last.
    EXPECT_EQ(table.cue_ids(), (std::vector<std::string>{"sfx_player_jab_swing", "sfx_attack_hit",
                                                         "ambience_swamp_soft_loop", "sfx_boss_mire_mark"}));
    ASSERT_TRUE(table.has("sfx_player_jab_swing"));
    EXPECT_EQ(table.entry("sfx_player_jab_swing")->get("note", Value()).as_text(), "carried along");
    EXPECT_FALSE(table.has("sfx_nowhere"));
}

TEST_F(CueTable, EachBrokenRuleStopsTheLoadWithItsSentence) {
    // One broken rule: damage edits a fresh world before its files are loaded, and sentence is the
    // exact text the load must stop with.
    struct Case {
        const char* what;
        std::function<void(CueTable&)> damage;
        std::string sentence;
    };
    // Each case breaks one thing, so the sentence can be traced to it. Some sentences serve
    // several cases: a cue found in two files and one without an asset record are both missing or
    // duplicated, and an unknown priority, a negative cooldown and a voice limit that truncates to
    // 0 are all invalid metadata.
    const std::vector<Case> cases = {
        {"an id in both SFX manifests",
         [](CueTable& w) {
             w.add_cue(cue_entry("sfx_attack_hit"));
             // The first copy sits in the base manifest, so it is this second one, in the stage-01
             // file, that is refused.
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
             // The added cue stands in both the contract and the asset manifest. Taking entry 1
             // out of the contract alone leaves the manifest one record ahead.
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
        {"a gain of 1e308 dB in the base manifest",
         [](CueTable& w) { w.add_cue(cue_entry("sfx_attack_hit", 0.0, 4, "medium", 1e308)); },
         "Sound cue sfx_attack_hit in content/combat_sfx.cues.v1.json has gain_db 1e+308, above the loudest level "
         "a voice plays at (24.0 dB)"},
        {"a gain of 25 dB in the stage-02 contract",
         [](CueTable& w) { w.contract["sfx_runtime_events"][0]["gain_db"] = 25.0; },
         "Sound cue sfx_boss_mire_mark in content/stage02_audio.cues.v1.json has gain_db 25.0, above the loudest "
         "level a voice plays at (24.0 dB)"},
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
        // A test fixture is abstract until it has a TestBody, so this empty one allows a world to
        // be made by hand. Each case gets its own, and no damage carries over to the next.
        struct World : CueTable {
            void TestBody() override {}
        } w;
        // GoogleTest calls SetUp and TearDown only for the fixture it runs itself, so they are
        // called here for the inner world.
        w.SetUp();
        c.damage(w);
        EXPECT_EQ(w.sentence_of_load(), c.sentence);
        w.TearDown();
    }
}

// Outside a development build a broken entry is left out and the load goes on: every other cue
// plays, and each broken check is kept with the file it found broken.
TEST_F(CueTable, OutsideADevelopmentBuildOnlyTheBrokenEntriesAreLeftOut) {
    // In this mode a broken contract raises no exception, so one load can pass several broken
    // entries and report them together.
    ContractModeScope release(ContractMode::CONTINUE);
    // One fault goes into each of three files: a gain far above 24 dB in the base manifest, a
    // repeated id in the stage-01 file, and an unknown priority in the stage-02 contract.
    add_cue(cue_entry("sfx_attack_hit", 0.0, 4, "medium", 1e308));
    add_cue(cue_entry("sfx_player_jab_swing"));
    stage01["runtime_events"].push_back(cue_entry("sfx_player_jab_swing"));
    contract["sfx_runtime_events"][0]["priority"] = "urgent";
    write_files();
    SceneTree t;
    AudioServer& audio = t.ext<AudioServer>();
    // The load returns false as soon as something was left out, although the table can still be
    // used. The true passed here is the development flag, which is separate from the contract mode
    // set above.
    EXPECT_FALSE(table.load([&audio](const std::string& p) { return audio.load(p) != nullptr; }, true));
    // The swing cue stays in its place from the base manifest; only its second copy is dropped.
    // The cue with the huge gain and the one with the unknown priority are gone.
    EXPECT_EQ(table.cue_ids(), (std::vector<std::string>{"sfx_player_jab_swing", "ambience_swamp_soft_loop"}));
    std::vector<std::pair<std::string, std::string>> broken;
    // The first 40 characters are enough to tell which rule was broken, and keep the expected list
    // short.
    for (const auto& b : table.broken()) broken.emplace_back(b.file, b.sentence.substr(0, 40));
    EXPECT_EQ(broken, (std::vector<std::pair<std::string, std::string>>{
                          {"content/combat_sfx.cues.v1.json", "Sound cue sfx_attack_hit in content/comb"},
                          {"content/stage01_audio.cues.v1.json", "Duplicate typed audio cue id: sfx_player"},
                          {"content/stage02_audio.cues.v1.json", "Stage 02 cue runtime metadata is invalid"}}));
}

TEST_F(CueTable, DriftedStage02BytesLoadOutsideADevelopmentBuild) {
    load();  // writes the files with their digests
    // The sound is replaced after the files were written, so its bytes no longer match the
    // recorded digest. They still form a WAV, so the check that the sound loads passes.
    data.write("assets/audio/stage02/sfx_boss_mire_mark.wav", wav_bytes(4800, 100));
    SoundCueTable release;
    SceneTree t;
    AudioServer& audio = t.ext<AudioServer>();
    // The last argument turns the development build off, and with it the digest check that refuses
    // the same change in the cases above.
    EXPECT_TRUE(release.load([&audio](const std::string& p) { return audio.load(p) != nullptr; }, false));
    EXPECT_TRUE(release.has("sfx_boss_mire_mark"));
}

TEST_F(CueTable, PlayedFieldsAreTruncatedAndUnknownBasePrioritiesLoad) {
    // Truncation gives 1, which is still a valid limit; 0.5 would give 0 and be refused.
    contract["sfx_runtime_events"][0]["voice_limit"] = 1.9;
    // The base manifest takes a priority outside the ten names, while the stage-02 contract
    // refuses one.
    add_cue(cue_entry("sfx_odd", 0.0995, 2, "whenever"));
    load();
    const auto mark = SoundCueTable::read_cue("sfx_boss_mire_mark", *table.entry("sfx_boss_mire_mark"));
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->voice_limit, 1);
    EXPECT_EQ(mark->cooldown_msec, 120);
    const auto odd = SoundCueTable::read_cue("sfx_odd", *table.entry("sfx_odd"));
    ASSERT_TRUE(odd);
    // 0.0995 seconds are 99.5 ms, and the half is cut off, not rounded up to 100.
    EXPECT_EQ(odd->cooldown_msec, 99);
    // Loading such a cue is allowed, but its rank is below that of ambient, which is 0.
    EXPECT_EQ(SoundCueTable::priority_rank(odd->priority), -1);
}

TEST(CuePriorities, RanksOfTheTenNamesAndOfAnythingElse) {
    // The five critical names share rank 400, and medium_high lies halfway between medium and
    // high. Names are matched by case, so "Critical" is as unknown as an empty one and gets -1.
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
    // The development flag is on, so the packaged stage-02 sounds are compared with their digests
    // as well.
    ASSERT_TRUE(table.load([&audio](const std::string& p) { return audio.load(p) != nullptr; }, true));
    // These are ids the game asks for by name, so one missing from the cue files would otherwise
    // show only when its moment comes in play.
    for (const char* id :
         {"ambience_swamp_soft_loop", "sfx_player_jump_takeoff", "sfx_player_land_swamp", "sfx_enemy_hurt",
          "sfx_player_hurt", "sfx_enemy_defeat", "sfx_checkpoint", "sfx_encounter_clear", "sfx_stage_complete",
          "ui_guidance_nudge", "sfx_boss_mire_mark", "sfx_wave_complete", "sfx_life_loss", "sfx_boss_guard_block",
          "sfx_boss_phase_shift", "sfx_boss_core_open", "sfx_boss_mire_impact", "sfx_boss_root_tell",
          "sfx_boss_root_wave", "sfx_boss_defeat", "sfx_player_jab_swing", "sfx_attack_hit"})
        EXPECT_TRUE(table.has(id)) << id;
    // This goes over every id in the table, not just the named ones, and stops at the first cue
    // that cannot be read or loaded, because the checks after it need both.
    for (const std::string& id : table.cue_ids()) {
        const auto cue = SoundCueTable::read_cue(id, *table.entry(id));
        ASSERT_TRUE(cue) << id;
        const auto stream = audio.load(cue->file);
        ASSERT_TRUE(stream) << id << ": " << cue->file;
        EXPECT_EQ(stream->sample_rate(), 48000) << id;
        EXPECT_EQ(stream->channels(), 1) << id;
        // The load alone lets unknown priority names through from the base manifest, so the
        // packaged cues are held to the ten names here.
        EXPECT_TRUE(SoundCueTable::is_priority_name(cue->priority)) << id;
    }
    reset_process_state();
}

// Every packaged attack swings and hits with cues the files hold, and no role borrows another's
// sound: each enemy kind swings with a file of its own, never the hero's, and the hero's swings
// never sound like the lane rider's shot (the cue the gauntlet plays by name).
TEST(PackagedCues, EachAttackerSwingsWithASoundOfItsOwn) {
    reset_process_state();
    // The attack and enemy definitions below are loaded by type, so the content types are
    // registered first.
    register_content_types();
    SoundCueTable table;
    SceneTree t;
    AudioServer& audio = t.ext<AudioServer>();
    ASSERT_TRUE(table.load([&audio](const std::string& p) { return audio.load(p) != nullptr; }, true));
    // Resolves a cue id to its sound file, or to an empty string if the id is unknown or its entry
    // cannot be read. Comparing files instead of ids catches two different ids that play the same
    // sound.
    auto file_of = [&](const std::string& id) {
        const auto cue = table.has(id) ? SoundCueTable::read_cue(id, *table.entry(id)) : std::nullopt;
        return cue ? cue->file : std::string();
    };
    std::set<std::string> hero_swings;
    for (const char* path : {"content/attacks/player_jab.res.json", "content/attacks/player_duck_jab.res.json",
                             "content/attacks/player_tackle.res.json"}) {
        const auto attack = ResourceLoader::load_as<AttackDefinition>(path);
        ASSERT_TRUE(attack) << path;
        // This has to stop the test: an empty name in the set would stand for no sound at all and
        // spoil the comparisons that follow.
        ASSERT_FALSE(file_of(attack->swing_sfx_id).empty()) << path << ": " << attack->swing_sfx_id;
        EXPECT_FALSE(file_of(attack->hit_sfx_id).empty()) << path << ": " << attack->hit_sfx_id;
        // The hero's attacks may share a swing among themselves; the set only gathers the files
        // that others must not use.
        hero_swings.insert(file_of(attack->swing_sfx_id));
    }
    EXPECT_EQ(hero_swings.count(file_of("sfx_player_jab_swing")), 0u) << "the hero swings with the rider's shot";
    std::set<std::string> enemy_swings;
    for (const char* path : {"content/enemies/leech_hound.res.json", "content/enemies/mire_grunt.res.json",
                             "content/stage05/mud_spider.res.json"}) {
        const auto enemy = ResourceLoader::load_as<EnemyDefinition>(path);
        // The enemy and its attack are both checked before the lines below reach through them.
        ASSERT_TRUE(enemy && enemy->attack_definition) << path;
        const std::string swing = file_of(enemy->attack_definition->swing_sfx_id);
        ASSERT_FALSE(swing.empty()) << path << ": " << enemy->attack_definition->swing_sfx_id;
        EXPECT_FALSE(file_of(enemy->attack_definition->hit_sfx_id).empty()) << path;
        EXPECT_EQ(hero_swings.count(swing), 0u) << path << " swings with the hero's sound";
        // insert() reports false for a file already in the set, so the second enemy kind to use a
        // sound is the one that fails.
        EXPECT_TRUE(enemy_swings.insert(swing).second) << path << " shares its swing with another kind";
    }
    reset_process_state();
}

}  // namespace
}  // namespace kel::test
