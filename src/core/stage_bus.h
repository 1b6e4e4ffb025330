#pragma once
// StageBus: the global service (named "StageBus") holding the game's 47 signals and nothing else.
//
// Emission calls every listener at once, in connection order, before the emitter goes on; results
// are discarded, so a request whose answer matters is a direct call, not a bus signal. Listeners
// connect with themselves as receiver, so a listener freed with its scene stops hearing the bus.
//
// Argument conventions: interned ids and text travel as const std::string&, integer points as
// Vector2i, dictionaries as const Dict&, the combat record as const CombatEvent&, the stage's
// definition as a shared read-only pointer.
#include <memory>
#include <string>

#include "core/bus_signal.h"
#include "core/bus_trace.h"
#include "core/combat_event.h"
#include "engine/core/node.h"
#include "engine/core/value.h"
#include "engine/math/vector2.h"

namespace kel {

class StageDefinition;

class StageBus : public Node {
public:
    static constexpr const char* SERVICE_NAME = "StageBus";

    explicit StageBus(std::string name = SERVICE_NAME);

    // Tracing for tools: the sink sees every emission on the bus as (signal name, arguments).
    // An empty sink turns tracing off.
    void set_trace(BusTrace::Sink sink, BusTrace::DefinitionRenderer render_definition = {});
    bool is_tracing() const { return bool(_trace.sink); }

private:
    BusTrace _trace;  // declared before the signals, which point at it

public:
    using Id = const std::string&;

    // --- stage flow and outcome requests ---
    BusSignal<std::shared_ptr<const StageDefinition>> stage_ready{"stage_ready", &_trace};  // definition
    BusSignal<Id, int, double> stage_completed{"stage_completed",
                                               &_trace};  // stage_id, score, elapsed_seconds
    BusSignal<Id, int> achievement_fanfare_requested{"achievement_fanfare_requested",
                                                     &_trace};      // stage_id, completion_cycle_id
    BusSignal<Id> run_state_changed{"run_state_changed", &_trace};  // state_name
    BusSignal<> restart_requested{"restart_requested", &_trace};
    BusSignal<> continue_requested{"continue_requested", &_trace};
    BusSignal<> restart_campaign_requested{"restart_campaign_requested", &_trace};
    BusSignal<Id> replay_stage_requested{"replay_stage_requested", &_trace};  // stage_id

    // --- the hero ---
    BusSignal<Id> player_state_changed{"player_state_changed", &_trace};      // state_name
    BusSignal<bool> player_facing_changed{"player_facing_changed", &_trace};  // facing_right
    BusSignal<> player_jump_accepted{"player_jump_accepted", &_trace};
    BusSignal<> player_landed{"player_landed", &_trace};
    BusSignal<int, int> player_health_changed{"player_health_changed", &_trace};  // health, max_health
    BusSignal<int> player_lives_changed{"player_lives_changed", &_trace};         // lives

    // --- combat, hazards and the boss ---
    BusSignal<const CombatEvent&> combat_event{"combat_event", &_trace};  // event
    BusSignal<Id, int, int, Vector2i> environment_damage_applied{
        "environment_damage_applied", &_trace};  // hazard_id, amount, health_after, recovery_root
    BusSignal<Id, Id, int> hazard_state_changed{"hazard_state_changed",
                                                &_trace};  // hazard_id, state, activation_id
    BusSignal<Id, int> spore_vent_tell_started{"spore_vent_tell_started",
                                               &_trace};                      // hazard_id, activation_id
    BusSignal<int, int> boss_health_changed{"boss_health_changed", &_trace};  // current, maximum
    BusSignal<Id> boss_state_changed{"boss_state_changed", &_trace};          // state
    BusSignal<int> boss_phase_changed{"boss_phase_changed", &_trace};         // phase
    BusSignal<Id, int> boss_attack_tell_started{"boss_attack_tell_started",
                                                &_trace};  // attack_id, sequence_id
    BusSignal<int, int> boss_root_wave_launched{"boss_root_wave_launched",
                                                &_trace};  // sequence_id, launch_index
    BusSignal<bool> boss_music_pressure_requested{"boss_music_pressure_requested", &_trace};  // enabled
    BusSignal<> boss_defeated_music_requested{"boss_defeated_music_requested", &_trace};

    // --- score, economy, encounters and guidance ---
    BusSignal<int> score_changed{"score_changed", &_trace};                         // score
    BusSignal<int> campaign_coins_changed{"campaign_coins_changed", &_trace};       // coins
    BusSignal<int, int> extra_life_awarded{"extra_life_awarded", &_trace};          // lives, coins
    BusSignal<Id, int> wave_state_changed{"wave_state_changed", &_trace};           // state_name, remaining
    BusSignal<Id, Vector2i> checkpoint_activated{"checkpoint_activated", &_trace};  // checkpoint_id, root
    BusSignal<Id, int> encounter_cleared{"encounter_cleared", &_trace};             // encounter_id, score
    BusSignal<Id> guidance_revealed{"guidance_revealed", &_trace};                  // beat_id

    // --- story ---
    BusSignal<Id, Id, Id> story_event_requested{"story_event_requested",
                                                &_trace};  // event_id, localization_key, marker_id
    BusSignal<Id, Id, Id> story_event_presented{"story_event_presented",
                                                &_trace};  // event_id, localization_key, marker_id
    BusSignal<> story_run_reset_requested{"story_run_reset_requested", &_trace};

    // --- music, settings and input ---
    BusSignal<> music_mute_requested{"music_mute_requested", &_trace};
    BusSignal<double> music_volume_requested{"music_volume_requested", &_trace};  // volume_db
    BusSignal<bool> music_is_muted_changed{"music_is_muted_changed", &_trace};    // muted
    BusSignal<double> music_volume_changed{"music_volume_changed", &_trace};      // volume_db, after clamping
    BusSignal<Id, Id> stage01_completion_coda_requested{"stage01_completion_coda_requested",
                                                        &_trace};  // cue_id, stream_path
    BusSignal<bool> settings_visibility_changed{"settings_visibility_changed", &_trace};  // is_open
    BusSignal<> release_inputs_requested{"release_inputs_requested", &_trace};

    // --- lane runs ---
    // course_id, token_id, point_value, tokens_collected, run_points
    BusSignal<Id, Id, int, int, int> bonus_token_collected{"bonus_token_collected", &_trace};
    // course_id, tokens_collected, run_points, campaign_score, elapsed_seconds, best_record
    BusSignal<Id, int, int, int, double, const Dict&> bonus_run_completed{"bonus_run_completed", &_trace};
    // course_id, token_id, point_value, tokens_collected, run_points
    BusSignal<Id, Id, int, int, int> lane_prize_collected{"lane_prize_collected", &_trace};
    // course_id, hazard_id, kind, outcome, integrity_after, clear_streak, awarded_points, run_points
    BusSignal<Id, Id, Id, Id, int, int, int, int> lane_hazard_resolved{"lane_hazard_resolved", &_trace};
    // course_id, tokens_collected, hazards_cleared, hazards_hit, run_points, campaign_score,
    // elapsed_seconds, best_record
    BusSignal<Id, int, int, int, int, int, double, const Dict&> lane_gauntlet_completed{
        "lane_gauntlet_completed", &_trace};
};

}  // namespace kel
