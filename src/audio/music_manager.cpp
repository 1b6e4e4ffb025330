/*
 * Plays one piece of music at a time on a main player and decides from stage signals what comes
 * next. _playback_mode is the central state: it tells the end-of-stream handler, the volume mix
 * and the deferral logic what is playing. Starts go through a stream copy, then the player, then a
 * check that holds them at once if the application is suspended. Suspension is a set of causes,
 * and while it is not empty the timed changes stand still. After on_exit the shutdown flag turns
 * later requests away.
 */
#include "audio/music_manager.h"

#include <algorithm>
#include <utility>

#include "content/stage_definition.h"
#include "core/stage_bus.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"

namespace kel {

MusicManager::MusicManager(std::string name) : Node(std::move(name)) {}
MusicManager::~MusicManager() = default;

MusicManager* MusicManager::find(const SceneTree& tree) { return tree.service<MusicManager>(SERVICE_NAME); }

StageBus* MusicManager::_bus() const { return tree() ? tree()->service<StageBus>(StageBus::SERVICE_NAME) : nullptr; }

AudioStreamPlayer* MusicManager::_make_player(const char* name, double volume_db) {
    auto* p = add<AudioStreamPlayer>(name);
    p->set_bus(MUSIC_BUS);
    p->set_volume_db(volume_db);
    p->set_run_mode(RunMode::KEEPS_RUNNING);
    return p;
}

// The main player must exist before the signals are connected and the first music starts, since
// the handlers use _player without checking it.
void MusicManager::on_ready() {
    set_run_mode(RunMode::KEEPS_RUNNING);
    AudioServer& audio = tree()->ext<AudioServer>();
    audio.ensure_bus(MUSIC_BUS);
    audio.set_bus_volume_db(MUSIC_BUS, DEFAULT_VOLUME_DB);
    audio.set_bus_mute(MUSIC_BUS, false);
    _player = _make_player(MAIN_PLAYER_NAME, 0.0);
    _player->finished.connect(this, &MusicManager::_on_stream_end);
    if (StageBus* bus = _bus()) {
        bus->music_mute_requested.connect(this, [this] { toggle_muted(); });
        bus->music_volume_requested.connect(this, [this](double db) { set_volume_db(db); });
        bus->stage_ready.connect(this, &MusicManager::_on_stage_ready);
        bus->wave_state_changed.connect(this, &MusicManager::_on_wave_state_changed);
        bus->boss_music_pressure_requested.connect(this, &MusicManager::_on_boss_music_pressure_requested);
        bus->boss_defeated_music_requested.connect(this, &MusicManager::_on_boss_defeated_music_requested);
        bus->boss_phase_changed.connect(this, &MusicManager::_on_boss_phase_changed);
        bus->achievement_fanfare_requested.connect(this, &MusicManager::request_achievement_fanfare);
        bus->stage01_completion_coda_requested.connect(this, &MusicManager::request_stage01_completion_coda);
    }
    // Music starts at boot, before any stage. A later stage that wants the traverse loop finds its
    // path already set and lets it run on.
    _start_traverse();
}

// Streams are released and every timed change, key and deferred request is dropped, then the
// shutdown flag is raised. The pressure and transition players may never have been made, hence the
// null check.
void MusicManager::on_exit() {
    for (AudioStreamPlayer* p : {_player, _pressure_player, _transition_player}) {
        if (!p) continue;
        p->stop();
        p->set_stream_paused(false);
        p->set_stream(nullptr);
    }
    _stage02 = {};
    _crossfade = {};
    _ramp = {};
    _duck = {};
    _clear_fanfare_keys_and_coda();
    _achievement_fanfare_elapsed = 0.0;
    _deferred_destination_music.clear();
    _loaded = false;
    _playback_mode = MODE_SHUTDOWN;
    _shut_down = true;
}

// Each pair of notices has its own cause. If focus is lost and the application is then paused, the
// return of focus alone does not bring the music back.
void MusicManager::on_notice(Notice n) {
    switch (n) {
        case Notice::FOCUS_LOST: suspend_for_lifecycle(CAUSE_FOCUS); break;
        case Notice::APP_PAUSED: suspend_for_lifecycle(CAUSE_APPLICATION_PAUSE); break;
        case Notice::FOCUS_REGAINED: resume_from_lifecycle(CAUSE_FOCUS); break;
        case Notice::APP_RESUMED: resume_from_lifecycle(CAUSE_APPLICATION_PAUSE); break;
        default: break;
    }
}

void MusicManager::on_frame(double delta) {
    // While held, fades, ramps, ducks and the fanfare's time cap all freeze, and they continue
    // from the same point on return.
    if (is_held() || _shut_down) return;
    delta = std::max(delta, 0.0);
    _step_fanfare(delta);
    _step_crossfade(delta);
    _step_ramp(delta);
    _step_duck(delta);
}

// --- streams and starts ---

std::shared_ptr<AudioStream> MusicManager::_stream_copy(const std::string& path, bool loop, int64_t loop_end) {
    std::shared_ptr<AudioStream> loaded = tree()->ext<AudioServer>().load(path);
    if (!loaded) {
        log_error(strf("MUSIC_LOAD_FAIL: %s", path.c_str()));
        return nullptr;
    }
    // A copy, so loop settings never touch the loaded sound that others may hold.
    std::shared_ptr<AudioStream> copy = loaded->duplicate();
    if (!copy) {
        log_error(strf("MUSIC_DUPLICATE_FAIL: %s", path.c_str()));
        return nullptr;
    }
    // Only WAV streams have their loop settings changed here; another format keeps what it came
    // with.
    if (copy->is_wav()) {
        if (loop) {
            copy->set_loop_frames(LOOP_BEGIN_FRAMES, loop_end);
        } else {
            // Loop points stored in the file itself are cleared too, so a one-shot reaches its end
            // and the finished signal can move the mode on.
            copy->set_loop(false);
            copy->set_loop_begin(0);
            copy->set_loop_end(0);
        }
    }
    return copy;
}

void MusicManager::_apply_main_volume() {
    if (!_player) return;
    // The duck counts only in the stage 02 boss mode, so a leftover value cannot lower other
    // music. With a fade gain of -6 dB and a duck of -4 dB the boss music plays at -10 dB, any
    // other at -6 dB. The sum is kept from falling below the silence level.
    const double duck = _playback_mode == MODE_STAGE02_BOSS ? _duck.gain_db : 0.0;
    _player->set_volume_db(std::max(_crossfade.gain_db + duck, SILENCE_VOLUME_DB));
}

// Called right after play. Setting _resume_playing is what makes resume_from_lifecycle release the
// new stream, even if nothing sounded when the suspension began.
void MusicManager::_hold_if_blocked() {
    if (!is_held()) return;
    _player->set_stream_paused(true);
    _resume_playing = true;
}

// A hard cut to a new stream from its beginning. A null stream is refused before anything is
// stopped, so the current music survives a failed load.
void MusicManager::_immediate_start(std::shared_ptr<AudioStream> stream, const std::string& source_path, const char* mode) {
    if (!contract_check(stream != nullptr, "Music start requires a stream")) return;
    _cancel_crossfade();
    _player->stop();
    _player->set_stream_paused(false);
    _player->set_stream(std::move(stream));
    _crossfade.gain_db = 0.0;
    _stream_source_path = source_path;
    _playback_mode = mode;
    _loaded = true;
    // Must follow the mode and fade assignments above, because the volume is computed from both.
    _apply_main_volume();
    _player->play(0.0);
    _hold_if_blocked();
}

void MusicManager::_start_traverse() {
    std::shared_ptr<AudioStream> copy = _stream_copy(TRAVERSE_STREAM_PATH, true, LOOP_END_FRAMES);
    if (!copy) return;  // what played goes on playing
    _duck.gain_db = 0.0;
    _immediate_start(std::move(copy), TRAVERSE_STREAM_PATH, MODE_TRAVERSE);
    _player->set_volume_db(0.0);
}

void MusicManager::_on_stage_ready(std::shared_ptr<const StageDefinition> definition) {
    if (definition) _route_stage_ready(definition->stage_id);
}

// Picks the music for a stage that has become ready. Stage 02 has its own start; the others give
// up the stage 02 state and, if a fanfare still sounds, queue their music behind it.
void MusicManager::_route_stage_ready(const std::string& stage_id) {
    if (_shut_down) return;
    _clear_fanfare_keys_and_coda();
    _active_stage_id = stage_id;
    _boss_mode = false;
    if (_active_stage_id == "swamp_walk_02") {
        _start_stage02();
        return;
    }
    _release_stage02();
    // The fanfare of the previous stage can outlast the change of stage; it is left to finish and
    // _end_fanfare starts the music noted here.
    const bool fanfare = _playback_mode == MODE_ACHIEVEMENT_FANFARE;
    if (_active_stage_id == "blackwater_bonus_run_01") {
        if (fanfare) _defer(MODE_BLACKWATER_BONUS);
        return;  // the lane director starts its music right after
    }
    if (_active_stage_id == "rootway_gauntlet_04") {
        if (fanfare) _defer(MODE_ROOTWAY_GAUNTLET);
        return;
    }
    if (fanfare) {
        _defer(MODE_TRAVERSE);
        return;
    }
    // A traverse loop that plays runs on unbroken from one stage into the next.
    if (_stream_source_path != TRAVERSE_STREAM_PATH) _start_traverse();
}

// Both lane stages share one stream and one loop length and differ in stage ID and mode. The mode
// also serves as the deferral name, from which _end_fanfare finds its way back to the right play
// function.
void MusicManager::_start_lane_music(const char* stage_id, const char* mode, const char* failure) {
    if (_shut_down) return;
    _active_stage_id = stage_id;
    _boss_mode = false;
    _release_stage02();
    // During a fanfare the call just notes its wish and returns; _end_fanfare makes the same call
    // again once the mode has changed.
    if (_playback_mode == MODE_ACHIEVEMENT_FANFARE) {
        _defer(mode);
        return;
    }
    std::shared_ptr<AudioStream> copy = _stream_copy(BONUS_STREAM_PATH, true, BONUS_LOOP_END_FRAMES);
    if (!contract_check(copy != nullptr, failure)) return;
    _immediate_start(std::move(copy), BONUS_STREAM_PATH, mode);
}

void MusicManager::play_bonus_stage_music() {
    _start_lane_music("blackwater_bonus_run_01", MODE_BLACKWATER_BONUS, "Blackwater bonus music failed to load");
}

void MusicManager::play_stage04_music() {
    _start_lane_music("rootway_gauntlet_04", MODE_ROOTWAY_GAUNTLET, "Rootway gauntlet music failed to load");
}

// The mode at the moment the stream ends decides what follows: the fanfare hands over to deferred
// music, the coda and the victory piece fall silent, and the looping modes start again.
void MusicManager::_on_stream_end() {
    if (_playback_mode == MODE_ACHIEVEMENT_FANFARE) {
        _end_fanfare();
    } else if (_playback_mode == MODE_CODA) {
        _playback_mode = MODE_OUTCOME_SILENT;
        // Nothing is left to continue, so a return from suspension must not lift the pause for a
        // finished piece.
        _resume_playing = false;
    } else if (_playback_mode == MODE_STAGE02_VICTORY) {
        _player->stop();
        _player->set_stream(nullptr);
        _playback_mode = MODE_STAGE02_VICTORY_FINISHED;
        _loaded = false;
        _resume_playing = false;
    } else if (_playback_mode == MODE_TRAVERSE || _playback_mode == MODE_BLACKWATER_BONUS ||
               _playback_mode == MODE_ROOTWAY_GAUNTLET) {
        // Loop points never end; this restarts a stream that carries none.
        if (_loaded && !is_held()) _player->play(0.0);
    }
}

// Starts the active stage's music again from the top, with the fanfare and coda available once
// more. Unlike a stage becoming ready, it restarts the traverse loop even if that is already
// playing.
void MusicManager::reset_for_replay() {
    if (_shut_down || !_player) return;
    _clear_fanfare_keys_and_coda();
    _achievement_fanfare_elapsed = 0.0;
    _deferred_destination_music.clear();
    // The fanfare mode has to be left before the branches below; otherwise the lane music would be
    // deferred behind a fanfare that has just been stopped and would never end.
    if (_playback_mode == MODE_ACHIEVEMENT_FANFARE) {
        _player->stop();
        _playback_mode = MODE_OUTCOME_SILENT;
    }
    if (_active_stage_id == "swamp_walk_02") {
        _replay_stage02();
    } else if (_active_stage_id == "blackwater_bonus_run_01") {
        play_bonus_stage_music();
    } else if (_active_stage_id == "rootway_gauntlet_04") {
        play_stage04_music();
    } else {
        _start_traverse();
    }
}

// --- volume, mute and the lifecycle ---

void MusicManager::toggle_muted() { set_muted(!_muted); }

// Muting is kept apart from the bus volume, so it survives volume changes and suspensions. The
// signal goes out even when the value is unchanged; CombatSFXManager uses it to mute the ambience
// as well.
void MusicManager::set_muted(bool muted) {
    _muted = muted;
    if (tree()) {
        AudioServer& audio = tree()->ext<AudioServer>();
        if (audio.has_bus(MUSIC_BUS)) audio.set_bus_mute(MUSIC_BUS, muted);
    }
    if (StageBus* bus = _bus()) bus->music_is_muted_changed.emit(muted);
}

void MusicManager::set_volume_db(double volume_db) {
    _volume_db = std::clamp(volume_db, MIN_VOLUME_DB, MAX_VOLUME_DB);
    // While held the bus is at silence level, and writing the new volume would make it audible.
    // The value is only stored then, and resume_from_lifecycle applies it.
    if (tree() && !is_held()) {
        AudioServer& audio = tree()->ext<AudioServer>();
        if (audio.has_bus(MUSIC_BUS)) audio.set_bus_volume_db(MUSIC_BUS, _volume_db);
    }
    // Sends the clamped value, so a listener sees the volume in effect and not the one asked for.
    if (StageBus* bus = _bus()) bus->music_volume_changed.emit(_volume_db);
}

void MusicManager::suspend_for_lifecycle(const std::string& cause) {
    // A repeated notice for a cause already in the set does nothing. Each new cause releases the
    // inputs, but only the first one pauses the players.
    if (!_lifecycle_blockers.insert(cause).second) return;
    if (StageBus* bus = _bus()) bus->release_inputs_requested.emit();
    if (_lifecycle_blockers.size() > 1) return;
    // Read before the pause, so that the return knows whether music was sounding.
    _resume_playing = _player && _player->is_sounding();
    for (AudioStreamPlayer* p : {_player, _pressure_player, _transition_player})
        if (p) p->set_stream_paused(true);
    // Only the bus is silenced; _volume_db keeps the chosen level for the return.
    if (tree()) tree()->ext<AudioServer>().set_bus_volume_db(MUSIC_BUS, SILENCE_VOLUME_DB);
}

void MusicManager::resume_from_lifecycle(const std::string& cause) {
    // A return without a matching suspension is ignored. With focus and pause both in the set,
    // removing one leaves the music held until the other goes too.
    if (!_lifecycle_blockers.erase(cause)) return;
    if (StageBus* bus = _bus()) bus->release_inputs_requested.emit();
    if (!_lifecycle_blockers.empty()) return;
    if (tree()) tree()->ext<AudioServer>().set_bus_volume_db(MUSIC_BUS, _volume_db);
    // If nothing was sounding the players stay paused; the next start clears the main player's
    // flag itself.
    if (_resume_playing)
        for (AudioStreamPlayer* p : {_player, _pressure_player, _transition_player})
            if (p) p->set_stream_paused(false);
    _resume_playing = false;
}

}  // namespace kel
