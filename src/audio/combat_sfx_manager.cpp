/*
 * Turns StageBus signals and direct play_cue calls into sounds on a fixed set of reusable voices,
 * plus one separate looping ambience player. A request passes through the cue table, the cooldown
 * check, the stream load and the voice choice, and only a request that passes them all changes any
 * state. The tags on each voice record what it plays, and _choose_voice reads them to apply limits
 * and steal by priority. Suspension is one shared flag that blocks new sounds until the first
 * return notice.
 */
#include "audio/combat_sfx_manager.h"

#include <cmath>
#include <limits>
#include <utility>

#include "actors/enemies/enemy_actor.h"
#include "actors/player/player_controller.h"
#include "content/stage_definition.h"
#include "core/combat_event.h"
#include "core/stage_bus.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/io/json_value.h"
#include "engine/os/os.h"

namespace kel {

namespace {

// The fallback value is static because the function hands out a reference, which must stay valid
// after the call when the tag is missing.
const std::string& tag_text(const AudioStreamPlayer& p, const char* key) {
    static const Value none;
    return p.meta().get(key, none).as_text();
}

int64_t tag_sequence(const AudioStreamPlayer& p) { return p.meta().get(CombatSFXManager::TAG_SEQUENCE, Value()).as_int(); }

// Removes all three tags together, so a silent voice keeps no cue, rank or sequence from its last
// sound.
void clear_assignment(AudioStreamPlayer& p) {
    p.meta().erase(CombatSFXManager::TAG_CUE_ID);
    p.meta().erase(CombatSFXManager::TAG_PRIORITY);
    p.meta().erase(CombatSFXManager::TAG_SEQUENCE);
}

}  // namespace

CombatSFXManager::CombatSFXManager(std::string name) : Node(std::move(name)) {}
CombatSFXManager::~CombatSFXManager() = default;

CombatSFXManager* CombatSFXManager::find(const SceneTree& tree) {
    return tree.service<CombatSFXManager>(SERVICE_NAME);
}

StageBus* CombatSFXManager::_bus() const { return tree() ? tree()->service<StageBus>(StageBus::SERVICE_NAME) : nullptr; }

// Sets up in dependency order: the audio buses, then the cue table, then the signals, then the
// players that sit on those buses. Without a StageBus the manager still works through play_cue,
// but nothing is routed to it.
void CombatSFXManager::on_ready() {
    set_run_mode(RunMode::KEEPS_RUNNING);
    AudioServer& audio = tree()->ext<AudioServer>();
    audio.ensure_bus(SFX_BUS);
    audio.set_bus_volume_db(SFX_BUS, SFX_BUS_VOLUME_DB);
    audio.ensure_bus(AMBIENCE_BUS);
    audio.set_bus_volume_db(AMBIENCE_BUS, AMBIENCE_BUS_VOLUME_DB);

    // The table receives a probe that tells it whether a path loads as audio, so it needs no
    // knowledge of the audio server.
    _table.load([&audio](const std::string& path) { return audio.load(path) != nullptr; },
                OS::get().is_development_build());

    if (StageBus* bus = _bus()) {
        bus->combat_event.connect(this, &CombatSFXManager::_on_combat_event);
        bus->stage_ready.connect(this, &CombatSFXManager::_on_stage_ready);
        bus->player_jump_accepted.connect(this, &CombatSFXManager::_on_player_jump_accepted);
        bus->player_landed.connect(this, &CombatSFXManager::_on_player_landed);
        bus->checkpoint_activated.connect(this, &CombatSFXManager::_on_checkpoint_activated);
        bus->encounter_cleared.connect(this, &CombatSFXManager::_on_encounter_cleared);
        bus->stage_completed.connect(this, &CombatSFXManager::_on_stage_completed);
        bus->guidance_revealed.connect(this, &CombatSFXManager::_on_guidance_revealed);
        bus->spore_vent_tell_started.connect(this, &CombatSFXManager::_on_spore_vent_tell_started);
        bus->music_is_muted_changed.connect(this, &CombatSFXManager::_on_music_is_muted_changed);
    }

    // Starts with the 8 base voices; _on_stage_ready resizes the pool once a stage is known.
    _resize_pool(BASE_COMBAT_SFX_VOICES);
    // The ambience player stays outside _players, so it can be neither stolen nor emptied by
    // reset_for_run.
    _ambience = add<AudioStreamPlayer>(AMBIENCE_PLAYER_NAME);
    _ambience->set_bus(AMBIENCE_BUS);
    _ambience->set_run_mode(RunMode::KEEPS_RUNNING);
}

// The ambience is silenced here separately because reset_for_run leaves it playing. The pointer is
// still null if on_ready never ran.
void CombatSFXManager::on_exit() {
    reset_for_run();
    if (_ambience) {
        _ambience->stop();
        _ambience->set_stream_paused(false);
        _ambience->set_stream(nullptr);
    }
}

// Focus and application pause share one flag here: a second loss notice changes nothing, and the
// first return notice of either kind resumes.
void CombatSFXManager::on_notice(Notice n) {
    if (n == Notice::FOCUS_LOST || n == Notice::APP_PAUSED) suspend_for_lifecycle();
    if (n == Notice::FOCUS_REGAINED || n == Notice::APP_RESUMED) resume_from_lifecycle();
}

// Returns false without touching a voice, the sequence or the cooldown history whenever the cue
// can't be played. The checks run from cheap to costly, and the voice is picked last, so a failed
// load never cuts off a sound that is playing.
bool CombatSFXManager::play_cue(std::string_view cue_id, bool ignore_cooldown, double gain_override_db) {
    // The ambience cue is refused here because a pool voice would play it once, while it must loop
    // on its own player.
    if (_suspended || cue_id == AMBIENCE_CUE_ID || !tree()) return false;
    const Dict* entry = _table.entry(cue_id);
    if (!entry) return false;
    const std::optional<SoundCue> cue = SoundCueTable::read_cue(cue_id, *entry);
    if (!cue) return false;

    const int64_t now = OS::get().ticks_msec();
    const auto last = _last_play_msec.find(cue->cue_id);
    const int64_t last_msec = last == _last_play_msec.end() ? NEVER_PLAYED_MSEC : last->second;
    // With a cooldown of 90 ms and a last play at 1000, a request at 1060 is refused (60 < 90) and
    // one at 1090 plays. A cue without history is measured from -1000000, so at tick 0 it already
    // counts as 1000000 ms old.
    if (!ignore_cooldown && now - last_msec < cue->cooldown_msec) return false;

    std::shared_ptr<AudioStream> stream = tree()->ext<AudioServer>().load(cue->file);
    if (!stream) {
        log_error(strf("SFX_LOAD_FAIL %s", cue->file.c_str()));
        return false;
    }
    // Voices of the pool never loop, whatever the file says.
    stream = AudioStream::played_once(std::move(stream));
    const int index = _choose_voice(cue->cue_id, cue->voice_limit);
    // No voice may be taken: all of them are busy with sounds of equal or higher rank, or with
    // critical ones.
    if (index < 0) return false;

    AudioStreamPlayer& voice = *_players[size_t(index)];
    voice.stop();
    voice.set_stream(std::move(stream));
    // NaN marks "no override" and does not compare equal even to itself, so it has to be tested
    // with isnan. Any real number, 0 included, is a valid override.
    voice.set_volume_db(std::isnan(gain_override_db) ? cue->gain_db : gain_override_db);
    // A growing play number orders the voices by age; unlike the millisecond clock it differs
    // between two sounds started in the same tick.
    ++_play_sequence;
    voice.meta().set(TAG_CUE_ID, Value(cue->cue_id));
    voice.meta().set(TAG_PRIORITY, Value(cue->priority));
    voice.meta().set(TAG_SEQUENCE, Value(_play_sequence));
    voice.play(0.0);
    // Recorded even when the cooldown was ignored, so a forced play still holds back the next
    // ordinary one.
    _last_play_msec[cue->cue_id] = now;
    return true;
}

// Picks the voice index for a cue, or -1 when none may be used. The first pass counts the cue's
// own sounding voices and finds the first idle one; the second pass runs only when every voice is
// busy and looks for a victim by rank and age.
int CombatSFXManager::_choose_voice(const std::string& cue_id, int64_t voice_limit) {
    int first_idle = -1;
    int oldest_own = -1;
    int64_t own_count = 0;
    for (size_t i = 0; i < _players.size(); ++i) {
        AudioStreamPlayer& p = *_players[i];
        if (!p.is_sounding()) {
            // A voice that ended by itself still carries its tags, so they are dropped here, the
            // next time a voice is sought.
            clear_assignment(p);
            if (first_idle < 0) first_idle = int(i);
        } else if (tag_text(p, TAG_CUE_ID) == cue_id) {
            ++own_count;
            // The lowest sequence number is the earliest play: of the cue's voices tagged 12, 9
            // and 15, the one tagged 9 is restarted.
            if (oldest_own < 0 || tag_sequence(p) < tag_sequence(*_players[size_t(oldest_own)])) oldest_own = int(i);
        }
    }
    // A cue at its own limit restarts its oldest voice, even when idle voices exist.
    if (own_count >= voice_limit) return oldest_own;
    if (first_idle >= 0) return first_idle;

    // Every voice sounds: steal from a strictly lower rank, the lowest rank first, then the
    // earliest play; a critical_tell voice is never taken.
    const Dict* entry = _table.entry(cue_id);
    // The priority is read from the table again, since the caller passes only the ID and the
    // limit. A missing entry is ranked as empty text.
    const int incoming = SoundCueTable::priority_rank(entry ? entry->get("priority", Value()).as_text() : "");
    int chosen = -1;
    int chosen_rank = std::numeric_limits<int>::max();
    int64_t chosen_sequence = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < _players.size(); ++i) {
        const AudioStreamPlayer& p = *_players[i];
        const std::string& priority = tag_text(p, TAG_PRIORITY);
        if (priority == "critical_tell") continue;
        const int rank = SoundCueTable::priority_rank(priority);
        // Equal rank is no reason to steal, so sounds of one rank never cut each other off; the
        // newcomer is refused instead.
        if (rank >= incoming) continue;
        const int64_t sequence = tag_sequence(p);
        // For an incoming rank of 3 and voices of rank 2 (sequence 40), rank 1 (sequence 55) and
        // rank 1 (sequence 52), the last is chosen: rank 1 beats rank 2, then 52 is earlier than
        // 55.
        if (rank < chosen_rank || (rank == chosen_rank && sequence < chosen_sequence)) {
            chosen = int(i);
            chosen_rank = rank;
            chosen_sequence = sequence;
        }
    }
    return chosen;
}

// Brings the pool to exactly the target size by trimming or adding at the end, so the voices that
// remain keep their index, sound and tags. A target outside the range leaves the pool as it was.
void CombatSFXManager::_resize_pool(int target) {
    if (!contract_check(target >= BASE_COMBAT_SFX_VOICES && target <= STAGE02_SHARED_SFX_VOICES,
                        strf("Combat SFX pool size %d is outside 8 to 17", target)))
        return;
    // Going from 17 to 12 removes indexes 16 down to 12, cutting off whatever they play. Each
    // pointer leaves _players before its node is queued for release, so the pool never refers to a
    // freed player.
    while (int(_players.size()) > target) {
        AudioStreamPlayer* p = _players.back();
        _players.pop_back();
        p->stop();
        p->set_stream(nullptr);
        clear_assignment(*p);
        p->free_later();
    }
    // The name takes the index the voice is about to get: growing from 8 to 12 adds CombatVoice8
    // to CombatVoice11.
    while (int(_players.size()) < target) {
        auto* p = add<AudioStreamPlayer>(strf("CombatVoice%d", int(_players.size())));
        p->set_bus(SFX_BUS);
        p->set_run_mode(RunMode::KEEPS_RUNNING);
        _players.push_back(p);
    }
}

// Keeps the pool size, the ambience and the suspension flag. Clearing the key sets is what lets
// the once-per-run cues sound again in the next run.
void CombatSFXManager::reset_for_run() {
    for (AudioStreamPlayer* p : _players) {
        p->stop();
        p->set_stream(nullptr);
        clear_assignment(*p);
    }
    // The numbering may restart because every tag that held an older number has just been cleared.
    _play_sequence = 0;
    _last_play_msec.clear();
    _checkpoint_events.clear();
    _encounter_events.clear();
    _stage_complete_events.clear();
    _guidance_events.clear();
    _spore_vent_tell_events.clear();
}

void CombatSFXManager::suspend_for_lifecycle() {
    if (_suspended) return;
    _suspended = true;
    // Must be noted before the pause below. It tells resume_from_lifecycle whether there was a
    // loop to continue.
    _ambience_resume_playing = _ambience && _ambience->is_sounding();
    if (_ambience) _ambience->set_stream_paused(true);
    for (AudioStreamPlayer* p : _players) p->set_stream_paused(true);
}

void CombatSFXManager::resume_from_lifecycle() {
    if (!_suspended) return;
    // One-shots do not carry on after a suspension; the ambience does.
    for (AudioStreamPlayer* p : _players) {
        // Stopped while still paused: lifting the pause first would let the rest of a held sound
        // be heard.
        p->stop();
        p->set_stream_paused(false);
    }
    if (_ambience && _ambience_resume_playing) _ambience->set_stream_paused(false);
    _ambience_resume_playing = false;
    _suspended = false;
    // With the history gone, a cue cut off by the suspension can play again at once.
    _last_play_msec.clear();
}

// Only the two swamp walks change the pool; another stage keeps the size it finds. Going back from
// stage 02 to stage 01 shrinks the pool from 17 to 12.
void CombatSFXManager::_on_stage_ready(std::shared_ptr<const StageDefinition> definition) {
    if (!definition) return;
    if (definition->stage_id == "swamp_walk_01") {
        _resize_pool(STAGE01_SHARED_SFX_VOICES);
        _start_ambience();
    } else if (definition->stage_id == "swamp_walk_02") {
        _resize_pool(STAGE02_SHARED_SFX_VOICES);
    }
}

// --- routing ---

void CombatSFXManager::_on_combat_event(const CombatEvent& event) {
    switch (event.event_type) {
        case CombatEvent::ATTACK_STARTED:
        case CombatEvent::HIT_ACCEPTED:
            if (!event.cue_id.empty()) play_cue(event.cue_id);
            break;
        // The target's type selects the cue, and a target that is neither an enemy nor the player,
        // or is gone, makes no sound.
        case CombatEvent::DAMAGE_APPLIED: {
            Node* target = event.target.get();
            if (dynamic_cast<EnemyActor*>(target)) {
                // A blow that leaves 0 health gets no hurt sound; the defeat cue belongs to the
                // ENEMY_DEFEATED event.
                if (event.health_after > 0) play_cue("sfx_enemy_hurt");
            } else if (dynamic_cast<PlayerController*>(target)) {
                play_cue("sfx_player_hurt");
            }
            break;
        }
        case CombatEvent::KNOCKBACK_APPLIED:
            break;
        case CombatEvent::ENEMY_DEFEATED:
            play_cue("sfx_enemy_defeat");
            break;
    }
}

void CombatSFXManager::_on_player_jump_accepted() { play_cue("sfx_player_jump_takeoff"); }
void CombatSFXManager::_on_player_landed() { play_cue("sfx_player_land_swamp"); }

// Relies on set insertion reporting whether the key was new: the first call for a key gives true,
// repeats give false until reset_for_run clears the set.
bool CombatSFXManager::_spend(std::set<std::string>& keys, const std::string& key) {
    return keys.insert(key).second;
}

// Each once-per-run cue spends its key before it plays: a refused play is not tried again.
void CombatSFXManager::_on_checkpoint_activated(const std::string& checkpoint_id, Vector2i root) {
    // The key joins ID and position, as in "camp@12,5", so the same checkpoint ID at another root
    // counts as a separate event.
    if (_spend(_checkpoint_events, strf("%s@%d,%d", checkpoint_id.c_str(), root.x, root.y)))
        play_cue("sfx_checkpoint", true);
}

void CombatSFXManager::_on_encounter_cleared(const std::string& encounter_id, int /*score*/) {
    if (_spend(_encounter_events, encounter_id)) play_cue("sfx_encounter_clear", true);
}

void CombatSFXManager::_on_stage_completed(const std::string& stage_id, int /*score*/, double /*elapsed*/) {
    // The cue plays at -17.5 dB here instead of the gain in its table entry.
    if (_spend(_stage_complete_events, stage_id))
        play_cue("sfx_stage_complete", true, CODA_STAGE_COMPLETE_ACCENT_GAIN_DB);
}

void CombatSFXManager::_on_guidance_revealed(const std::string& beat_id) {
    // Unlike the other once-per-run cues this one respects its cooldown, so a beat revealed too
    // soon after another stays silent and is spent all the same.
    if (_spend(_guidance_events, beat_id)) play_cue("ui_guidance_nudge");
}

void CombatSFXManager::_on_spore_vent_tell_started(const std::string& hazard_id, int activation_id) {
    // The activation number is part of the key, so each new activation of a vent sounds once, as
    // "vent#1" and then "vent#2".
    if (_spend(_spore_vent_tell_events, strf("%s#%d", hazard_id.c_str(), activation_id)))
        play_cue("sfx_boss_mire_mark", true);
}

void CombatSFXManager::_on_music_is_muted_changed(bool muted) {
    if (!tree()) return;
    AudioServer& audio = tree()->ext<AudioServer>();
    // Mutes the bus rather than the player: the loop runs on silently and is heard again from
    // wherever it has got to.
    if (audio.has_bus(AMBIENCE_BUS)) audio.set_bus_mute(AMBIENCE_BUS, muted);
}

// The swamp loop starts with stage 01 and then runs unbroken through restarts and later stages.
void CombatSFXManager::_start_ambience() {
    // A loop that already sounds is left alone, which is why a repeated stage 01 start does not
    // send it back to the beginning.
    if (_suspended || !_ambience || _ambience->is_sounding()) return;
    const Dict* entry = _table.entry(AMBIENCE_CUE_ID);
    if (!contract_check(entry != nullptr, "Stage 01 ambience cue ambience_swamp_soft_loop is missing")) return;
    const auto file = json_text(entry->get("file", Value()));
    const auto gain = json_number(entry->get("gain_db", Value()));
    if (!contract_check(file && gain, "Stage 01 ambience cue lacks its file or gain")) return;
    std::shared_ptr<AudioStream> loaded = tree()->ext<AudioServer>().load(*file);
    if (!contract_check(loaded != nullptr, "Stage 01 ambience failed to load")) return;
    // The loop points are set on a private copy, so the loaded stream stays unchanged for other
    // users.
    std::shared_ptr<AudioStream> copy = loaded->duplicate();
    if (!contract_check(copy != nullptr, "Stage 01 ambience failed to duplicate")) return;
    if (copy->is_wav()) copy->set_loop_frames(0, AMBIENCE_LOOP_END_FRAMES);
    _ambience->stop();
    _ambience->set_stream(std::move(copy));
    _ambience->set_volume_db(*gain);
    // A suspension that found it silent left the pause flag on; the new loop must not start held.
    _ambience->set_stream_paused(false);
    _ambience->play(0.0);
}

}  // namespace kel
