// The hero's stage interface: scripted entry and exit walks, runtime bounds, the traversal-obstacle
// sweeps, pushes from the environment and the movement telemetry.
#include "actors/player/player_stage_interface.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "actors/enemies/enemy_actor.h"
#include "actors/player/player_combat.h"
#include "actors/player/player_controller.h"
#include "actors/stage_loader_base.h"
#include "content/combat_definition.h"
#include "content/stage_definition.h"
#include "content/traversal_obstacle_definition.h"
#include "core/collision_layers.h"
#include "core/stage_bus.h"
#include "engine/core/contract.h"
#include "engine/math/math_util.h"
#include "engine/physics/physics_world.h"

namespace kel {

using namespace player_detail;

// ---------------------------------------------------------------------------------------------
// Scripted entry and exit

void PlayerController::begin_scripted_entry(Vector2 start_root, Vector2 target_root, double timeout_seconds) {
    // All three checks run before anything is changed, so a refused call leaves the hero as it was
    // and no finished signal follows from it.
    if (!contract_check(timeout_seconds >= SCRIPTED_ENTRY_MIN_SECONDS,
                        "Scripted entry time-out must be at least the least entry length"))
        return;
    // The walk steps to the lesser of target x and x plus one step. A target at or left of the
    // start would therefore be reached in a single jump instead of a walk.
    if (!contract_check(target_root.x > start_root.x,
                        "Stage entries must advance rightward from the leading edge"))
        return;
    // A settled exit blocks an entry too, because the hold outlasts the exit walk itself;
    // cancel_scripted_exit clears both flags.
    if (!contract_check(!_scripted_exit_active && !_scripted_exit_settled,
                        "A player cannot enter and exit a stage at the same time"))
        return;
    set_controls_locked(true);
    if (StageBus* bus = _bus()) bus->release_inputs_requested.emit();
    clear_synthetic();
    // Must come before the assignments below. The elapsed time, the restore-pending flag and the
    // timed-out flag are not set here, so a new entry depends on this call for them.
    _clear_scripted_entry();
    _scripted_entry_active = true;
    _scripted_entry_target_root = target_root;
    _scripted_entry_timeout = timeout_seconds;
    set_position(start_root);
    velocity = pair(run_speed, 0.0);
    // The walk writes positions directly, without a slide, runtime bounds or obstacle sweep, so
    // the start may lie outside the playable span. Collision stays off until the target is reached
    // or the time runs out.
    _disable_collision();
    set_facing_direction(true);
    _enter_state(STATE_RUN);
    _raster();
}

// Works in two phases. The walking phase ends by placing the hero on the target and asking for
// collision back; a later tick takes the restore branch, which unlocks the controls and reports
// the end. The entry counts as active through both.
void PlayerController::_scripted_entry_tick(double delta) {
    const Vector2 target = _scripted_entry_target_root;
    // Holds the hero on the target for as long as the body is still disabled. The floor snap waits
    // for that, since it needs a body that collides again.
    if (_scripted_entry_restore_pending) {
        set_position(target);
        velocity = {};
        _raster();
        if (is_disabled()) return;  // collision comes back after the physics step
        snap_to_floor();
        // Copied before the entry fields are cleared. The signal goes out last, when the controls
        // are free and the entry is no longer active, so a listener may start a scripted exit at
        // once.
        const bool timed_out = _scripted_entry_timed_out;
        _clear_scripted_entry();
        set_controls_locked(false);
        _enter_state(STATE_IDLE);
        scripted_entry_finished.emit(timed_out);
        return;
    }
    _scripted_entry_elapsed += delta;
    velocity = pair(run_speed, 0.0);
    // The height is taken from the target, so a different start height lasts only until the first
    // tick. The min keeps the last step from overshooting: at 256 px/s and 1/60 s a step is about
    // 4.27 px, and with 2 px left only 2 are moved.
    set_position(pair(std::min(double(target.x), double(position().x) + run_speed * delta), target.y));
    _raster();
    set_facing_direction(true, false);
    // The result of the state request made at the start is ignored, so the request is repeated
    // until the run state holds.
    if (state != STATE_RUN) _enter_state(STATE_RUN);
    _update_run_animation_speed();
    const bool at_target = position().x >= target.x;
    // Arrival alone is not enough. A 64 px walk at 256 px/s arrives after 0.25 s, and the hero
    // then keeps running on the spot until 0.35 s have passed.
    const bool reached = at_target && time_reached(_scripted_entry_elapsed, SCRIPTED_ENTRY_MIN_SECONDS);
    // The time-out looks one tick ahead.
    const bool timed_out = time_reached(_scripted_entry_elapsed + delta, _scripted_entry_timeout);
    if (!reached && !timed_out) return;
    set_position(target);
    velocity = {};
    _raster();
    // Running out of time while already standing on the target counts as a normal arrival; only a
    // hero that had to be moved there is reported as timed out.
    _scripted_entry_timed_out = timed_out && !at_target;
    _scripted_entry_restore_pending = true;
    _restore_collision();
}

void PlayerController::begin_scripted_exit(double target_x, double timeout_seconds) {
    if (!contract_check(timeout_seconds >= SCRIPTED_EXIT_MIN_SECONDS,
                        "Scripted exit time-out must be at least the least exit length"))
        return;
    // The exit walk only ever moves right, so a target at or behind the root would count as passed
    // from the first tick.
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
    // Protection lasts for the respawn time of the combat data or, without such data, for the
    // whole time-out. The max below never shortens a longer protection: 4 s left stays 4 s against
    // a guard of 3 s.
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
    // Unlike the entry, this step is not capped at the target, because the exit ends only strictly
    // beyond it. The height is kept.
    set_position(pair(double(position().x) + run_speed * delta, position().y));
    _raster();
    set_facing_direction(true, false);
    if (state != STATE_RUN) _enter_state(STATE_RUN);
    _update_run_animation_speed();
    const bool past = position().x > _scripted_exit_target_x;
    const bool crossed = past && time_reached(_scripted_exit_elapsed, SCRIPTED_EXIT_MIN_SECONDS);
    const bool timed_out = time_reached(_scripted_exit_elapsed + delta, _scripted_exit_timeout);
    if (!crossed && !timed_out) return;
    // A walk that ran out of time is put 1 px past the target, for example at 1301 for a target of
    // 1300, so a settled hero stands beyond the target whichever way the walk ended.
    if (timed_out && !past) {
        set_position(pair(_scripted_exit_target_x + 1.0, position().y));
        _raster();
    }
    // Active gives way to settled before the signal, so listeners already see the hero as holding.
    // The controls stay locked and collision stays off here; the hold does not undo what the start
    // of the exit set up.
    _scripted_exit_active = false;
    _scripted_exit_settled = true;
    velocity = {};
    _enter_state(STATE_IDLE);
    scripted_exit_finished.emit(timed_out);
}

// Resets only the exit's own fields and the horizontal speed. The control lock, the disabled
// collision and the invulnerability from begin_scripted_exit are left for the caller to deal with.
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

// NaN marks a missing bound, and one NaN is enough to switch off both sides, so a one-sided limit
// needs a real number, such as an infinity, on the open side.
bool PlayerController::_has_runtime_bounds() const {
    return !std::isnan(_runtime_min_x) && !std::isnan(_runtime_max_x);
}

// Cuts dx so that the root stays inside the runtime bounds; it only ever shortens the motion, so a
// root that stands outside them is not pulled back in.
double PlayerController::_clamp_to_runtime_bounds(double dx) const {
    if (!_has_runtime_bounds()) return dx;
    const double x = position().x;
    // With a maximum of 1000, a root at 990 asking for 15 gets 10. A root at 1010 asking for 5
    // would get -10, which the outer max turns into 0; moving left from there stays possible.
    if (dx > 0.0) return std::max(0.0, std::min(dx, _runtime_max_x - x));
    if (dx < 0.0) return std::min(0.0, std::max(dx, _runtime_min_x - x));
    return dx;
}

// Packs the least x into the x part and the greatest into the y part. Runtime bounds win over the
// stage definition, and a NaN pair means no known limits. The result is for telemetry; clamping
// looks at the runtime bounds alone.
Vector2 PlayerController::_legal_root_bounds() const {
    if (_has_runtime_bounds()) return pair(_runtime_min_x, _runtime_max_x);
    if (definition) return pair(definition->player_min_x(), definition->player_max_x());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {nan, nan};
}

// Sweeps the probe box from a point slightly behind the start to the end of the requested motion,
// then converts the safe part back into a displacement from the root. The origin offset lets a
// caller test from a place the hero has not reached yet.
PlayerController::ProbeResult PlayerController::_cast_probe(Vector2 motion, Vector2 backstep,
                                                            Vector2 origin_offset) const {
    ProbeResult p;
    p.backstep = backstep;
    p.probe_motion = motion - backstep;
    const PhysicsWorld* world = physics_world();
    // Without a physics world both fractions stay 1, so the effective motion equals the request
    // and no hit is reported.
    if (world) {
        const Vector2 centre = global_position() + origin_offset + OBSTACLE_CAST_CENTER_FROM_ROOT + backstep;
        const ShapeCastResult cast =
            world->shape_cast(Rect2::from_center(centre, OBSTACLE_CAST_SIZE * 0.5f), p.probe_motion,
                              CollisionLayers::PLAYER_OBSTACLE_QUERY_MASK, {object_id()});
        p.safe_fraction = std::clamp(cast.safe_fraction, 0.0, 1.0);
        p.unsafe_fraction = std::clamp(cast.unsafe_fraction, 0.0, 1.0);
        p.collider_id = cast.collider_id;
    }
    // For a motion of 10 with a backstep of -0.25 the probe travels 10.25; a safe fraction of 0.5
    // gives -0.25 + 5.125 = 4.875. A fraction of 0 gives -0.25, which the clamp below raises to 0.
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

// Returns the part of dx that the obstacles allow, and records a correction when that is less than
// the request. It moves nothing itself.
double PlayerController::_sweep_obstacles(double dx) {
    StageLoaderBase* loader = find_stage_loader();
    // Also keeps a zero dx away from the division further down.
    if (!loader || std::fabs(dx) <= SWEEP_EPSILON_PX) return dx;
    const ProbeResult p = _cast_probe(pair(dx, 0.0), pair(-sign(dx) * OBSTACLE_CAST_BACKSTEP, 0.0));
    if (!p.hit) return dx;
    const double new_dx = p.effective.x;
    if (std::fabs(new_dx - dx) <= FLOAT_TOLERANCE_PX) return dx;
    // Measured against the request, not the longer probe path: 4.875 of 10 is 0.4875 where the
    // native fraction is 0.5. The telemetry carries both.
    const double safe = std::clamp(std::fabs(new_dx / dx), 0.0, 1.0);

    // The obstacle whose forbidden span the request runs into (or already stands inside).
    const double x = position().x;
    const double candidate = x + dx;
    std::shared_ptr<const TraversalObstacleDefinition> blocking;
    for (const auto& ob : loader->get_traversal_obstacles()) {
        if (!ob) continue;
        // The body's half width is passed in, so the span can be compared with the root's x
        // directly.
        const auto [s, e] = ob->root_forbidden_x(BODY_HALF_EXTENTS.x);
        // For a span of 400 to 500, a root at 396 moving by 10 ends at 406 and matches; so does
        // one at 505 moving by -10. The first match in list order is taken, and it only names the
        // obstacle: the cut is already decided by the cast.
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
        // The cast hit something that no listed span explains. The motion is still cut, and the
        // record carries the request in place of an obstacle.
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
    StageLoaderBase* loader = find_stage_loader();
    // Rising or level motion is left alone, and a delta of zero must not reach the division below.
    if (delta <= 0.0 || velocity.y <= 0.0f || !loader) return;
    const double requested_y = double(velocity.y) * delta;
    const double dx = double(velocity.x) * delta;
    // The probe starts where this tick's horizontal motion would end, so the hero is stopped by
    // what lies under its destination and not under its present place.
    const ProbeResult p =
        _cast_probe(pair(0.0, requested_y), pair(0.0, -OBSTACLE_CAST_BACKSTEP), pair(dx, 0.0));
    if (!p.hit || std::fabs(double(p.effective.y) - requested_y) <= FLOAT_TOLERANCE_PX) return;
    // The limit is applied as a speed, so the move that follows covers just the allowed distance.
    // At 600 px/s and 1/60 s the request is 10 px; if 4 px are free, the speed becomes 240 px/s.
    velocity.y = float(p.effective.y / delta);
    const double cx = position().x + dx;
    const double cy = position().y + p.effective.y;
    std::string obstacle_id = UNRESOLVED_OBSTACLE_ID;
    for (const auto& ob : loader->get_traversal_obstacles()) {
        if (!ob) continue;
        const auto [s, e] = ob->root_forbidden_x(BODY_HALF_EXTENTS.x);
        // Y grows downward, so this accepts an obstacle only while the hero's root is not below
        // its bottom edge by more than the slack. If none fits, the unresolved id is recorded, and
        // the speed stays limited.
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
    // The first match wins, so group membership takes precedence over the enemy type. A null
    // collider falls through to the last case.
    const char* source = nullptr;
    if (collider && collider->in_group("traversal_obstacle"))
        source = "world_obstacle_sweep";
    else if (collider && collider->in_group("arena_plane"))
        source = "arena_plane_sweep";
    else if (collider && collider->in_group("world_boundary"))
        source = "world_bound_sweep";
    else if (dynamic_cast<const EnemyActor*>(collider))
        source = "actor_movement_body";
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
    // The wanted x is absolute, so distance lost to an obstacle in one step is part of the request
    // again in the next.
    const double dx = desired_x - position().x;
    if (std::fabs(dx) <= ROOT_MOTION_EPSILON_PX) return;
    const char* authority = "attack_timeline_root_motion";
    const Vector2 before = position();
    _telemetry.open_motion_event();
    const double bounded = _clamp_to_runtime_bounds(dx);
    // An exact comparison is enough, because the clamp returns dx unchanged when no bound shortens
    // it.
    const bool cut = bounded != dx;
    if (cut && !_telemetry.has_open_corrections())
        _telemetry.record_correction(
            _has_runtime_bounds() ? "arena_plane_sweep" : "world_bound_sweep",
            Dict{{"authority", authority}, {"legal_root_bounds_x", _legal_root_bounds()}});
    // Each stage can only narrow the one before: bounds first, then the obstacle sweep, then the
    // physical move, which is skipped when nothing is left.
    const double swept = _sweep_obstacles(bounded);
    std::optional<KinematicCollision> hit;
    if (swept != 0.0) hit = collide_move(pair(swept, 0.0));
    // A move cut by the bounds already has its reason on record, so a contact met on the shortened
    // way is not added.
    if (!cut && hit) _classify_collision(*hit, authority);
    _telemetry.close_motion_event(authority, pair(dx, 0.0), before, position());
}

// Returns the displacement actually made, which can differ from the request through contact or
// rounding. Negligible requests return zero before a telemetry event is opened.
Vector2 PlayerController::apply_environment_displacement(Vector2 requested, const std::string& authority) {
    if (double(requested.length_squared()) <= MOTION_EPSILON_SQUARED) return {};
    const Vector2 before = position();
    _telemetry.open_motion_event();
    collide_move(requested);
    const Vector2 moved = position();
    // Puts the root on whole pixels. From x = 100 a free push of 2.6 ends at 103 and is recorded
    // as a correction, since 3 was applied; a push of 0.4 ends back at 100.
    set_position({round_half_away(moved.x), round_half_away(moved.y)});
    const Vector2 applied = position() - before;
    if (applied != requested)
        _telemetry.record_correction(
            "environment_collision_or_pixel_round",
            Dict{{"authority", authority}, {"requested", requested}, {"applied", applied}});
    _raster();
    return _telemetry.close_motion_event(authority, requested, before, position());
}

// Reports the limits by precedence: runtime bounds, then active arena planes, then the stage's own
// limits.
Dict PlayerController::get_movement_telemetry() const {
    if (_has_runtime_bounds())
        return _telemetry.to_dict("legacy_test_runtime_bounds", pair(_runtime_min_x, _runtime_max_x));
    const StageLoaderBase* loader = find_stage_loader();
    if (loader && loader->are_arena_planes_active()) {
        // Planes limit the body's edges while telemetry speaks of the root, hence the inset: with
        // a half width of 22, planes at 100 and 900 give 122 and 878.
        const Vector2 planes = loader->get_arena_planes_x();
        return _telemetry.to_dict("arena_planes_inset_by_movement_body_half_width",
                                  {planes.x + BODY_HALF_EXTENTS.x, planes.y - BODY_HALF_EXTENTS.x});
    }
    return _telemetry.to_dict("world_boundary_bodies", _legal_root_bounds());
}

}  // namespace kel
