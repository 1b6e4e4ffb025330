// The hero's attacks (started from the move catalog, run along their timelines with root motion)
// and its damage intake: hits, knockback, hit stop, flash, invulnerability, respawn and hazard
// recovery.
#include "actors/player/player_combat.h"

#include <algorithm>
#include <cmath>

#include "actors/player/player_controller.h"
#include "content/attack_definition.h"
#include "content/combat_definition.h"
#include "content/move_catalog.h"
#include "core/collision_layers.h"
#include "core/combat_event.h"
#include "core/stage_bus.h"
#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/core/strf.h"
#include "engine/math/math_util.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/animation_set.h"

namespace kel {

using namespace player_detail;

// ---------------------------------------------------------------------------------------------
// Attacks

const char* PlayerController::_state_of_attack(std::string_view attack_id) {
    // Matches _move_of_state in reverse for the three moves; any other id falls back to the jab.
    if (attack_id == MoveCatalog::MOVE_TACKLE) return STATE_TACKLE;
    if (attack_id == MoveCatalog::MOVE_DUCK_JAB) return STATE_DUCK_JAB;
    return STATE_JAB;
}

const char* PlayerController::_move_of_state(std::string_view s) {
    // A state that is no attack also answers the jab, so the result means something only in an
    // attack state.
    if (s == STATE_TACKLE) return MoveCatalog::MOVE_TACKLE;
    if (s == STATE_DUCK_JAB) return MoveCatalog::MOVE_DUCK_JAB;
    return MoveCatalog::MOVE_JAB;
}

void PlayerController::_clear_attack_buffer() {
    attack_buffer_remaining = 0.0;
    // The posture is reset along with the timer, so a later buffered press cannot inherit an old
    // one.
    _attack_buffer_posture = MoveCatalog::POSTURE_STANDING;
}

void PlayerController::_start_ground_attack(const TickInput& in, const std::string& posture) {
    const MoveCatalog* catalog = _catalog();
    if (!catalog) return;
    // Selection must come before _clear_attack_buffer: _end_attack passes _attack_buffer_posture
    // itself by reference, and clearing the buffer overwrites it.
    auto attack = catalog->select_ground_attack(in.move, velocity.x, run_intent_grace_remaining, posture);
    if (!attack) return;
    _attack_started_airborne = false;
    current_attack = attack;
    _clear_attack_buffer();
    // A refused entry drops the move, unless the hero is still in an attack state, whose timeline
    // needs one.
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
    // Set before the state is entered, because the entry work reads it to decide whether
    // velocity.x is kept. A refused entry takes it back below.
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
    // A state entered without a chosen attack takes the catalog's move for that state.
    if (!current_attack)
        if (const MoveCatalog* catalog = _catalog())
            current_attack = catalog->get_move(_move_of_state(state));
    // A ground attack moves by its own root distance, so leftover run speed is dropped; an
    // airborne jab keeps its momentum.
    if (!_attack_started_airborne) velocity.x = 0.0f;
    state_timer = current_attack ? current_attack->total_seconds : 0.0;
    attack_elapsed = 0.0;
    attack_cycle_id += 1;
    attack_start_x = position().x;
    // The facing is fixed for the whole attack. Root motion and attack shapes use this copy, not
    // facing_right.
    attack_facing_right = facing_right;
    _queued_facing = 0;
    // An empty rect tells get_attack_swept_rect that there is no earlier position to join.
    previous_attack_rect = Rect2();
    _jab_active_announced = false;

    const std::string attack_id = current_attack ? current_attack->attack_id : _move_of_state(state);
    const AnimationSet* set = sprite ? sprite->animation_set().get() : nullptr;
    bool shown = false;
    bool found = false;
    if (current_attack && set) {
        // The names are in order of preference: the first one the set has is used, and the loop
        // stops there even if its frame proves invalid.
        for (const std::string& name : current_attack->animation_names) {
            if (!set->has_animation(name)) continue;
            found = true;
            sprite->play(name);
            // Paused because _show_attack_frame picks each frame from attack_elapsed, which keeps
            // the picture in step with the active windows.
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
    // Without a valid picture the attack does not run at all: the abort has already moved the hero
    // to another state when the caller gets false.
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
        // Starting at the full length makes this tick try the ending again; held keeps the
        // finished move from travelling or being announced a second time.
        attack_elapsed = current_attack->total_seconds;
        state_timer = 0.0;
        held = true;
    }
    // Touching the ground cuts an airborne jab short, however much of it is left. The queued turn
    // is applied first, so the landing faces the new way.
    if (_attack_started_airborne && in.grounded) {
        current_attack = nullptr;
        _attack_started_airborne = false;
        _apply_queued_facing(in.move);
        _enter_state(STATE_LANDING);
        return;
    }
    // Must be taken before the clock and the root advance, or the sweep would join this tick's
    // rect with itself.
    previous_attack_rect = get_active_attack_rect();
    count_down(state_timer, delta);
    const bool ended = count_up(attack_elapsed, delta, current_attack->total_seconds);
    // A failed frame has aborted the attack and emptied current_attack, so nothing below may run.
    if (!_show_attack_frame()) return;
    if (!_attack_started_airborne && !held) {
        const double dir = attack_facing_right ? 1.0 : -1.0;
        // Worked out from the start point each tick instead of added up, so errors do not build
        // up: a start at x 200, facing left, with a sampled distance of 12 gives 188.
        const double desired_x = attack_start_x + dir * current_attack->sample_root_distance(attack_elapsed);
        velocity.x = 0.0f;
        _move_attack_root(desired_x);
    }
    // Only the first active window reached is announced; later windows of the same attack stay
    // silent.
    if (!held && !_jab_active_announced && current_attack->active_window_at(attack_elapsed))
        _announce_attack();
    if (!ended) return;
    _end_attack(in, delta);
}

bool PlayerController::_show_attack_frame() {
    const AnimationSet* set = sprite ? sprite->animation_set().get() : nullptr;
    const std::string& id = current_attack->attack_id;
    // The set is looked up again each tick, since the sprite's set or animation may have changed
    // after the attack began.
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
    // Copied because the flag is cleared before it decides where the hero goes: landing, jump or
    // fall after an airborne attack, idle after a ground one.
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
    // Turning comes before the buffered attack starts, because that attack fixes its facing on
    // entry.
    _apply_queued_facing(in.move);
    // The first case that fits wins: buffered attack, air, duck, run, idle. The buffer counts only
    // on the ground.
    const bool buffered_and_grounded = time_remains(attack_buffer_remaining) && in.grounded;
    current_attack = nullptr;
    _attack_started_airborne = false;
    // If the catalog picks nothing, the hero stays in the attack state without a move, and
    // _attack_timeline picks that up on the next tick.
    if (buffered_and_grounded) return _start_ground_attack(in, _attack_buffer_posture);
    if (!in.grounded) return void(_enter_state(velocity.y < 0.0f ? STATE_JUMP : STATE_FALL, true));
    if (in.duck_held) return void(_enter_state(STATE_DUCK));
    if (std::fabs(in.move) > INPUT_NONE_MAGNITUDE) {
        // The run builds up from zero: with an acceleration of 1200 and a tick of 1/60 s, the
        // first speed is 20 px/s, or less if the target is lower.
        velocity.x = float(move_toward(velocity.x, in.move * run_speed, attack_exit_accel * delta));
        return void(_enter_state(STATE_RUN));
    }
    _enter_state(STATE_IDLE);
}

void PlayerController::_apply_queued_facing(double move) {
    // A turn queued during the attack wins over the direction held now. With neither, the facing
    // stays as it is.
    int dir = _queued_facing;
    if (dir == 0 && std::fabs(move) > INPUT_NONE_MAGNITUDE) dir = sign(move);
    _queued_facing = 0;
    if (dir != 0) set_facing_direction(dir > 0);
}

void PlayerController::_announce_attack() {
    // Marked before anything is emitted, so listeners already see the attack as announced. The
    // signal goes out even when there is no stage bus.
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
    // The state is checked too, because current_attack can outlast the attack state: a hit enters
    // hurt without clearing it.
    return current_attack && _is_attack_state() &&
           current_attack->active_window_at(attack_elapsed) != nullptr;
}

std::string PlayerController::get_attack_phase() const {
    if (!current_attack) return "inactive";
    return std::string(current_attack->phase_at(attack_elapsed));
}

Rect2 PlayerController::get_active_attack_rect() const {
    if (!current_attack) return Rect2();
    // A rect comes back outside the active windows as well, so having one does not mean the attack
    // can hit; is_attack_active tells that.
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
    // The merged rect covers everything between two ticks: x 100 to 140 and then 120 to 160 gives
    // 100 to 160. An empty rect is left out, as merging it would stretch the result to the origin.
    return previous_attack_rect.has_area() ? now.merge(previous_attack_rect) : now;
}

List PlayerController::get_hurt_regions() const {
    List out;
    if (!combat_definition) return out;
    // Ducking swaps the whole list of regions. Each is placed from the current root and facing, so
    // the answer holds only until the hero moves or turns.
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
        // The first region replaces the empty rect instead of merging with it, which would pull
        // the origin in. With no regions the answer stays empty.
        out = first ? r : out.merge(r);
        first = false;
    }
    return out;
}

Rect2 PlayerController::get_body_rect() const {
    const Vector2 root = position();
    // The body box depends on the root alone: ducking and facing do not change it, unlike the hurt
    // regions.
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
    // Empty outside an active window, where get_active_attack_rect still answers with the first
    // window's shape.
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
    // Health is filled and announced only once every check above has passed, so a refused
    // definition leaves it as it was.
    health = c->player_max_health;
    health_changed.emit(health);
}

bool PlayerController::can_accept_damage() const {
    // Both timers must have run out, and a control lock also shields the hero from ordinary hits.
    return combat_definition && !_controls_locked && state != STATE_DEFEATED &&
           time_spent(invulnerability_remaining) && time_spent(damage_cooldown_remaining);
}

bool PlayerController::accept_damage(int amount, double knockback_x) {
    // False means that nothing changed: no flash, no cooldown, no knockback.
    if (!can_accept_damage()) return false;
    return _apply_hit(amount, knockback_x);
}

// Hazards hurt through invulnerability and cooldown. Decision: they also hurt through a director's
// control lock without lifting it, so a hero held for a pit recovery or a boss retry stays held;
// clearing the lock here would hand control back in the middle of the director's wait.
bool PlayerController::accept_environment_damage(int amount) {
    // A hero without health is refused, so life_depleted cannot be emitted again for the same
    // life.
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
    // A hit of 0 still counts as a hit: it starts the cooldown, flashes and enters hurt.
    damage_cooldown_remaining = combat_definition ? combat_definition->player_damage_cooldown_seconds : 0.0;
    velocity.x = 0.0f;
    const double k = std::clamp(knockback_x, -KNOCKBACK_MAX_PX, KNOCKBACK_MAX_PX);
    if (k != 0.0) {
        // The distance becomes a speed over a fixed time: 24 px over 0.12 s would be 200 px/s. It
        // is held apart from velocity.x, which was just zeroed.
        _knockback_speed_px = k / KNOCKBACK_DURATION_SECONDS;
        _knockback_seconds_remaining = KNOCKBACK_DURATION_SECONDS;
        _pending_velocity_details = Dict{{"damage_amount", amount}, {"knockback_x", k}};
    }
    apply_damage_flash(DAMAGE_FLASH_DEFAULT_SECONDS);
    health_changed.emit(health);
    if (health == 0) {
        // Lock, collision and state are settled before life_depleted goes out, so its listeners
        // find the hero fully defeated.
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
    // Stops do not add up; the longer one wins. With 0.05 s left, a request for 0.03 s changes
    // nothing, and a negative one counts as 0.
    _hit_stop_remaining = std::max(_hit_stop_remaining, std::clamp(seconds, 0.0, HIT_STOP_MAX_SECONDS));
}

void PlayerController::apply_damage_flash(double seconds) {
    _damage_flash_remaining =
        std::max(_damage_flash_remaining, std::clamp(seconds, 0.0, DAMAGE_FLASH_MAX_SECONDS));
}

void PlayerController::_disable_collision() {
    set_collision_layer(0);
    set_collision_mask(0);
    // Layer and mask change at once, but the shapes are switched off only after the tick.
    set_disabled_after_tick(true);
}

void PlayerController::_restore_collision() {
    set_collision_layer(CollisionLayers::PLAYER);
    set_collision_mask(CollisionLayers::PLAYER_MASK);
    set_disabled_after_tick(false);
}

// What respawn and hazard recovery share; the caller restores collision and emits its notices.
void PlayerController::_reset_for_return(Vector2 root, double invulnerable_seconds) {
    // Health and damage_cooldown_remaining are left alone: respawn_at sets both itself, while a
    // hazard recovery keeps its lowered health and running cooldown.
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
    // Controls come back here, which also ends the lock set by a defeat.
    _controls_locked = false;
    _landing_audio_armed = false;
    _attack_started_airborne = false;
}

void PlayerController::respawn_at(Vector2 root, double invulnerable_seconds) {
    // Scripted moves end before the hero is placed, so none of them acts on the new position.
    cancel_scripted_exit();
    _clear_scripted_entry();
    _reset_for_return(root, invulnerable_seconds);
    health = combat_definition ? combat_definition->player_max_health : DEFAULT_MAX_HEALTH;
    damage_cooldown_remaining = 0.0;
    _stand_idle_after_return();
    // Solid at once, not only after the next physics step: a respawn asked for between steps (a
    // restart) would otherwise leave the body a step without its shape, in which it sinks into the
    // ground and then falls through it.
    for (size_t i = 0; i < shape_count(); ++i) set_shape_disabled(i, false);
    // Emitted last, when the hero is already placed, solid and idle.
    health_changed.emit(health);
}

// Back on its feet after a respawn or a hazard recovery: solid, untinted, facing as before, idle.
void PlayerController::_stand_idle_after_return() {
    _restore_collision();
    set_modulate(Color::white());
    set_facing_direction(facing_right, false);
    _raster();
    // Idle is set directly first because _enter_state can refuse a change, and the hero may come
    // from the defeated state. The call after it then enters idle in the normal way.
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
    // At zero health the hero is not moved at all; the way back from there is respawn_at, which
    // refills health.
    if (!contract_check(health > 0, "Nonlethal hazard recovery cannot bypass the life-depletion chain"))
        return;
    clear_synthetic();
    _reset_for_return(root, invulnerable_seconds);
    // Inputs are released before the hero stands up, so a key held during the fall is not carried
    // into the recovery.
    if (StageBus* bus = _bus()) bus->release_inputs_requested.emit();
    _stand_idle_after_return();
}

}  // namespace kel
