/*
 * Turns an attack's timed centre and half-extent samples into a world rectangle, and finds where
 * such a rectangle first touches a hurt rectangle between two positions. Both sample lists go
 * through the same interpolation but keep separate times, so they need not have matching points.
 * swept_contact works only on the rectangles it is given, and validate sets the sample order that
 * the interpolation relies on.
 */
#include "content/attack_shape.h"

#include <algorithm>
#include <cmath>

#include "content/validation.h"
#include "engine/core/contract.h"

namespace kel {

// In a sample, x is the time and y and z are the pair to blend. Between (0, 10, 4) and (0.2, 20,
// 8), time 0.05 gives weight 0.25 and the result (12.5, 5). Times outside the list hold the
// nearest end.
Vector2 AttackShape::_sample(const std::vector<AttackShapeSample>& samples, double elapsed) {
    if (!contract_check(!samples.empty(), "AttackShape samples required")) return {};
    const AttackShapeSample& first = samples.front();
    if (elapsed <= first.x) return {first.y, first.z};
    for (size_t i = 1; i < samples.size(); ++i) {
        const AttackShapeSample& b = samples[i];
        if (b.x >= elapsed) {
            const AttackShapeSample& a = samples[i - 1];
            const double span = double(b.x) - double(a.x);
            const double w = span > 0.0 ? (elapsed - a.x) / span : 1.0;
            return {float(a.y + (b.y - a.y) * w), float(a.z + (b.z - a.z) * w)};
        }
    }
    const AttackShapeSample& last = samples.back();
    return {last.y, last.z};
}

Vector2 AttackShape::sample_center(double elapsed) const { return _sample(center_samples, elapsed); }

Vector2 AttackShape::sample_half_extents(double elapsed) const {
    return _sample(half_extents_samples, elapsed);
}

Rect2 AttackShape::world_rect(Vector2 root, bool facing_right, double elapsed) const {
    Vector2 c = sample_center(elapsed);
    // Only the centre is mirrored, as half extents reach equally to both sides. Root (100, 50),
    // centre (20, -10) and half (8, 4) facing left give position (72, 36) and size (16, 8).
    if (!facing_right) c.x = -c.x;
    const Vector2 half = sample_half_extents(elapsed);
    return Rect2(root + c - half, half * 2.0f);
}

std::optional<ContactResult> AttackShape::swept_contact(const Rect2& previous_rect, const Rect2& current_rect,
                                                        const Rect2& hurt_rect) const {
    // The current rectangle is tried first, so an overlap there reports sample 1.0 even if the
    // path touched earlier.
    if (current_rect.overlaps(hurt_rect)) {
        ContactResult r;
        r.point = current_rect.intersection(hurt_rect).center();
        r.shape_rect = current_rect;
        r.sample = 1.0;
        return r;
    }
    // Without a previous area there is no path to sweep, and only the current rectangle counts.
    if (!previous_rect.has_area()) return std::nullopt;
    // Growth counts as travel too, so a shape that expands in place is also swept. The largest
    // single change sets the step count: 7.2 gives 8 steps, unless the cap is lower.
    const float travel = std::max({std::abs(current_rect.position.x - previous_rect.position.x),
                                   std::abs(current_rect.position.y - previous_rect.position.y),
                                   std::abs(current_rect.size.x - previous_rect.size.x),
                                   std::abs(current_rect.size.y - previous_rect.size.y)});
    // A non-finite travel (broken geometry) sweeps the longest path rather than casting NaN.
    int steps = MAX_SWEEP_STEPS;
    if (std::isfinite(travel))
        steps = int(std::clamp(std::ceil(double(travel)), 1.0, double(MAX_SWEEP_STEPS)));
    // Ascending steps make the first overlap the earliest one sampled; the third of 8 reports
    // 0.375. The previous rectangle itself, weight 0, is not tested.
    for (int step = 1; step <= steps; ++step) {
        const float weight = float(step) / float(steps);
        const Rect2 sampled = Rect2::interpolate(previous_rect, current_rect, weight);
        if (sampled.overlaps(hurt_rect)) {
            ContactResult r;
            r.point = sampled.intersection(hurt_rect).center();
            r.shape_rect = sampled;
            r.sample = weight;
            return r;
        }
    }
    return std::nullopt;
}

void AttackShape::validate() const {
    require_rule(!shape_id.empty() && !socket_id.empty() && !visual_contact_landmark.empty(),
                 "AttackShape shape_id, socket_id and visual_contact_landmark required");
    require_rule(!center_samples.empty() && !half_extents_samples.empty(),
                 "AttackShape center and half extents samples required");
    // A loaded sample that was not [time, a, b] numbers carries NaN and must never be sampled.
    auto finite = [](const AttackShapeSample& s) {
        return std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z);
    };
    require_rule(std::all_of(center_samples.begin(), center_samples.end(), finite) &&
                     std::all_of(half_extents_samples.begin(), half_extents_samples.end(), finite),
                 "AttackShape samples must be three finite numbers");
    // The first time may be later than 0, since _sample holds the first pair until then.
    for (size_t i = 0; i < center_samples.size(); ++i) {
        const float t = center_samples[i].x;
        require_rule(t >= 0.0f && (i == 0 || t > center_samples[i - 1].x),
                     "AttackShape sample times must strictly increase");
    }
    for (size_t i = 0; i < half_extents_samples.size(); ++i) {
        const AttackShapeSample& s = half_extents_samples[i];
        require_rule(s.x >= 0.0f && (i == 0 || s.x > half_extents_samples[i - 1].x),
                     "AttackShape sample times must strictly increase");
        // A zero or negative half extent would give world_rect a rectangle without area.
        require_rule(s.y > 0.0f && s.z > 0.0f, "AttackShape half extents must be positive");
    }
}

}  // namespace kel
