/*
 * Answers what an attack is doing at a given elapsed time: its phase, open hit window, root
 * distance and animation frame. The queries are const and keep nothing between calls, so equal
 * times give equal answers. They walk curves and phase ends in ascending order, which validate
 * establishes, so a definition should pass it before it is queried. The frame query still checks
 * its frame count and result itself, because the runtime animation is known only at the call.
 */
#include "content/attack_definition.h"

#include <cmath>

#include "content/validation.h"
#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/core/strf.h"
#include "engine/math/math_util.h"

namespace kel {

namespace {
// Curve times must step forward by more than this, so two points never share an instant.
constexpr double CURVE_TIME_STEP = 0.000001;
// Curve points may sit this far past the attack's end (authoring rounding).
constexpr double CURVE_END_SLACK = 0.0001;
}  // namespace

// Ends are tested in time order and each is exclusive. With startup end 0.1, active end and
// follow-through end 0.2 and total 0.5, time 0.1 is active, 0.2 is already recovery and 0.5 is
// complete. A negative time counts as startup.
std::string_view AttackDefinition::phase_at(double elapsed) const {
    if (elapsed < startup_end_seconds) return PHASE_STARTUP;
    if (elapsed < active_end_seconds) return PHASE_ACTIVE;
    if (follow_through_end_seconds > active_end_seconds && elapsed < follow_through_end_seconds)
        return PHASE_FOLLOW_THROUGH;
    if (elapsed < total_seconds) return PHASE_RECOVERY;
    return PHASE_COMPLETE;
}

// Where windows overlap, the list order decides, so reordering active_windows can change which one
// is returned. Null entries are passed over here, though validate rejects them.
const AttackWindow* AttackDefinition::active_window_at(double elapsed) const {
    for (const auto& window : active_windows) {
        if (window && window->contains(elapsed)) return window.get();
    }
    return nullptr;
}

// Holds the first distance before the curve begins and the last one after it ends. Between points
// it is linear: with (0, 0) and (0.2, 10), time 0.1 gives weight 0.5 and distance 5.
double AttackDefinition::sample_root_distance(double elapsed) const {
    if (root_motion_curve.empty()) return 0.0;
    const Vector2& first = root_motion_curve.front();
    if (elapsed <= first.x) return first.y;
    for (size_t i = 1; i < root_motion_curve.size(); ++i) {
        const Vector2& b = root_motion_curve[i];
        if (elapsed <= b.x) {
            const Vector2& a = root_motion_curve[i - 1];
            const double span = double(b.x) - double(a.x);
            // Two points at the same time would divide by zero, so the later point is taken
            // outright.
            const double w = span > 0.0 ? (elapsed - a.x) / span : 1.0;
            return lerp(a.y, b.y, w);
        }
    }
    return root_motion_curve.back().y;
}

std::string AttackDefinition::preferred_animation() const {
    return animation_names.empty() ? attack_id : animation_names.front();
}

// Works in two ways: without a frame curve it counts frames at animation_fps and loops, and with
// one it holds each authored frame until the next point. The count is checked first because the
// loop takes a remainder by it.
int AttackDefinition::animation_frame_at(double elapsed, int frame_count) const {
    if (!contract_check(frame_count > 0, "Attack animation requires at least one frame")) return -1;
    if (animation_frame_curve.empty()) {
        const std::optional<int64_t> step = checked_trunc_to_int64(std::floor(elapsed * animation_fps));
        if (!contract_check(step.has_value(), "Attack animation frame rate must give a finite frame"))
            return -1;
        // Start frame 2 at 10 fps and time 0.35 gives 2 + 3 = 5, which on a 4-frame animation
        // wraps to frame 1.
        return int(posmod(int64_t(animation_start_frame) + *step, frame_count));
    }
    // Curve indices are authored for one exact frame count, so another count yields -1 instead of
    // a wrapped or clamped frame.
    if (!assert_animation_frame_count(frame_count)) return -1;
    // Starting from the first point means a time before the curve begins still shows that point's
    // frame.
    std::optional<int64_t> selected = checked_trunc_to_int64(animation_frame_curve.front().y);
    for (const Vector2& point : animation_frame_curve) {
        // Stopping at the first later point needs ascending times. With frames 0, 1 and 2 at 0,
        // 0.1 and 0.2, time 0.15 keeps frame 1.
        if (point.x > elapsed + FRAME_TIME_EPSILON) break;
        selected = checked_trunc_to_int64(point.y);
    }
    if (!selected || *selected < 0 || *selected >= frame_count) {
        log_error("Authored attack frame is outside the runtime animation");
        return -1;
    }
    return int(*selected);
}

// Without a curve any count fits here, since animation_frame_at wraps its frames in that case.
bool AttackDefinition::assert_animation_frame_count(int frame_count) const {
    if (animation_frame_curve.empty()) return true;
    if (!contract_check(authored_animation_frame_count > 0,
                        "Authored animation frame curve requires authored_animation_frame_count"))
        return false;
    return contract_check(frame_count == authored_animation_frame_count,
                          "Runtime attack frame count does not match authored_animation_frame_count");
}

// Times are floats widened to double before the step is added, so the tiny margin is not lost in
// float rounding. After a point at 0.1, one at 0.1000005 is rejected. A NaN time fails the
// comparisons too.
void AttackDefinition::_validate_root_curve_times() const {
    for (size_t i = 0; i < root_motion_curve.size(); ++i) {
        const double t = root_motion_curve[i].x;
        const bool after_previous = i == 0 || t > double(root_motion_curve[i - 1].x) + CURVE_TIME_STEP;
        require_rule(t >= 0.0 && after_previous && t <= total_seconds + CURVE_END_SLACK,
                     strf("AttackDefinition '%s' root_motion_curve times must increase inside the attack",
                          attack_id.c_str()));
    }
}

// The order of the rules matters: emptiness and null tests stand before the lines that read the
// last curve point or call through a pointer.
void AttackDefinition::validate() const {
    const char* id = attack_id.c_str();
    require_rule(!attack_id.empty() && total_seconds > 0.0,
                 strf("AttackDefinition '%s' requires an attack_id and a positive total_seconds", id));
    require_rule(startup_end_seconds >= 0.0 && active_end_seconds >= startup_end_seconds &&
                     active_end_seconds <= total_seconds,
                 strf("AttackDefinition '%s' startup and active ends must be ordered inside the attack", id));
    require_rule(
        follow_through_end_seconds >= active_end_seconds && follow_through_end_seconds <= total_seconds,
        strf("AttackDefinition '%s' follow-through end must lie between the active end and the total", id));
    require_rule(
        facing_lock_until_seconds >= active_end_seconds && facing_lock_until_seconds <= total_seconds,
        strf("AttackDefinition '%s' facing lock must end between the active end and the total", id));
    // Enemy attacks skip this rule, so they can leave buffer_open_seconds at its default of 0.
    if (input_kind != INPUT_KIND_ENEMY) {
        require_rule(buffer_open_seconds >= active_end_seconds && buffer_open_seconds <= total_seconds,
                     strf("AttackDefinition '%s' buffer must open between the active end and the total", id));
    }
    require_rule(
        interrupt_priority > 0 && hit_stop_seconds >= 0.0,
        strf("AttackDefinition '%s' needs a positive interrupt_priority and a non-negative hit stop", id));
    require_rule(!animation_names.empty(), strf("AttackDefinition '%s' requires animation_names", id));
    // The count is settled before the loop, which measures every frame index against it.
    if (!animation_frame_curve.empty()) {
        require_rule(authored_animation_frame_count > 0,
                     "Authored animation frame curve requires authored_animation_frame_count");
    }
    for (size_t i = 0; i < animation_frame_curve.size(); ++i) {
        const Vector2& p = animation_frame_curve[i];
        const bool after_previous =
            i == 0 || double(p.x) > double(animation_frame_curve[i - 1].x) + CURVE_TIME_STEP;
        require_rule(
            p.x >= 0.0f && after_previous && p.x <= total_seconds + CURVE_END_SLACK,
            strf("AttackDefinition '%s' animation_frame_curve times must increase inside the attack", id));
        // A count of 4 admits frames 0 to 3. Whole numbers matter because animation_frame_at
        // truncates the value.
        require_rule(
            p.y >= 0.0f && p.y < float(authored_animation_frame_count) && approx_equal(p.y, std::floor(p.y)),
            "Animation frame indices must be integers inside authored_animation_frame_count");
    }
    require_rule(!root_motion_curve.empty(), strf("AttackDefinition '%s' requires a root_motion_curve", id));
    _validate_root_curve_times();
    // sample_root_distance holds the last point's distance once the curve is over, so this makes
    // every finished attack rest at forward_displacement.
    require_rule(approx_equal(root_motion_curve.back().y, forward_displacement),
                 strf("AttackDefinition '%s' root motion must end at forward_displacement", id));
    require_rule(!whiff_confirms, "Whiffs cannot authorize hit confirmation");
    require_rule(contact_policy != nullptr, "AttackDefinition contact_policy required");
    contact_policy->validate();
    require_rule(!active_windows.empty(), strf("AttackDefinition '%s' requires active_windows", id));
    for (const auto& window : active_windows) {
        require_rule(window != nullptr, strf("AttackDefinition '%s' active_windows cannot contain null", id));
        window->validate(total_seconds);
        // Keeps windows within the phase that phase_at calls active. With startup ending at 0.1
        // and active at 0.2, a window from 0.15 to 0.25 is refused.
        require_rule(
            window->start_seconds >= startup_end_seconds && window->end_seconds <= active_end_seconds,
            strf("AttackDefinition '%s' window '%s' must lie inside the active phase", id,
                 window->window_id.c_str()));
    }
    // Values a loaded file could carry that the frame selection must never use.
    require_rule(std::isfinite(animation_fps) && animation_fps > 0.0,
                 strf("AttackDefinition '%s' animation_fps must be a positive number", id));
    // There is no upper bound here because the runtime frame count is unknown; animation_frame_at
    // wraps a start of 6 on 4 frames to 2.
    require_rule(animation_start_frame >= 0,
                 strf("AttackDefinition '%s' animation_start_frame cannot be negative", id));
}

}  // namespace kel
