// MusicManager at a stage's end: the achievement fanfare (once per stage and completion, at most
// 4.2 s of unheld play), the music deferred behind it, and the stage-01 coda.
#include <algorithm>
#include <utility>

#include "audio/music_manager.h"
#include "engine/audio/audio_stream.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/core/strf.h"
#include "engine/core/tick_time.h"

namespace kel {

// Opens a new cycle: the same stage and completion number may have a fanfare again, and the coda
// may play once more. It runs when a stage becomes ready, on replay and on exit.
void MusicManager::_clear_fanfare_keys_and_coda() {
    _achievement_cycle_keys.clear();
    _coda_started_this_cycle = false;
}

// Takes over the main player from whatever it was playing. Broken contracts, shutdown, a repeated
// key or a failed load all return before the current music is touched.
void MusicManager::request_achievement_fanfare(const std::string& stage_id, int completion_cycle_id) {
    if (!contract_check(!stage_id.empty(), "Achievement fanfare requires a stage ID")) return;
    if (!contract_check(completion_cycle_id > 0, "Achievement fanfare requires a positive completion cycle")) return;
    if (_shut_down) return;
    const std::string key = strf("%s#%d", stage_id.c_str(), completion_cycle_id);
    // Stage "swamp_walk_01" with cycle 2 gives "swamp_walk_01#2"; a second request for it is
    // ignored, while cycle 3 is a new key.
    if (_achievement_cycle_keys.count(key)) return;
    std::shared_ptr<AudioStream> fanfare = _stream_copy(ACHIEVEMENT_FANFARE_STREAM_PATH, false);
    if (!contract_check(fanfare != nullptr, "Achievement fanfare failed to load")) return;
    // The key is stored only after the stream has loaded, so a failed load does not use up the
    // fanfare.
    _achievement_cycle_keys.insert(key);
    _achievement_fanfare_elapsed = 0.0;
    // A fade or duck still in progress would go on changing the volume under the fanfare.
    _cancel_crossfade();
    _cancel_duck();
    if (_pressure_player) _pressure_player->stop();  // its stream stays with it
    _start_one_shot(std::move(fanfare), ACHIEVEMENT_FANFARE_STREAM_PATH, MODE_ACHIEVEMENT_FANFARE);
}

// The fanfare and the coda: the main player at 0 dB with the fanfare or coda, from the top.
void MusicManager::_start_one_shot(std::shared_ptr<AudioStream> stream, const char* path, const char* mode) {
    _player->stop();
    _player->set_stream(std::move(stream));
    _player->set_stream_paused(false);
    // The stored fade gain is reset along with the player's volume, since _apply_main_volume
    // computes from the stored one.
    _crossfade.gain_db = 0.0;
    _player->set_volume_db(0.0);
    _stream_source_path = path;
    _playback_mode = mode;
    _loaded = true;
    _player->play(0.0);
    // Comes after play, so a one-shot requested while the application is held is started and
    // paused at once, then heard from the top on return.
    _hold_if_blocked();
}

// on_frame does not call this while the manager is held, so time in the background does not count
// towards the cap.
void MusicManager::_step_fanfare(double delta) {
    if (_playback_mode != MODE_ACHIEVEMENT_FANFARE) return;
    // The cap ends on its own frame at 60 fps, by the shared rule of timed changes.
    if (count_up(_achievement_fanfare_elapsed, std::max(delta, 0.0), ACHIEVEMENT_FANFARE_MAX_SECONDS))
        _end_fanfare();
}

// Reached from the time cap and from the stream's own end. The mode check lets whichever comes
// first do the work and turns the other into a no-op.
void MusicManager::_end_fanfare() {
    if (_playback_mode != MODE_ACHIEVEMENT_FANFARE) return;
    _achievement_fanfare_elapsed = 0.0;
    _player->stop();
    _player->set_stream_paused(false);
    // The mode has to leave the fanfare before the deferred music starts: _start_lane_music defers
    // again for as long as it sees the fanfare mode.
    _playback_mode = MODE_OUTCOME_SILENT;
    _loaded = false;
    _resume_playing = false;
    // Taken and emptied in one step, so a deferred request is carried out once and cannot return
    // after a later fanfare.
    const std::string destination = std::exchange(_deferred_destination_music, std::string());
    if (destination.empty()) return;
    if (destination == MODE_TRAVERSE) {
        _start_traverse();
    } else if (destination == MODE_STAGE02_TRAVERSAL) {
        _start_stage02_traversal();
    } else if (destination == MODE_BLACKWATER_BONUS) {
        play_bonus_stage_music();
    } else if (destination == MODE_ROOTWAY_GAUNTLET) {
        play_stage04_music();
    } else {
        log_error(strf("MUSIC_DEFERRED_DESTINATION_FAIL: %s", destination.c_str()));
    }
}

void MusicManager::_defer(const std::string& destination) {
    // These four names must match the branches in _end_fanfare; a name known only here would end
    // there as a logged error and silence.
    const bool known = destination == MODE_TRAVERSE || destination == MODE_STAGE02_TRAVERSAL ||
                       destination == MODE_BLACKWATER_BONUS || destination == MODE_ROOTWAY_GAUNTLET;
    if (!contract_check(known, strf("Unknown deferred music destination: %s", destination.c_str()))) return;
    _deferred_destination_music = destination;  // the last one wins
}

// Accepts just the one cue and path this class knows, so a caller whose data has changed fails the
// contract instead of playing another file. The constant path is the one loaded.
void MusicManager::request_stage01_completion_coda(const std::string& cue_id, const std::string& stream_path) {
    if (!contract_check(cue_id == CODA_CUE_ID, "Unknown Stage 01 completion coda cue")) return;
    if (!contract_check(stream_path == CODA_STREAM_PATH, "Stage 01 coda stream path drifted")) return;
    if (_coda_started_this_cycle || _shut_down) return;
    std::shared_ptr<AudioStream> coda = _stream_copy(CODA_STREAM_PATH, false);
    if (!contract_check(coda != nullptr, "Stage 01 completion coda failed to load")) return;
    // Set after the load has succeeded, so a failed attempt leaves the coda available in this
    // cycle.
    _coda_started_this_cycle = true;
    _cancel_crossfade();
    _cancel_duck();
    _start_one_shot(std::move(coda), CODA_STREAM_PATH, MODE_CODA);
}

}  // namespace kel
