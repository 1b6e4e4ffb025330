/*
 * Drives one enemy through a state machine, from idle through approach, tell, strike and recovery,
 * with hurt and defeat cutting in. Each tick measures the hero, holds everything during a hit
 * stop, lets the state step choose a transition and a walking speed or root motion, then moves the
 * body and places the sprite. Between ticks, commands change the same state: damage, queue
 * eligibility and the attack slot, the last two both being needed before a queued attack. Tell,
 * strike and recovery all write one attack clock, from which the hit shape and the animation frame
 * are read. The definition must be configured before the enemy enters the scene.
 */
#include "actors/enemies/enemy_actor.h"

#include <algorithm>
#include <cmath>

#include "actors/enemies/enemy_sprite_frames_builder.h"
#include "actors/player/player_controller.h"
#include "content/difficulty_profile.h"
#include "content/enemy_definition.h"
#include "core/collision_layers.h"
#include "core/combat_event.h"
#include "core/dev_settings.h"
#include "core/stage_bus.h"
#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/core/tick_time.h"
#include "engine/math/math_util.h"
#include "engine/render/animated_sprite2d.h"

namespace kel {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

// Queue eligibility is changed by command in these two states alone, so an enemy already in its
// tell or strike is not pulled out of it by a queue update.
bool is_live_state_for_queue(const std::string& s) {
    return s == EnemyActor::STATE_MOVE || s == EnemyActor::STATE_QUEUED;
}

}  // namespace

EnemyActor::EnemyActor(std::string name) : KinematicBody2D(std::move(name)) {
    set_collision_layer(CollisionLayers::ENEMY);
    set_collision_mask(CollisionLayers::ENEMY_MASK);
    set_floor_snap(false);  // no gravity: the enemy keeps the height it was spawned at
    sprite = add<AnimatedSprite2D>("Sprite");
}

EnemyActor::~EnemyActor() = default;

// ---------------------------------------------------------------------------------------------
// Spawning

void EnemyActor::configure(std::shared_ptr<const EnemyDefinition> new_definition, PlayerController* new_target,
                           Vector2 bounds) {
    definition = std::move(new_definition);
    target = new_target;
    // The vector carries two x values and not a point: x is the left plane, y the right one.
    lock_min_x = double(bounds.x);
    lock_max_x = double(bounds.y);
    contract_check(lock_min_x < lock_max_x, "EnemyActor arena planes must be ordered");
}

void EnemyActor::configure_spawn_root(Vector2 root, int spawn_order) {
    authored_spawn_root = root;
    // The node must already stand at its final spawn place here. Authored at (400, 300) but placed
    // at (412, 300), it records a correction of (12, 0).
    spawn_correction = position() - root;
    authored_spawn_order = spawn_order;
}

void EnemyActor::clear_arena_constraints() {
    // NaN marks a missing plane. The root limits below turn it into minus or plus infinity, so
    // every finite root then counts as inside.
    lock_min_x = std::numeric_limits<double>::quiet_NaN();
    lock_max_x = std::numeric_limits<double>::quiet_NaN();
}

// ---------------------------------------------------------------------------------------------
// Entering the scene

void EnemyActor::on_enter() {
    if (!contract_check(definition != nullptr, "EnemyActor requires EnemyDefinition before entering tree")) return;
    definition->validate();
    health = definition->health;
    // The animation set must be in place before the next steps, because facing and animation
    // changes do nothing while the sprite has none.
    sprite->set_animation_set(EnemySpriteFramesBuilder::build(*definition));
    _sync_facing_presentation();
    set_rect(definition->body_half_extents * 2.0f, definition->body_center);
    _enter_state(STATE_IDLE);
}

// ---------------------------------------------------------------------------------------------
// Queries

bool EnemyActor::uses_attack_queue() const { return definition && definition->uses_attack_queue; }

PlayerController* EnemyActor::_live_target() const { return target.get(); }

Vector2 EnemyActor::_target_root(const PlayerController& hero) const {
    // Distances are taken in the space of the enemy's parent. Under another parent, the enemy's
    // global minus local position gives its parent's shift, which is taken off the hero's global
    // position. With the parent at (1000, 0), a hero at global (1350, 300) becomes (350, 300).
    // This holds for a parent that is shifted but not rotated or scaled.
    if (hero.parent() == parent()) return hero.position();
    return hero.global_position() - (global_position() - position());
}

Rect2 EnemyActor::get_attack_rect() const {
    if (!definition || !definition->attack_definition) return Rect2();
    const AttackDefinition& attack = *definition->attack_definition;
    const AttackWindow* window = attack.active_window_at(attack_elapsed);
    const AttackShape* shape = window ? window->first_shape() : nullptr;
    // Outside the hit windows the first window's shape is used, so a rectangle returned here does
    // not mean that the attack can hurt now; consume_attack_hit tests that separately.
    if (!shape) {
        if (attack.active_windows.empty() || !attack.active_windows.front()) return Rect2();
        shape = attack.active_windows.front()->first_shape();
        if (!shape) return Rect2();
    }
    // Uses the facing locked when the attack began, not the current one.
    return shape->world_rect(position(), attack_facing_right, attack_elapsed);
}

Rect2 EnemyActor::get_attack_swept_rect() const {
    // Joins this tick's rectangle to the last one so that a fast strike cannot skip over the hero
    // between ticks. A move from x 100..140 to 180..220 is judged as 100..220. Before the first
    // active step the previous rectangle is empty and is left out.
    const Rect2 now = get_attack_rect();
    return previous_attack_rect.has_area() ? now.merge(previous_attack_rect) : now;
}

List EnemyActor::get_hurt_regions() const {
    List out;
    if (!definition) return out;
    for (const auto& r : definition->hurt_regions)
        if (r) out.emplace_back(r->entry(position(), facing_right));
    return out;
}

Rect2 EnemyActor::get_hurt_rect() const {
    Rect2 out;
    bool first = true;
    if (!definition) return out;
    for (const auto& r : definition->hurt_regions) {
        if (!r) continue;
        const Rect2 rect = r->world_rect(position(), facing_right);
        // The first region replaces the default rectangle instead of merging with it, so the empty
        // one at the origin has no part in the union.
        out = first ? rect : out.merge(rect);
        first = false;
    }
    return out;
}

Rect2 EnemyActor::get_body_rect() const { return definition ? definition->body_rect(position()) : Rect2(); }

double EnemyActor::get_arena_min_root_x() const {
    if (std::isnan(lock_min_x)) return -INF;
    // The planes bound the body's edges, so the root stops half a body width earlier. With planes
    // at 100 and 900 and a half width of 20, the root may range from 120 to 880.
    return lock_min_x + (definition ? double(definition->body_half_extents.x) : 0.0);
}

double EnemyActor::get_arena_max_root_x() const {
    if (std::isnan(lock_max_x)) return INF;
    return lock_max_x - (definition ? double(definition->body_half_extents.x) : 0.0);
}

bool EnemyActor::is_root_inside_arena(double root_x) const {
    return root_x >= get_arena_min_root_x() - ARENA_TOLERANCE_PX &&
           root_x <= get_arena_max_root_x() + ARENA_TOLERANCE_PX;
}

bool EnemyActor::is_attack_queue_candidate(bool use_state_check_sample) const {
    const PlayerController* hero = _live_target();
    if (!definition || !hero || !is_live_state_for_queue(state)) return false;
    const Vector2 d = _target_root(*hero) - position();
    double horizontal = std::fabs(double(d.x));
    double vertical = std::fabs(double(d.y));
    // An enemy without the queue has a single horizontal reach, which aggression widens or
    // narrows, and no vertical limit. The others must lie inside a band with both a near and a far
    // edge.
    if (!definition->uses_attack_queue) return horizontal <= definition->preferred_range_max * aggression_multiplier;
    // Judges by the distances stored at the start of the last tick, before that tick's movement.
    // If either is not finite, the live distances stand.
    if (use_state_check_sample && std::isfinite(attack_queue_state_check_root_distance) &&
        std::isfinite(attack_queue_state_check_vertical_distance)) {
        horizontal = attack_queue_state_check_root_distance;
        vertical = attack_queue_state_check_vertical_distance;
    }
    return definition->attack_queue_min_root_distance <= horizontal &&
           horizontal <= definition->attack_queue_max_root_distance &&
           vertical <= definition->attack_commit_max_vertical_distance;
}

double EnemyActor::_queue_band_floor_aim() const {
    // Aims slightly beyond the near edge, so an enemy that stops there is within the band and not
    // on its border.
    return definition->attack_queue_min_root_distance + BAND_AIM_INSET_PX;
}

bool EnemyActor::is_attack_commit_ready() const {
    const PlayerController* hero = _live_target();
    if (!uses_attack_queue() || !attack_queue_eligible || !hero) return false;
    const Vector2 d = _target_root(*hero) - position();
    // The age grows only while the enemy stays eligible, so losing eligibility restarts this wait.
    // There is no near limit here, unlike in the candidate test.
    return time_reached(attack_queue_age_seconds, definition->attack_queue_min_age_seconds) &&
           std::fabs(double(d.x)) <= definition->attack_commit_max_root_distance + COMMIT_GATE_TOLERANCE &&
           std::fabs(double(d.y)) <= definition->attack_commit_max_vertical_distance + COMMIT_GATE_TOLERANCE;
}

// ---------------------------------------------------------------------------------------------
// Commands from the director

bool EnemyActor::apply_jab_damage(int amount, double knockback_x) {
    // A defeated enemy refuses further damage, and the false answer tells the caller that the hit
    // did not count.
    if (state == STATE_DEFEAT || health <= 0) return false;
    health = std::max(0, health - amount);
    const double knockback = std::clamp(knockback_x, -KNOCKBACK_MAX_PX, KNOCKBACK_MAX_PX);
    // The push comes before the state change because entering defeat clears the collision mask,
    // and the body should still collide while it is moved.
    _apply_bounded_motion({float(knockback), 0.0f}, AUTHORITY_KNOCKBACK);
    apply_damage_flash(DAMAGE_FLASH_DEFAULT_SECONDS);
    // Health stops at 0, so 5 damage against 3 health means defeat. A further hit while hurt
    // enters the state again and restarts the stun from zero.
    _enter_state(health == 0 ? STATE_DEFEAT : STATE_HURT);
    return true;
}

bool EnemyActor::consume_counted_defeat() {
    // Answers true once in the enemy's life, so the caller may poll it each tick and still count
    // the defeat a single time.
    if (state != STATE_DEFEAT || health != 0 || _defeat_emitted) return false;
    _defeat_emitted = true;
    return true;
}

bool EnemyActor::consume_attack_hit() {
    // One attack can land one hit, however many ticks or windows it overlaps the hero.
    // _begin_attack clears the flag for the next.
    if (!is_attack_active() || _attack_hit_consumed) return false;
    _attack_hit_consumed = true;
    return true;
}

void EnemyActor::set_attack_queue_eligibility(bool eligible, double delta, const std::string& exit_reason) {
    if (!is_live_state_for_queue(state)) return;
    if (eligible) {
        // The call that first grants eligibility sets the age to 0 and later ones add to it: three
        // calls with 0.1 s each give 0, 0.1 and 0.2. A negative delta adds nothing.
        attack_queue_age_seconds = attack_queue_eligible ? attack_queue_age_seconds + std::max(0.0, delta) : 0.0;
        attack_queue_eligible = true;
        attack_queue_exit_reason.clear();
        return;
    }
    attack_queue_eligible = false;
    attack_queue_age_seconds = 0.0;
    attack_queue_exit_reason = exit_reason.empty() ? "ineligible" : exit_reason;
    if (state == STATE_QUEUED) _enter_state(STATE_MOVE);
}

void EnemyActor::configure_attack_slot(bool granted, int side, const DifficultyProfile* difficulty) {
    attack_slot_granted = granted;
    attack_slot_side = granted ? side : 0;
    // Losing the slot sends a waiting enemy back to walking but keeps its eligibility and age. A
    // tell or strike already begun runs on without the slot.
    if (!granted && state == STATE_QUEUED) {
        attack_queue_exit_reason = "slot_revoked";
        _enter_state(STATE_MOVE);
    }
    EnemyMotionCorrection record;
    record.source = SOURCE_ATTACK_SLOT;
    record.kind = EnemyMotionCorrection::Kind::SLOT;
    record.authority = AUTHORITY_ATTACK_SLOT;
    record.granted = granted;
    record.side = attack_slot_side;
    _record_constraint_correction(record, AUTHORITY_ATTACK_SLOT);
    // Without a difficulty the multipliers set earlier stay in force. A change during a tell or
    // recovery acts at once, since those states divide by the multiplier each tick.
    if (difficulty) {
        tell_time_multiplier = difficulty->tell_time_multiplier;
        aggression_multiplier = difficulty->aggression_multiplier;
        recovery_time_multiplier = difficulty->recovery_time_multiplier;
    }
}

void EnemyActor::apply_hit_stop(double seconds) {
    // Overlapping stops take the longer and do not add up: 0.05 s left and a new 0.08 s give 0.08
    // s, if the cap allows it. Negative requests leave the running stop alone.
    _hit_stop_remaining = std::max(_hit_stop_remaining, std::clamp(seconds, 0.0, HIT_STOP_MAX_SECONDS));
}

void EnemyActor::apply_damage_flash(double seconds) {
    _damage_flash_remaining = std::max(_damage_flash_remaining, std::clamp(seconds, 0.0, DAMAGE_FLASH_MAX_SECONDS));
}

void EnemyActor::set_facing_direction(bool value) {
    facing_right = value;
    _sync_facing_presentation();
}

void EnemyActor::sync_raster_root_presentation() {
    const Vector2 root = position();
    // Draws the sprite on whole pixels while the body keeps its fraction. At x 100.4 the sprite is
    // shifted by -0.4 and appears at 100.
    sprite->set_position(Vector2(round_half_away(root.x), round_half_away(root.y)) - root);
}

void EnemyActor::_sync_facing_presentation() {
    if (!sprite->animation_set()) return;  // not yet in the scene
    // The art faces right, so left is the mirrored case. The offset has to change along with the
    // mirroring to keep the drawn root on the body's root.
    sprite->set_mirror_x(!facing_right);
    sprite->set_offset(EnemySpriteFramesBuilder::root_offset_for_facing(facing_right));
}

void EnemyActor::_face_target(const PlayerController& hero) {
    // A hero at exactly the same x counts as being on the right.
    const bool want = _target_root(hero).x >= position().x;
    if (want != facing_right) set_facing_direction(want);
}

// ---------------------------------------------------------------------------------------------
// Physics tick

std::string_view EnemyActor::_own_motion_authority() const {
    return state == STATE_MOVE ? AUTHORITY_PURSUIT : AUTHORITY_STATE_OWNED;
}

void EnemyActor::on_tick(double delta) {
    const PlayerController* hero = _live_target();
    if (!definition || !hero) return;
    const Vector2 to_hero = _target_root(*hero) - position();
    // Sampled before any movement and also during a hit stop, so the queue test can judge by where
    // this tick began.
    attack_queue_state_check_root_distance = std::fabs(double(to_hero.x));
    attack_queue_state_check_vertical_distance = std::fabs(double(to_hero.y));
    _reset_movement_telemetry();
    // Cooldown allows no movement at all, hence the exact comparison. Knockback does not trip it,
    // because the same hit leaves cooldown for hurt or defeat.
    if (state == STATE_COOLDOWN)
        contract_check(position() == cooldown_entry_root, "COOLDOWN root changed outside the bounded motion authority");
    // Returns before any state time is added, so the state, the attack clock, the flash and the
    // movement all freeze together. The tick that uses up the last of the stop is still a frozen
    // one.
    if (is_hit_stopped()) {
        count_down(_hit_stop_remaining, delta);
        sprite->set_play_speed(0.0);
        last_correction_reason = SOURCE_HIT_STOP;
        return;
    }
    sprite->set_play_speed(1.0);
    _update_tint(delta);
    state_elapsed += delta;
    // Cleared each tick so that a state that sets no speed stands still.
    _walk_speed = 0.0;
    _root_motion_applied = false;
    _state_step(*hero, delta);
    // The strike has already moved the body itself; walking as well would move it twice. The
    // authority is read after the state step, so a tick that leaves the walking state is recorded
    // under the new state.
    if (!_root_motion_applied)
        _apply_bounded_motion({float(_walk_speed * delta), 0.0f}, _own_motion_authority());
    sync_raster_root_presentation();
}

bool EnemyActor::_damage_flash_enabled() const {
    const DevSettings* dev = tree() ? tree()->service<DevSettings>(DevSettings::SERVICE_NAME) : nullptr;
    // Outside a scene, or without the settings service, the default applies.
    return dev ? dev->damage_flash_enabled : DevSettings::DEFAULT_DAMAGE_FLASH_ENABLED;
}

void EnemyActor::_update_tint(double delta) {
    count_down(_damage_flash_remaining, delta);
    Color tint = state == STATE_DEFEAT ? DEFEAT_TINT : Color::white();
    if (time_remains(_damage_flash_remaining) && _damage_flash_enabled()) {
        // The flash blinks by the time left, even steps coloured and odd ones white. At 20 steps a
        // second, 0.12 s left is step 2 and coloured, 0.08 s is step 1 and white. While it runs it
        // also covers the defeat tint.
        const auto step = int64_t(time_steps(_damage_flash_remaining, DAMAGE_FLASH_BLINK_PER_SECOND));
        tint = step % 2 == 0 ? FLASH_TINT : Color::white();
    }
    sprite->set_tint(tint);
}

void EnemyActor::_state_step(const PlayerController& hero, double delta) {
    const EnemyDefinition& def = *definition;
    const AttackDefinition& attack = *def.attack_definition;
    // Measured once for the whole step. The branches below form one chain, so at most one state is
    // handled per tick and a state just entered gets its first step on the next.
    const double dx = double(_target_root(hero).x) - double(position().x);
    // Walks at the hero's root, or a queued-lifecycle enemy at the floor of its queue band (backing
    // out to it when nearer, since no attack starts from inside it), its last step only what is left
    // so that it stops there instead of stepping over it and back each tick.
    auto walk_at_hero = [&] {
        const double stand_off = def.uses_attack_queue ? _queue_band_floor_aim() : 0.0;
        const double toward = dx != 0.0 ? double(sign(dx)) : (facing_right ? 1.0 : -1.0);
        const double most = (std::fabs(dx) - stand_off) / std::max(delta, MIN_TICK_SECONDS);
        // With a stand-off of 60, a hero 62 away and a tick of 0.1 s, the speed is at most 20
        // px/s, which covers just the 2 px left. A hero 50 away gives -100 px/s, a step back of 10
        // px if the enemy is that fast. The lower bound on delta keeps a zero tick from dividing
        // by zero.
        _walk_speed = toward * std::clamp(most, -def.move_speed, def.move_speed);
    };

    if (state == STATE_IDLE) {
        if (time_reached(state_elapsed, IDLE_SECONDS)) _enter_state(STATE_MOVE);
    } else if (state == STATE_MOVE) {
        _face_target(hero);
        // A queueing enemy passes through the waiting state first. Any other goes straight to its
        // tell once in range with a slot, and without the slot keeps walking to the hero's root.
        if (def.uses_attack_queue) {
            if (attack_slot_granted && attack_queue_eligible)
                _enter_state(STATE_QUEUED);
            else
                walk_at_hero();
        } else if (std::fabs(dx) <= def.preferred_range_max * aggression_multiplier && attack_slot_granted) {
            _enter_state(STATE_TELL);
        } else {
            walk_at_hero();
        }
    } else if (state == STATE_QUEUED) {
        // Tested before readiness, because entering the tell demands both the slot and
        // eligibility.
        if (!attack_slot_granted || !attack_queue_eligible) {
            attack_queue_exit_reason = "slot_or_eligibility_revoked";
            _enter_state(STATE_MOVE);
        } else if (is_attack_commit_ready()) {
            _enter_state(STATE_TELL);
        } else {
            _face_target(hero);
            // Walk in to the commit distance and never past it, never backing away.
            const double aim = def.attack_commit_max_root_distance - BAND_AIM_INSET_PX;
            // Nearer than the aim leaves no room and the enemy waits in place. With an aim of 78
            // and the hero 90 away, 12 px remain.
            const double room = std::max(std::fabs(dx) - aim, 0.0);
            _walk_speed = double(sign(dx)) * std::min(def.move_speed, room / std::max(delta, MIN_TICK_SECONDS));
        }
    } else if (state == STATE_TELL) {
        // The multiplier stretches the tell without changing the attack's own times. With a
        // startup of 0.4 s and a multiplier of 1.5 the tell lasts 0.6 s, and 0.3 s into it the
        // attack clock reads 0.2. The cap keeps the clock from entering the strike early.
        attack_elapsed = std::min(attack.startup_end_seconds, state_elapsed / tell_time_multiplier);
        _attack_frame_sync();
        if (time_reached(state_elapsed, attack.startup_end_seconds * tell_time_multiplier)) _enter_state(STATE_ATTACK_ACTIVE);
    } else if (state == STATE_ATTACK_ACTIVE) {
        // Must be stored before the clock and the root move on, or the swept rectangle would lose
        // the ground covered in this tick.
        previous_attack_rect = get_attack_rect();
        // The strike runs at its authored speed; neither difficulty multiplier touches it.
        attack_elapsed = attack.startup_end_seconds + state_elapsed;
        _attack_frame_sync();
        const double s = attack_facing_right ? 1.0 : -1.0;
        // The target is measured from where the attack began and not from the last tick, so
        // rounding does not build up. Starting at 200 and facing left, a sampled distance of 30
        // aims at 170; from 180 the move is -10.
        const double target_x = attack_start_x + s * attack.sample_root_distance(attack_elapsed);
        const double move = target_x - double(position().x);
        if (std::fabs(move) > ROOT_MOTION_EPSILON_PX)
            _apply_bounded_motion({float(move), 0.0f}, AUTHORITY_ROOT_MOTION);
        // Set even when the move was too small to apply, since the strike owns the movement for
        // the whole tick.
        _root_motion_applied = true;
        if (time_reached(attack_elapsed, attack.active_end_seconds)) _enter_state(STATE_RECOVERY);
    } else if (state == STATE_RECOVERY) {
        // Stretched like the tell, but counted from the end of the strike. With the strike ending
        // at 0.5, a total of 0.8 and a multiplier of 2, recovery lasts 0.6 s, and after 0.3 s the
        // clock reads 0.65.
        attack_elapsed = attack.active_end_seconds + state_elapsed / recovery_time_multiplier;
        _attack_frame_sync();
        if (time_reached(state_elapsed, (attack.total_seconds - attack.active_end_seconds) * recovery_time_multiplier))
            _enter_state(def.uses_attack_queue ? STATE_COOLDOWN : STATE_MOVE);
    } else if (state == STATE_COOLDOWN) {
        if (time_reached(state_elapsed, def.attack_cooldown_seconds)) _enter_state(STATE_MOVE);
    } else if (state == STATE_HURT) {
        if (time_reached(state_elapsed, def.hurt_stun_seconds)) _enter_state(STATE_MOVE);
    } else if (state == STATE_DEFEAT) {
        // The body stays for its counting time so that the defeat can be collected and its
        // animation seen. The second test keeps removal from being requested again.
        if (time_reached(state_elapsed, def.defeat_count_seconds) && !is_freeing()) free_later();
    }
}

void EnemyActor::_attack_frame_sync() {
    const AnimationSet* set = sprite->animation_set().get();
    if (!set || !set->has_animation(sprite->animation())) return;
    const AttackDefinition& attack = *definition->attack_definition;
    const int count = std::max(1, set->frame_count(sprite->animation()));
    const double step = time_steps(attack_elapsed, attack.animation_fps);
    // The frame follows the attack clock alone, so a stretched tell also slows its picture. Start
    // frame 2 plus 3 elapsed steps gives 5, which wraps to frame 1 in an animation of 4.
    const int64_t frame = int64_t(attack.animation_start_frame) + trunc_to_int64(step, 0);
    sprite->set_frame(int(posmod(frame, count)));
}

// ---------------------------------------------------------------------------------------------
// State entry

void EnemyActor::_play_animation(std::string_view name) {
    const AnimationSet* set = sprite->animation_set().get();
    // An animation the set lacks is passed over, and the one now showing carries on.
    if (!set || !set->has_animation(name)) return;
    sprite->set_animation(name);
    sprite->play();
}

void EnemyActor::_leave_queue(const char* reason) {
    attack_queue_eligible = false;
    attack_queue_age_seconds = 0.0;
    attack_queue_exit_reason = reason;
}

void EnemyActor::_start_attack_animation() {
    const AnimationSet* set = sprite->animation_set().get();
    const AttackDefinition& attack = *definition->attack_definition;
    // The names are tried in order and the first one the set holds is used. It is paused because
    // _attack_frame_sync sets every later frame; left playing, it would advance by its own clock
    // as well.
    for (const std::string& name : attack.animation_names) {
        if (!set || !set->has_animation(name)) continue;
        sprite->set_animation(name);
        sprite->pause();
        sprite->set_frame(std::clamp(attack.animation_start_frame, 0, std::max(0, set->frame_count(name) - 1)));
        return;
    }
    log_error(strf("EnemyActor: no authored animation fallback for attack %s", attack.attack_id.c_str()));
}

void EnemyActor::_begin_attack() {
    // The number, the start position and the facing are fixed here, at the beginning of the tell,
    // and stay the same until the next attack. Clearing the previous rectangle keeps the new sweep
    // from reaching back to the last attack.
    ++attack_cycle_id;
    attack_elapsed = 0.0;
    attack_start_x = double(position().x);
    attack_facing_right = facing_right;
    _attack_hit_consumed = false;
    previous_attack_rect = Rect2();
    _start_attack_animation();
}

StageBus* EnemyActor::_bus() const {
    return tree() ? tree()->service<StageBus>(StageBus::SERVICE_NAME) : nullptr;
}

void EnemyActor::_announce_attack() {
    StageBus* bus = _bus();
    if (!bus) return;
    const AttackDefinition& attack = *definition->attack_definition;
    // Sent when the strike begins and not at the tell, so listeners hear of an attack only if the
    // tell was completed. The cycle number is the one given at the tell.
    CombatEvent event(CombatEvent::ATTACK_STARTED, Handle<Node>(this), Handle<Node>(_live_target()),
                      attack.attack_id, attack_cycle_id, 0, health);
    event.cue_id = attack.swing_sfx_id;
    bus->combat_event.emit(event);
}

void EnemyActor::_enter_state(std::string_view to) {
    // Keeps a late command or timer from bringing a defeated enemy back.
    if (state == STATE_DEFEAT && to != STATE_DEFEAT) return;  // defeat is final
    state = std::string(to);
    state_elapsed = 0.0;
    if (!definition) return;
    if (to == STATE_IDLE) {
        _play_animation("idle");
    } else if (to == STATE_MOVE) {
        _play_animation(definition->movement_animation);
    } else if (to == STATE_QUEUED) {
        contract_check(definition->uses_attack_queue && attack_slot_granted && attack_queue_eligible,
                       "QUEUED requires typed eligibility and an owned attack slot");
        _walk_speed = 0.0;
        _play_animation("idle");
    } else if (to == STATE_TELL) {
        if (definition->uses_attack_queue) {
            contract_check(attack_slot_granted && attack_queue_eligible,
                           "EnemyActor queued tell requires an owned attack slot and eligibility");
            contract_check(is_attack_commit_ready(),
                           "Leech attack tell requires its authored queue-age, root-distance, and vertical gates");
            // Notes the age and distances that let this attack start. Without a hero the distances
            // are recorded as infinite.
            const PlayerController* hero = _live_target();
            const Vector2 d = hero ? _target_root(*hero) - position() : Vector2();
            last_attack_commit_queue_age_seconds = attack_queue_age_seconds;
            last_attack_commit_root_distance = hero ? std::fabs(double(d.x)) : INF;
            last_attack_commit_vertical_distance = hero ? std::fabs(double(d.y)) : INF;
        }
        _begin_attack();
    } else if (to == STATE_ATTACK_ACTIVE) {
        // Puts the clock exactly on the end of the startup, so the frame and hit shape are right
        // from the moment of entry, before the first active step.
        attack_elapsed = definition->attack_definition->startup_end_seconds;
        _attack_frame_sync();
        _announce_attack();
    } else if (to == STATE_RECOVERY) {
        _attack_frame_sync();
    } else if (to == STATE_COOLDOWN) {
        // This root is what on_tick compares against for as long as the cooldown lasts. Leaving
        // the queue means that eligibility must be granted again and its age starts from 0.
        cooldown_entry_root = position();
        _leave_queue("cooldown");
        _walk_speed = 0.0;
        _play_animation("idle");
    } else if (to == STATE_HURT) {
        _leave_queue("hurt");
        _play_animation("hurt");
    } else if (to == STATE_DEFEAT) {
        _leave_queue("defeat");
        _walk_speed = 0.0;
        // With no layer and no mask the defeated body takes no further part in collisions, though
        // it stays in the scene until its time is up.
        set_collision_layer(0);
        set_collision_mask(0);
        // Set here as well because a hit stop would hold back the tint update of the coming ticks.
        sprite->set_tint(DEFEAT_TINT);
        _play_animation("defeat");
    }
}

}  // namespace kel
