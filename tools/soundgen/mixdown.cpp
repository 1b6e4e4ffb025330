#include "mixdown.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "actors/enemies/enemy_actor.h"
#include "actors/player/player_controller.h"
#include "audio/combat_sfx_manager.h"
#include "audio/music_manager.h"
#include "content/stage_definition.h"
#include "core/combat_event.h"
#include "core/stage_bus.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/scene_tree.h"
#include "engine/os/headless_clock.h"
#include "engine/os/os.h"
#include "stages/rootway_gauntlet_04/rootway_gauntlet_director.h"
#include "pcm_buffer.h"
#include "wav_encoder.h"

namespace kel {

namespace {

constexpr double FRAME = 1.0 / 60.0;

struct Beat {
    double at;  // seconds into the mixdown
    std::function<void()> act;
};

std::shared_ptr<StageDefinition> stage(const char* id) {
    auto d = std::make_shared<StageDefinition>();
    d->stage_id = id;
    return d;
}

// The services of the game's audio on a headless tree, with a hero and an enemy to aim records at.
struct MixWorld {
    std::shared_ptr<HeadlessClock> clock = std::make_shared<HeadlessClock>();
    std::unique_ptr<PlayerController> _hero = std::make_unique<PlayerController>();
    std::unique_ptr<EnemyActor> _hound = std::make_unique<EnemyActor>("Hound");
    SceneTree tree;
    StageBus* bus = nullptr;
    CombatSFXManager* sfx = nullptr;
    Node* hero = nullptr;
    Node* enemy = nullptr;
    Node* boss = nullptr;

    MusicManager* music = nullptr;

    explicit MixWorld(bool with_music) {
        OS::get().set_clock(clock);
        bus = tree.add_service(std::make_unique<StageBus>());
        if (with_music) music = tree.add_service(std::make_unique<MusicManager>());
        sfx = tree.add_service(std::make_unique<CombatSFXManager>());
        hero = _hero.get();  // outside the tree: the records need only its type
        enemy = _hound.get();
        boss = tree.root()->add_child(std::make_unique<Node>("Boss"));
    }

    void record(CombatEvent::Type type, Node* target, int health_after = 0, const std::string& cue = "") {
        CombatEvent e(type, {}, target);
        e.health_after = health_after;
        e.cue_id = cue;
        bus->combat_event.emit(e);
    }
    void swing(const std::string& cue = "sfx_player_dagger_swing") { record(CombatEvent::ATTACK_STARTED, nullptr, 5, cue); }
    void hit(Node* target, int health_after, const std::string& cue, bool defeat = false) {
        record(CombatEvent::HIT_ACCEPTED, target, 0, cue);
        record(CombatEvent::DAMAGE_APPLIED, target, health_after);
        record(CombatEvent::KNOCKBACK_APPLIED, target);
        if (defeat) record(CombatEvent::ENEMY_DEFEATED, target);
    }

    // Runs the beats at 60 frames a second for `seconds` and answers the mono mix.
    std::vector<double> run(std::vector<Beat> beats, double seconds) {
        std::sort(beats.begin(), beats.end(), [](const Beat& a, const Beat& b) { return a.at < b.at; });
        AudioServer& audio = tree.ext<AudioServer>();
        std::vector<double> mono;
        size_t next = 0;
        const int frames = int(std::llround(seconds / FRAME));
        for (int f = 0; f < frames; ++f) {
            const double now = f * FRAME;
            while (next < beats.size() && beats[next].at <= now + 1e-9) beats[next++].act();
            clock->advance_seconds(FRAME);
            tree.step_frame(FRAME);
            const std::vector<float>& out = audio.last_output();
            for (size_t i = 0; i + 1 < out.size(); i += 2) mono.push_back(0.5 * (double(out[i]) + double(out[i + 1])));
        }
        return mono;
    }
};

// A mix is recorded from the middle of whatever already sounds (the ambience, a loop's tail), so
// its first and last 20 ms are faded (raised cosine): the file starts and ends at silence.
void fade_ends(std::vector<double>& mono) {
    const size_t n = std::min<size_t>(960, mono.size() / 2);
    for (size_t i = 0; i < n; ++i) {
        const double g = 0.5 - 0.5 * std::cos(3.14159265358979323846 * double(i) / double(n));
        mono[i] *= g;
        mono[mono.size() - 1 - i] *= g;
    }
}

bool write_mono(const std::string& path, std::vector<double> mono) {
    fade_ends(mono);
    PcmBuffer pcm(48000, 1, int64_t(mono.size()));
    double peak = 0.0, step = 0.0;
    int clipped = 0;
    for (size_t i = 0; i < mono.size(); ++i) {
        pcm.at(int64_t(i), 0) = mono[i];
        peak = std::max(peak, std::fabs(mono[i]));
        if (std::fabs(mono[i]) >= 1.0) ++clipped;
        if (i) step = std::max(step, std::fabs(mono[i] - mono[i - 1]));
    }
    const std::vector<uint8_t> bytes = encode_wav(pcm, nullptr);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    std::printf("%s: %.2f s, peak %.1f dBFS, %d clipped, largest step %.3f\n", path.c_str(), double(mono.size()) / 48000.0,
                peak > 0 ? 20.0 * std::log10(peak) : -120.0, clipped, step);
    return !out.fail();
}

// A stage-01 brush and the stage-02 boss fight in eleven seconds: the ambience under it all, the
// hero's jump and landing, a hound hurt and then finished, hits taken, a checkpoint, guidance and
// the clear; then the boss's tells, a guarded blow, the open core, the phase shift and its fall.
std::vector<double> scripted_fight() {
    MixWorld w(false);
    Node* hero = w.hero;
    Node* hound = w.enemy;
    Node* boss = w.boss;
    StageBus* bus = w.bus;
    CombatSFXManager* sfx = w.sfx;
    return w.run(
        {
            {0.0, [&] { bus->stage_ready.emit(stage("swamp_walk_01")); }},
            {0.4, [&] { bus->player_jump_accepted.emit(); }},
            {0.9, [&] { bus->player_landed.emit(); }},
            {1.3, [&] { w.swing(); }},
            {1.4, [&] { w.hit(hound, 1, "sfx_attack_hit"); }},
            {1.9, [&] { w.swing(); }},
            {2.0, [&] { w.hit(hound, 0, "sfx_attack_hit", true); }},
            {2.6, [&] { w.hit(hero, 4, "sfx_attack_hit"); }},
            {3.1, [&] { w.hit(hero, 3, ""); }},
            {3.6, [&] { bus->checkpoint_activated.emit("homeward", Vector2i{2600, 704}); }},
            {4.1, [&] { bus->guidance_revealed.emit("hound_relay"); }},
            {4.6, [&] { bus->encounter_cleared.emit("swamp_walk_01__mire_leech_lock_01", 150); }},
            {4.7, [&] { sfx->play_cue("sfx_wave_complete"); }},
            {5.3, [&] { bus->stage_ready.emit(stage("swamp_walk_02")); }},
            {5.4, [&] { sfx->play_cue("sfx_boss_root_tell"); }},
            {5.9, [&] { sfx->play_cue("sfx_boss_root_wave"); }},
            {6.5, [&] { w.swing(); }},
            {6.6, [&] { sfx->play_cue("sfx_boss_guard_block"); }},
            {7.1, [&] { sfx->play_cue("sfx_boss_core_open"); }},
            {7.5, [&] { w.swing(); }},
            {7.6, [&] { w.hit(boss, 4, "sfx_attack_hit"); }},
            {8.0, [&] { sfx->play_cue("sfx_boss_phase_shift"); }},
            {8.7, [&] { sfx->play_cue("sfx_boss_mire_mark"); }},
            {9.2, [&] { sfx->play_cue("sfx_boss_mire_impact"); }},
            {9.5, [&] { w.hit(hero, 2, ""); }},
            {9.9, [&] { sfx->play_cue("sfx_boss_defeat"); }},
            {10.4, [&] { bus->stage_completed.emit("swamp_walk_02", 2400, 180.0); }},
        },
        11.5);
}

// Stage 02's music road in twelve seconds: the traversal, the pressure layer rising with an
// encounter and falling at its clear, the crossfade into the boss loop, the phase duck, and the
// crossfade into the victory reprise, which plays out.
std::vector<double> stage02_music_road() {
    MixWorld w(true);
    StageBus* bus = w.bus;
    return w.run(
        {
            {0.0, [&] { bus->stage_ready.emit(stage("swamp_walk_02")); }},
            {1.875, [&] { bus->wave_state_changed.emit("active", 3); }},
            {4.375, [&] { bus->wave_state_changed.emit("complete", 0); }},
            {5.625, [&] { bus->boss_music_pressure_requested.emit(true); }},
            {5.625, [&] { bus->wave_state_changed.emit("active", 1); }},
            {8.0, [&] { bus->boss_phase_changed.emit(2); }},
            {9.75, [&] { bus->boss_defeated_music_requested.emit(); }},
        },
        12.0);
}

// Stage 01's mixed wave in nine seconds, with its music and the swamp ambience: the hero's dagger
// against a hound's snapping lunge and a grunt's club, hits both ways, a hop into the mud, the
// defeats and the clear.
std::vector<double> stage01_fight() {
    MixWorld w(true);
    Node* hero = w.hero;
    Node* foe = w.enemy;
    StageBus* bus = w.bus;
    return w.run(
        {
            {0.0, [&] { bus->stage_ready.emit(stage("swamp_walk_01")); }},
            {0.3, [&] { bus->wave_state_changed.emit("active", 3); }},
            {1.0, [&] { w.swing("sfx_hound_snap"); }},
            {1.05, [&] { w.hit(hero, 4, "sfx_attack_hit"); }},
            {1.6, [&] { w.swing(); }},
            {1.7, [&] { w.hit(foe, 1, "sfx_attack_hit"); }},
            {2.2, [&] { w.swing("sfx_grunt_club"); }},
            {2.3, [&] { w.swing(); }},
            {2.4, [&] { w.hit(foe, 2, "sfx_attack_hit"); }},
            {3.0, [&] { w.swing("sfx_grunt_club"); }},
            {3.05, [&] { w.hit(hero, 3, "sfx_attack_hit"); }},
            {3.6, [&] { bus->player_jump_accepted.emit(); }},
            {4.1, [&] { bus->player_landed.emit(); }},
            {4.4, [&] { w.swing(); }},
            {4.5, [&] { w.hit(foe, 0, "sfx_attack_hit", true); }},
            {5.0, [&] { w.swing("sfx_hound_snap"); }},
            {5.5, [&] { w.swing(); }},
            {5.6, [&] { w.hit(foe, 1, "sfx_attack_hit"); }},
            {5.9, [&] { w.swing(); }},
            {6.0, [&] { w.hit(foe, 0, "sfx_attack_hit", true); }},
            {6.4, [&] { w.hit(hero, 2, ""); }},
            {6.8, [&] { w.swing(); }},
            {6.9, [&] { w.hit(foe, 0, "sfx_attack_hit", true); }},
            {7.3, [&] { bus->encounter_cleared.emit("swamp_walk_01__mixed_roles_02", 450); }},
            {7.3, [&] { bus->wave_state_changed.emit("complete", 0); }},
            {7.4, [&] { w.sfx->play_cue("sfx_wave_complete"); }},
        },
        9.0);
}

// The gauntlet's warden fight in eight seconds, on the lane music: the director's own four sound
// players (the board's take-off and landing knock, a hit, a clear) and the shots it asks the sound
// service for by name, the rider's and the warden's.
std::vector<double> stage04_gauntlet_fight() {
    MixWorld w(true);
    // As the gauntlet director sets them up.
    std::map<std::string, AudioStreamPlayer*> by_id;
    for (const RootwayGauntletDirector::Sound& s : RootwayGauntletDirector::SOUNDS) {
        auto player = std::make_unique<AudioStreamPlayer>(std::string("GauntletSFX_") + s.id);
        player->set_bus("SFX");
        player->set_volume_db(s.gain_db);
        player->set_stream(AudioStream::played_once(w.tree.ext<AudioServer>().load(s.path)));
        by_id[s.id] = static_cast<AudioStreamPlayer*>(w.tree.root()->add_child(std::move(player)));
    }
    auto sound = [&](const char* id) {
        by_id[id]->stop();
        by_id[id]->play();
    };
    CombatSFXManager* sfx = w.sfx;
    StageBus* bus = w.bus;
    return w.run(
        {
            {0.0, [&] { bus->stage_ready.emit(stage("rootway_gauntlet_04")); }},
            {0.0, [&] { w.music->play_stage04_music(); }},
            {0.8, [&] { sfx->play_cue("sfx_player_jab_swing"); }},
            {1.3, [&] { sfx->play_cue("sfx_boss_root_wave"); }},
            {1.5, [&] { sound("jump"); }},
            {2.1, [&] { sound("land"); }},
            {2.4, [&] { sfx->play_cue("sfx_player_jab_swing"); }},
            {2.9, [&] { sound("clear"); }},
            {3.3, [&] { sfx->play_cue("sfx_boss_root_wave"); }},
            {3.9, [&] { sound("hit"); }},
            {4.4, [&] { sfx->play_cue("sfx_player_jab_swing"); }},
            {4.7, [&] { sfx->play_cue("sfx_player_jab_swing"); }},
            {5.0, [&] { sound("clear"); }},
            {5.4, [&] { sound("jump"); }},
            {5.6, [&] { sfx->play_cue("sfx_boss_root_wave"); }},
            {5.95, [&] { sound("land"); }},
            {6.3, [&] { sfx->play_cue("sfx_player_jab_swing"); }},
            {6.7, [&] { sound("clear"); }},
            {6.7, [&] { sound("clear"); }},
        },
        8.0);
}

// The mud crossing's gauntlet of spiders in eight seconds, as it sounds coming from stage 01 (the
// ambience carried on; stage 05 starts no music of its own here): the walls' checkpoint, the
// dagger against spiders that only hurt by touch, hops out of the mud, the clear and the end.
std::vector<double> stage05_mire_fight() {
    MixWorld w(false);
    Node* hero = w.hero;
    Node* spider = w.enemy;
    StageBus* bus = w.bus;
    return w.run(
        {
            {0.0, [&] { bus->stage_ready.emit(stage("swamp_walk_01")); }},
            {0.2, [&] { bus->stage_ready.emit(stage("mire_crossing_05")); }},
            {0.5, [&] { bus->checkpoint_activated.emit("mire_crossing_05__spider_gauntlet_01", Vector2i{1900, 704}); }},
            {1.1, [&] { w.swing(); }},
            {1.2, [&] { w.hit(spider, 2, "sfx_attack_hit"); }},
            {1.7, [&] { w.hit(hero, 4, ""); }},
            {2.2, [&] { bus->player_jump_accepted.emit(); }},
            {2.7, [&] { bus->player_landed.emit(); }},
            {3.0, [&] { w.swing(); }},
            {3.1, [&] { w.hit(spider, 1, "sfx_attack_hit"); }},
            {3.5, [&] { w.swing(); }},
            {3.6, [&] { w.hit(spider, 0, "sfx_attack_hit", true); }},
            {4.2, [&] { w.record(CombatEvent::ENEMY_DEFEATED, spider); }},
            {4.8, [&] { bus->player_jump_accepted.emit(); }},
            {5.3, [&] { bus->player_landed.emit(); }},
            {5.6, [&] { w.swing(); }},
            {5.7, [&] { w.hit(spider, 0, "sfx_attack_hit", true); }},
            {6.1, [&] { bus->encounter_cleared.emit("mire_crossing_05__spider_gauntlet_01", 540); }},
            {7.0, [&] { bus->stage_completed.emit("mire_crossing_05", 980, 140.0); }},
        },
        8.0);
}

}  // namespace

bool write_mixdowns(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool ok = write_mono(dir + "/scripted_fight.wav", scripted_fight());
    ok = write_mono(dir + "/stage02_music_road.wav", stage02_music_road()) && ok;
    ok = write_mono(dir + "/stage01_fight.wav", stage01_fight()) && ok;
    ok = write_mono(dir + "/stage04_gauntlet_fight.wav", stage04_gauntlet_fight()) && ok;
    ok = write_mono(dir + "/stage05_mire_fight.wav", stage05_mire_fight()) && ok;
    return ok;
}

}  // namespace kel
