// The hero's node hooks, its physics tick with input and locomotion, and its state machine. The
// attacks and damage intake are in player_combat.cpp; scripted walks, bounds, obstacles and
// telemetry in player_stage_interface.cpp.
#include "actors/player/player_controller.h"

#include <algorithm>
#include <cmath>

#include "actors/player/player_combat.h"
#include "actors/player/player_stage_interface.h"
#include "actors/player/sprite_frames_builder.h"
#include "actors/stage_loader_base.h"
#include "content/attack_definition.h"
#include "content/combat_definition.h"
#include "content/move_catalog.h"
#include "content/stage_definition.h"
#include "core/collision_layers.h"
#include "core/dev_settings.h"
#include "core/stage_bus.h"
#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/input/input.h"
#include "engine/math/math_util.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/animation_set.h"

namespace kel {

using namespace player_detail;

namespace {

constexpr const char* ACTION_MOVE_LEFT = "move_left";
constexpr const char* ACTION_MOVE_RIGHT = "move_right";
constexpr const char* ACTION_JUMP = "jump";
constexpr const char* ACTION_ATTACK = "attack";
constexpr const char* ACTION_DUCK = "duck";


// One row of the state table. The animation names are tried in order, so optional art comes first.
// The three attack states have empty lists because _enter_state skips _play_state_animation for
// them.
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

// Compares ids by text. An unknown id gives null, which _priority_of turns into priority 0 and
// _play_state_animation into a logged error.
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
    // _can_enter asks this only after the priority test has failed. Landing (20) is not listed for
    // a jump (30), so a jump has to pass through fall before it can land.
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
    // The first row whose state matches the one being left wins. The number is a wish:
    // _play_state_animation clamps it to the frames the art really has.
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
    // A fall after a jump starts at frame 2 and one after a hurt at frame 3; walking off a ledge
    // from idle or run starts at frame 0.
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

}  // namespace

PlayerController::PlayerController() : KinematicBody2D("Player") {
    // The rect takes a full size, hence the doubled half extents, and its centre is given relative
    // to the node's root.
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
    // Checked on entry and not in the constructor, which creates the sprite without an animation
    // set and leaves the definition to be supplied afterwards, for instance through set_prop.
    contract_check(definition != nullptr, "PlayerController requires a StageDefinition");
    contract_check(sprite != nullptr && sprite->animation_set() != nullptr,
                   "PlayerController requires a sprite animation set");
    // Pushes the stored facing into the sprite's mirror and offset. It sends no notice because the
    // value does not change; the facing notice is emitted by hand further down.
    set_facing_direction(facing_right, false);
    _raster();
    // A re-entry of idle (frame 0, with its notice), then the scene-entry notices.
    _enter_state(STATE_IDLE);
    if (StageBus* bus = _bus()) {
        bus->player_state_changed.emit(state);
        bus->player_facing_changed.emit(facing_right);
    }
}

// The numeric properties share one table of member pointers and one check. Names that match
// nothing here go on to the base class.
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
        // NaN and infinity are refused along with non-numbers, since they would spread through
        // velocity into the position. The field keeps its previous value.
        if (!value.is_number() || !std::isfinite(value.as_real())) return false;
        this->*r.field = value.as_real();
        return true;
    }
    if (name == "definition") {
        auto def = std::dynamic_pointer_cast<const StageDefinition>(value.as_resource());
        // A resource of another type casts to null and is refused, so the current definition stays
        // in place.
        if (!def) return false;
        definition = std::move(def);
        return true;
    }
    // A value that is not a bool falls through to the base class instead of being refused here.
    // The write changes only the field; on_enter later applies it to the sprite.
    if (name == "facing_right" && value.is_bool()) {
        facing_right = value.as_bool();
        return true;
    }
    return KinematicBody2D::set_prop(name, value);
}

// Null while the hero is outside a tree, so callers test the result before emitting.
StageBus* PlayerController::_bus() const {
    return tree() ? tree()->service<StageBus>(StageBus::SERVICE_NAME) : nullptr;
}

bool PlayerController::_damage_flash_enabled() const {
    const DevSettings* dev = tree() ? tree()->service<DevSettings>(DevSettings::SERVICE_NAME) : nullptr;
    return dev ? dev->damage_flash_enabled : DevSettings::DEFAULT_DAMAGE_FLASH_ENABLED;
}

StageLoaderBase* PlayerController::find_stage_loader() const { return find_ancestor<StageLoaderBase>(); }

// Null until a combat definition is set. The pointer is borrowed from that definition and must not
// be kept beyond it.
const MoveCatalog* PlayerController::_catalog() const {
    return combat_definition ? combat_definition->move_catalog.get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The physics tick

void PlayerController::on_tick(double delta) {
    _telemetry.clear();
    // The first of these checks that matches takes the whole tick: scripted entry, scripted exit,
    // settled exit, then hit stop. Input, timers and the state machine below run only when none of
    // them does.
    if (_scripted_entry_active) return _scripted_entry_tick(delta);
    if (_scripted_exit_active) return _scripted_exit_tick(delta);
    if (_scripted_exit_settled) {
        velocity = {};
        _telemetry.set_reason("completed_run_hold");
        return;
    }
    if (_frozen_tick(delta)) return;

    // Undoes the zero play speed left by a hit stop. It has to come before
    // _update_run_animation_speed, which sets its own value while running.
    if (sprite) sprite->set_play_speed(1.0);
    _count_down_timers(delta);
    _update_sprite_tint();
    TickInput in = _sample_input();
    // Must run before _state_update, which decides on jumps from the buffer and coyote timers set
    // here.
    _update_jump_grace(in, delta);
    // Ownership is sampled on both sides of _state_update because an attack can begin or end
    // inside it. The earlier value decides whether input may accelerate the hero, the later one
    // whether _slide trims the motion to bounds and obstacles.
    const bool owned_before = _attack_owns_motion();
    if (!owned_before && time_spent(_knockback_seconds_remaining)) _horizontal_acceleration(in, delta);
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
    if (!is_hit_stopped()) return false;
    Input* input = tree() ? &tree()->ext<Input>() : nullptr;
    // The buffers do not count down while frozen, so a press on the first frozen tick still has
    // its full window when play resumes.
    if (!_controls_locked && input) {
        const bool duck_held = input->pressed(ACTION_DUCK);
        if (input->pressed_since_tick(ACTION_ATTACK) && _catalog()) {
            attack_buffer_remaining = _catalog()->input_buffer_seconds;
            _attack_buffer_posture = duck_held ? MoveCatalog::POSTURE_DUCK : MoveCatalog::POSTURE_STANDING;
        }
        if (input->pressed_since_tick(ACTION_JUMP)) _jump_buffer_remaining = jump_buffer_seconds;
    }
    // The tick that uses up the last of the hit stop is itself still frozen; normal play resumes
    // on the next one.
    count_down(_hit_stop_remaining, delta);
    if (sprite) sprite->set_play_speed(0.0);
    _telemetry.set_reason("hit_stop");
    return true;
}

// Not reached during a hit stop, so a freeze prolongs invulnerability, damage cooldown and flash
// instead of using them up.
void PlayerController::_count_down_timers(double delta) {
    count_down(invulnerability_remaining, delta);
    count_down(damage_cooldown_remaining, delta);
    count_down(_damage_flash_remaining, delta);
}

void PlayerController::_update_sprite_tint() {
    if (!sprite) return;
    // The damage flash outranks the invulnerability blink. With the flash disabled in the
    // settings, the blink shows from the start. A defeated hero with neither timer running keeps
    // whatever tint was set last.
    if (time_remains(_damage_flash_remaining) && _damage_flash_enabled()) {
        // The remaining time is cut into whole steps and their parity picks the tint: with 5 steps
        // left the sprite is white, with 4 it has the flash colour.
        const bool even = int64_t(time_steps(_damage_flash_remaining, DAMAGE_FLASH_BLINK_PER_SECOND)) % 2 == 0;
        sprite->set_tint(even ? DAMAGE_FLASH_COLOR : Color::white());
    } else if (time_remains(invulnerability_remaining)) {
        const bool even = int64_t(time_steps(invulnerability_remaining, INVULNERABILITY_BLINK_PER_SECOND)) % 2 == 0;
        sprite->set_tint(Color::white().with_alpha(even ? INVULNERABILITY_BLINK_ALPHA : 1.0f));
    } else if (state != STATE_DEFEATED) {
        sprite->set_tint(Color::white());
    }
}

// Rescales the range beyond the deadzone to 0..1, then bends it with the exponent and restores the
// sign. With a deadzone of 0.2 and an exponent of 2, a raw 0.6 becomes 0.4 / 0.8 = 0.5 and then
// 0.25; a raw -0.6 gives -0.25.
double PlayerController::shape_horizontal_input(double raw) const {
    if (std::fabs(raw) < INPUT_NONE_MAGNITUDE) return 0.0;
    const double m = std::min(std::fabs(raw), 1.0);
    if (m <= movement_deadzone) return 0.0;
    // The floor of 0.001 matters only for a deadzone just below 1, where the divisor would nearly
    // vanish. At 1 or above the line before has already returned 0.
    const double n = (m - movement_deadzone) / std::max(1.0 - movement_deadzone, 0.001);
    return double(sign(raw)) * std::pow(n, analog_response_exponent);
}

PlayerController::TickInput PlayerController::_sample_input() const {
    TickInput in;
    // Filled in before the lock check, so a hero with locked controls still falls and lands by
    // real floor contact.
    in.grounded = floor_contact();
    Input* input = tree() ? &tree()->ext<Input>() : nullptr;
    if (_controls_locked || !input) return in;
    // Left and right held equally cancel out to 0.
    in.move = shape_horizontal_input(input->strength(ACTION_MOVE_RIGHT) - input->strength(ACTION_MOVE_LEFT));
    in.duck_held = input->pressed(ACTION_DUCK);
    in.jump_pressed = input->pressed_since_tick(ACTION_JUMP);
    in.attack_pressed = input->pressed_since_tick(ACTION_ATTACK);
    return in;
}

void PlayerController::_update_jump_grace(const TickInput& in, double delta) {
    // The buffer is held during a landing, which refuses jumps for its first moments. A jump
    // pressed just before touchdown therefore survives until the landing can accept it.
    if (state != STATE_LANDING) count_down(_jump_buffer_remaining, delta);
    // The jump state is left out because the body may still report floor contact just after
    // take-off. Refilling the coyote time then would allow a second jump in mid-air.
    if (in.grounded && state != STATE_JUMP)
        _coyote_remaining = coyote_time_seconds;
    else
        count_down(_coyote_remaining, delta);
}

bool PlayerController::_jump_available(const TickInput& in) const {
    return in.grounded || time_remains(_coyote_remaining);
}

// Moves the horizontal speed towards a target by at most rate * delta, without overshooting. With
// a run speed of 100 and an input of 0.5 the target is 50; at a rate of 600 and a delta of 1/60
// the speed changes by up to 10 per tick.
void PlayerController::_horizontal_acceleration(const TickInput& in, double delta) {
    double target = in.move * run_speed;
    double rate = in.grounded ? ground_accel : air_accel;
    const double vx = velocity.x;
    // Braking for a duck wins over any held direction. The state is tested as well as the button
    // because on the release tick the state is still duck until _state_update runs.
    if (in.grounded && (in.duck_held || state == STATE_DUCK)) {
        rate = duck_brake_accel;
        target = 0.0;
    } else if (std::fabs(in.move) < INPUT_NONE_MAGNITUDE) {
        rate = in.grounded ? ground_friction : air_accel;
        target = 0.0;
    } else if (std::fabs(vx) > 0.01 && sign(vx) != sign(target)) {
        // Speeds up to 0.01 do not count as moving the other way, so a rounding remainder does not
        // select the turn rate.
        rate = in.grounded ? ground_turn_accel : air_turn_accel;
    }
    velocity.x = float(move_toward(vx, target, rate * delta));
}

void PlayerController::_vertical_motion(const TickInput& in, double delta) {
    // Positive y points down. The cap limits falling only; an upward speed passes through it
    // unchanged.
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

    count_down(run_intent_grace_remaining, delta);
    // Held during a landing for the same reason as the jump buffer: attacks are accepted only
    // after a minimum time there.
    if (state != STATE_LANDING) count_down(attack_buffer_remaining, delta);
    // Either a pushed stick or leftover ground speed refills the grace. It comes after the count
    // down, so a running tick ends with the full time.
    if (catalog && in.grounded &&
        (move_mag >= RUN_INTENT_INPUT_MAGNITUDE || std::fabs(velocity.x) >= RUN_INTENT_SPEED_PX_PER_SECOND))
        run_intent_grace_remaining = catalog->run_intent_grace_seconds;
    // During an attack a press counts for the buffer only from its buffer-open time on. The
    // posture is stored with the press, so releasing duck before the buffered attack starts does
    // not change which posture is asked for.
    if (attack_pressed && catalog &&
        (!current_attack || time_reached(attack_elapsed, current_attack->buffer_open_seconds))) {
        attack_buffer_remaining = catalog->input_buffer_seconds;
        _attack_buffer_posture = in.duck_held ? MoveCatalog::POSTURE_DUCK : MoveCatalog::POSTURE_STANDING;
    }
    // Refilled after _update_jump_grace has counted down, so a fresh press has its full time on
    // its own tick.
    if (in.jump_pressed) _jump_buffer_remaining = jump_buffer_seconds;
    const bool jump_requested = time_remains(_jump_buffer_remaining);
    const bool attack_pressed_or_buffered = attack_pressed || time_remains(attack_buffer_remaining);

    // Only a fresh press starts the jab on the take-off tick. An attack that is merely buffered is
    // picked up by the jump state on the next tick, if its time has not run out.
    auto jump_then_jab = [&] {
        _enter_state(STATE_JUMP);
        if (attack_pressed) _start_airborne_jab();
    };
    auto fall_then_jab = [&] {
        _enter_state(STATE_FALL);
        if (attack_pressed_or_buffered) _start_airborne_jab();
    };

    if (state == STATE_IDLE || state == STATE_RUN) {
        // Jump has to be tested before the loss of ground. Just past a ledge the hero is not
        // grounded but still has coyote time, and the fall branch would otherwise take that jump
        // away.
        if (jump_requested && _jump_available(in)) return jump_then_jab();
        if (!in.grounded) return fall_then_jab();
        if (attack_pressed) return _start_ground_attack(in, _attack_buffer_posture);
        if (in.duck_held) return void(_enter_state(STATE_DUCK));
        if (state == STATE_IDLE && move_mag > INPUT_NONE_MAGNITUDE) return void(_enter_state(STATE_RUN));
        // With the stick released the run state lasts until friction has slowed the hero to the
        // threshold, so the slide to a stop still shows the run.
        if (state == STATE_RUN && move_mag < INPUT_NONE_MAGNITUDE && in.grounded &&
            std::fabs(velocity.x) <= RUN_STOP_SPEED_THRESHOLD)
            return void(_enter_state(STATE_IDLE));
        return;
    }
    if (state == STATE_JUMP) {
        if (attack_pressed_or_buffered) return _start_airborne_jab();
        // Zero or downward speed means the rise is over, whether or not the floor is touched.
        // Floor contact is then handled by the fall state on a later tick.
        if (velocity.y >= 0.0f) return void(_enter_state(STATE_FALL));
        return;
    }
    if (state == STATE_FALL) {
        // Touching down is tested first. A jump or attack pressed just before it is not lost,
        // since the landing state keeps both buffers.
        if (in.grounded) return void(_enter_state(STATE_LANDING));
        // Floor contact has already returned above, so only coyote time can still permit a jump
        // here.
        if (jump_requested && time_remains(_coyote_remaining)) return jump_then_jab();
        if (attack_pressed_or_buffered) return _start_airborne_jab();
        return;
    }
    if (state == STATE_LANDING) {
        if (!in.grounded) return fall_then_jab();
        count_down(state_timer, delta);
        // The timer runs down, so the time since touchdown is the difference: with a hold of 0.10
        // and 0.04 left, 0.06 has passed. Jump and attack each compare it with their own cancel
        // time and may cut the landing short.
        const double landing_elapsed = landing_hold_seconds - state_timer;
        if (jump_requested && time_reached(landing_elapsed, LANDING_JUMP_CANCEL_SECONDS)) return jump_then_jab();
        if (attack_pressed_or_buffered && time_reached(landing_elapsed, LANDING_ATTACK_CANCEL_SECONDS))
            return _start_ground_attack(in, _attack_buffer_posture);
        if (time_spent(state_timer)) {
            if (in.duck_held) return void(_enter_state(STATE_DUCK));
            if (move_mag > INPUT_NONE_MAGNITUDE) return void(_enter_state(STATE_RUN));
            return void(_enter_state(STATE_IDLE));
        }
        return;
    }
    if (state == STATE_DUCK) {
        if (jump_requested && _jump_available(in)) return jump_then_jab();
        if (!in.grounded) return fall_then_jab();
        // A duck uses the duck posture even when the buffered press was made while standing.
        if (attack_pressed_or_buffered) return _start_ground_attack(in, MoveCatalog::POSTURE_DUCK);
        if (!in.duck_held)
            return void(_enter_state(move_mag > INPUT_NONE_MAGNITUDE ? STATE_RUN : STATE_IDLE));
        return;
    }
    if (_is_attack_state()) return _attack_timeline(in, delta);
    if (state == STATE_HURT) {
        // count_down returns true once the timer has run out, and until then hurt is not left from
        // here. The spent timer is also what makes _can_enter accept an attack from hurt.
        if (!count_down(state_timer, delta)) return;
        if (time_remains(attack_buffer_remaining) && in.grounded)
            return _start_ground_attack(in, _attack_buffer_posture);
        if (in.grounded && in.duck_held) return void(_enter_state(STATE_DUCK));
        if (in.grounded && move_mag > INPUT_NONE_MAGNITUDE) return void(_enter_state(STATE_RUN));
        if (in.grounded) return void(_enter_state(STATE_IDLE));
        // In the air a buffered attack is not started here; the fall state takes it up on the next
        // tick if it is still live.
        return void(_enter_state(STATE_FALL));
    }
    // Clears the gravity _vertical_motion has just added, so even a hero defeated in the air does
    // not fall.
    if (state == STATE_DEFEATED) velocity = {};
}

// Pushes the body directly instead of adding to velocity, so no knockback speed is left over when
// it ends.
void PlayerController::_knockback_step(double delta) {
    if (time_spent(_knockback_seconds_remaining)) return;
    // The last step is cut to the time left, so the requested distance is speed times duration
    // whatever the tick length. At 120 px/s with 0.01 s left the step is 1.2 px, not the 2 px of a
    // full 1/60 s tick.
    const double step_time = std::min(delta, _knockback_seconds_remaining);
    const double step = _knockback_speed_px * step_time;
    count_down(_knockback_seconds_remaining, delta);
    if (step != 0.0) {
        const Vector2 before = position();
        _telemetry.open_motion_event();
        _telemetry.record_correction("damage_contact", _pending_velocity_details);
        // Runtime bounds cut the step silently: the knockback's own correction says why it moved.
        const double dx = _sweep_obstacles(_clamp_to_runtime_bounds(step));
        if (std::fabs(dx) > 0.0) collide_move({float(dx), 0.0f});
        _telemetry.close_motion_event("damage_contact_knockback", pair(step, 0.0), before, position());
    }
    // The hit's details are needed for the correction record of each step, so they are dropped
    // only after the last one.
    if (time_spent(_knockback_seconds_remaining)) {
        _knockback_speed_px = 0.0;
        _pending_velocity_details = Dict();
    }
}

void PlayerController::_slide(double delta, bool owned_before, bool owned_after) {
    // Taken before the carry back inside the bounds, so that shift is reported as motion even when
    // the hero stands still.
    const Vector2 before = position();
    _telemetry.open_motion_event();
    // A root left outside its runtime bounds (a respawn at a checkpoint beside the arena walls) is
    // carried back inside by this step, without a speed of its own.
    if (_has_runtime_bounds()) {
        const double x = position().x;
        const double inside = std::clamp(x, _runtime_min_x, _runtime_max_x);
        if (inside != x) set_position({float(inside), position().y});
    }
    const Vector2 request = velocity * float(delta);
    // An attack that owns its motion skips this trimming. The delta test protects the divisions
    // below.
    if (!owned_after && delta > 0.0) {
        const double dx = request.x;
        const double bounded = _clamp_to_runtime_bounds(dx);
        if (bounded != dx) {
            // The shortened distance is turned back into a speed so that slide_move covers just
            // that much. A request of 4 px with 1 px free at a delta of 0.02 lowers the speed from
            // 200 to 50.
            velocity.x = float(bounded / delta);
            // If a correction is already open for this event, it stands as the reason and the
            // bound adds none.
            if (!_telemetry.has_open_corrections()) {
                const Vector2 legal = _legal_root_bounds();
                _telemetry.record_correction(
                    _has_runtime_bounds() ? "arena_plane_sweep" : "world_bound_sweep",
                    Dict{{"legal_root_bounds_x", legal},
                         {"requested_displacement", dx},
                         {"bounded_displacement", bounded}});
            }
        }
        // Obstacles are checked over the distance the bounds have left, so both limits apply to
        // the final speed.
        const double swept = _sweep_obstacles(bounded);
        if (swept != bounded) velocity.x = float(swept / delta);
    }
    _limit_downward_velocity(delta);
    // Keeps the speed that was asked for, since a contact in slide_move can change velocity.
    _attempted_velocity_x = velocity.x;
    slide_move(delta);
    for (int i = 0; i < get_slide_collision_count(); ++i)
        _classify_collision(get_slide_collision(i), nullptr);
    const char* authority = owned_after    ? "attack_owned_gravity"
                            : owned_before ? "attack_completion_locomotion"
                                           : "player_locomotion";
    // The request is the displacement before trimming, so a hero pushing against a wall without
    // moving is still reported. A tick with no request, movement or correction is not.
    if (double(request.length_squared()) > MOTION_EPSILON_SQUARED || position() != before ||
        _telemetry.has_open_corrections())
        _telemetry.close_motion_event(authority, request, before, position());
}

// Shifts only the sprite so that the art lands on whole pixels, while the body keeps its fraction
// for the physics. A root at (10.4, 20.5) rounds to (10, 21), giving the sprite an offset of
// (-0.4, 0.5).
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
    // An attack keeps the facing it started with. A push the other way is only queued, and it
    // stays queued if the stick is released again.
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
    // At half the run speed the animation plays halfway between the minimum scale and 1. The floor
    // of 1.0 avoids dividing by a run speed of zero.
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

// A jab begun in the air does not count, so input keeps steering the hero and _slide keeps
// trimming the motion.
bool PlayerController::_attack_owns_motion() const { return _is_attack_state() && !_attack_started_airborne; }

bool PlayerController::is_ducking() const { return state == STATE_DUCK || state == STATE_DUCK_JAB; }

// Re-entering the current state is accepted and restarts its effects. Otherwise an equal or higher
// priority passes: fall (30) may become a jab (40). A jab may not become a duck (10), because that
// pair is not listed as an exception.
bool PlayerController::_can_enter(std::string_view to) const {
    if (to == state) return true;
    if (state == STATE_DEFEATED) return false;
    if (_priority_of(to) >= _priority_of(state)) return true;
    if (state == STATE_HURT && (to == STATE_JAB || to == STATE_TACKLE || to == STATE_DUCK_JAB))
        return time_spent(state_timer);
    return lower_priority_pair_allowed(state, to);
}

// Returns false and changes nothing when the transition is refused. Otherwise the state is written
// first, because the checks and effects that follow read the new one.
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
        // With the velocity preserved, the state brings only its animation and the state notice:
        // no take-off speed, no jump notice, and both jump timers keep running.
        if (!preserve_airborne_velocity) {
            // Both timers are spent here so that one press cannot give two jumps.
            _jump_buffer_remaining = 0.0;
            _coyote_remaining = 0.0;
            velocity.y = float(jump_speed);
            _landing_audio_armed = true;
            if (StageBus* bus = _bus()) bus->player_jump_accepted.emit();
        }
    } else if (state == STATE_LANDING) {
        if (velocity.y > 0.0f) velocity.y = 0.0f;
        state_timer = landing_hold_seconds;
        // Only a real take-off arms this, so landing after walking off a ledge sends no
        // player_landed notice.
        if (_landing_audio_armed) {
            _landing_audio_armed = false;
            if (StageBus* bus = _bus()) bus->player_landed.emit();
        }
    } else if (attack) {
        // On failure the state notice below is skipped, although the state field has already been
        // changed.
        if (!_enter_attack_effects()) return false;
    } else if (state == STATE_HURT) {
        current_attack = nullptr;
        _attack_started_airborne = false;
        // The speed is limited, not cleared, so the hero keeps some momentum. The attack buffer is
        // left alone too, which lets a press made during hurt start an attack at its end.
        velocity.x = float(
            std::clamp(double(velocity.x), -HURT_MAX_SPEED_PX_PER_SECOND, HURT_MAX_SPEED_PX_PER_SECOND));
        state_timer = HURT_SECONDS;
        apply_damage_flash(DAMAGE_FLASH_DEFAULT_SECONDS);
    } else if (state == STATE_DEFEATED) {
        current_attack = nullptr;
        _attack_started_airborne = false;
        _clear_attack_buffer();
        velocity = {};
        // _knockback_step runs in every state, so a push still in progress would otherwise go on
        // moving the defeated hero.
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
    // Vertical speed is left as it is, so a hero put into idle in mid-air goes on falling.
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
            // At least 1, because std::clamp is undefined when its upper bound is below the lower
            // one. In art with 2 frames, a wished frame 3 becomes frame 1.
            const int count = std::max(1, set->frame_count(name));
            sprite->set_frame(std::clamp(destination_frame(prev, to), 0, count - 1));
            return;
        }
    }
    // Reached when there is no sprite or set, or when none of the candidates exists. The sprite's
    // current animation is left as it was.
    log_error(strf("PlayerController: no animation fallback for state %.*s", int(to.size()), to.data()));
}

void PlayerController::set_controls_locked(bool value) {
    _controls_locked = value;
    // Clearing both jump timers keeps a press made just before the lock from turning into a jump
    // during it. Unlocking restores nothing.
    if (value) {
        velocity.x = 0.0f;
        _jump_buffer_remaining = 0.0;
        _coyote_remaining = 0.0;
    }
}

void PlayerController::set_facing_direction(bool value, bool emit_change) {
    const bool changed = value != facing_right;
    facing_right = value;
    // Applied even when the value is unchanged, which on_enter relies on. The offset depends on
    // the facing, so it must change together with the mirror or the art would shift against the
    // body on a turn.
    if (sprite) {
        sprite->set_mirror_x(!facing_right);
        sprite->set_offset(SpriteFramesBuilder::root_offset_for_facing(facing_right));
    }
    if (changed && emit_change && in_tree())
        if (StageBus* bus = _bus()) bus->player_facing_changed.emit(facing_right);
}

}  // namespace kel
