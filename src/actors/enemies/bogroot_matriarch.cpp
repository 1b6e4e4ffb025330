/*
 * Runs a boss fight as a timed state machine. configure has to come first: it stores the
 * definition, makes the effect sprites and leaves the boss dormant until start_battle. From then
 * on on_tick runs the clocks, _on_state_time_out picks the next state, and _enter_state sets its
 * duration, animation and entry actions. Hits arrive from outside through resolve_player_attack,
 * which can change the state as well. The root waves and the mire effect live in records of this
 * same object and are stepped within the boss's tick.
 */
#include "actors/enemies/bogroot_matriarch.h"

#include <algorithm>
#include <cmath>

#include "actors/enemies/bogroot_sprite_frames_builder.h"
#include "actors/player/player_controller.h"
#include "content/boss_definition.h"
#include "core/collision_layers.h"
#include "engine/core/contract.h"
#include "engine/core/tick_time.h"
#include "engine/math/math_util.h"
#include "engine/render/animated_sprite2d.h"

namespace kel {

BogrootMatriarch::BogrootMatriarch(std::string name) : KinematicBody2D(std::move(name)) {
    // Made here, so the other methods can use sprite without a null test, even before configure.
    sprite = add<AnimatedSprite2D>("Sprite");
    sprite->set_offset(BogrootSpriteFramesBuilder::ROOT_OFFSET);
    // The movement shape; configure sizes it from the definition.
    set_rect({112.0f, 144.0f}, {0.0f, -72.0f});
}

BogrootMatriarch::~BogrootMatriarch() = default;

void BogrootMatriarch::on_enter() {
    // The boss's own moves stop only at arena planes; it never falls.
    set_collision_layer(CollisionLayers::ENEMY);
    set_collision_mask(CollisionLayers::ARENA_PLANE);
    set_floor_snap(false);
}

void BogrootMatriarch::configure(std::shared_ptr<const BossDefinition> boss_definition, PlayerController* target) {
    definition = std::move(boss_definition);
    player = target;
    if (!contract_check(definition != nullptr, "BogrootMatriarch needs a boss definition")) return;
    definition->validate();
    const BossDefinition& d = *definition;
    health = d.max_health;
    set_global_position(d.root.to_float());
    set_rect(d.movement_body_half_extents.to_float() * 2.0f, d.movement_body_center.to_float());
    // The frames must be in place before _enter_state below, which looks up the state's animation
    // in this set.
    sprite->set_animation_set(BogrootSpriteFramesBuilder::build(d));
    sprite->set_offset(BogrootSpriteFramesBuilder::ROOT_OFFSET);
    sprite->set_centered(true);
    sprite->set_scale({1.0f, 1.0f});
    _prewarm_effect_pool();
    // With no hero present the condition is false and the boss faces left.
    _set_facing(_player_present() && _player_x() >= double(_root().x));
    sync_raster_root_presentation();
    _enter_state(STATE_DORMANT);
    // Gives listeners the full health to start from, before any hit.
    health_changed.emit(health, d.max_health);
}

void BogrootMatriarch::start_battle() {
    if (!contract_check(state == STATE_DORMANT, "BogrootMatriarch can only start its battle while dormant")) return;
    _enter_state(STATE_INTRO);
}

// Can be called from inside on_tick, by whoever answers a damage request. Turning tick processing
// off concerns later ticks, so _halted is there to stop the rest of the running one.
void BogrootMatriarch::cancel_for_player_life_loss() {
    _clear_attack_instances();
    velocity = {};
    _halted = true;
    set_tick_processing(false);
}

// Only lifts the halt. State, clocks and health go on from where they stood, and this call brings
// back none of the cleared effects.
void BogrootMatriarch::resume_after_retry() {
    _halted = false;
    set_tick_processing(true);
}

// Draws the sprite on whole pixels while the body keeps its fraction: a root at x = 100.4 gives
// the sprite a local x of -0.4, so it shows at 100. It has to run again whenever the root has
// moved.
void BogrootMatriarch::sync_raster_root_presentation() {
    const Vector2 root = _root();
    sprite->set_position(Vector2(round_half_away(root.x), round_half_away(root.y)) - root);
}

// --- regions ---

Rect2 BogrootMatriarch::get_movement_body_rect() const {
    if (!definition) return {};
    return Rect2::from_center(_root() + definition->movement_body_center.to_float(),
                              definition->movement_body_half_extents.to_float());
}

Rect2 BogrootMatriarch::get_guarded_region_rect() const {
    // An empty rectangle before configure. The region's offset does not depend on the facing,
    // unlike the core's.
    if (!definition) return {};
    return Rect2::from_center(_root() + definition->guarded_region_center.to_float(),
                              definition->guarded_region_half_extents.to_float());
}

Rect2 BogrootMatriarch::get_exposed_core_rect() const {
    if (!definition) return {};
    // The offset is written for a boss facing right and is mirrored for the left: (30, -60)
    // becomes (-30, -60).
    Vector2 offset = definition->exposed_core_center_right.to_float();
    if (!facing_right) offset.x = -offset.x;
    return Rect2::from_center(_root() + offset, definition->exposed_core_half_extents.to_float());
}

// --- hits ---

BossHitResult BogrootMatriarch::resolve_player_attack(Rect2 attack_rect, std::string_view attack_id,
                                                      int attack_cycle_id) {
    // Returned untouched when the attack counts as neither a hit nor a block: unknown attack id,
    // dormant or defeated boss, or no contact.
    BossHitResult result;
    const auto& ids = AUTHORED_PLAYER_ATTACK_IDS;
    if (!definition || std::find(ids.begin(), ids.end(), attack_id) == ids.end()) return result;
    // A swing may be tested on many ticks but counts once, so each swing needs a cycle id of its
    // own.
    if (state == STATE_DORMANT || state == STATE_DEFEAT || _player_attack_dedupe.count(attack_cycle_id)) return result;
    const Rect2 target = is_core_exposed() ? get_exposed_core_rect() : get_guarded_region_rect();
    // An attack that only touches the target's edge is not recorded: it may still land later.
    if (!attack_rect.overlaps(target)) return result;
    // Blocked swings are recorded too, so one that met the guard cannot go on to hit the core when
    // it opens.
    _player_attack_dedupe.insert(attack_cycle_id);
    result.point = attack_rect.intersection(target).center();
    const std::string id(attack_id);
    // An open core also blocks once the exposure has taken its full number of hits. With a maximum
    // of 1, the second swing in the same exposure is guarded.
    if (!is_core_exposed() || exposure_hits >= definition->max_damage_per_exposure) {
        guarded_player_attack.emit(id, attack_cycle_id);
        result.guarded = true;
        return result;
    }
    exposure_hits += 1;
    // Held at 0, so that the test for defeat below also works when the damage is more than the
    // health left.
    health = std::max(0, health - definition->damage_per_player_hit);
    health_changed.emit(health, definition->max_health);
    accepted_player_attack.emit(id, attack_cycle_id, health);
    if (health == 0) {
        _enter_state(STATE_DEFEAT);
        // Keeps the score from being paid out more than once.
        if (!_defeat_emitted) {
            _defeat_emitted = true;
            defeated.emit(definition->score_on_defeat);
        }
    } else {
        // The change of phase is only noted here. It waits for the hurt state to run out, where
        // _on_state_time_out reads the flag.
        if (phase == 1 && health == definition->phase2_health_threshold) _phase_shift_after_hit_react = true;
        _enter_state(STATE_EXPOSED_HIT_REACT);
    }
    result.accepted = true;
    result.health = health;
    return result;
}

// --- the tick ---

void BogrootMatriarch::on_tick(double delta) {
    // No clock of the boss runs in these cases, but effects already on the ground keep moving.
    if (!definition || !_player_present() || state == STATE_DORMANT || state == STATE_DEFEAT) {
        _update_attack_instances(delta);
        sync_raster_root_presentation();
        return;
    }
    state_elapsed_seconds += delta;
    count_down(state_remaining_seconds, delta);
    // Facing follows the hero only while walking, reading and recovering. In the other states it
    // holds, so the core does not change sides while it is exposed.
    if (state == STATE_LUMBER)
        _walking_step(delta);
    else if (state == STATE_CYCLE_READ || state == STATE_RECOVERY)
        _face_player();
    // Comes before the launches further down, so a new wave makes its first move on the next tick.
    _update_attack_instances(delta);
    // A damage request answered by the end of the hero's last life halts the boss at once.
    if (_halted) return;
    if (state == STATE_CORE_EXPOSED) {
        // The exposure ends only by its own clock, which stands still during hit reactions.
        if (count_down(exposure_remaining_seconds, delta)) _enter_state(STATE_RECOVERY);
        // Skips the general time-out, which has no branch for this state.
        return;
    }
    // Only phase two sends a second wave. With a spacing of 0.5 s the first starts on entry and
    // the second on the first tick that reaches 0.5 s; the flag keeps it to one.
    if (state == STATE_ROOT_WAVE && phase == 2 && !_phase_two_wave_two_launched &&
        time_reached(state_elapsed_seconds, definition->phase2_wave_pair_spacing_seconds)) {
        _phase_two_wave_two_launched = true;
        _spawn_root_wave();
    }
    // The state may have changed earlier in this tick. The clock read here is then the new
    // state's, as _enter_state has already set it.
    if (time_spent(state_remaining_seconds)) _on_state_time_out();
}

void BogrootMatriarch::_walking_step(double delta) {
    const BossDefinition& d = *definition;
    _face_player();
    const double x = _root().x;
    const double dx = _player_x() - x;
    // Close enough before taking a step: the boss stops without moving. The test after the move
    // uses the arming distance instead.
    if (std::abs(dx) <= double(d.preferred_separation_px.y)) {
        velocity = {};
        _enter_state(STATE_CYCLE_READ);
        return;
    }
    const double direction = dx > 0.0 ? 1.0 : -1.0;
    // Distance left to the end of the walking range. With 1 px of room and a tick of 1/60 s the
    // speed below is cut to 60 px per second, which ends exactly on the limit. Outside the range
    // it becomes 0, and the small floor on delta prevents a division by zero.
    const double room = direction > 0.0 ? double(d.boss_root_range_x.y) - x : x - double(d.boss_root_range_x.x);
    // Never past the walking range, whatever the tick's length.
    const double speed = std::min(d.lumber_speed_px_per_second, std::max(0.0, room / std::max(delta, 0.0001)));
    velocity = Vector2(float(direction * speed), 0.0f);
    slide_move(delta);
    sync_raster_root_presentation();
    if (std::abs(_player_x() - double(_root().x)) <= double(d.attack_arm_separation_max_px)) {
        velocity = {};
        _enter_state(STATE_CYCLE_READ);
    }
}

// One round goes lumber, read, root tell, slam, wave, exposed core, recovery and back to lumber.
// Phase two puts the mire tell, drop and recovery in front of the root tell.
void BogrootMatriarch::_on_state_time_out() {
    if (state == STATE_INTRO) {
        _enter_state(STATE_LUMBER);
    } else if (state == STATE_CYCLE_READ) {
        // The flag lets the mire run once per round; it is set when the mire recovery ends and
        // reset when the general recovery does.
        _enter_state(phase == 2 && !_phase_two_mire_complete ? STATE_MIRE_TELL : STATE_ROOT_TELL);
    } else if (state == STATE_ROOT_TELL) {
        _enter_state(STATE_ROOT_SLAM);
    } else if (state == STATE_ROOT_SLAM) {
        _enter_state(STATE_ROOT_WAVE);
    } else if (state == STATE_ROOT_WAVE) {
        // Waves still recoiling are removed here, so the hero can approach the open core without
        // meeting one.
        _clear_root_waves();
        if (!contract_check(_root_waves.empty(), "Core exposure cannot overlap boss damage instances")) return;
        _enter_state(STATE_CORE_EXPOSED);
    } else if (state == STATE_MIRE_TELL) {
        _enter_state(STATE_MIRE_DROP);
    } else if (state == STATE_MIRE_DROP) {
        _clear_mire_effect();
        _enter_state(STATE_MIRE_RECOVERY);
    } else if (state == STATE_MIRE_RECOVERY) {
        _phase_two_mire_complete = true;
        _enter_state(STATE_ROOT_TELL);
    } else if (state == STATE_EXPOSED_HIT_REACT) {
        // A pending phase change comes before the rest of the exposure, which is then dropped.
        if (_phase_shift_after_hit_react) {
            _phase_shift_after_hit_react = false;
            _enter_state(STATE_PHASE_SHIFT);
        } else {
            // Passing true keeps the exposure clock and the hit count; a fresh entry would let the
            // hero start a full exposure with each hit.
            _enter_state(STATE_CORE_EXPOSED, true);
        }
    } else if (state == STATE_RECOVERY) {
        _phase_two_mire_complete = false;
        _enter_state(STATE_LUMBER);
    } else if (state == STATE_PHASE_SHIFT) {
        _enter_state(STATE_LUMBER);
    }
    // "lumber" ends by its walking step; "core_exposed" by its exposure clock; "dormant" and
    // "defeat" never end by time.
}

// Needs a definition. The state and its clocks are set before the entry actions, so the effects
// and signals started there already find the new state.
void BogrootMatriarch::_enter_state(const char* to, bool resume_exposure) {
    const BossDefinition& d = *definition;
    const bool two = phase == 2;
    state = to;
    state_elapsed_seconds = 0.0;
    velocity = {};
    const std::string_view s = state;
    double duration = 0.0;
    const char* animation = "idle";
    if (s == STATE_INTRO) {
        duration = d.intro_lock_seconds;
    } else if (s == STATE_LUMBER) {
        duration = LUMBER_SECONDS;
        animation = "lumber";
    } else if (s == STATE_CYCLE_READ) {
        duration = d.cycle_read_seconds;
    } else if (s == STATE_ROOT_TELL) {
        duration = two ? d.phase2_root_tell_seconds : d.phase1_root_tell_seconds;
        animation = "root_tell";
    } else if (s == STATE_ROOT_SLAM) {
        duration = d.root_slam_seconds;
        animation = "root_slam";
    } else if (s == STATE_ROOT_WAVE) {
        duration = two ? d.phase2_root_wave_seconds : d.phase1_root_wave_seconds;
        animation = "root_slam";
    } else if (s == STATE_MIRE_TELL) {
        duration = d.phase2_mire_tell_seconds;
        animation = "mire_tell";
    } else if (s == STATE_MIRE_DROP) {
        duration = d.phase2_mire_active_seconds;
        animation = "mire_drop";
    } else if (s == STATE_MIRE_RECOVERY) {
        duration = d.phase2_mire_recovery_seconds;
        animation = "mire_drop";
    } else if (s == STATE_CORE_EXPOSED) {
        // After a hit reaction the exposure goes on where it stopped: with 3 s in all and a hit
        // after 1 s, 2 s remain and the hit stays counted.
        if (!resume_exposure) {
            exposure_remaining_seconds = two ? d.phase2_exposure_seconds : d.phase1_exposure_seconds;
            exposure_hits = 0;
        }
        duration = exposure_remaining_seconds;
        animation = "core_exposed";
    } else if (s == STATE_EXPOSED_HIT_REACT) {
        duration = d.exposed_hit_react_seconds;
        animation = "hurt";
    } else if (s == STATE_RECOVERY) {
        duration = two ? d.phase2_recovery_seconds : d.phase1_recovery_seconds;
    } else if (s == STATE_PHASE_SHIFT) {
        duration = d.phase_shift_seconds;
        animation = "phase_shift";
    } else if (s == STATE_DEFEAT) {
        duration = d.defeat_presentation_seconds;
        animation = "defeat";
    }
    state_remaining_seconds = duration;

    // Entry actions.
    if (s == STATE_ROOT_TELL) {
        // Start point and direction of the sweep are fixed at the tell, so a hero who jumps over
        // the boss afterwards does not turn the waves. If both stand at the same x, the present
        // facing decides.
        _root_snapshot_x = _root().x;
        const double dx = _player_x() - _root_snapshot_x;
        _root_direction = dx > 0.0 ? 1.0 : dx < 0.0 ? -1.0 : (facing_right ? 1.0 : -1.0);
        _set_facing(_root_direction > 0.0);
        tell_sequence_id += 1;
        attack_tell_started.emit("root_sweep", tell_sequence_id);
    } else if (s == STATE_ROOT_WAVE) {
        _phase_two_wave_two_launched = false;
        // The count and the damage flag must be reset before the spawn, which takes its record
        // from the count.
        _root_wave_launch_count = 0;
        _wave_cycle_damage_consumed = false;
        _spawn_root_wave();
    } else if (s == STATE_MIRE_TELL) {
        // The target is fixed at the tell and kept within its limits: with limits of 100 and 500,
        // a hero at 530 gives 500.
        _mire_target_x = std::clamp(_player_x(), double(d.mire_target_clamp_x.x), double(d.mire_target_clamp_x.y));
        tell_sequence_id += 1;
        _spawn_mire_effect(false);
        attack_tell_started.emit("mire_drop", tell_sequence_id);
    } else if (s == STATE_MIRE_DROP) {
        _spawn_mire_effect(true);
    } else if (s == STATE_PHASE_SHIFT) {
        // The old attacks go first, and phase is 2 before the signal, so a listener sees the new
        // phase with nothing left of the old one.
        _clear_attack_instances();
        phase = 2;
        phase_changed.emit(2);
    } else if (s == STATE_DEFEAT) {
        _clear_attack_instances();
        // A defeated boss neither blocks others nor is blocked.
        set_collision_layer(0);
        set_collision_mask(0);
        // The physics state may not change in the middle of a step.
        set_disabled_after_tick(true);
    }
    _play(animation);
    // Sent last, so listeners see the state with its entry actions done.
    state_changed.emit(state);
}

// --- helpers ---

void BogrootMatriarch::_play(const char* animation) {
    const auto& set = sprite->animation_set();
    // If the set lacks the animation, the sprite keeps what it was showing.
    if (!contract_check(set && set->has_animation(animation), "Bogroot animation set lacks a state's animation"))
        return;
    // Starting the animation already shown lets it run on (the root wave keeps the slam's pose).
    if (sprite->animation() == animation) return;
    sprite->play(animation);
}

void BogrootMatriarch::_face_player() {
    // Equal x counts as right here, whereas the root tell keeps the present facing in that case.
    if (_player_present()) _set_facing(_player_x() >= double(_root().x));
}

void BogrootMatriarch::_set_facing(bool right) {
    facing_right = right;
    sprite->set_mirror_x(!right);
    // ROOT_OFFSET.x is 0, so the mirrored offset is the same.
    const Vector2 o = BogrootSpriteFramesBuilder::ROOT_OFFSET;
    sprite->set_offset(right ? o : Vector2(-o.x, o.y));
}

// A hero already being freed counts as gone, although the pointer may still be valid.
bool BogrootMatriarch::_player_present() const {
    const PlayerController* p = player.get();
    return p && !p->is_freeing();
}

double BogrootMatriarch::_player_x() const {
    const PlayerController* p = player.get();
    // With no hero this gives the boss's own x, so distances come out as 0 and callers need no
    // null test.
    return p ? double(p->global_position().x) : double(_root().x);
}

}  // namespace kel
