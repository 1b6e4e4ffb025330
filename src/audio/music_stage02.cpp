// MusicManager in stage 02: the traversal with its pressure layer in step beside it, the ramps of
// that layer, the crossfades to the boss loop and to the victory reprise, and the phase duck.
#include <algorithm>
#include <cmath>

#include "audio/music_manager.h"
#include "engine/audio/audio_stream.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/contract.h"
#include "engine/core/strf.h"
#include "engine/core/tick_time.h"

namespace kel {

namespace {

constexpr const char* STAGE02_ID = "swamp_walk_02";

// A timed change's clock, grown by a frame's seconds: frame times summed at 60 fps fall a rounding
// error short of a change's length, and the shared rule ends it on its last frame, at its length.
double advance(double elapsed, double delta, double duration) {
    // A negative delta counts as zero, so the clock cannot run backwards and the share of the
    // change that is done stays between 0 and 1.
    count_up(elapsed, std::max(delta, 0.0), duration);
    return elapsed;
}

}  // namespace

// Makes the two extra players and loads the four streams, and returns true only when everything is
// ready. Each start calls it again; once the set is complete that costs a few pointer tests.
// Players made before a failed load are kept for the next try.
bool MusicManager::_prewarm_stage02() {
    if (!_pressure_player) _pressure_player = _make_player(PRESSURE_PLAYER_NAME, 0.0);
    if (!_transition_player) _transition_player = _make_player(TRANSITION_PLAYER_NAME, SILENCE_VOLUME_DB);
    if (_stage02.traversal && _stage02.pressure && _stage02.boss && _stage02.victory) return true;
    const struct {
        const char* id;
        const char* path;
        bool loop;
        // Points at the member to fill, so one loop can serve all four streams.
        std::shared_ptr<AudioStream>* slot;
    } streams[] = {{"traversal", STAGE02_TRAVERSAL_STREAM_PATH, true, &_stage02.traversal},
                   {"pressure", STAGE02_PRESSURE_STREAM_PATH, true, &_stage02.pressure},
                   {"boss", STAGE02_BOSS_STREAM_PATH, true, &_stage02.boss},
                   {"victory", STAGE02_VICTORY_STREAM_PATH, false, &_stage02.victory}};
    for (const auto& s : streams) {
        *s.slot = _stream_copy(s.path, s.loop, STAGE02_LOOP_END_FRAMES);
        if (!contract_check(*s.slot != nullptr, strf("Stage 02 music prewarm failed: %s", s.id))) {
            // Drops the streams already loaded as well. A partial set would make
            // has_stage02_streams() true with, say, the boss loop missing; an empty one makes the
            // next call load everything again.
            _stage02 = {};
            return false;
        }
    }
    return true;
}

void MusicManager::_start_stage02() {
    _duck.started_this_engagement = false;
    // Comes before the fanfare test, so the streams are loaded even when the start is put off.
    // After a failed load nothing is started or deferred.
    if (!_prewarm_stage02()) return;
    if (_playback_mode == MODE_ACHIEVEMENT_FANFARE) {
        _defer(MODE_STAGE02_TRAVERSAL);
        return;
    }
    _start_stage02_traversal();
}

void MusicManager::_start_stage02_traversal() {
    if (!_prewarm_stage02()) return;
    _cancel_duck();
    // The main player must be running first, because the pressure layer takes its position from it
    // below.
    _immediate_start(_stage02.traversal, STAGE02_TRAVERSAL_STREAM_PATH, MODE_STAGE02_TRAVERSAL);
    // The layer starts silent at the traversal's own position, so the two loops run in step.
    _pressure_player->stop();
    _pressure_player->set_stream(_stage02.pressure);
    // Set before play, or the layer would be heard at its previous level until the first ramp.
    _pressure_player->set_volume_db(SILENCE_VOLUME_DB);
    _pressure_player->set_stream_paused(false);
    _pressure_player->play_in_step_with(*_player);
    // A ramp left from before the restart would lift the silent layer on the next frame.
    _ramp = {};
    // A start during a hold is kept rather than lost: both players are started, then paused
    // together at matching positions, and the resume flag is set.
    if (is_held()) {
        _player->set_stream_paused(true);
        _pressure_player->set_stream_paused(true);
        _resume_playing = true;
    }
}

// Clearing the stream does more than stop the sound. _start_pressure_ramp() refuses a player
// without one, so a wave change after the boss's defeat, when _boss_mode is already false, cannot
// bring the layer back.
void MusicManager::_silence_pressure_layer() {
    if (_pressure_player) {
        _pressure_player->stop();
        _pressure_player->set_stream_paused(false);
        _pressure_player->set_stream(nullptr);
    }
    _ramp = {};
}

// Clears the duck latch too, so the replayed boss fight gets its dip again.
void MusicManager::_replay_stage02() {
    _duck.started_this_engagement = false;
    _cancel_crossfade();
    _silence_pressure_layer();
    _start_stage02_traversal();
}

void MusicManager::_release_stage02() {
    // Has to run while the transition player still exists, since it empties that player.
    _cancel_crossfade();
    // Walks over the addresses of the member pointers, so that each member itself can be set to
    // null after its node is handed over.
    for (AudioStreamPlayer** slot : {&_pressure_player, &_transition_player}) {
        if (!*slot) continue;
        (*slot)->stop();
        (*slot)->set_stream_paused(false);
        (*slot)->set_stream(nullptr);
        (*slot)->free_later();
        *slot = nullptr;
    }
    _ramp = {};
    _stage02 = {};
    _cancel_duck();
    _duck.started_this_engagement = false;
}

// --- the pressure layer ---

void MusicManager::_on_wave_state_changed(const std::string& state_name, int /*remaining*/) {
    // The boss loop plays without the layer, so wave changes are ignored in boss mode, as they are
    // in other stages and before prewarming.
    if (_active_stage_id != STAGE02_ID || _boss_mode || !_pressure_player) return;
    if (state_name == "active") {
        _start_pressure_ramp("traversal_to_pressure", STAGE02_PRESSURE_VOLUME_DB, STAGE02_TRAVERSAL_TO_PRESSURE_SECONDS);
    } else {
        // Every state other than "active" fades the layer out, so a new state name needs no change
        // here unless it should keep the pressure up.
        _start_pressure_ramp("regular_clear_to_traversal", SILENCE_VOLUME_DB, STAGE02_CLEAR_TO_TRAVERSAL_SECONDS);
    }
}

void MusicManager::_start_pressure_ramp(const char* name, double target_db, double duration) {
    if (!contract_check(duration > 0.0, "Pressure ramp duration must be positive")) return;
    if (!_pressure_player || !_pressure_player->stream()) return;
    // A repeated report with the same target leaves the running ramp alone. Restarting its clock
    // each time would keep pushing the end of the fade back.
    if (_ramp.active && std::fabs(_ramp.target_db - target_db) < 1e-6) return;
    _ramp.active = true;
    _ramp.name = name;
    _ramp.duration = duration;
    _ramp.elapsed = 0.0;
    // Starting from the present level avoids a jump. If a wave clears 0.2 s into the 0.4 s rise
    // from -60 to -4.5 dB, the fall begins at -32.25 dB.
    _ramp.start_db = _pressure_player->volume_db();
    _ramp.target_db = target_db;
}

void MusicManager::_step_ramp(double delta) {
    if (!_ramp.active || !_pressure_player) return;
    _ramp.elapsed = advance(_ramp.elapsed, delta, _ramp.duration);
    const double p = _ramp.elapsed / _ramp.duration;
    if (p >= 1.0) {
        // Writes the target itself, so the layer ends exactly there and not a rounding error away.
        _pressure_player->set_volume_db(_ramp.target_db);
        _ramp.active = false;
        return;
    }
    _pressure_player->set_volume_db(_ramp.start_db + (_ramp.target_db - _ramp.start_db) * p);
}

// --- crossfades ---

void MusicManager::_start_crossfade(const char* name, std::shared_ptr<AudioStream> stream, const std::string& source_path,
                                    const char* mode, double duration) {
    if (!contract_check(stream != nullptr, "Crossfade requires a stream")) return;
    if (!contract_check(duration > 0.0, "Crossfade duration must be positive")) return;
    if (!_prewarm_stage02()) return;
    // Runs before the transition player is refilled, because it empties that player; called any
    // later it would throw away the new outgoing music.
    _cancel_crossfade();
    // A held player counts as not playing: there is nothing to fade out.
    if (!_player->stream() || !_player->is_sounding()) {
        _immediate_start(std::move(stream), source_path, mode);
        return;
    }
    // The old stream moves to the transition player at its own level and position while the main
    // player still runs, since that is where the position comes from. The main player is then
    // free, so it always carries the current mode's music.
    const double outgoing_db = _player->volume_db();
    _transition_player->stop();
    _transition_player->set_stream(_player->stream());
    _transition_player->set_volume_db(outgoing_db);
    _transition_player->set_stream_paused(false);
    _transition_player->play_in_step_with(*_player);
    _transition_player->set_stream_paused(_player->is_stream_paused());

    _player->stop();
    _player->set_stream_paused(false);
    _player->set_stream(std::move(stream));
    _crossfade.active = true;
    _crossfade.name = name;
    _crossfade.duration = duration;
    _crossfade.elapsed = 0.0;
    _crossfade.outgoing_db = outgoing_db;
    // Must be at the floor before the volume is applied and play is called, or the new stream
    // would open at full level.
    _crossfade.gain_db = SILENCE_VOLUME_DB;
    _stream_source_path = source_path;
    // The mode changes when the fade starts, not when it ends, so a phase duck or a boss defeat
    // during the fade already sees the new music.
    _playback_mode = mode;
    _loaded = true;
    _apply_main_volume();
    _player->play(0.0);
    if (is_held()) {
        _player->set_stream_paused(true);
        _transition_player->set_stream_paused(true);
        _resume_playing = true;
    }
}

void MusicManager::_step_crossfade(double delta) {
    if (!_crossfade.active) return;
    _crossfade.elapsed = advance(_crossfade.elapsed, delta, _crossfade.duration);
    const double p = _crossfade.elapsed / _crossfade.duration;
    if (p >= 1.0) {
        _cancel_crossfade();
        return;
    }
    // Halfway through, the incoming gain is -60 + 60 * 0.5 = -30 dB, while an outgoing stream that
    // began at -8 dB has fallen to -34 dB.
    _crossfade.gain_db = SILENCE_VOLUME_DB - SILENCE_VOLUME_DB * p;
    _apply_main_volume();
    if (_transition_player)
        _transition_player->set_volume_db(_crossfade.outgoing_db + (SILENCE_VOLUME_DB - _crossfade.outgoing_db) * p);
}

// Serves both as the abort and as the normal end of a fade. Either way the outgoing stream goes
// and the main player's crossfade gain returns to 0 dB. It may be called with no fade running or
// before the transition player exists.
void MusicManager::_cancel_crossfade() {
    if (_transition_player) {
        _transition_player->stop();
        _transition_player->set_stream_paused(false);
        _transition_player->set_stream(nullptr);
    }
    _crossfade.active = false;
    _crossfade.elapsed = 0.0;
    _crossfade.gain_db = 0.0;
    _apply_main_volume();
}

// --- boss music, victory and the phase duck ---

void MusicManager::_on_boss_music_pressure_requested(bool enabled) {
    if (_active_stage_id != STAGE02_ID || _shut_down) return;
    // Each request opens a new engagement, so the duck becomes available again whichever way the
    // request goes.
    _duck.started_this_engagement = false;
    if (!enabled) {
        _boss_mode = false;
        _start_stage02_traversal();
        return;
    }
    _boss_mode = true;
    _cancel_duck();
    _silence_pressure_layer();
    if (!_prewarm_stage02()) return;
    // With the boss loop already current it is restarted directly; a crossfade would only blend
    // the loop with itself.
    if (_playback_mode == MODE_STAGE02_BOSS) {
        _immediate_start(_stage02.boss, STAGE02_BOSS_STREAM_PATH, MODE_STAGE02_BOSS);
    } else {
        _start_crossfade("stage_to_boss", _stage02.boss, STAGE02_BOSS_STREAM_PATH, MODE_STAGE02_BOSS,
                         STAGE02_STAGE_TO_BOSS_SECONDS);
    }
}

void MusicManager::_on_boss_defeated_music_requested() {
    // A repeated notice while the reprise is the current mode is ignored, so it does not start
    // over.
    if (_active_stage_id != STAGE02_ID || _shut_down || _playback_mode == MODE_STAGE02_VICTORY) return;
    _boss_mode = false;
    _cancel_duck();
    _silence_pressure_layer();
    if (!_prewarm_stage02()) return;
    _start_crossfade("boss_to_victory", _stage02.victory, STAGE02_VICTORY_STREAM_PATH, MODE_STAGE02_VICTORY,
                     STAGE02_BOSS_TO_VICTORY_SECONDS);
}

void MusicManager::_on_boss_phase_changed(int phase) {
    if (phase != 2 || _active_stage_id != STAGE02_ID || !_boss_mode) return;
    request_boss_phase_shift_duck();
}

void MusicManager::request_boss_phase_shift_duck() {
    // Checks the mode itself because it can also be called directly, without the stage and phase
    // tests above.
    if (_playback_mode != MODE_STAGE02_BOSS || _duck.started_this_engagement) return;
    _duck.started_this_engagement = true;
    _duck.active = true;
    _duck.elapsed = 0.0;
    _duck.gain_db = 0.0;
    _apply_main_volume();
}

void MusicManager::_step_duck(double delta) {
    if (!_duck.active) return;
    _duck.elapsed = advance(_duck.elapsed, delta, STAGE02_PHASE_SHIFT_DUCK_SECONDS);
    const double t = _duck.elapsed;
    // 1.2 - 0.15 = 1.05 s, the moment the level begins to rise again.
    constexpr double release_at = STAGE02_PHASE_SHIFT_DUCK_SECONDS - STAGE02_PHASE_SHIFT_DUCK_RELEASE_SECONDS;
    if (t >= STAGE02_PHASE_SHIFT_DUCK_SECONDS) {
        _duck.active = false;
        _duck.elapsed = 0.0;
        _duck.gain_db = 0.0;
    } else if (!time_reached(t, STAGE02_PHASE_SHIFT_DUCK_ATTACK_SECONDS)) {
        _duck.gain_db = STAGE02_PHASE_SHIFT_DUCK_DB * t / STAGE02_PHASE_SHIFT_DUCK_ATTACK_SECONDS;
    } else if (!time_reached(t, release_at)) {
        _duck.gain_db = STAGE02_PHASE_SHIFT_DUCK_DB;
    } else {
        // Climbs back to 0 dB: at 1.125 s, half of the release is done and the gain is -4 + 4 *
        // 0.5 = -2 dB.
        _duck.gain_db = STAGE02_PHASE_SHIFT_DUCK_DB -
                        STAGE02_PHASE_SHIFT_DUCK_DB * (t - release_at) / STAGE02_PHASE_SHIFT_DUCK_RELEASE_SECONDS;
    }
    _apply_main_volume();
}

void MusicManager::_cancel_duck() {
    _duck.active = false;
    _duck.elapsed = 0.0;
    _duck.gain_db = 0.0;
    _apply_main_volume();
}

}  // namespace kel
