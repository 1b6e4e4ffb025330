#pragma once
// EnemyActor: the regular enemy of the side-scrolling stages and the base of the mud spider. A
// kinematic body without gravity that walks at the hero along x, plays its one attack as tell,
// active and recovery on the attack definition's timeline, flinches when hit and is defeated when
// its health runs out.
//
// The enemy never decides a hit: the stage director's combat pass grants attack slots and queue
// eligibility, separates crowded enemies, tests hits both ways and calls the operations below. The
// enemy moves and animates itself, keeps its attack clock and announces its attack on the bus.
//
// Two attack lifecycles, by the definition's uses_attack_queue:
//   legacy (false): move -> tell (hero in range and a slot held) -> attack_active -> recovery -> move
//   queued (true):  move -> queued (slot and eligibility) walking in to the commit distance -> tell
//                   (commit gates) -> attack_active -> recovery -> cooldown (root locked) -> move
//
// Every displacement, its own and the director's, passes _apply_bounded_motion (enemy_motion.cpp),
// which refuses moves in cooldown and records each request in the movement telemetry.
//
// Subclasses (the mud spider) override, in this order: on_enter (set-up on entering the scene),
// on_tick (the physics-tick step), sync_raster_root_presentation, _sync_facing_presentation and
// _enter_state.
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "actors/enemies/enemy_motion_event.h"
#include "engine/core/object.h"
#include "engine/core/tick_time.h"
#include "engine/core/value.h"
#include "engine/math/color.h"
#include "engine/math/rect2.h"
#include "engine/physics/kinematic_body_2d.h"

namespace kel {

class AnimatedSprite2D;
class DifficultyProfile;
class EnemyDefinition;
class PlayerController;
class StageBus;

class EnemyActor : public KinematicBody2D {
public:
    static constexpr const char* STATE_IDLE = "idle";
    static constexpr const char* STATE_MOVE = "move";
    static constexpr const char* STATE_QUEUED = "queued";
    static constexpr const char* STATE_TELL = "tell";
    static constexpr const char* STATE_ATTACK_ACTIVE = "attack_active";
    static constexpr const char* STATE_RECOVERY = "recovery";
    static constexpr const char* STATE_COOLDOWN = "cooldown";
    static constexpr const char* STATE_HURT = "hurt";
    static constexpr const char* STATE_DEFEAT = "defeat";

    static constexpr double IDLE_SECONDS = 0.12;
    static constexpr double KNOCKBACK_MAX_PX = 24.0;
    static constexpr double HIT_STOP_MAX_SECONDS = 0.08;
    static constexpr double DAMAGE_FLASH_DEFAULT_SECONDS = 0.1;
    static constexpr double DAMAGE_FLASH_MAX_SECONDS = 0.18;
    static constexpr double DAMAGE_FLASH_BLINK_PER_SECOND = 40.0;
    static constexpr Color FLASH_TINT{1.0f, 0.35f, 0.18f, 1.0f};
    static constexpr Color DEFEAT_TINT{0.7f, 0.7f, 0.7f, 1.0f};
    static constexpr double COMMIT_GATE_TOLERANCE = 0.000001;
    static constexpr double MIN_TICK_SECONDS = 0.000001;
    static constexpr double ROOT_MOTION_EPSILON_PX = 0.0001;
    static constexpr double ARENA_TOLERANCE_PX = 0.001;
    // Requests whose squared length is at or below this do not move the body.
    static constexpr double MIN_MOTION_LENGTH_SQUARED = 0.000001;
    // A walk to an edge of the queue band (its floor, the commit distance) aims this far inside it:
    // the float root lands within a fraction of that of the aim, and one left a hair outside the
    // edge could never take a step small enough to cross it.
    static constexpr double BAND_AIM_INSET_PX = 0.001;
    static constexpr double SOFT_SEPARATION_MIN_ROOT_DISTANCE = 136.0;  // px
    static constexpr double SOFT_SEPARATION_MAX_STEP_PER_FRAME = 2.0;   // px

    // Motion authorities and correction sources of the telemetry.
    static constexpr std::string_view AUTHORITY_PURSUIT = "enemy_pursuit";
    static constexpr std::string_view AUTHORITY_STATE_OWNED = "state_owned_motion";
    static constexpr std::string_view AUTHORITY_ROOT_MOTION = "attack_timeline_root_motion";
    static constexpr std::string_view AUTHORITY_KNOCKBACK = "damage_contact_knockback";
    static constexpr std::string_view AUTHORITY_SEPARATION = "actor_soft_separation";
    static constexpr std::string_view AUTHORITY_ATTACK_SLOT = "attack_slot";
    static constexpr std::string_view SOURCE_HIT_STOP = "hit_stop";
    static constexpr std::string_view SOURCE_COOLDOWN_LOCK = "cooldown_root_lock";
    static constexpr std::string_view SOURCE_SEPARATION = "actor_soft_separation";
    static constexpr std::string_view SOURCE_DAMAGE_CONTACT = "damage_contact";
    static constexpr std::string_view SOURCE_ARENA_PLANE = "arena_plane_sweep";
    static constexpr std::string_view SOURCE_BODY_SWEEP = "movement_body_sweep";
    static constexpr std::string_view SOURCE_ATTACK_SLOT = "attack_slot";

    explicit EnemyActor(std::string name = "EnemyActor");
    ~EnemyActor() override;

    // --- fields (see the class comment; the director reads and writes the marked ones) ---
    AnimatedSprite2D* sprite = nullptr;  // child "Sprite", made by the constructor
    // The movement body is this body's own rectangle shape (index 0), sized on entering the scene.
    std::shared_ptr<const EnemyDefinition> definition;
    Handle<PlayerController> target;
    std::string state = STATE_IDLE;  // director
    int health = 1;                  // director
    bool facing_right = true;        // director writes it before entry
    double state_elapsed = 0.0;
    double lock_min_x = 0.0;
    double lock_max_x = 0.0;
    int attack_cycle_id = 0;        // director
    double attack_elapsed = 0.0;    // director
    double attack_start_x = 0.0;
    bool attack_facing_right = true;  // director (knockback sign)
    Rect2 previous_attack_rect;       // director
    bool _attack_hit_consumed = false;  // director reads it directly
    bool _defeat_emitted = false;
    double _hit_stop_remaining = 0.0;
    double _damage_flash_remaining = 0.0;
    int attack_slot_side = 0;  // director
    bool attack_slot_granted = false;
    bool attack_queue_eligible = false;
    double attack_queue_age_seconds = 0.0;  // director
    double attack_queue_state_check_root_distance = std::numeric_limits<double>::infinity();
    double attack_queue_state_check_vertical_distance = std::numeric_limits<double>::infinity();
    std::string attack_queue_exit_reason = "not_evaluated";
    Vector2 cooldown_entry_root;
    double last_attack_commit_queue_age_seconds = 0.0;
    double last_attack_commit_root_distance = std::numeric_limits<double>::infinity();
    double last_attack_commit_vertical_distance = std::numeric_limits<double>::infinity();
    double tell_time_multiplier = 1.0;
    double aggression_multiplier = 1.0;
    double recovery_time_multiplier = 1.0;
    Vector2 authored_spawn_root;
    Vector2 spawn_correction;
    int authored_spawn_order = -1;  // director

    // --- movement telemetry: since the start of the enemy's last tick ---
    Vector2 last_requested_displacement;
    Vector2 last_applied_displacement;
    std::string_view last_correction_reason = "none";
    std::vector<std::string_view> last_request_sources;
    std::vector<std::string_view> last_correction_sources;
    std::vector<EnemyMotionEvent> last_motion_events;
    // The details of the last correction recorded (empty when none).
    Dict last_correction_details() const;

    // --- spawning ---
    // bounds = (min plane x, max plane x); asserts "EnemyActor arena planes must be ordered".
    void configure(std::shared_ptr<const EnemyDefinition> new_definition, PlayerController* new_target,
                   Vector2 bounds);
    void configure_spawn_root(Vector2 root, int spawn_order = -1);
    void clear_arena_constraints();

    // --- queries ---
    bool is_attack_active() const { return state == STATE_ATTACK_ACTIVE; }
    Rect2 get_attack_rect() const;
    Rect2 get_attack_swept_rect() const;
    List get_hurt_regions() const;
    Rect2 get_hurt_rect() const;
    Rect2 get_body_rect() const;
    double get_arena_min_root_x() const;
    double get_arena_max_root_x() const;
    bool is_root_inside_arena(double root_x) const;
    bool is_attack_queue_candidate(bool use_state_check_sample = false) const;
    bool is_attack_commit_ready() const;
    bool is_hit_stopped() const { return time_remains(_hit_stop_remaining); }
    Dict get_movement_telemetry() const;
    bool uses_attack_queue() const;

    // --- commands from the director ---
    bool apply_jab_damage(int amount, double knockback_x);
    bool consume_counted_defeat();
    bool consume_attack_hit();
    void set_attack_queue_eligibility(bool eligible, double delta, const std::string& exit_reason = "");
    // difficulty may be null: the multipliers stay as they are.
    void configure_attack_slot(bool granted, int side, const DifficultyProfile* difficulty);
    void apply_hit_stop(double seconds);
    void apply_damage_flash(double seconds = DAMAGE_FLASH_DEFAULT_SECONDS);
    double apply_soft_separation_from(EnemyActor* other);
    void set_facing_direction(bool value);

    // --- overridable operations, in this order ---
    void on_enter() override;
    void on_tick(double delta) override;
    virtual void sync_raster_root_presentation();
    virtual void _sync_facing_presentation();
    virtual void _enter_state(std::string_view to);

    // --- bounded motion (enemy_motion.cpp) ---
    // authority is one of the fixed ids (a string with static storage).
    Vector2 _apply_bounded_motion(Vector2 requested, std::string_view authority);
    void _record_constraint_correction(const EnemyMotionCorrection& correction, std::string_view authority);
    void _reset_movement_telemetry();
    // Where a queued-lifecycle enemy's walk to the floor of its queue band stops (BAND_AIM_INSET_PX
    // inside it); separation pushes it in no further than that.
    double _queue_band_floor_aim() const;

protected:
    // The hero when it is still a live object, else null.
    PlayerController* _live_target() const;
    // The hero's root in this enemy's parent space (the same as the world when the stage root sits at
    // the origin); cheap when both share a parent.
    Vector2 _target_root(const PlayerController& hero) const;
    // Faces the hero: right when its root x is at or right of ours; set_facing_direction on change.
    void _face_target(const PlayerController& hero);
    // Plays an animation of the set from its first frame (nothing when the set lacks it).
    void _play_animation(std::string_view name);
    // Stops walking and leaves the attack queue with a reason.
    void _leave_queue(const char* reason);
    StageBus* _bus() const;

private:
    void _state_step(const PlayerController& hero, double delta);
    void _attack_frame_sync();
    void _begin_attack();
    void _start_attack_animation();
    void _announce_attack();
    void _update_tint(double delta);
    bool _damage_flash_enabled() const;
    std::string_view _own_motion_authority() const;

    double _walk_speed = 0.0;         // px/s of this tick's walk
    bool _root_motion_applied = false;  // this tick's attack root motion ran
};

}  // namespace kel
