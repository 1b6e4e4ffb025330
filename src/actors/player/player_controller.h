#pragma once
// PlayerController: the hero of the side-scrolling stages. One kinematic body whose root (position)
// is the foot point; it polls five input actions every physics tick, moves with acceleration,
// gravity and a jump, runs an eleven-state machine with priorities, plays one animation per state,
// runs its contextual attacks from the move catalog, takes damage with knockback, hit stop, flash and
// invulnerability, and walks in and out of a stage under code control.
//
// The hero resolves no hits and counts no lives: the stage director tests its attack rectangle
// against enemies, calls its damage intake, counts lives from its signals, locks its controls and
// places it on respawn. It asks its nearest StageLoaderBase ancestor for traversal obstacles and arena
// planes; without one those checks are skipped and everything else works.
//
// One physics tick (on_tick), in order: telemetry cleared; scripted entry, exit or hold (which
// replace the rest); hit stop (a frozen tick that only buffers presses); timers and tint; input
// sampled once; jump grace; horizontal acceleration; gravity; the state update (attack timeline with
// its root motion inside); knockback; the slide step bounded by runtime bounds and obstacles; whole
// pixel raster of the sprite; facing; run animation speed.
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "actors/player/movement_telemetry.h"
#include "engine/core/signal.h"
#include "engine/core/tick_time.h"
#include "engine/core/value.h"
#include "engine/math/color.h"
#include "engine/math/rect2.h"
#include "engine/physics/kinematic_body_2d.h"

namespace kel {

class AnimatedSprite2D;
class AttackDefinition;
class CombatDefinition;
class MoveCatalog;
class StageBus;
class StageDefinition;
class StageLoaderBase;
struct KinematicCollision;

class PlayerController : public KinematicBody2D {
public:
    // --- states: id constants, in priority order ---
    static constexpr const char* STATE_IDLE = "idle";          // priority 10
    static constexpr const char* STATE_RUN = "run";            // 10
    static constexpr const char* STATE_DUCK = "duck";          // 10
    static constexpr const char* STATE_LANDING = "landing";    // 20
    static constexpr const char* STATE_JUMP = "jump";          // 30
    static constexpr const char* STATE_FALL = "fall";          // 30
    static constexpr const char* STATE_JAB = "jab";            // 40
    static constexpr const char* STATE_TACKLE = "tackle";      // 40
    static constexpr const char* STATE_DUCK_JAB = "duck_jab";  // 40
    static constexpr const char* STATE_HURT = "hurt";          // 80
    static constexpr const char* STATE_DEFEATED = "defeated";  // 100

    // --- locomotion tuning that is not configurable ---
    // How far into a landing a buffered jump or attack may cut it short.
    static constexpr double LANDING_JUMP_CANCEL_SECONDS = 0.08;
    static constexpr double LANDING_ATTACK_CANCEL_SECONDS = 0.08;
    // Run falls back to idle only at or below this speed.
    static constexpr double RUN_STOP_SPEED_THRESHOLD = 16.0;  // px/s
    // The facing does not flip against a slide faster than this.
    static constexpr double REVERSAL_FACING_SPEED_THRESHOLD = 32.0;  // px/s
    static constexpr double RUN_ANIMATION_MIN_SPEED_SCALE = 0.6;
    // A shaped input below this magnitude is no input.
    static constexpr double INPUT_NONE_MAGNITUDE = 0.01;
    // The run-intent grace is refreshed at this input magnitude or this speed (the hero's own numbers).
    static constexpr double RUN_INTENT_INPUT_MAGNITUDE = 0.65;
    static constexpr double RUN_INTENT_SPEED_PX_PER_SECOND = 120.0;

    // --- combat ---
    static constexpr double KNOCKBACK_DURATION_SECONDS = 0.18;
    static constexpr double KNOCKBACK_MAX_PX = 48.0;
    static constexpr double HURT_SECONDS = 0.18;
    // Hurt entry clamps the horizontal speed to this, so a hit stops a run but not a fall.
    static constexpr double HURT_MAX_SPEED_PX_PER_SECOND = 28.0;
    static constexpr double DAMAGE_FLASH_DEFAULT_SECONDS = 0.1;
    static constexpr double DAMAGE_FLASH_MAX_SECONDS = 0.18;
    static constexpr double HIT_STOP_MAX_SECONDS = 0.08;
    static constexpr Color DAMAGE_FLASH_COLOR{1.0f, 0.28f, 0.18f, 1.0f};
    // Blink rates: whole part of (time left × rate) even shows the flash colour / the faded alpha.
    static constexpr double DAMAGE_FLASH_BLINK_PER_SECOND = 40.0;
    static constexpr double INVULNERABILITY_BLINK_PER_SECOND = 12.0;
    static constexpr float INVULNERABILITY_BLINK_ALPHA = 0.45f;
    // Health before any combat data is configured.
    static constexpr int DEFAULT_MAX_HEALTH = 5;

    // --- stage interface ---
    // Least length of a scripted entry or exit, and the least time-out accepted.
    static constexpr double SCRIPTED_ENTRY_MIN_SECONDS = 0.35;
    static constexpr double SCRIPTED_EXIT_MIN_SECONDS = 0.35;
    // The obstacle probe: the body's width, from 96 px above the root to 4 px below it.
    static constexpr Vector2 OBSTACLE_CAST_SIZE{44.0f, 100.0f};
    static constexpr Vector2 OBSTACLE_CAST_CENTER_FROM_ROOT{0.0f, -46.0f};
    static constexpr double OBSTACLE_CAST_BACKSTEP = 0.25;  // px, against the motion

    PlayerController();
    ~PlayerController() override;

    // --- configurable fields (scene props of the same names) ---
    double run_speed = 256.0;           // px/s at full deflection; also the scripted walk speed
    double jump_speed = -560.0;         // px/s set at take-off (negative is up)
    double gravity = 1500.0;            // px/s² while airborne
    double max_fall_speed = 1200.0;     // px/s
    double ground_accel = 2400.0;       // px/s² toward the input speed
    double ground_friction = 3200.0;    // px/s² with no input
    double duck_brake_accel = 5200.0;   // px/s² while ducking
    double air_accel = 1200.0;          // px/s², also the airborne deceleration
    double ground_turn_accel = 4800.0;  // px/s² against the direction of travel
    double air_turn_accel = 2000.0;     // px/s²
    double attack_exit_accel = 4800.0;  // px/s², one step when an attack ends into a run
    double movement_deadzone = 0.14;    // deflection
    double analog_response_exponent = 0.82;
    double coyote_time_seconds = 0.1;    // jump still accepted after leaving the ground
    double jump_buffer_seconds = 0.12;   // life of a jump press that cannot be served at once
    double landing_hold_seconds = 0.18;  // length of the landing state

    // --- state read from outside ---
    std::shared_ptr<const StageDefinition> definition;  // set by the stage builder before entry
    AnimatedSprite2D* sprite = nullptr;                 // child "Sprite", made by the constructor
    std::string state = STATE_IDLE;
    bool facing_right = true;
    double state_timer = 0.0;  // s left in landing and hurt; s left of the attack in attack states
    double run_intent_grace_remaining = 0.0;
    double attack_buffer_remaining = 0.0;

    std::shared_ptr<const CombatDefinition> combat_definition;
    int health = DEFAULT_MAX_HEALTH;
    double invulnerability_remaining = 0.0;
    double damage_cooldown_remaining = 0.0;
    std::shared_ptr<const AttackDefinition> current_attack;
    double attack_elapsed = 0.0;  // s into the current attack, capped at its total_seconds
    int attack_cycle_id = 0;      // raised by one at every attack start
    double attack_start_x = 0.0;  // root x at the attack start; root motion is measured from it
    bool attack_facing_right = true;
    Rect2 previous_attack_rect;  // the attack rectangle before the last timeline step

    // --- signals of the hero ---
    Signal<int> health_changed;  // value
    Signal<> life_depleted;
    Signal<int> jab_active_started;        // attack cycle id
    Signal<bool> scripted_entry_finished;  // timed_out
    Signal<bool> scripted_exit_finished;   // timed_out

    // --- locomotion and state machine ---
    const std::string& get_state_name() const { return state; }
    bool get_facing_right() const { return facing_right; }
    int get_integer_x() const { return _snap_x; }
    bool is_grounded() const { return floor_contact(); }
    // The horizontal speed the hero set out with in its last slide, before a contact took it away:
    // walking into a body leaves `velocity.x` at 0 on the tick it meets it, though it still pushes.
    double attempted_velocity_x() const { return _attempted_velocity_x; }
    bool is_ducking() const;
    bool is_controls_locked() const { return _controls_locked; }
    // Locking also zeroes the horizontal speed, the jump buffer and the coyote time.
    void set_controls_locked(bool value);
    void set_facing_direction(bool value, bool emit_change = true);
    // Hook for the directors taking control away; the hero's own state is not touched.
    void clear_synthetic() {}
    // The node tint that directors may set (the hero's own flash acts on the sprite's tint).
    Color modulate() const { return tint(); }
    void set_modulate(Color c) { set_tint(c); }
    // The shaped horizontal input of a raw deflection (right minus left).
    double shape_horizontal_input(double raw) const;

    // --- attacks and damage intake ---
    void configure_combat(std::shared_ptr<const CombatDefinition> value);
    bool can_accept_damage() const;
    bool accept_damage(int amount, double knockback_x);
    bool accept_environment_damage(int amount);
    void apply_hit_stop(double seconds);
    void apply_damage_flash(double seconds = DAMAGE_FLASH_DEFAULT_SECONDS);
    void respawn_at(Vector2 root, double invulnerable_seconds);
    void recover_from_hazard_at(Vector2 root, double invulnerable_seconds);
    bool is_attack_active() const;
    std::string get_attack_phase() const;
    Rect2 get_active_attack_rect() const;
    Rect2 get_attack_swept_rect() const;
    List get_hurt_regions() const;
    Rect2 get_hurt_rect() const;
    Rect2 get_body_rect() const;
    bool is_airborne_jab() const;
    std::string get_current_attack_id() const;
    std::string get_active_attack_shape_id() const;
    bool is_hit_stopped() const { return time_remains(_hit_stop_remaining); }
    double get_pending_knockback_px() const { return _knockback_speed_px * _knockback_seconds_remaining; }
    int get_jab_id() const { return attack_cycle_id; }
    bool is_jab_active() const { return is_attack_active(); }
    std::string get_jab_phase() const { return get_attack_phase(); }
    Rect2 get_jab_rect() const { return get_active_attack_rect(); }

    // --- stage interface ---
    void begin_scripted_entry(Vector2 start_root, Vector2 target_root, double timeout_seconds);
    bool is_scripted_entry_active() const { return _scripted_entry_active; }
    void begin_scripted_exit(double target_x, double timeout_seconds);
    bool is_scripted_exit_active() const { return _scripted_exit_active; }
    bool is_scripted_exit_holding() const { return _scripted_exit_settled; }
    void cancel_scripted_exit();
    void set_runtime_bounds(double min_x, double max_x);
    void clear_runtime_bounds();
    double get_runtime_min_x() const { return _runtime_min_x; }
    double get_runtime_max_x() const { return _runtime_max_x; }
    Vector2 apply_environment_displacement(Vector2 requested, const std::string& authority);
    Dict get_movement_telemetry() const;
    const MovementTelemetry& telemetry() const { return _telemetry; }
    // The nearest StageLoaderBase ancestor, or null.
    StageLoaderBase* find_stage_loader() const;

    // --- node ---
    void on_enter() override;
    void on_tick(double delta) override;
    bool set_prop(std::string_view name, const Value& value) override;

private:
    struct ProbeResult {
        bool hit = false;
        double safe_fraction = 1.0;
        double unsafe_fraction = 1.0;
        Vector2 effective;
        Vector2 backstep;
        Vector2 probe_motion;
        ObjectId collider_id = 0;
    };
    struct TickInput {
        bool grounded = false;
        double move = 0.0;  // shaped horizontal input
        bool duck_held = false;
        bool jump_pressed = false;
        bool attack_pressed = false;
    };

    // tick steps
    bool _frozen_tick(double delta);
    void _count_down_timers(double delta);
    void _update_sprite_tint();
    TickInput _sample_input() const;
    void _update_jump_grace(const TickInput& in, double delta);
    void _horizontal_acceleration(const TickInput& in, double delta);
    void _vertical_motion(const TickInput& in, double delta);
    void _state_update(TickInput& in, double delta);
    void _knockback_step(double delta);
    void _slide(double delta, bool owned_before, bool owned_after);
    void _raster();
    void _update_facing(const TickInput& in);
    void _update_run_animation_speed();

    // state machine
    static int _priority_of(std::string_view s);
    bool _can_enter(std::string_view to) const;
    bool _enter_state(const char* to, bool preserve_airborne_velocity = false);
    void _set_state_directly_idle();
    void _play_state_animation(std::string_view prev, std::string_view to);
    bool _is_attack_state() const;
    bool _attack_owns_motion() const;
    bool _jump_available(const TickInput& in) const;
    static const char* _state_of_attack(std::string_view attack_id);
    static const char* _move_of_state(std::string_view s);

    // attacks
    void _start_ground_attack(const TickInput& in, const std::string& posture);
    void _start_airborne_jab();
    bool _enter_attack_effects();
    void _attack_timeline(TickInput& in, double delta);
    bool _show_attack_frame();
    void _abort_attack();
    void _end_attack(const TickInput& in, double delta);
    void _apply_queued_facing(double move);
    void _announce_attack();
    void _clear_attack_buffer();
    const MoveCatalog* _catalog() const;

    // damage
    bool _apply_hit(int amount, double knockback_x);
    void _disable_collision();
    void _restore_collision();
    void _reset_for_return(Vector2 root, double invulnerable_seconds);
    void _stand_idle_after_return();
    void _clear_scripted_entry();

    // stage interface
    void _scripted_entry_tick(double delta);
    void _scripted_exit_tick(double delta);
    bool _has_runtime_bounds() const;
    double _clamp_to_runtime_bounds(double dx) const;
    Vector2 _legal_root_bounds() const;
    double _sweep_obstacles(double dx);
    ProbeResult _cast_probe(Vector2 motion, Vector2 backstep, Vector2 origin_offset = {}) const;
    Dict _probe_dict(const ProbeResult& p) const;
    void _limit_downward_velocity(double delta);
    void _classify_collision(const KinematicCollision& c, const char* authority);
    void _move_attack_root(double desired_x);

    // services
    StageBus* _bus() const;
    bool _damage_flash_enabled() const;

    // fields of the state machine
    std::string _attack_buffer_posture = "standing";
    double _jump_buffer_remaining = 0.0;
    double _coyote_remaining = 0.0;
    bool _controls_locked = false;
    int _queued_facing = 0;
    bool _landing_audio_armed = false;
    int _snap_x = 0;
    double _attempted_velocity_x = 0.0;

    // fields of combat
    bool _attack_started_airborne = false;
    bool _jab_active_announced = false;
    double _hit_stop_remaining = 0.0;
    double _damage_flash_remaining = 0.0;
    double _knockback_speed_px = 0.0;
    double _knockback_seconds_remaining = 0.0;
    Dict _pending_velocity_details;

    // fields of the stage interface
    bool _scripted_entry_active = false;
    Vector2 _scripted_entry_target_root;
    double _scripted_entry_elapsed = 0.0;
    double _scripted_entry_timeout = 0.0;
    bool _scripted_entry_restore_pending = false;
    bool _scripted_entry_timed_out = false;
    bool _scripted_exit_active = false;
    bool _scripted_exit_settled = false;
    double _scripted_exit_target_x = 0.0;
    double _scripted_exit_elapsed = 0.0;
    double _scripted_exit_timeout = 0.0;
    double _runtime_min_x = std::numeric_limits<double>::quiet_NaN();
    double _runtime_max_x = std::numeric_limits<double>::quiet_NaN();
    MovementTelemetry _telemetry;
};

}  // namespace kel
