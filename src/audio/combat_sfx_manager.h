#pragma once
// CombatSFXManager: the global service (named "CombatSFXManager") that plays the sound effects of
// the side-scrolling stages from the cue table, on a small pool of voices on the bus "SFX".
//
// play_cue() refuses a cue in its cooldown (real milliseconds), restarts the oldest voice of a cue
// at its own voice limit, takes the first idle voice, or else steals the voice of a strictly lower
// priority (never a critical_tell one). The pool grows to 12 voices for stage 01 and 17 for stage 02.
// While the application has lost focus or is paused every voice and the ambience hold; on the first
// return notice the one-shots are dropped, the ambience goes on and every cooldown is forgotten.
//
// It also turns combat records and stage signals on StageBus into cues (some once per run) and
// loops the swamp ambience from stage 01 on, muted with the music.
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "audio/sound_cue_table.h"
#include "engine/core/node.h"
#include "engine/math/vector2.h"

namespace kel {

class AudioStreamPlayer;
class CombatEvent;
class SceneTree;
class StageBus;
class StageDefinition;

class CombatSFXManager : public Node {
public:
    static constexpr const char* SERVICE_NAME = "CombatSFXManager";

    static constexpr const char* SFX_BUS = "SFX";
    static constexpr const char* AMBIENCE_BUS = "Ambience";
    static constexpr double SFX_BUS_VOLUME_DB = -3.0;
    static constexpr double AMBIENCE_BUS_VOLUME_DB = -10.0;
    static constexpr const char* AMBIENCE_CUE_ID = "ambience_swamp_soft_loop";
    static constexpr const char* AMBIENCE_PLAYER_NAME = "Stage01Ambience";
    static constexpr int64_t AMBIENCE_LOOP_END_FRAMES = 480000;

    static constexpr int BASE_COMBAT_SFX_VOICES = 8;
    static constexpr int STAGE01_NEW_ONE_SHOT_VOICES = 4;
    static constexpr int STAGE01_SHARED_SFX_VOICES = BASE_COMBAT_SFX_VOICES + STAGE01_NEW_ONE_SHOT_VOICES;
    static constexpr int STAGE02_REUSED_SFX_VOICES = SoundCueTable::STAGE02_REUSED_SFX_VOICES;
    static constexpr int STAGE02_NEW_ONE_SHOT_VOICES = SoundCueTable::STAGE02_NEW_ONE_SHOT_VOICES;
    static constexpr int STAGE02_SHARED_SFX_VOICES = STAGE02_REUSED_SFX_VOICES + STAGE02_NEW_ONE_SHOT_VOICES;
    static constexpr double CODA_STAGE_COMPLETE_ACCENT_GAIN_DB = -17.5;
    // A cue never played counts as played at this tick.
    static constexpr int64_t NEVER_PLAYED_MSEC = -1000000;

    // Tags every sounding voice carries.
    static constexpr const char* TAG_CUE_ID = "combat_sfx_cue_id";
    static constexpr const char* TAG_PRIORITY = "combat_sfx_priority";
    static constexpr const char* TAG_SEQUENCE = "combat_sfx_sequence";

    explicit CombatSFXManager(std::string name = SERVICE_NAME);
    ~CombatSFXManager() override;

    static CombatSFXManager* find(const SceneTree& tree);

    // True when the cue started on a voice. gain_override_db, when not NaN, replaces the entry's gain.
    bool play_cue(std::string_view cue_id, bool ignore_cooldown = false, double gain_override_db = NO_GAIN_OVERRIDE);
    static constexpr double NO_GAIN_OVERRIDE = std::numeric_limits<double>::quiet_NaN();

    // Silences and empties every voice and forgets the run's history (cooldowns, once-per-run keys).
    void reset_for_run();
    void suspend_for_lifecycle();
    void resume_from_lifecycle();
    bool is_suspended() const { return _suspended; }

    // --- inspection (tests, debug readouts) ---
    const SoundCueTable& cue_table() const { return _table; }
    int pool_size() const { return int(_players.size()); }
    AudioStreamPlayer* voice(int index) const { return _players.at(size_t(index)); }
    AudioStreamPlayer* ambience_player() const { return _ambience; }
    int64_t play_sequence() const { return _play_sequence; }

    void on_ready() override;
    void on_exit() override;
    void on_notice(Notice n) override;

private:
    void _resize_pool(int target);
    int _choose_voice(const std::string& cue_id, int64_t voice_limit);
    StageBus* _bus() const;

    // routing (bus signals)
    void _on_stage_ready(std::shared_ptr<const StageDefinition> definition);
    void _on_combat_event(const CombatEvent& event);
    void _on_player_jump_accepted();
    void _on_player_landed();
    void _on_checkpoint_activated(const std::string& checkpoint_id, Vector2i root);
    void _on_encounter_cleared(const std::string& encounter_id, int score);
    void _on_stage_completed(const std::string& stage_id, int score, double elapsed_seconds);
    void _on_guidance_revealed(const std::string& beat_id);
    void _on_spore_vent_tell_started(const std::string& hazard_id, int activation_id);
    void _on_music_is_muted_changed(bool muted);
    // Spends the key and answers whether it was new.
    static bool _spend(std::set<std::string>& keys, const std::string& key);
    void _start_ambience();

    SoundCueTable _table;
    std::vector<AudioStreamPlayer*> _players;
    AudioStreamPlayer* _ambience = nullptr;
    std::unordered_map<std::string, int64_t> _last_play_msec;
    int64_t _play_sequence = 0;
    bool _suspended = false;
    bool _ambience_resume_playing = false;

    std::set<std::string> _checkpoint_events;
    std::set<std::string> _encounter_events;
    std::set<std::string> _stage_complete_events;
    std::set<std::string> _guidance_events;
    std::set<std::string> _spore_vent_tell_events;
};

}  // namespace kel
