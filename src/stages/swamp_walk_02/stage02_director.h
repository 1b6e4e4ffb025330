#pragma once
// Stage02Director: directs swamp_walk_02. It keeps the base director's entry walk, exit hand-off,
// story requests, awards, hit feel, encounter start and combat pass, and replaces the tick, run start,
// beats, checkpoints, spawn conditions, clears, life loss and HUD objective with the stage-02 forms:
// a route of beats with two deferred route checkpoints (homeward at x 2600 after the hound relay,
// boss approach at x 4880 after the gate pair), a remembered cause for each lost life, and a
// completion that follows the boss's defeat. Its two hazards, the directional causeway pit and the
// spore vents, are in stage02_director_hazards.cpp. The boss fight's branch is reached through
// _start_boss_encounter and the boss hooks below.
//
// Scene props: the base director's, plus "boss_scene" (path of the boss actor's scene).
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/math/vector2.h"
#include "stages/stage_director.h"

namespace kel {

class BogrootMatriarch;
class DirectionalPitDefinition;
class SporeVentDefinition;
class Stage02HazardSet;

class Stage02Director : public StageDirector {
public:
    static constexpr const char* STAGE_ID = "swamp_walk_02";
    static constexpr const char* BOSS_ENCOUNTER_ID = "swamp_walk_02__bogroot_matriarch_boss_03";
    static constexpr const char* HOUND_ENCOUNTER_ID = "swamp_walk_02__hound_relay_01";
    static constexpr const char* GATE_ENCOUNTER_ID = "swamp_walk_02__gate_pair_02";
    static constexpr double BOSS_REARM_SECONDS = 0.75;
    static constexpr const char* CONTEXT_CAUSEWAY_PIT = "causeway_pit";
    static constexpr const char* CONTEXT_SPORE_VENT = "spore_vent";
    static constexpr const char* CONTEXT_BOSS = "boss";
    static constexpr const char* VENT_KNOCKBACK_AUTHORITY = "spore_vent_knockback";
    static constexpr int HOMEWARD_CHECKPOINT_X = 2600;
    static constexpr int BOSS_APPROACH_CHECKPOINT_X = 4880;
    static constexpr Vector2i DEFAULT_PRE_BOSS_ROOT{4880, 704};

    explicit Stage02Director(std::string name = "StageDirector");
    ~Stage02Director() override;

    std::string boss_scene;
    // A new boss from boss_scene, not yet in the tree; null when the scene does not load or makes
    // no BogrootMatriarch (stage ready asserts it does).
    std::unique_ptr<BogrootMatriarch> make_boss() const;

    Handle<BogrootMatriarch> boss;  // the live boss of the fight, or none
    int stage02_entry_score = 0;

    void restart_run() override;
    std::string objective_text() const override;
    void on_tick(double delta) override;
    bool set_prop(std::string_view name, const Value& value) override;

    // --- queries for tests and presentation ---
    const std::string& vent_state(const std::string& hazard_id) const;
    bool is_vent_clock_started() const { return _vent_cycle_started; }
    double vent_cycle_origin_seconds() const { return _vent_cycle_origin_seconds; }
    bool is_right_pit_anchor_eligible() const { return _right_pit_anchor_eligible; }
    double pit_recovery_remaining() const { return _pit_recovery_remaining; }
    bool is_homeward_checkpoint_pending() const { return _post_hound_checkpoint_pending; }
    bool is_boss_approach_checkpoint_pending() const { return _post_gate_checkpoint_pending; }
    bool is_boss_trigger_armed() const { return _boss_trigger_armed; }
    double boss_retry_remaining() const { return _boss_retry_arm_remaining; }
    BogrootMatriarch* get_boss() const;
    // The boss encounter's "pre_boss_root" as a whole-number point; (4880, 704) when absent. A value
    // that is present but not such a point breaks "Stage 02 pre_boss_root must be a whole-number point"
    // and the default is used.
    Vector2i pre_boss_root() const;

protected:
    void _on_stage_ready(std::shared_ptr<const StageDefinition> definition) override;
    void _start_encounter(int index) override;
    void _advance_pending_spawns(double delta) override;
    void _on_enemy_counted_defeat(EnemyActor* enemy, int points) override;
    void _on_player_life_depleted() override;
    void _finish_life_transition() override;

    void _update_route_beats_and_checkpoints();
    // The completion display, once the boss's defeat countdown has run out.
    virtual void _show_stage02_complete();
    // Its four steps, shared by every stage-02 director's completion display.
    void _run_stage02_completion();
    // --- the boss fight (stage02_boss_fight.cpp) ---
    // Arms the boss trigger (checkpoint, beat) and starts the fight once the hero is at or past the
    // activation line (the left arena plane + the hero's half width).
    void _arm_boss_trigger(int index);
    int _boss_activation_line_x() const;
    virtual void _start_boss_encounter(int index);
    void _update_boss_camera();
    void _resolve_player_attack() override;
    void _resolve_attack_on_boss();
    void _on_boss_health_changed(int current, int maximum);
    void _on_boss_phase_changed(int value);
    void _on_boss_state_changed(const std::string& value);
    void _on_boss_attack_tell(const std::string& attack_id, int sequence_id);
    void _on_boss_player_damage_requested(const std::string& attack_id, int damage, double knockback_x);
    void _on_boss_root_wave_launched(int sequence_id, int launch_index);
    void _on_boss_guarded_attack(const std::string& attack_id, int cycle_id);
    void _on_boss_defeated(int points);
    void _play_cue(const char* cue_id);
    // The boss trigger x: the larger of the encounter's trigger and the boss checkpoint's x.
    int _boss_trigger_x() const;
    // The boss fight's steps of the tick and the life loss (tick steps 6, 7 and 17; halting, release,
    // retry and the boss's freeing).
    virtual bool _tick_boss_retry(double delta);
    virtual void _tick_boss_trigger();
    virtual void _tick_boss_fight(double delta);
    virtual void _halt_boss_for_life_loss();
    virtual void _release_boss_fight();
    virtual void _begin_boss_retry();
    virtual void _free_boss();

    // --- hazards (stage02_director_hazards.cpp) ---
    void _update_stage02_pit_safe_side();
    bool _resolve_stage02_pit_hazard();
    // The running pit recovery; answers true while it runs and on the tick it ends.
    bool _advance_pit_recovery(double delta);
    void _update_spore_vents();
    void _set_vent_presentation(const SporeVentDefinition& vent, const std::string& state);
    void _resolve_vent_damage(const SporeVentDefinition& vent, int activation_id);
    void _advance_vent_knockback(double delta);
    void _clear_vent_runtime();
    void _reset_hazards_for_run();

    const Stage02HazardSet* _hazards() const;
    const DirectionalPitDefinition* _causeway() const;

    bool _post_hound_checkpoint_pending = false;
    bool _post_gate_checkpoint_pending = false;
    std::string _pending_life_loss_context;
    std::string _life_loss_context;
    bool _stage_completion_bonus_awarded = false;
    std::set<int> _armed_spawn_indices;

    // Causeway pit.
    bool _right_pit_anchor_eligible = false;
    double _pit_recovery_remaining = 0.0;
    Vector2i _pit_recovery_root{0, 0};
    Vector2i _pit_life_respawn_root{0, 0};

    // Spore vents.
    std::map<std::string, std::string> _vent_states;
    std::map<std::string, int> _vent_activation_ids;
    std::set<std::string> _vent_damage_dedupe;
    std::map<std::string, double> _vent_source_ready_at_seconds;
    double _vent_cycle_origin_seconds = 0.0;
    double _vent_rearm_remaining = 0.0;
    bool _vent_cycle_started = false;
    double _vent_knockback_remaining = 0.0;
    double _vent_knockback_remaining_px = 0.0;

    // Boss fight.
    bool _boss_trigger_armed = false;
    double _boss_retry_arm_remaining = 0.0;
    int _core_whiff_feedback_cycle_id = -1;
};

}  // namespace kel
