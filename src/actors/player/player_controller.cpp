#include "actors/player/player_controller.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "actors/player/sprite_frames_builder.h"
#include "actors/stage_loader.h"
#include "content/attack_definition.h"
#include "content/combat_definition.h"
#include "content/move_catalog.h"
#include "content/stage_definition.h"
#include "content/traversal_obstacle_definition.h"
#include "core/collision_layers.h"
#include "core/combat_event.h"
#include "core/dev_settings.h"
#include "core/stage_bus.h"
#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/input/input.h"
#include "engine/math/math_util.h"
#include "engine/physics/physics_world.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/animation_set.h"

namespace kel {

namespace {

constexpr const char* ACTION_MOVE_LEFT = "move_left";
constexpr const char* ACTION_MOVE_RIGHT = "move_right";
constexpr const char* ACTION_JUMP = "jump";
constexpr const char* ACTION_ATTACK = "attack";
constexpr const char* ACTION_DUCK = "duck";

// A root-motion step smaller than this is no motion.
constexpr double ROOT_MOTION_EPSILON_PX = 0.0001;
// A horizontal displacement at or below this is not swept against obstacles.
constexpr double SWEEP_EPSILON_PX = 0.000001;
// Squared length below which a request counts as none (slide events, pushes from outside).
constexpr double MOTION_EPSILON_SQUARED = 0.000001;
// A probe whose safe fraction reaches this is no hit.
constexpr double PROBE_HIT_FRACTION = 0.999999;
// Candidate y at most this far below an obstacle's bottom still counts as above it.
constexpr double VERTICAL_BLOCK_SLACK_PX = 0.001;
constexpr double FLOAT_TOLERANCE_PX = 0.00001;
constexpr const char* UNRESOLVED_OBSTACLE_ID = "unresolved_physical_obstacle";

struct StateInfo {
    const char* id;
    int priority;
    std::initializer_list<const char*> animations;
};

// The states with their priorities and animation candidates (optional transition art first).
const StateInfo STATES[] = {
    {PlayerController::STATE_IDLE, 10, {"idle_transition", "idle"}},
    {PlayerController::STATE_RUN, 10, {"run_transition", "run"}},
    {PlayerController::STATE_DUCK, 10, {"duck"}},
    {PlayerController::STATE_LANDING, 20, {"landing_transition", "landing"}},
    {PlayerController::STATE_JUMP, 30, {"jump_transition", "jump"}},
    {PlayerController::STATE_FALL, 30, {"fall_transition", "fall"}},
    {PlayerController::STATE_JAB, 40, {}},
    {PlayerController::STATE_TACKLE, 40, {}},
    {PlayerController::STATE_DUCK_JAB, 40, {}},
    {PlayerController::STATE_HURT, 80, {"hurt"}},
    {PlayerController::STATE_DEFEATED, 100, {"defeat"}},
};

const StateInfo* state_info(std::string_view s) {
    for (const StateInfo& i : STATES)
        if (s == i.id) return &i;
    return nullptr;
}

// Lower-priority entries that are still accepted, by the state left.
bool lower_priority_pair_allowed(std::string_view from, std::string_view to) {
    auto is = [&](std::initializer_list<const char*> set) {
        for (const char* s : set)
            if (to == s) return true;
        return false;
    };
    using P = PlayerController;
    if (from == P::STATE_JUMP) return is({P::STATE_FALL});
    if (from == P::STATE_FALL) return is({P::STATE_LANDING});
    if (from == P::STATE_LANDING) return is({P::STATE_IDLE, P::STATE_RUN, P::STATE_DUCK});
    if (from == P::STATE_DUCK) return is({P::STATE_IDLE, P::STATE_RUN, P::STATE_JUMP, P::STATE_FALL});
    if (from == P::STATE_JAB)
        return is({P::STATE_IDLE, P::STATE_RUN, P::STATE_JUMP, P::STATE_FALL, P::STATE_LANDING});
    if (from == P::STATE_TACKLE) return is({P::STATE_IDLE, P::STATE_RUN, P::STATE_FALL});
    if (from == P::STATE_DUCK_JAB) return is({P::STATE_DUCK, P::STATE_IDLE, P::STATE_RUN, P::STATE_FALL});
    if (from == P::STATE_HURT) return is({P::STATE_IDLE, P::STATE_RUN, P::STATE_FALL, P::STATE_DUCK});
    return false;
}

// The first frame of a state's animation when entered from another state (unlisted pairs: 0).
int destination_frame(std::string_view prev, std::string_view to) {
    using P = PlayerController;
    auto from_any = [&](std::initializer_list<std::pair<const char*, int>> table) {
        for (auto& [p, f] : table)
            if (prev == p) return f;
        return 0;
    };
    if (to == P::STATE_RUN)
        return from_any({{P::STATE_IDLE, 1},
                         {P::STATE_JAB, 1},
                         {P::STATE_TACKLE, 1},
                         {P::STATE_LANDING, 1},
                         {P::STATE_DUCK, 1},
                         {P::STATE_DUCK_JAB, 1}});
    if (to == P::STATE_IDLE) return from_any({{P::STATE_RUN, 1}});
    if (to == P::STATE_FALL) return from_any({{P::STATE_JUMP, 2}, {P::STATE_HURT, 3}});
    if (to == P::STATE_HURT) return from_any({{P::STATE_RUN, 2}});
    if (to == P::STATE_DEFEATED)
        return from_any({{P::STATE_IDLE, 1},
                         {P::STATE_JUMP, 1},
                         {P::STATE_FALL, 1},
                         {P::STATE_LANDING, 2},
                         {P::STATE_JAB, 1},
                         {P::STATE_DUCK, 1},
                         {P::STATE_DUCK_JAB, 1},
                         {P::STATE_HURT, 1}});
    return 0;
}

// The movement body and the art's placement are the animation set's fixed geometry.
constexpr Vector2 BODY_CENTER_ROOT_RELATIVE = SpriteFramesBuilder::BODY_CENTER_ROOT_RELATIVE;
constexpr Vector2 BODY_HALF_EXTENTS = SpriteFramesBuilder::BODY_HALF_EXTENTS;

Vector2 pair(double a, double b) { return {float(a), float(b)}; }

}  // namespace

PlayerController::PlayerController() : KinematicBody2D("Player") {
    set_rect(BODY_HALF_EXTENTS * 2.0f, BODY_CENTER_ROOT_RELATIVE);
    set_collision_layer(CollisionLayers::PLAYER);
    set_collision_mask(CollisionLayers::PLAYER_MASK);
    sprite = add<AnimatedSprite2D>("Sprite");
    sprite->set_offset(SpriteFramesBuilder::ROOT_OFFSET);
}

PlayerController::~PlayerController() = default;

// ---------------------------------------------------------------------------------------------
// Node

void PlayerController::on_enter() {
    KinematicBody2D::on_enter();
    contract_check(definition != nullptr, "PlayerController requires a StageDefinition");
    contract_check(sprite != nullptr && sprite->animation_set() != nullptr,
                   "PlayerController requires a sprite animation set");
    set_facing_direction(facing_right, false);
    // A hero placed on a floor stands on it from its first tick, rather than falling onto it and
    // playing a landing (no body is found, and nothing moves, when it was placed in the air).
    snap_to_floor();
    _raster();
    // A re-entry of idle (frame 0, with its notice), then the scene-entry notices.
    _enter_state(STATE_IDLE);
    if (StageBus* bus = _bus()) {
        bus->player_state_changed.emit(state);
        bus->player_facing_changed.emit(facing_right);
    }
}

bool PlayerController::set_prop(std::string_view name, const Value& value) {
    struct Real {
        const char* name;
        double PlayerController::*field;
    };
    static const Real REALS[] = {
        {"run_speed", &PlayerController::run_speed},
        {"jump_speed", &PlayerController::jump_speed},
        {"gravity", &PlayerController::gravity},
        {"max_fall_speed", &PlayerController::max_fall_speed},
        {"ground_accel", &PlayerController::ground_accel},
        {"ground_friction", &PlayerController::ground_friction},
        {"duck_brake_accel", &PlayerController::duck_brake_accel},
        {"air_accel", &PlayerController::air_accel},
        {"ground_turn_accel", &PlayerController::ground_turn_accel},
        {"air_turn_accel", &PlayerController::air_turn_accel},
        {"attack_exit_accel", &PlayerController::attack_exit_accel},
        {"movement_deadzone", &PlayerController::movement_deadzone},
        {"analog_response_exponent", &PlayerController::analog_response_exponent},
        {"coyote_time_seconds", &PlayerController::coyote_time_seconds},
        {"jump_buffer_seconds", &PlayerController::jump_buffer_seconds},
        {"landing_hold_seconds", &PlayerController::landing_hold_seconds},
    };
    for (const Real& r : REALS) {
        if (name != r.name) continue;
        if (!value.is_number() || !std::isfinite(value.as_real())) return false;
        this->*r.field = value.as_real();
        return true;
    }
    if (name == "definition") {
        auto def = std::dynamic_pointer_cast<const StageDefinition>(value.as_resource());
        if (!def) return false;
        definition = std::move(def);
        return true;
    }
    if (name == "facing_right" && value.is_bool()) {
        facing_right = value.as_bool();
        return true;
    }
    return KinematicBody2D::set_prop(name, value);
}

StageBus* PlayerController::_bus() const {
    return tree() ? tree()->service<StageBus>(StageBus::SERVICE_NAME) : nullptr;
}

bool PlayerController::_damage_flash_enabled() const {
    const DevSettings* dev = tree() ? tree()->service<DevSettings>(DevSettings::SERVICE_NAME) : nullptr;
    return dev ? dev->damage_flash_enabled : DevSettings::DEFAULT_DAMAGE_FLASH_ENABLED;
}

StageLoader* PlayerController::find_stage_loader() const { return find_ancestor<StageLoader>(); }

const MoveCatalog* PlayerController::_catalog() const {
    return combat_definition ? combat_definition->move_catalog.get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The physics tick

void PlayerController::on_tick(double delta) {
    _telemetry.clear();
    if (_scripted_entry_active) return _scripted_entry_tick(delta);
    if (_scripted_exit_active) return _scripted_exit_tick(delta);
    if (_scripted_exit_settled) {
        velocity = {};
        _telemetry.set_reason("completed_run_hold");
        return;
    }
    if (_frozen_tick(delta)) return;

    if (sprite) sprite->set_play_speed(1.0);
    _count_down_timers(delta);
    _update_sprite_tint();
    TickInput in = _sample_input();
    _update_jump_grace(in, delta);
    const bool owned_before = _attack_owns_motion();
    if (!owned_before && _knockback_seconds_remaining <= 0.0) _horizontal_acceleration(in, delta);
    _vertical_motion(in, delta);
    _state_update(in, delta);
    const bool owned_after = _attack_owns_motion();
    _knockback_step(delta);
    _slide(delta, owned_before, owned_after);
    _raster();
    _update_facing(in);
    _update_run_animation_speed();
}

// Hit stop: a frozen tick. Presses are buffered (even before an attack's buffer-open time) and
// nothing else moves, counts down or changes state.
bool PlayerController::_frozen_tick(double delta) {
    if (_hit_stop_remaining <= 0.0) return false;
    Input* input = tree() ? &tree()->ext<Input>() : nullptr;
    if (!_controls_locked && input) {
        const bool duck_held = input->pressed(ACTION_DUCK);
        if (input->pressed_since_tick(ACTION_ATTACK) && _catalog()) {
            attack_buffer_remaining = _catalog()->input_buffer_seconds;
            _attack_buffer_posture = duck_held ? MoveCatalog::POSTURE_DUCK : MoveCatalog::POSTURE_STANDING;
        }
        if (input->pressed_since_tick(ACTION_JUMP)) _jump_buffer_remaining = jump_buffer_seconds;
    }
    _hit_stop_remaining = std::max(0.0, _hit_stop_remaining - delta);
    if (sprite) sprite->set_play_speed(0.0);
    _telemetry.set_reason("hit_stop");
    return true;
}

void PlayerController::_count_down_timers(double delta) {
    invulnerability_remaining = std::max(0.0, invulnerability_remaining - delta);
    damage_cooldown_remaining = std::max(0.0, damage_cooldown_remaining - delta);
    _damage_flash_remaining = std::max(0.0, _damage_flash_remaining - delta);
}

void PlayerController::_update_sprite_tint() {
    if (!sprite) return;
    if (_damage_flash_remaining > 0.0 && _damage_flash_enabled()) {
        const bool even =
            int64_t(std::floor(_damage_flash_remaining * DAMAGE_FLASH_BLINK_PER_SECOND)) % 2 == 0;
        sprite->set_tint(even ? DAMAGE_FLASH_COLOR : Color::white());
    } else if (invulnerability_remaining > 0.0) {
        const bool even =
            int64_t(std::floor(invulnerability_remaining * INVULNERABILITY_BLINK_PER_SECOND)) % 2 == 0;
        sprite->set_tint(Color::white().with_alpha(even ? INVULNERABILITY_BLINK_ALPHA : 1.0f));
    } else if (state != STATE_DEFEATED) {
        sprite->set_tint(Color::white());
    }
}

double PlayerController::shape_horizontal_input(double raw) const {
    if (std::fabs(raw) < INPUT_NONE_MAGNITUDE) return 0.0;
    const double m = std::min(std::fabs(raw), 1.0);
    if (m <= movement_deadzone) return 0.0;
    const double n = (m - movement_deadzone) / std::max(1.0 - movement_deadzone, 0.001);
    return double(sign(raw)) * std::pow(n, analog_response_exponent);
}

PlayerController::TickInput PlayerController::_sample_input() const {
    TickInput in;
    in.grounded = floor_contact();
    Input* input = tree() ? &tree()->ext<Input>() : nullptr;
    if (_controls_locked || !input) return in;
    in.move = shape_horizontal_input(input->strength(ACTION_MOVE_RIGHT) - input->strength(ACTION_MOVE_LEFT));
    in.duck_held = input->pressed(ACTION_DUCK);
    in.jump_pressed = input->pressed_since_tick(ACTION_JUMP);
    in.attack_pressed = input->pressed_since_tick(ACTION_ATTACK);
    return in;
}

void PlayerController::_update_jump_grace(const TickInput& in, double delta) {
    if (state != STATE_LANDING) _jump_buffer_remaining = std::max(0.0, _jump_buffer_remaining - delta);
    if (in.grounded && state != STATE_JUMP)
        _coyote_remaining = coyote_time_seconds;
    else
        _coyote_remaining = std::max(0.0, _coyote_remaining - delta);
}

bool PlayerController::_jump_available(const TickInput& in) const {
    return in.grounded || _coyote_remaining > 0.0;
}

void PlayerController::_horizontal_acceleration(const TickInput& in, double delta) {
    double target = in.move * run_speed;
    double rate = in.grounded ? ground_accel : air_accel;
    const double vx = velocity.x;
    if (in.grounded && (in.duck_held || state == STATE_DUCK)) {
        rate = duck_brake_accel;
        target = 0.0;
    } else if (std::fabs(in.move) < INPUT_NONE_MAGNITUDE) {
        rate = in.grounded ? ground_friction : air_accel;
        target = 0.0;
    } else if (std::fabs(vx) > 0.01 && sign(vx) != sign(target)) {
        rate = in.grounded ? ground_turn_accel : air_turn_accel;
    }
    velocity.x = float(move_toward(vx, target, rate * delta));
}

void PlayerController::_vertical_motion(const TickInput& in, double delta) {
    if (!in.grounded) {
        velocity.y = float(std::min(double(velocity.y) + gravity * delta, max_fall_speed));
    } else if (velocity.y > 0.0f) {
        velocity.y = 0.0f;  // an upward vy is a take-off and stays
    }
}

void PlayerController::_state_update(TickInput& in, double delta) {
    const MoveCatalog* catalog = _catalog();
    const bool attack_pressed = in.attack_pressed;
    const double move_mag = std::fabs(in.move);

    run_intent_grace_remaining = std::max(0.0, run_intent_grace_remaining - delta);
    if (state != STATE_LANDING) attack_buffer_remaining = std::max(0.0, attack_buffer_remaining - delta);
    if (catalog && in.grounded &&
        (move_mag >= RUN_INTENT_INPUT_MAGNITUDE || std::fabs(velocity.x) >= RUN_INTENT_SPEED_PX_PER_SECOND))
        run_intent_grace_remaining = catalog->run_intent_grace_seconds;
    if (attack_pressed && catalog &&
        (!current_attack || attack_elapsed >= current_attack->buffer_open_seconds)) {
        attack_buffer_remaining = catalog->input_buffer_seconds;
        _attack_buffer_posture = in.duck_held ? MoveCatalog::POSTURE_DUCK : MoveCatalog::POSTURE_STANDING;
    }
    if (in.jump_pressed) _jump_buffer_remaining = jump_buffer_seconds;
    const bool jump_requested = _jump_buffer_remaining > 0.0;
    const bool attack_pressed_or_buffered = attack_pressed || attack_buffer_remaining > 0.0;

    auto jump_then_jab = [&] {
        _enter_state(STATE_JUMP);
        if (attack_pressed) _start_airborne_jab();
    };
    auto fall_then_jab = [&] {
        _enter_state(STATE_FALL);
        if (attack_pressed_or_buffered) _start_airborne_jab();
    };

    if (state == STATE_IDLE || state == STATE_RUN) {
        if (jump_requested && _jump_available(in)) return jump_then_jab();
        if (!in.grounded) return fall_then_jab();
        if (attack_pressed) return _start_ground_attack(in, _attack_buffer_posture);
        if (in.duck_held) return void(_enter_state(STATE_DUCK));
        if (state == STATE_IDLE && move_mag > INPUT_NONE_MAGNITUDE) return void(_enter_state(STATE_RUN));
        if (state == STATE_RUN && move_mag < INPUT_NONE_MAGNITUDE && in.grounded &&
            std::fabs(velocity.x) <= RUN_STOP_SPEED_THRESHOLD)
            return void(_enter_state(STATE_IDLE));
        return;
    }
    if (state == STATE_JUMP) {
        if (attack_pressed_or_buffered) return _start_airborne_jab();
        if (velocity.y >= 0.0f) return void(_enter_state(STATE_FALL));
        return;
    }
    if (state == STATE_FALL) {
        if (in.grounded) return void(_enter_state(STATE_LANDING));
        if (jump_requested && _coyote_remaining > 0.0) return jump_then_jab();
        if (attack_pressed_or_buffered) return _start_airborne_jab();
        return;
    }
    if (state == STATE_LANDING) {
        if (!in.grounded) return fall_then_jab();
        state_timer = std::max(0.0, state_timer - delta);
        const double landing_elapsed = landing_hold_seconds - state_timer;
        if (jump_requested && landing_elapsed >= LANDING_JUMP_CANCEL_SECONDS) return jump_then_jab();
        if (attack_pressed_or_buffered && landing_elapsed >= LANDING_ATTACK_CANCEL_SECONDS)
            return _start_ground_attack(in, _attack_buffer_posture);
        if (state_timer <= 0.0) {
            if (in.duck_held) return void(_enter_state(STATE_DUCK));
            if (move_mag > INPUT_NONE_MAGNITUDE) return void(_enter_state(STATE_RUN));
            return void(_enter_state(STATE_IDLE));
        }
        return;
    }
    if (state == STATE_DUCK) {
        if (jump_requested && _jump_available(in)) return jump_then_jab();
        if (!in.grounded) return fall_then_jab();
        if (attack_pressed_or_buffered) return _start_ground_attack(in, MoveCatalog::POSTURE_DUCK);
        if (!in.duck_held)
            return void(_enter_state(move_mag > INPUT_NONE_MAGNITUDE ? STATE_RUN : STATE_IDLE));
        return;
    }
    if (_is_attack_state()) return _attack_timeline(in, delta);
    if (state == STATE_HURT) {
        state_timer = std::max(0.0, state_timer - delta);
        if (state_timer > 0.0) return;
        if (attack_buffer_remaining > 0.0 && in.grounded)
            return _start_ground_attack(in, _attack_buffer_posture);
        if (in.grounded && in.duck_held) return void(_enter_state(STATE_DUCK));
        if (in.grounded && move_mag > INPUT_NONE_MAGNITUDE) return void(_enter_state(STATE_RUN));
        if (in.grounded) return void(_enter_state(STATE_IDLE));
        return void(_enter_state(STATE_FALL));
    }
    if (state == STATE_DEFEATED) velocity = {};
}

void PlayerController::_knockback_step(double delta) {
    if (_knockback_seconds_remaining <= 0.0) return;
    const double step_time = std::min(delta, _knockback_seconds_remaining);
    const double step = _knockback_speed_px * step_time;
    _knockback_seconds_remaining = std::max(0.0, _knockback_seconds_remaining - delta);
    if (step != 0.0) {
        const Vector2 before = position();
        _telemetry.open_motion_event();
        _telemetry.record_correction("damage_contact", _pending_velocity_details);
        // Runtime bounds cut the step silently: the knockback's own correction says why it moved.
        const double dx = _sweep_obstacles(_clamp_to_runtime_bounds(step));
        if (std::fabs(dx) > 0.0) collide_move({float(dx), 0.0f});
        _telemetry.close_motion_event("damage_contact_knockback", pair(step, 0.0), before, position());
    }
    if (_knockback_seconds_remaining <= 0.0) {
        _knockback_speed_px = 0.0;
        _pending_velocity_details = Dict();
    }
}

void PlayerController::_slide(double delta, bool owned_before, bool owned_after) {
    const Vector2 before = position();
    _telemetry.open_motion_event();
    const Vector2 request = velocity * float(delta);
    if (!owned_after && delta > 0.0) {
        const double dx = request.x;
        const double bounded = _clamp_to_runtime_bounds(dx);
        if (bounded != dx) {
            velocity.x = float(bounded / delta);
            if (!_telemetry.has_open_corrections()) {
                const Vector2 legal = _legal_root_bounds();
                _telemetry.record_correction(
                    _has_runtime_bounds() ? "arena_plane_sweep" : "world_bound_sweep",
                    Dict{{"legal_root_bounds_x", legal},
                         {"requested_displacement", dx},
                         {"bounded_displacement", bounded}});
            }
        }
        const double swept = _sweep_obstacles(bounded);
        if (swept != bounded) velocity.x = float(swept / delta);
    }
    _limit_downward_velocity(delta);
    slide_move(delta);
    for (int i = 0; i < get_slide_collision_count(); ++i)
        _classify_collision(get_slide_collision(i), nullptr);
    const char* authority = owned_after    ? "attack_owned_gravity"
                            : owned_before ? "attack_completion_locomotion"
                                           : "player_locomotion";
    if (double(request.length_squared()) > MOTION_EPSILON_SQUARED || position() != before ||
        _telemetry.has_open_corrections())
        _telemetry.close_motion_event(authority, request, before, position());
}

void PlayerController::_raster() {
    const Vector2 root = position();
    const Vector2 rounded{round_half_away(root.x), round_half_away(root.y)};
    _snap_x = int(rounded.x);
    if (sprite) sprite->set_position(rounded - root);
}

void PlayerController::_update_facing(const TickInput& in) {
    const bool attacking = _is_attack_state();
    const bool locked = attacking || state == STATE_HURT || state == STATE_DEFEATED;
    const double mag = std::fabs(in.move);
    const int dir = sign(in.move);
    if (attacking && mag > INPUT_NONE_MAGNITUDE && dir != (attack_facing_right ? 1 : -1))
        _queued_facing = dir;
    if (mag <= INPUT_NONE_MAGNITUDE || locked) return;
    if ((dir > 0) == facing_right) return;
    // No flip while still sliding fast the other way.
    if (std::fabs(velocity.x) > REVERSAL_FACING_SPEED_THRESHOLD && sign(velocity.x) != dir) return;
    set_facing_direction(dir > 0);
}

void PlayerController::_update_run_animation_speed() {
    if (state != STATE_RUN || !sprite) return;
    const double w = std::clamp(std::fabs(double(velocity.x)) / std::max(run_speed, 1.0), 0.0, 1.0);
    sprite->set_play_speed(lerp(RUN_ANIMATION_MIN_SPEED_SCALE, 1.0, w));
}

// ---------------------------------------------------------------------------------------------
// State machine

int PlayerController::_priority_of(std::string_view s) {
    const StateInfo* i = state_info(s);
    return i ? i->priority : 0;
}

bool PlayerController::_is_attack_state() const {
    return state == STATE_JAB || state == STATE_TACKLE || state == STATE_DUCK_JAB;
}

bool PlayerController::_attack_owns_motion() const { return _is_attack_state() && !_attack_started_airborne; }

bool PlayerController::is_ducking() const { return state == STATE_DUCK || state == STATE_DUCK_JAB; }

bool PlayerController::_can_enter(std::string_view to) const {
    if (to == state) return true;
    if (state == STATE_DEFEATED) return false;
    if (_priority_of(to) >= _priority_of(state)) return true;
    if (state == STATE_HURT && (to == STATE_JAB || to == STATE_TACKLE || to == STATE_DUCK_JAB))
        return state_timer <= 0.0;
    return lower_priority_pair_allowed(state, to);
}

bool PlayerController::_enter_state(const char* to, bool preserve_airborne_velocity) {
    if (!_can_enter(to)) return false;
    const std::string prev = state;
    state = to;
    const bool attack = _is_attack_state();
    if (!attack) {
        _attack_started_airborne = false;
        _play_state_animation(prev, state);
    }
    if (state == STATE_JUMP) {
        if (!preserve_airborne_velocity) {
            _jump_buffer_remaining = 0.0;
            _coyote_remaining = 0.0;
            velocity.y = float(jump_speed);
            _landing_audio_armed = true;
            if (StageBus* bus = _bus()) bus->player_jump_accepted.emit();
        }
    } else if (state == STATE_LANDING) {
        if (velocity.y > 0.0f) velocity.y = 0.0f;
        state_timer = landing_hold_seconds;
        if (_landing_audio_armed) {
            _landing_audio_armed = false;
            if (StageBus* bus = _bus()) bus->player_landed.emit();
        }
    } else if (attack) {
        if (!_enter_attack_effects()) return false;
    } else if (state == STATE_HURT) {
        current_attack = nullptr;
        _attack_started_airborne = false;
        velocity.x = float(
            std::clamp(double(velocity.x), -HURT_MAX_SPEED_PX_PER_SECOND, HURT_MAX_SPEED_PX_PER_SECOND));
        state_timer = HURT_SECONDS;
        apply_damage_flash(DAMAGE_FLASH_DEFAULT_SECONDS);
    } else if (state == STATE_DEFEATED) {
        current_attack = nullptr;
        _attack_started_airborne = false;
        _clear_attack_buffer();
        velocity = {};
        _knockback_speed_px = 0.0;
        _knockback_seconds_remaining = 0.0;
        _pending_velocity_details = Dict();
        if (sprite) sprite->set_tint(Color::white());
    }
    if (StageBus* bus = _bus()) bus->player_state_changed.emit(state);
    return true;
}

// Idle without the transition rules or a notice: the fallback of a broken attack, and respawn.
void PlayerController::_set_state_directly_idle() {
    state = STATE_IDLE;
    state_timer = 0.0;
    attack_elapsed = 0.0;
    velocity.x = 0.0f;
    if (sprite && sprite->animation_set() && sprite->animation_set()->has_animation("idle")) {
        sprite->play("idle");
        sprite->set_frame(0);
    }
}

void PlayerController::_play_state_animation(std::string_view prev, std::string_view to) {
    const StateInfo* info = state_info(to);
    const AnimationSet* set = sprite ? sprite->animation_set().get() : nullptr;
    if (info && set) {
        for (const char* name : info->animations) {
            if (!set->has_animation(name)) continue;
            sprite->play(name);
            const int count = std::max(1, set->frame_count(name));
            sprite->set_frame(std::clamp(destination_frame(prev, to), 0, count - 1));
            return;
        }
    }
    log_error(strf("PlayerController: no animation fallback for state %.*s", int(to.size()), to.data()));
}

void PlayerController::set_controls_locked(bool value) {
    _controls_locked = value;
    if (value) {
        velocity.x = 0.0f;
        _jump_buffer_remaining = 0.0;
        _coyote_remaining = 0.0;
    }
}

void PlayerController::set_facing_direction(bool value, bool emit_change) {
    const bool changed = value != facing_right;
    facing_right = value;
    if (sprite) {
        sprite->set_mirror_x(!facing_right);
        sprite->set_offset(SpriteFramesBuilder::root_offset_for_facing(facing_right));
    }
    if (changed && emit_change && in_tree())
        if (StageBus* bus = _bus()) bus->player_facing_changed.emit(facing_right);
}

// ---------------------------------------------------------------------------------------------
// Attacks

const char* PlayerController::_state_of_attack(std::string_view attack_id) {
    if (attack_id == MoveCatalog::MOVE_TACKLE) return STATE_TACKLE;
    if (attack_id == MoveCatalog::MOVE_DUCK_JAB) return STATE_DUCK_JAB;
    return STATE_JAB;
}

const char* PlayerController::_move_of_state(std::string_view s) {
    if (s == STATE_TACKLE) return MoveCatalog::MOVE_TACKLE;
    if (s == STATE_DUCK_JAB) return MoveCatalog::MOVE_DUCK_JAB;
    return MoveCatalog::MOVE_JAB;
}

void PlayerController::_clear_attack_buffer() {
    attack_buffer_remaining = 0.0;
    _attack_buffer_posture = MoveCatalog::POSTURE_STANDING;
}

void PlayerController::_start_ground_attack(const TickInput& in, const std::string& posture) {
    const MoveCatalog* catalog = _catalog();
    if (!catalog) return;
    auto attack = catalog->select_ground_attack(in.move, velocity.x, run_intent_grace_remaining, posture);
    if (!attack) return;
    _attack_started_airborne = false;
    current_attack = attack;
    _clear_attack_buffer();
    if (!_enter_state(_state_of_attack(attack->attack_id)) && !_is_attack_state()) current_attack = nullptr;
}

void PlayerController::_start_airborne_jab() {
    const MoveCatalog* catalog = _catalog();
    if (!catalog || (state != STATE_JUMP && state != STATE_FALL)) return;
    auto attack = catalog->select_air_attack();
    if (!attack) return;
    if (!contract_check(attack->attack_id == MoveCatalog::MOVE_JAB,
                        "Airborne attack selection must remain the normal player jab"))
        return;
    current_attack = attack;
    _attack_started_airborne = true;
    _clear_attack_buffer();
    if (!_enter_state(STATE_JAB)) {
        current_attack = nullptr;
        _attack_started_airborne = false;
    }
}

// The entry work of an attack state. Answers false when the attack's animation failed and the
// attack was dropped.
bool PlayerController::_enter_attack_effects() {
    if (!current_attack)
        if (const MoveCatalog* catalog = _catalog())
            current_attack = catalog->get_move(_move_of_state(state));
    if (!_attack_started_airborne) velocity.x = 0.0f;
    state_timer = current_attack ? current_attack->total_seconds : 0.0;
    attack_elapsed = 0.0;
    attack_cycle_id += 1;
    attack_start_x = position().x;
    attack_facing_right = facing_right;
    _queued_facing = 0;
    previous_attack_rect = Rect2();
    _jab_active_announced = false;

    const std::string attack_id = current_attack ? current_attack->attack_id : _move_of_state(state);
    const AnimationSet* set = sprite ? sprite->animation_set().get() : nullptr;
    bool shown = false;
    bool found = false;
    if (current_attack && set) {
        for (const std::string& name : current_attack->animation_names) {
            if (!set->has_animation(name)) continue;
            found = true;
            sprite->play(name);
            sprite->pause();
            const int count = std::max(1, set->frame_count(name));
            const int frame = current_attack->assert_animation_frame_count(count)
                                  ? current_attack->animation_frame_at(0.0, count)
                                  : -1;
            if (frame < 0) {
                log_error(strf("PlayerController: invalid authored animation frame for attack %s",
                               attack_id.c_str()));
            } else {
                sprite->set_frame(frame);
                shown = true;
            }
            break;
        }
    }
    if (!found)
        log_error(strf("PlayerController: missing dedicated animation for attack %s", attack_id.c_str()));
    if (shown) return true;
    _abort_attack();
    return false;
}

void PlayerController::_attack_timeline(TickInput& in, double delta) {
    bool held = false;
    if (!current_attack) {
        // The attack state outlived its attack (an ending was refused): its move at its end time.
        const MoveCatalog* catalog = _catalog();
        current_attack = catalog ? catalog->get_move(_move_of_state(state)) : nullptr;
        if (!current_attack) return _abort_attack();
        attack_elapsed = current_attack->total_seconds;
        state_timer = 0.0;
        held = true;
    }
    if (_attack_started_airborne && in.grounded) {
        current_attack = nullptr;
        _attack_started_airborne = false;
        _apply_queued_facing(in.move);
        _enter_state(STATE_LANDING);
        return;
    }
    previous_attack_rect = get_active_attack_rect();
    state_timer = std::max(0.0, state_timer - delta);
    attack_elapsed = std::min(current_attack->total_seconds, attack_elapsed + delta);
    if (!_show_attack_frame()) return;
    if (!_attack_started_airborne && !held) {
        const double dir = attack_facing_right ? 1.0 : -1.0;
        const double desired_x = attack_start_x + dir * current_attack->sample_root_distance(attack_elapsed);
        velocity.x = 0.0f;
        _move_attack_root(desired_x);
    }
    if (!held && !_jab_active_announced && current_attack->active_window_at(attack_elapsed))
        _announce_attack();
    if (attack_elapsed < current_attack->total_seconds) return;
    _end_attack(in, delta);
}

bool PlayerController::_show_attack_frame() {
    const AnimationSet* set = sprite ? sprite->animation_set().get() : nullptr;
    const std::string& id = current_attack->attack_id;
    if (!set || !set->has_animation(sprite->animation())) {
        log_error(strf("PlayerController: active attack animation disappeared for attack %s", id.c_str()));
        _abort_attack();
        return false;
    }
    const int count = std::max(1, set->frame_count(sprite->animation()));
    const int frame = current_attack->animation_frame_at(attack_elapsed, count);
    if (frame < 0) {
        log_error(strf("PlayerController: invalid authored animation frame for attack %s", id.c_str()));
        _abort_attack();
        return false;
    }
    sprite->set_frame(frame);
    return true;
}

void PlayerController::_abort_attack() {
    const bool airborne = _attack_started_airborne;
    current_attack = nullptr;
    state_timer = 0.0;
    attack_elapsed = 0.0;
    _attack_started_airborne = false;
    if (airborne) {
        if (floor_contact())
            _enter_state(STATE_LANDING);
        else
            _enter_state(velocity.y < 0.0f ? STATE_JUMP : STATE_FALL, true);
        return;
    }
    _set_state_directly_idle();
}

void PlayerController::_end_attack(const TickInput& in, double delta) {
    if (!_attack_started_airborne) velocity.x = 0.0f;
    _apply_queued_facing(in.move);
    const bool buffered_and_grounded = attack_buffer_remaining > 0.0 && in.grounded;
    current_attack = nullptr;
    _attack_started_airborne = false;
    if (buffered_and_grounded) return _start_ground_attack(in, _attack_buffer_posture);
    if (!in.grounded) return void(_enter_state(velocity.y < 0.0f ? STATE_JUMP : STATE_FALL, true));
    if (in.duck_held) return void(_enter_state(STATE_DUCK));
    if (std::fabs(in.move) > INPUT_NONE_MAGNITUDE) {
        velocity.x = float(move_toward(velocity.x, in.move * run_speed, attack_exit_accel * delta));
        return void(_enter_state(STATE_RUN));
    }
    _enter_state(STATE_IDLE);
}

void PlayerController::_apply_queued_facing(double move) {
    int dir = _queued_facing;
    if (dir == 0 && std::fabs(move) > INPUT_NONE_MAGNITUDE) dir = sign(move);
    _queued_facing = 0;
    if (dir != 0) set_facing_direction(dir > 0);
}

void PlayerController::_announce_attack() {
    _jab_active_announced = true;
    jab_active_started.emit(attack_cycle_id);
    if (StageBus* bus = _bus()) {
        CombatEvent event(CombatEvent::ATTACK_STARTED, Handle<Node>(this), Handle<Node>(),
                          current_attack->attack_id, attack_cycle_id, 0, health);
        event.cue_id = current_attack->swing_sfx_id;
        bus->combat_event.emit(event);
    }
}

bool PlayerController::is_attack_active() const {
    return current_attack && _is_attack_state() &&
           current_attack->active_window_at(attack_elapsed) != nullptr;
}

std::string PlayerController::get_attack_phase() const {
    if (!current_attack) return "inactive";
    return std::string(current_attack->phase_at(attack_elapsed));
}

Rect2 PlayerController::get_active_attack_rect() const {
    if (!current_attack) return Rect2();
    const AttackWindow* window = current_attack->active_window_at(attack_elapsed);
    const AttackShape* shape = window ? window->first_shape() : nullptr;
    if (!shape) {
        // Outside a window: where the first window's shape stands now, so a sweep covers its travel in.
        if (current_attack->active_windows.empty() || !current_attack->active_windows.front()) return Rect2();
        shape = current_attack->active_windows.front()->first_shape();
        if (!shape) return Rect2();
    }
    return shape->world_rect(position(), attack_facing_right, attack_elapsed);
}

Rect2 PlayerController::get_attack_swept_rect() const {
    const Rect2 now = get_active_attack_rect();
    return previous_attack_rect.has_area() ? now.merge(previous_attack_rect) : now;
}

List PlayerController::get_hurt_regions() const {
    List out;
    if (!combat_definition) return out;
    const auto& regions =
        is_ducking() ? combat_definition->player_duck_hurt_regions : combat_definition->player_hurt_regions;
    for (const auto& r : regions)
        if (r) out.emplace_back(r->entry(position(), facing_right));
    return out;
}

Rect2 PlayerController::get_hurt_rect() const {
    Rect2 out;
    bool first = true;
    for (const Value& entry : get_hurt_regions()) {
        const Rect2 r = entry.as_dict().get("rect", Value()).as_rect2();
        out = first ? r : out.merge(r);
        first = false;
    }
    return out;
}

Rect2 PlayerController::get_body_rect() const {
    const Vector2 root = position();
    return Rect2(root + BODY_CENTER_ROOT_RELATIVE - BODY_HALF_EXTENTS, BODY_HALF_EXTENTS * 2.0f);
}

bool PlayerController::is_airborne_jab() const {
    return state == STATE_JAB && _attack_started_airborne && current_attack &&
           current_attack->attack_id == MoveCatalog::MOVE_JAB;
}

std::string PlayerController::get_current_attack_id() const {
    return current_attack ? current_attack->attack_id : std::string();
}

std::string PlayerController::get_active_attack_shape_id() const {
    if (!current_attack) return {};
    const AttackWindow* window = current_attack->active_window_at(attack_elapsed);
    const AttackShape* shape = window ? window->first_shape() : nullptr;
    return shape ? shape->shape_id : std::string();
}

// ---------------------------------------------------------------------------------------------
// Combat configuration and damage intake

void PlayerController::configure_combat(std::shared_ptr<const CombatDefinition> value) {
    combat_definition = std::move(value);
    const CombatDefinition* c = combat_definition.get();
    if (!contract_check(c && c->move_catalog, "CombatDefinition requires authoritative MoveCatalog")) return;
    if (!contract_check(!c->player_hurt_regions.empty(),
                        "CombatDefinition requires anatomical player hurt regions"))
        return;
    for (const auto& r : c->player_hurt_regions) {
        if (!contract_check(r != nullptr, "Player hurt regions cannot contain null")) return;
        r->validate();
    }
    if (!contract_check(!c->player_duck_hurt_regions.empty(),
                        "CombatDefinition requires anatomical duck hurt regions"))
        return;
    for (const auto& r : c->player_duck_hurt_regions) {
        if (!contract_check(r != nullptr, "Player duck hurt regions cannot contain null")) return;
        r->validate();
    }
    c->move_catalog->validate();
    health = c->player_max_health;
    health_changed.emit(health);
}

bool PlayerController::can_accept_damage() const {
    return combat_definition && !_controls_locked && state != STATE_DEFEATED &&
           invulnerability_remaining <= 0.0 && damage_cooldown_remaining <= 0.0;
}

bool PlayerController::accept_damage(int amount, double knockback_x) {
    if (!can_accept_damage()) return false;
    return _apply_hit(amount, knockback_x);
}

// Hazards hurt through invulnerability and cooldown. Decision: they also hurt through a director's
// control lock without lifting it, so a hero held for a pit recovery or a boss retry stays held;
// clearing the lock here would hand control back in the middle of the director's wait.
bool PlayerController::accept_environment_damage(int amount) {
    if (!combat_definition || state == STATE_DEFEATED || health <= 0) return false;
    invulnerability_remaining = 0.0;
    damage_cooldown_remaining = 0.0;
    return _apply_hit(amount, 0.0);
}

// A negative amount would heal and a non-finite knockback would put the root at NaN: both are
// taken as none, so a hit can only lower health and move the hero a bounded distance.
bool PlayerController::_apply_hit(int amount, double knockback_x) {
    amount = std::max(0, amount);
    if (!std::isfinite(knockback_x)) knockback_x = 0.0;
    health = std::max(0, health - amount);
    damage_cooldown_remaining = combat_definition ? combat_definition->player_damage_cooldown_seconds : 0.0;
    velocity.x = 0.0f;
    const double k = std::clamp(knockback_x, -KNOCKBACK_MAX_PX, KNOCKBACK_MAX_PX);
    if (k != 0.0) {
        _knockback_speed_px = k / KNOCKBACK_DURATION_SECONDS;
        _knockback_seconds_remaining = KNOCKBACK_DURATION_SECONDS;
        _pending_velocity_details = Dict{{"damage_amount", amount}, {"knockback_x", k}};
    }
    apply_damage_flash(DAMAGE_FLASH_DEFAULT_SECONDS);
    health_changed.emit(health);
    if (health == 0) {
        set_controls_locked(true);
        _disable_collision();
        _enter_state(STATE_DEFEATED);
        life_depleted.emit();
    } else {
        _enter_state(STATE_HURT);
    }
    return true;
}

void PlayerController::apply_hit_stop(double seconds) {
    _hit_stop_remaining = std::max(_hit_stop_remaining, std::clamp(seconds, 0.0, HIT_STOP_MAX_SECONDS));
}

void PlayerController::apply_damage_flash(double seconds) {
    _damage_flash_remaining =
        std::max(_damage_flash_remaining, std::clamp(seconds, 0.0, DAMAGE_FLASH_MAX_SECONDS));
}

void PlayerController::_disable_collision() {
    set_collision_layer(0);
    set_collision_mask(0);
    set_disabled_after_tick(true);
}

void PlayerController::_restore_collision() {
    set_collision_layer(CollisionLayers::PLAYER);
    set_collision_mask(CollisionLayers::PLAYER_MASK);
    set_disabled_after_tick(false);
}

// What respawn and hazard recovery share; the caller restores collision and emits its notices.
void PlayerController::_reset_for_return(Vector2 root, double invulnerable_seconds) {
    set_position(root);
    velocity = {};
    invulnerability_remaining = invulnerable_seconds;
    _hit_stop_remaining = 0.0;
    _damage_flash_remaining = 0.0;
    _knockback_speed_px = 0.0;
    _knockback_seconds_remaining = 0.0;
    _pending_velocity_details = Dict();
    current_attack = nullptr;
    attack_elapsed = 0.0;
    _clear_attack_buffer();
    run_intent_grace_remaining = 0.0;
    _jump_buffer_remaining = 0.0;
    _coyote_remaining = 0.0;
    _queued_facing = 0;
    _controls_locked = false;
    _landing_audio_armed = false;
    _attack_started_airborne = false;
}

void PlayerController::respawn_at(Vector2 root, double invulnerable_seconds) {
    cancel_scripted_exit();
    _clear_scripted_entry();
    _reset_for_return(root, invulnerable_seconds);
    health = combat_definition ? combat_definition->player_max_health : DEFAULT_MAX_HEALTH;
    damage_cooldown_remaining = 0.0;
    _stand_idle_after_return();
    health_changed.emit(health);
}

// Back on its feet after a respawn or a hazard recovery: solid, untinted, facing as before, idle.
void PlayerController::_stand_idle_after_return() {
    _restore_collision();
    set_modulate(Color::white());
    set_facing_direction(facing_right, false);
    _raster();
    _set_state_directly_idle();
    _enter_state(STATE_IDLE);
}

void PlayerController::_clear_scripted_entry() {
    _scripted_entry_active = false;
    _scripted_entry_target_root = {};
    _scripted_entry_elapsed = 0.0;
    _scripted_entry_timeout = 0.0;
    _scripted_entry_restore_pending = false;
    _scripted_entry_timed_out = false;
}

void PlayerController::recover_from_hazard_at(Vector2 root, double invulnerable_seconds) {
    if (!contract_check(health > 0, "Nonlethal hazard recovery cannot bypass the life-depletion chain"))
        return;
    clear_synthetic();
    _reset_for_return(root, invulnerable_seconds);
    if (StageBus* bus = _bus()) bus->release_inputs_requested.emit();
    _stand_idle_after_return();
}

// ---------------------------------------------------------------------------------------------
// Scripted entry and exit

void PlayerController::begin_scripted_entry(Vector2 start_root, Vector2 target_root, double timeout_seconds) {
    if (!contract_check(timeout_seconds >= SCRIPTED_ENTRY_MIN_SECONDS,
                        "Scripted entry time-out must be at least the least entry length"))
        return;
    if (!contract_check(target_root.x > start_root.x,
                        "Stage entries must advance rightward from the leading edge"))
        return;
    if (!contract_check(!_scripted_exit_active && !_scripted_exit_settled,
                        "A player cannot enter and exit a stage at the same time"))
        return;
    set_controls_locked(true);
    if (StageBus* bus = _bus()) bus->release_inputs_requested.emit();
    clear_synthetic();
    _clear_scripted_entry();
    _scripted_entry_active = true;
    _scripted_entry_target_root = target_root;
    _scripted_entry_timeout = timeout_seconds;
    set_position(start_root);
    velocity = pair(run_speed, 0.0);
    _disable_collision();
    set_facing_direction(true);
    _enter_state(STATE_RUN);
    _raster();
}

void PlayerController::_scripted_entry_tick(double delta) {
    const Vector2 target = _scripted_entry_target_root;
    if (_scripted_entry_restore_pending) {
        set_position(target);
        velocity = {};
        _raster();
        if (is_disabled()) return;  // collision comes back after the physics step
        snap_to_floor();
        const bool timed_out = _scripted_entry_timed_out;
        _clear_scripted_entry();
        set_controls_locked(false);
        _enter_state(STATE_IDLE);
        scripted_entry_finished.emit(timed_out);
        return;
    }
    _scripted_entry_elapsed += delta;
    velocity = pair(run_speed, 0.0);
    set_position(pair(std::min(double(target.x), double(position().x) + run_speed * delta), target.y));
    _raster();
    set_facing_direction(true, false);
    if (state != STATE_RUN) _enter_state(STATE_RUN);
    _update_run_animation_speed();
    const bool at_target = position().x >= target.x;
    const bool reached = at_target && _scripted_entry_elapsed >= SCRIPTED_ENTRY_MIN_SECONDS;
    const bool timed_out =
        _scripted_entry_elapsed + delta + SCRIPTED_TIMEOUT_SLACK_SECONDS >= _scripted_entry_timeout;
    if (!reached && !timed_out) return;
    set_position(target);
    velocity = {};
    _raster();
    _scripted_entry_timed_out = timed_out && !at_target;
    _scripted_entry_restore_pending = true;
    _restore_collision();
}

void PlayerController::begin_scripted_exit(double target_x, double timeout_seconds) {
    if (!contract_check(timeout_seconds >= SCRIPTED_EXIT_MIN_SECONDS,
                        "Scripted exit time-out must be at least the least exit length"))
        return;
    if (!contract_check(target_x > position().x, "Stage exits must advance rightward past the viewport edge"))
        return;
    if (!contract_check(!_scripted_entry_active, "A player cannot enter and exit a stage at the same time"))
        return;
    set_controls_locked(true);
    clear_synthetic();
    _scripted_exit_active = true;
    _scripted_exit_settled = false;
    _scripted_exit_target_x = target_x;
    _scripted_exit_timeout = timeout_seconds;
    _scripted_exit_elapsed = 0.0;
    const double guard =
        combat_definition ? combat_definition->player_respawn_invulnerability_seconds : timeout_seconds;
    invulnerability_remaining = std::max(invulnerability_remaining, guard);
    _disable_collision();
    set_facing_direction(true);
    velocity = pair(run_speed, 0.0);
    _enter_state(STATE_RUN);
}

void PlayerController::_scripted_exit_tick(double delta) {
    _scripted_exit_elapsed += delta;
    velocity = pair(run_speed, 0.0);
    set_position(pair(double(position().x) + run_speed * delta, position().y));
    _raster();
    set_facing_direction(true, false);
    if (state != STATE_RUN) _enter_state(STATE_RUN);
    _update_run_animation_speed();
    const bool past = position().x > _scripted_exit_target_x;
    const bool crossed = past && _scripted_exit_elapsed >= SCRIPTED_EXIT_MIN_SECONDS;
    const bool timed_out =
        _scripted_exit_elapsed + delta + SCRIPTED_TIMEOUT_SLACK_SECONDS >= _scripted_exit_timeout;
    if (!crossed && !timed_out) return;
    if (timed_out && !past) {
        set_position(pair(_scripted_exit_target_x + 1.0, position().y));
        _raster();
    }
    _scripted_exit_active = false;
    _scripted_exit_settled = true;
    velocity = {};
    _enter_state(STATE_IDLE);
    scripted_exit_finished.emit(timed_out);
}

void PlayerController::cancel_scripted_exit() {
    _scripted_exit_active = false;
    _scripted_exit_settled = false;
    _scripted_exit_elapsed = 0.0;
    _scripted_exit_timeout = 0.0;
    velocity.x = 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Bounds, obstacles and pushes

void PlayerController::set_runtime_bounds(double min_x, double max_x) {
    _runtime_min_x = min_x;
    _runtime_max_x = max_x;
}

void PlayerController::clear_runtime_bounds() {
    _runtime_min_x = std::numeric_limits<double>::quiet_NaN();
    _runtime_max_x = std::numeric_limits<double>::quiet_NaN();
}

bool PlayerController::_has_runtime_bounds() const {
    return !std::isnan(_runtime_min_x) && !std::isnan(_runtime_max_x);
}

// Cuts dx so that the root stays inside the runtime bounds; it only ever shortens the motion, so a
// root that stands outside them is not pulled back in.
double PlayerController::_clamp_to_runtime_bounds(double dx) const {
    if (!_has_runtime_bounds()) return dx;
    const double x = position().x;
    if (dx > 0.0) return std::max(0.0, std::min(dx, _runtime_max_x - x));
    if (dx < 0.0) return std::min(0.0, std::max(dx, _runtime_min_x - x));
    return dx;
}

Vector2 PlayerController::_legal_root_bounds() const {
    if (_has_runtime_bounds()) return pair(_runtime_min_x, _runtime_max_x);
    if (definition) return pair(definition->player_min_x(), definition->player_max_x());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {nan, nan};
}

PlayerController::ProbeResult PlayerController::_cast_probe(Vector2 motion, Vector2 backstep,
                                                            Vector2 origin_offset) const {
    ProbeResult p;
    p.backstep = backstep;
    p.probe_motion = motion - backstep;
    const PhysicsWorld* world = physics_world();
    if (world) {
        const Vector2 centre = global_position() + origin_offset + OBSTACLE_CAST_CENTER_FROM_ROOT + backstep;
        const ShapeCastResult cast =
            world->shape_cast(Rect2::from_center(centre, OBSTACLE_CAST_SIZE * 0.5f), p.probe_motion,
                              CollisionLayers::PLAYER_OBSTACLE_QUERY_MASK, {object_id()});
        p.safe_fraction = std::clamp(cast.safe_fraction, 0.0, 1.0);
        p.unsafe_fraction = std::clamp(cast.unsafe_fraction, 0.0, 1.0);
        p.collider_id = cast.collider_id;
    }
    p.effective = backstep + p.probe_motion * float(p.safe_fraction);
    // Never backwards and never beyond the request, on each axis that was asked to move.
    if (motion.x != 0.0f)
        p.effective.x = std::clamp(p.effective.x, std::min(0.0f, motion.x), std::max(0.0f, motion.x));
    if (motion.y != 0.0f)
        p.effective.y = std::clamp(p.effective.y, std::min(0.0f, motion.y), std::max(0.0f, motion.y));
    p.hit = p.safe_fraction < PROBE_HIT_FRACTION;
    return p;
}

Dict PlayerController::_probe_dict(const ProbeResult& p) const {
    return Dict{{"hit", p.hit},
                {"safe_fraction", p.safe_fraction},
                {"unsafe_fraction", p.unsafe_fraction},
                {"effective_motion", p.effective},
                {"collider_id", int64_t(p.collider_id)}};
}

double PlayerController::_sweep_obstacles(double dx) {
    StageLoader* loader = find_stage_loader();
    if (!loader || std::fabs(dx) <= SWEEP_EPSILON_PX) return dx;
    const ProbeResult p = _cast_probe(pair(dx, 0.0), pair(-sign(dx) * OBSTACLE_CAST_BACKSTEP, 0.0));
    if (!p.hit) return dx;
    const double new_dx = p.effective.x;
    if (std::fabs(new_dx - dx) <= FLOAT_TOLERANCE_PX) return dx;
    const double safe = std::clamp(std::fabs(new_dx / dx), 0.0, 1.0);

    // The obstacle whose forbidden span the request runs into (or already stands inside).
    const double x = position().x;
    const double candidate = x + dx;
    std::shared_ptr<const TraversalObstacleDefinition> blocking;
    for (const auto& ob : loader->get_traversal_obstacles()) {
        if (!ob) continue;
        const auto [s, e] = ob->root_forbidden_x(BODY_HALF_EXTENTS.x);
        if ((dx > 0.0 && x <= s && candidate >= s) || (dx < 0.0 && x >= e && candidate <= e) ||
            (s < x && x < e)) {
            blocking = ob;
            break;
        }
    }
    Dict details;
    if (blocking) {
        const auto span = blocking->root_forbidden_x(BODY_HALF_EXTENTS.x);
        const double ground_y = definition ? definition->ground_root_y() : 0.0;
        details = Dict{{"native_obstacle_cast", _probe_dict(p)},
                       {"safe_fraction", safe},
                       {"native_safe_fraction", p.safe_fraction},
                       {"native_unsafe_fraction", p.unsafe_fraction},
                       {"probe_backstep", p.backstep},
                       {"probe_motion", p.probe_motion},
                       {"obstacle_id", blocking->obstacle_id},
                       {"asset_id", blocking->asset_id},
                       {"root_forbidden_x", pair(span.first, span.second)},
                       {"maximum_clearing_root_y", blocking->maximum_clearing_root_y(ground_y)},
                       {"required_root_clearance_px", blocking->required_root_clearance_px}};
    } else {
        details = Dict{{"native_obstacle_cast", _probe_dict(p)},
                       {"native_safe_fraction", p.safe_fraction},
                       {"native_unsafe_fraction", p.unsafe_fraction},
                       {"probe_backstep", p.backstep},
                       {"probe_motion", p.probe_motion},
                       {"safe_fraction", safe},
                       {"requested_displacement", dx}};
    }
    _telemetry.record_correction("world_obstacle_sweep", details);
    return new_dx;
}

// A falling hero is stopped on an obstacle's top (4 px above it, the probe's reach below the root).
// The obstacle is no floor: the hero stays airborne there until it moves off.
void PlayerController::_limit_downward_velocity(double delta) {
    StageLoader* loader = find_stage_loader();
    if (delta <= 0.0 || velocity.y <= 0.0f || !loader) return;
    const double requested_y = double(velocity.y) * delta;
    const double dx = double(velocity.x) * delta;
    const ProbeResult p =
        _cast_probe(pair(0.0, requested_y), pair(0.0, -OBSTACLE_CAST_BACKSTEP), pair(dx, 0.0));
    if (!p.hit || std::fabs(double(p.effective.y) - requested_y) <= FLOAT_TOLERANCE_PX) return;
    velocity.y = float(p.effective.y / delta);
    const double cx = position().x + dx;
    const double cy = position().y + p.effective.y;
    std::string obstacle_id = UNRESOLVED_OBSTACLE_ID;
    for (const auto& ob : loader->get_traversal_obstacles()) {
        if (!ob) continue;
        const auto [s, e] = ob->root_forbidden_x(BODY_HALF_EXTENTS.x);
        if (s < cx && cx < e && cy <= double(ob->collision_rect().bottom()) + VERTICAL_BLOCK_SLACK_PX) {
            obstacle_id = ob->obstacle_id;
            break;
        }
    }
    _telemetry.record_correction("world_obstacle_vertical_sweep",
                                 Dict{{"authority", "air_clearance_vertical_sweep"},
                                      {"native_obstacle_cast", _probe_dict(p)},
                                      {"native_safe_fraction", p.safe_fraction},
                                      {"native_unsafe_fraction", p.unsafe_fraction},
                                      {"probe_backstep", p.backstep},
                                      {"probe_motion", p.probe_motion},
                                      {"obstacle_id", obstacle_id},
                                      {"requested_displacement_y", requested_y},
                                      {"bounded_displacement_y", double(p.effective.y)}});
}

// Names what stopped a move. The slide leaves the ground unrecorded (authority null); the attack's
// collide step records everything, tagged with its authority.
void PlayerController::_classify_collision(const KinematicCollision& c, const char* authority) {
    const PhysicsBody2D* collider = c.get_collider();
    const char* source = nullptr;
    if (collider && collider->in_group("traversal_obstacle"))
        source = "world_obstacle_sweep";
    else if (collider && collider->in_group("arena_plane"))
        source = "arena_plane_sweep";
    else if (collider && collider->in_group("world_boundary"))
        source = "world_bound_sweep";
    else if (collider && (collider->collision_layer() & CollisionLayers::ENEMY))
        source = "actor_movement_body";  // enemy bodies are the only bodies on the enemy layer
    else if (authority)
        source = "movement_body_sweep";
    if (!source) return;
    Dict details;
    if (authority) details.set("authority", authority);
    details.set("collider_id", int64_t(c.collider_id));
    details.set("normal", c.normal);
    details.set("travel", c.travel);
    details.set("remainder", c.remainder);
    _telemetry.record_correction(source, details);
}

void PlayerController::_move_attack_root(double desired_x) {
    const double dx = desired_x - position().x;
    if (std::fabs(dx) <= ROOT_MOTION_EPSILON_PX) return;
    const char* authority = "attack_timeline_root_motion";
    const Vector2 before = position();
    _telemetry.open_motion_event();
    const double bounded = _clamp_to_runtime_bounds(dx);
    const bool cut = bounded != dx;
    if (cut && !_telemetry.has_open_corrections())
        _telemetry.record_correction(
            _has_runtime_bounds() ? "arena_plane_sweep" : "world_bound_sweep",
            Dict{{"authority", authority}, {"legal_root_bounds_x", _legal_root_bounds()}});
    const double swept = _sweep_obstacles(bounded);
    std::optional<KinematicCollision> hit;
    if (swept != 0.0) hit = collide_move(pair(swept, 0.0));
    if (!cut && hit) _classify_collision(*hit, authority);
    _telemetry.close_motion_event(authority, pair(dx, 0.0), before, position());
}

Vector2 PlayerController::apply_environment_displacement(Vector2 requested, const std::string& authority) {
    if (double(requested.length_squared()) <= MOTION_EPSILON_SQUARED) return {};
    const Vector2 before = position();
    _telemetry.open_motion_event();
    collide_move(requested);
    const Vector2 moved = position();
    set_position({round_half_away(moved.x), round_half_away(moved.y)});
    const Vector2 applied = position() - before;
    if (applied != requested)
        _telemetry.record_correction(
            "environment_collision_or_pixel_round",
            Dict{{"authority", authority}, {"requested", requested}, {"applied", applied}});
    _raster();
    return _telemetry.close_motion_event(authority, requested, before, position());
}

Dict PlayerController::get_movement_telemetry() const {
    if (_has_runtime_bounds())
        return _telemetry.to_dict("legacy_test_runtime_bounds", pair(_runtime_min_x, _runtime_max_x));
    const StageLoader* loader = find_stage_loader();
    if (loader && loader->are_arena_planes_active()) {
        const Vector2 planes = loader->get_arena_planes_x();
        return _telemetry.to_dict("arena_planes_inset_by_movement_body_half_width",
                                  {planes.x + BODY_HALF_EXTENTS.x, planes.y - BODY_HALF_EXTENTS.x});
    }
    return _telemetry.to_dict("world_boundary_bodies", _legal_root_bounds());
}

}  // namespace kel
