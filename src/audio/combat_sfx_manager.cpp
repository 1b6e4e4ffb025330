#include "audio/combat_sfx_manager.h"

#include <cmath>
#include <limits>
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
#include "engine/os/os.h"

namespace kel {

namespace {

const std::string& tag_text(const AudioStreamPlayer& p, const char* key) {
    static const Value none;
    return p.meta().get(key, none).as_text();
}

int64_t tag_sequence(const AudioStreamPlayer& p) { return p.meta().get(CombatSFXManager::TAG_SEQUENCE, Value()).as_int(); }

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

void CombatSFXManager::on_ready() {
    set_run_mode(RunMode::KEEPS_RUNNING);
    AudioServer& audio = tree()->ext<AudioServer>();
    audio.ensure_bus(SFX_BUS);
    audio.set_bus_volume_db(SFX_BUS, SFX_BUS_VOLUME_DB);
    audio.ensure_bus(AMBIENCE_BUS);
    audio.set_bus_volume_db(AMBIENCE_BUS, AMBIENCE_BUS_VOLUME_DB);

    _table.load([&audio](const std::string& path) { return audio.load(path) != nullptr; },
                OS::get().is_development_build());

    if (StageBus* bus = _bus()) {
        bus->stage_ready.connect(this, &CombatSFXManager::_on_stage_ready);
    }

    _resize_pool(BASE_COMBAT_SFX_VOICES);
    _ambience = add<AudioStreamPlayer>(AMBIENCE_PLAYER_NAME);
    _ambience->set_bus(AMBIENCE_BUS);
    _ambience->set_run_mode(RunMode::KEEPS_RUNNING);
}

void CombatSFXManager::on_exit() {
    reset_for_run();
    if (_ambience) {
        _ambience->stop();
        _ambience->set_stream_paused(false);
        _ambience->set_stream(nullptr);
    }
}

void CombatSFXManager::on_notice(Notice n) {
    if (n == Notice::FOCUS_LOST || n == Notice::APP_PAUSED) suspend_for_lifecycle();
    if (n == Notice::FOCUS_REGAINED || n == Notice::APP_RESUMED) resume_from_lifecycle();
}

bool CombatSFXManager::play_cue(std::string_view cue_id, bool ignore_cooldown, double gain_override_db) {
    if (_suspended || cue_id == AMBIENCE_CUE_ID || !tree()) return false;
    const Dict* entry = _table.entry(cue_id);
    if (!entry) return false;
    const std::optional<SoundCue> cue = SoundCueTable::read_cue(cue_id, *entry);
    if (!cue) return false;
    if (!contract_check(cue->voice_limit >= 1,
                        strf("Sound cue %s needs a voice_limit of at least 1", cue->cue_id.c_str())))
        return false;

    const int64_t now = OS::get().ticks_msec();
    const auto last = _last_play_msec.find(cue->cue_id);
    const int64_t last_msec = last == _last_play_msec.end() ? NEVER_PLAYED_MSEC : last->second;
    if (!ignore_cooldown && now - last_msec < cue->cooldown_msec) return false;

    std::shared_ptr<AudioStream> stream = tree()->ext<AudioServer>().load(cue->file);
    if (!stream) {
        log_error(strf("SFX_LOAD_FAIL %s", cue->file.c_str()));
        return false;
    }
    const int index = _choose_voice(cue->cue_id, cue->voice_limit);
    if (index < 0) return false;

    AudioStreamPlayer& voice = *_players[size_t(index)];
    voice.stop();
    voice.set_stream(std::move(stream));
    voice.set_volume_db(std::isnan(gain_override_db) ? cue->gain_db : gain_override_db);
    ++_play_sequence;
    voice.meta().set(TAG_CUE_ID, Value(cue->cue_id));
    voice.meta().set(TAG_PRIORITY, Value(cue->priority));
    voice.meta().set(TAG_SEQUENCE, Value(_play_sequence));
    voice.play(0.0);
    _last_play_msec[cue->cue_id] = now;
    return true;
}

int CombatSFXManager::_choose_voice(const std::string& cue_id, int64_t voice_limit) {
    int first_idle = -1;
    int oldest_own = -1;
    int64_t own_count = 0;
    for (size_t i = 0; i < _players.size(); ++i) {
        AudioStreamPlayer& p = *_players[i];
        if (!p.is_sounding()) {
            clear_assignment(p);
            if (first_idle < 0) first_idle = int(i);
        } else if (tag_text(p, TAG_CUE_ID) == cue_id) {
            ++own_count;
            if (oldest_own < 0 || tag_sequence(p) < tag_sequence(*_players[size_t(oldest_own)])) oldest_own = int(i);
        }
    }
    // A cue at its own limit restarts its oldest voice, even when idle voices exist.
    if (own_count >= voice_limit) return oldest_own;
    if (first_idle >= 0) return first_idle;

    // Every voice sounds: steal from a strictly lower rank, the lowest rank first, then the
    // earliest play; a critical_tell voice is never taken.
    const Dict* entry = _table.entry(cue_id);
    const int incoming = SoundCueTable::priority_rank(entry ? entry->get("priority", Value()).as_text() : "");
    int chosen = -1;
    int chosen_rank = std::numeric_limits<int>::max();
    int64_t chosen_sequence = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < _players.size(); ++i) {
        const AudioStreamPlayer& p = *_players[i];
        const std::string& priority = tag_text(p, TAG_PRIORITY);
        if (priority == "critical_tell") continue;
        const int rank = SoundCueTable::priority_rank(priority);
        if (rank >= incoming) continue;
        const int64_t sequence = tag_sequence(p);
        if (rank < chosen_rank || (rank == chosen_rank && sequence < chosen_sequence)) {
            chosen = int(i);
            chosen_rank = rank;
            chosen_sequence = sequence;
        }
    }
    return chosen;
}

void CombatSFXManager::_resize_pool(int target) {
    if (!contract_check(target >= BASE_COMBAT_SFX_VOICES && target <= STAGE02_SHARED_SFX_VOICES,
                        strf("Combat SFX pool size %d is outside 8 to 17", target)))
        return;
    while (int(_players.size()) > target) {
        AudioStreamPlayer* p = _players.back();
        _players.pop_back();
        p->stop();
        p->set_stream(nullptr);
        clear_assignment(*p);
        p->free_later();
    }
    while (int(_players.size()) < target) {
        auto* p = add<AudioStreamPlayer>(strf("CombatVoice%d", int(_players.size())));
        p->set_bus(SFX_BUS);
        p->set_run_mode(RunMode::KEEPS_RUNNING);
        _players.push_back(p);
    }
}

void CombatSFXManager::reset_for_run() {
    for (AudioStreamPlayer* p : _players) {
        p->stop();
        p->set_stream(nullptr);
        clear_assignment(*p);
    }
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
    _ambience_resume_playing = _ambience && _ambience->is_sounding();
    if (_ambience) _ambience->set_stream_paused(true);
    for (AudioStreamPlayer* p : _players) p->set_stream_paused(true);
}

void CombatSFXManager::resume_from_lifecycle() {
    if (!_suspended) return;
    // One-shots do not carry on after a suspension; the ambience does.
    for (AudioStreamPlayer* p : _players) {
        p->stop();
        p->set_stream_paused(false);
    }
    if (_ambience && _ambience_resume_playing) _ambience->set_stream_paused(false);
    _ambience_resume_playing = false;
    _suspended = false;
    _last_play_msec.clear();
}

void CombatSFXManager::_on_stage_ready(std::shared_ptr<const StageDefinition> definition) {
    if (!definition) return;
    if (definition->stage_id == "swamp_walk_01") {
        _resize_pool(STAGE01_SHARED_SFX_VOICES);
    } else if (definition->stage_id == "swamp_walk_02") {
        _resize_pool(STAGE02_SHARED_SFX_VOICES);
    }
}

}  // namespace kel
