#pragma once
// StageDirector: runs one side-scrolling stage from the builder's stage_ready until the hero walks off
// screen or the last life is lost. It is the node "StageDirector", a child of the StageLoader beside
// the HUD. It owns the run: encounters (arena, camera lock, a wave of regular enemies), the combat
// pass that decides every hit, lives and the life transition, checkpoints, score and campaign coins,
// beats and guidance, story requests, the scripted entry and the successful exit. It feeds the HUD by
// direct calls and reports on StageBus.
//
// The base directs swamp_walk_01; the stage-02 and stage-05 directors derive from it and replace the
// virtual operations below. Bus and hero signals are connected through member pointers to those
// virtual operations, so a subclass's replacement answers the signal.
//
// Files: stage_director.cpp (stage ready, restart, entry, tick, beats, awards, story, exit, HUD),
// stage_director_encounters.cpp (encounters, clears, lives, retries, checkpoints),
// stage_director_combat.cpp (the combat pass and the records heard).
//
// Scene props: "stage_catalog" (StageCatalog), "combat_definition" (CombatDefinition), "enemy_scene"
// (path of a scene whose root is an EnemyActor).
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/math/vector2.h"
#include "stages/body_contact_tracker.h"

namespace kel {

class AttackDefinition;
class CampaignFlow;
class CombatDefinition;
class ContactDamageProfile;
class CombatEvent;
class EncounterDefinition;
class EnemyActor;
class PlayerController;
class StageBus;
class StageCatalog;
class StageDefinition;
class StageHUD;
class StageLifecycle;
class StageLoader;
class WaveDefinition;

class StageDirector : public Node {
public:
    static constexpr const char* WAVE_DORMANT = "dormant";
    static constexpr const char* WAVE_ACTIVE = "active";
    static constexpr const char* WAVE_COMPLETE = "complete";
    static constexpr const char* RUN_PLAYING = "playing";
    static constexpr const char* RUN_GAME_OVER = "game_over";
    static constexpr const char* RUN_STAGE_COMPLETE = "stage_complete";
    static constexpr double GUIDANCE_HOLD_SECONDS = 2.4;
    static constexpr double STAGE_ENTRY_TIMEOUT_SECONDS = 1.2;
    static constexpr double STAGE_EXIT_TIMEOUT_SECONDS = 1.2;
    // The hero's movement-body half width, as a whole number (entry start, arena checks).
    static constexpr int PLAYER_BODY_HALF_WIDTH = 22;
    static constexpr const char* LEGACY_ENCOUNTER_ID = "swamp_walk_01__mire_leech_lock_01";
    static constexpr const char* RECOVERY_CHECKPOINT_ID = "checkpoint_recovery_backtrack";
    // The time between an accepted stage-01 pit fall and the hero's return.
    static constexpr double STAGE01_PIT_RECOVERY_DELAY_SECONDS = 0.45;
    static constexpr const char* WORLD_BODY_OBSTRUCTION = "world_body_obstruction";
    static constexpr const char* ALLY_BODY_OBSTRUCTION = "ally_body_obstruction";
    // The hurt region id of body-contact records: the hero's movement body.
    static constexpr const char* PLAYER_MOVEMENT_BODY_ID = "player_movement_body";

    explicit StageDirector(std::string name = "StageDirector");
    ~StageDirector() override;

    // --- configurable ---
    std::shared_ptr<const StageCatalog> stage_catalog;
    std::shared_ptr<const CombatDefinition> combat_definition;
    std::string enemy_scene;

    // --- run state (the subclasses read and write the same fields) ---
    StageLoader* stage = nullptr;
    Handle<PlayerController> player;
    Handle<StageHUD> hud;
    std::vector<std::shared_ptr<const EncounterDefinition>> encounters;
    std::shared_ptr<const EncounterDefinition> active_encounter;
    std::shared_ptr<WaveDefinition> wave_definition;
    int current_encounter_index = -1;
    std::vector<std::string> completed_encounter_ids;
    Vector2i active_checkpoint{320, 704};
    int checkpoint_score = 0;
    std::vector<Handle<EnemyActor>> enemies;
    std::string wave_state = WAVE_DORMANT;
    std::string run_state = RUN_PLAYING;
    int health = 5;
    int lives = 3;
    int score = 0;
    int counted_defeats = 0;
    double run_elapsed_seconds = 0.0;
    std::string current_beat_id = "spawn_readability";
    // The side of each stage-01 pit (by hazard id) the hero last stood on at ground level: -1 left, +1 right.
    std::map<std::string, int> last_grounded_safe_side;

    // --- public operation ---
    // Restarts the run from the spawn root; answers restart_requested and runs at stage ready.
    virtual void restart_run();

    // An encounter trigger starts only on a forward crossing: previous x below the line, x on or past it.
    static bool crosses_trigger(double previous_x, double x, int trigger_x) {
        return previous_x < double(trigger_x) && double(trigger_x) <= x;
    }

    // --- queries for tests, the HUD and the overlay ---
    PlayerController* get_player() const;
    StageHUD* get_hud() const;
    // The live enemies (freed ones skipped), in spawn order.
    std::vector<EnemyActor*> live_enemies() const;
    const std::string& guidance_text() const { return _guidance_text; }
    double guidance_remaining() const { return _guidance_remaining; }
    bool is_completion_armed() const { return _completion_armed; }
    double completion_remaining() const { return _completion_remaining; }
    double life_transition_remaining() const { return _life_transition_remaining; }
    int completion_cycle_id() const { return _completion_cycle_id; }
    size_t pending_spawn_count() const { return _pending_spawns.size(); }
    // The objective line the HUD shows now (each stage's own texts).
    virtual std::string objective_text() const;
    const BodyContactTracker& body_contact_tracker() const { return _body_contact_tracker; }
    int body_contact_cycle_id() const { return _body_contact_cycle_id; }
    double pit_recovery_remaining() const { return _stage01_pit_recovery_remaining; }
    const std::vector<std::string>& pending_hazard_recovery_ids() const { return _pending_hazard_recovery_ids; }
    // A traversal obstacle lies between the hero's root x and the enemy's (false without builder or enemy).
    bool is_attack_path_blocked_by_obstacle(const EnemyActor* target_enemy) const;

    void on_enter() override;
    void on_tick(double delta) override;
    bool set_prop(std::string_view name, const Value& value) override;

protected:
    struct PendingSpawn {
        int index;
        double remaining;
    };

    // --- stage ready, entry, story, exit (stage_director.cpp) ---
    virtual void _on_stage_ready(std::shared_ptr<const StageDefinition> definition);
    void _restart_run_for_stage_ready();
    // The run values every run start resets alike (states, encounter, health, the campaign's lives,
    // timers, hit and contact bookkeeping); each director then sets its own score, checkpoint, beat.
    void _reset_run_values();
    // The end of every run start: the hero back on the spawn root, the HUD reset, the five run
    // signals, and the opening story at the end of the frame.
    void _finish_run_start();
    // The normal clear's record: the id among the completed ones (once), the arena released, and
    // score_changed, encounter_cleared and wave_state_changed("complete", 0).
    void _report_encounter_clear(const EncounterDefinition& cleared);
    // Connects the builder's pit_recovery_body_entered to the recovery-area handler (once).
    void _connect_pit_recovery();
    // Configures the hero's combat and connects its health and life signals (once).
    void _connect_hero();
    void _begin_stage_entry_if_pending();
    void _on_stage_entry_finished(bool timed_out);
    void _dispatch_opening_story();
    void _request_story_event(int order);
    StageLifecycle* _ensure_stage_lifecycle();
    void _begin_stage_exit(const std::string& stage_id, const std::string& title, const std::string& detail,
                           std::function<void()> fallback);
    void _on_stage_exit_finished(bool timed_out);
    void _set_beat(const std::string& beat_id);
    void _show_guidance(const std::string& beat_id, const std::string& text);
    bool _award_score(int points);
    void _prune_enemy_handles();
    void _free_enemies();
    virtual void _refresh_hud();
    // "%s\nDEFEAT: %d": the active encounter's beat in capitals and the defeats still needed.
    std::string _encounter_objective() const;
    // The stage-01 tick body, after the guard of step 1.
    void _tick_stage01(double delta);
    void _advance_guidance(double delta);
    // Starts the successful exit of stage 01 ("STAGE COMPLETE", "SCORE %03d").
    void _begin_stage01_exit();

    // --- encounters, lives, checkpoints (stage_director_encounters.cpp) ---
    virtual void _start_encounter(int index);
    std::shared_ptr<WaveDefinition> _build_wave_from_encounter(const EncounterDefinition& encounter) const;
    bool _validate_zero_correction_activation(const EncounterDefinition& encounter);
    int _next_uncleared_encounter_index() const;
    virtual Vector2 _active_arena_planes() const;
    virtual void _on_enemy_counted_defeat(EnemyActor* enemy, int points);
    void _release_arena_movement();
    void _on_player_health_changed(int value);
    virtual void _on_player_life_depleted();
    virtual void _finish_life_transition();
    void _reset_active_encounter_for_retry();

    // --- combat pass (stage_director_combat.cpp) ---
    void _run_combat_pass(double delta);
    virtual void _advance_pending_spawns(double delta);
    void _spawn_pending(const PendingSpawn& entry);
    virtual void _resolve_player_attack();
    void _emit_enemy_defeat_if_needed(EnemyActor* enemy, Node* source, const std::string& attack_name,
                                      int attack_cycle_id);
    // The flag is true for every caller; false reads the enemies' live distances instead of their
    // state-check samples.
    virtual void _assign_attack_slots(double delta, bool use_state_check_sample = true);
    // WORLD_BODY_OBSTRUCTION, ALLY_BODY_OBSTRUCTION or empty.
    std::string _enemy_queue_obstruction_reason(const EnemyActor* attacker) const;
    void _apply_enemy_soft_separation();
    // The live enemies whose root is ahead of source_x in the facing (or at it), nearest first; equal
    // distances keep spawn order.
    std::vector<Handle<EnemyActor>> _enemies_in_attack_order(double source_x, bool facing_right) const;
    virtual void _resolve_enemy_attacks();
    bool _enemy_attack_blocked_by_ally(const EnemyActor* attacker, const AttackDefinition& attack,
                                       const Rect2& current_rect) const;
    void _resolve_enemy_body_contacts(double delta);
    bool _apply_body_contact_damage(EnemyActor* source, const ContactDamageProfile& profile, double knockback_x,
                                    Vector2 contact_point);
    // Emits the three records of one accepted hit back to back: the given HIT_ACCEPTED, then
    // DAMAGE_APPLIED with the amount and KNOCKBACK_APPLIED with (knockback x, 0), both with its
    // source, target, attack name, cycle id and health after.
    void _emit_hit_report(const CombatEvent& accepted, int amount, double knockback_x);
    void _commit_enemy_raster_presentation();
    void _on_combat_event(const CombatEvent& event);
    void _apply_confirmed_hit_feel(const CombatEvent& event);

    // --- hazards and contacts the combat pass and the pits keep ---
    // Empties the run's pit and contact bookkeeping at a restart.
    void _reset_run_hazards();
    // Stage-01 pit recovery and falls (tick steps 3 and 4); answers true when the tick ends there.
    bool _tick_pit_hazards(double delta);
    // The builder's pit_recovery_body_entered: the hero entered the recovery area under a gap.
    void _on_pit_recovery_body_entered(const std::string& hazard_id, Node* body);
    void _update_hazard_safe_sides();
    // Answers true when it took a fall, which ends the tick.
    bool _resolve_pit_hazards();
    // The body-contact tracker forgets an enemy about to be freed.
    void _forget_enemy_contacts(EnemyActor* enemy);
    // The body-contact tracker is emptied (restarts, retries).
    void _reset_contacts();

    // --- services ---
    StageBus* _bus() const;
    CampaignFlow* _campaign() const;
    int _max_health() const;
    const StageDefinition& _definition() const;

    std::vector<PendingSpawn> _pending_spawns;
    double _life_transition_remaining = 0.0;
    double _completion_remaining = 0.0;
    bool _completion_armed = false;
    int _last_jab_id = -1;
    std::set<ObjectId> _jab_hits;
    std::set<ObjectId> _awarded_enemy_ids;
    double _previous_player_x = 320.0;
    std::string _guidance_text;
    double _guidance_remaining = 0.0;
    int _body_contact_cycle_id = 0;
    BodyContactTracker _body_contact_tracker;
    std::vector<std::string> _pending_hazard_recovery_ids;  // first in, first out, no repeats
    std::set<std::string> _hazard_airborne_consumed;        // falls taken since the hero last stood beside
    double _stage01_pit_recovery_remaining = 0.0;
    Vector2i _stage01_pit_recovery_root;
    double _stage01_pit_recovery_invulnerability = 0.0;
    int _completion_cycle_id = 0;
    bool _opening_story_waiting_for_entry = false;
    bool _stage_ready_initialization_active = false;
    bool _hero_connected = false;
};

}  // namespace kel
