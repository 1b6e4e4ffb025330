/*
 * Builds a small data root in a temporary folder and boots a scene tree with the stage bus and the
 * effects service on top of it. SetUp installs the clock, the build flag and the data root and
 * fills the JSON documents in memory. A test may then edit those documents or add cues, and boot
 * writes them out before it creates the services, so a cue added later does not reach the files.
 * After that the tests drive the services through bus signals or direct plays, move time with
 * at_msec, and read the result back from the tags that the pool leaves on its players.
 */
#pragma once
// The audio services over a small packaged world of their own: a temporary data root with cue
// files written from JSON the test may change first, tiny WAV files, a headless clock and mixer,
// and a tree with StageBus and the audio services.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/combat_sfx_manager.h"
#include "content/stage_definition.h"
#include "core/stage_bus.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/scene_tree.h"
#include "engine/io/json.h"
#include "engine/io/packaged_data.h"
#include "engine/io/sha256.h"
#include "engine/os/headless_clock.h"
#include "engine/os/os.h"
#include "support/process_state.h"
#include "support/temp_folder.h"
#include "support/wav_bytes.h"

namespace kel::test {

using json::Json;

// Derives the sound path from the id, so "sfx_a" points at assets/sfx/sfx_a.wav, but writes no
// sound. Use add_cue when the file must exist too.
inline Json cue_entry(const std::string& id, double cooldown = 0.0, int limit = 4, const std::string& priority = "medium",
                      double gain = -3.0) {
    return Json{{"cue_id", id},       {"file", "assets/sfx/" + id + ".wav"}, {"gain_db", gain},
                {"cooldown_seconds", cooldown}, {"voice_limit", limit},            {"priority", priority}};
}

// Sets the id and leaves the other fields at their defaults, so code handling a ready in these
// tests has the id alone to go by.
inline std::shared_ptr<StageDefinition> stage(const std::string& id) {
    auto d = std::make_shared<StageDefinition>();
    d->stage_id = id;
    return d;
}

struct AudioWorld : ::testing::Test {
    TempFolder data;
    std::shared_ptr<HeadlessClock> clock = std::make_shared<HeadlessClock>();
    Json base = Json{{"runtime_events", Json::array()}};
    // Holds the ambience cue from the start, as the first element; a test that removes it by index
    // relies on that position.
    Json stage01 = Json{{"runtime_events", Json::array({cue_entry("ambience_swamp_soft_loop", 0, 1, "ambient", -4.0)})}};
    Json manifest;
    Json contract;
    std::unique_ptr<SceneTree> tree;
    // Both pointers are borrowed: the tree owns the services. They are null until boot and must
    // not be used once TearDown has dropped the tree.
    StageBus* bus = nullptr;
    CombatSFXManager* sfx = nullptr;

    void SetUp() override {
        OS::reset();
        OS::get().set_clock(clock);
        OS::get().set_development_build(true);
        PackagedData::set_data_root(data.path());
        contract = Json{{"schema_version", 1},
                        {"stage_id", "swamp_walk_02"},
                        {"source_manifest", "assets/audio/stage02/MANIFEST.generated.json"},
                        {"sfx_runtime_events", Json::array()},
                        {"mix",
                         {{"voice_budget",
                           {{"hard_ceiling", 24},
                            {"expected_peak", 20},
                            {"reserved_reused_combat_player_ui_voices", 12},
                            {"new_package_one_shots_max", 5},
                            {"new_package_music_during_crossfade_max", 2},
                            {"inherited_ambience_max", 1}}}}}};
        manifest = Json{{"schema_version", 1}, {"stage_id", "swamp_walk_02"}, {"event_assets", Json::array()}};
        add_stage02_cue(cue_entry("sfx_boss_mire_mark", 0.12, 2, "critical_tell"));
    }

    void TearDown() override {
        // The tree goes first, so its services are destroyed while the clock and data root they
        // were started with are still in place.
        tree.reset();
        reset_process_state();
    }

    // A stage-02 cue with its sound, its asset record and its digest.
    void add_stage02_cue(Json entry) {
        const std::string id = entry["cue_id"];
        const std::string path = "assets/audio/stage02/" + id + ".wav";
        const std::string bytes = wav_bytes(4800);
        data.write(path, bytes);
        // Replaces the assets/sfx path that cue_entry chose, so the contract and the asset
        // manifest name the same file.
        entry["file"] = path;
        // Both digests come from the very bytes written above. A test that changes the sound or
        // one record afterwards makes them disagree.
        entry["sha256"] = sha256_hex(bytes);
        contract["sfx_runtime_events"].push_back(entry);
        manifest["event_assets"].push_back(Json{{"cue_id", id}, {"path", path}, {"sha256", sha256_hex(bytes)}});
    }

    // A base-manifest cue whose sound is `frames` long.
    void add_cue(Json entry, int64_t frames = 48000) {
        // The path is read before the entry is moved into the manifest on the next line; the other
        // order would read a moved-from value.
        data.write(entry["file"].get<std::string>(), wav_bytes(frames));
        base["runtime_events"].push_back(std::move(entry));
    }

    void write_files() {
        // Sounds a test has already written are kept; the rest get 480000 frames, the length the
        // ambience test later expects as its loop end.
        for (const Json& e : stage01["runtime_events"])
            if (!data.exists(e["file"].get<std::string>())) data.write(e["file"].get<std::string>(), wav_bytes(480000));
        data.write(SoundCueTable::MANIFEST_PATH, base.dump(2));
        data.write(SoundCueTable::STAGE01_MANIFEST_PATH, stage01.dump(2));
        data.write(SoundCueTable::STAGE02_ASSET_MANIFEST_PATH, manifest.dump(2));
        data.write(SoundCueTable::STAGE02_CUE_CONTRACT_PATH, contract.dump(2));
    }

    // Writes the files and starts the tree with its services; the mixer only runs when asked.
    void boot() {
        write_files();
        tree = std::make_unique<SceneTree>();
        // With frame mixing off, stepping the tree does not use up the sounds, so a voice keeps
        // sounding until a test advances the mixer itself.
        tree->ext<AudioServer>().set_frame_mixing(false);
        bus = tree->add_service(std::make_unique<StageBus>());
        sfx = tree->add_service(std::make_unique<CombatSFXManager>());
    }

    // Takes an absolute time and advances by the difference: at_msec(619) after at_msec(500) moves
    // the clock by 119 ms.
    void at_msec(int64_t msec) { clock->advance_msec(msec - clock->ticks_msec()); }

    // The cue each voice sounds ("" when idle), in pool order.
    std::vector<std::string> voices() const {
        std::vector<std::string> out;
        for (int i = 0; i < sfx->pool_size(); ++i) {
            const AudioStreamPlayer* v = sfx->voice(i);
            // Sounding is checked before the tag is read, so a tag left on a stopped voice is not
            // taken for a live cue.
            out.push_back(v->is_sounding() ? v->meta().get(CombatSFXManager::TAG_CUE_ID, Value()).as_text() : "");
        }
        return out;
    }
    // Unlike voices(), this does not check that the voice is sounding; it reports whatever number
    // the tag holds.
    int64_t sequence_of(int voice) const {
        return sfx->voice(voice)->meta().get(CombatSFXManager::TAG_SEQUENCE, Value()).as_int();
    }
};

}  // namespace kel::test
