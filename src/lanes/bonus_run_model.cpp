/*
 * Simulates one run along a validated course. setup checks and stores the course and restart
 * zeroes the run; after that step_lane only changes the target lane, while advance moves the
 * rider, collects tokens and ends the run. The set of taken ids, the points and the tier counts
 * change together in advance, and the remaining methods read that state. Once the run is
 * completed, step_lane and advance change nothing until a restart.
 */
#include "lanes/bonus_run_model.h"

#include <algorithm>
#include <cmath>

#include "engine/core/contract.h"
#include "engine/math/math_util.h"

namespace kel {

BonusRunModel::BonusRunModel(std::shared_ptr<const BonusCourseDefinition> course, int start_lane_index) {
    setup(std::move(course), start_lane_index);
}

void BonusRunModel::setup(std::shared_ptr<const BonusCourseDefinition> course, int start_lane_index) {
    if (!contract_check(course != nullptr, "BonusRunModel requires a course definition")) return;
    // Validated before it is stored, because advance divides by speed and lane_change_seconds and
    // relies on the token order without checking them again.
    course->validate();
    _course = std::move(course);
    restart(start_lane_index);
}

// Both checks come before the first assignment, so a refused restart leaves the current run
// untouched. Position and target start in the same lane, so the rider begins at rest.
void BonusRunModel::restart(int start_lane_index) {
    if (!contract_check(_course != nullptr, "BonusRunModel must be set up before restart")) return;
    if (!contract_check(start_lane_index >= 0 && start_lane_index < BonusCourseDefinition::LANE_COUNT,
                        "start_lane_index must be 0, 1, or 2"))
        return;
    _distance = 0.0;
    _elapsed = 0.0;
    _lane_position = start_lane_index;
    _target_lane = start_lane_index;
    _points = 0;
    _tokens_collected = 0;
    _completed = false;
    _taken.clear();
    _tier_counts = {};
}

// Counting from the target, not the current position, lets quick steps add up: two DOWN steps from
// lane 0 aim at lane 2 before the rider has reached lane 1. A step past the outer lanes is
// refused.
bool BonusRunModel::step_lane(int direction) {
    if ((direction != UP && direction != DOWN) || _completed || !_course) return false;
    const int next = _target_lane + direction;
    if (next < 0 || next >= BonusCourseDefinition::LANE_COUNT) return false;
    _target_lane = next;
    return true;
}

BonusRunModel::TokenList BonusRunModel::advance(double delta_seconds) {
    TokenList taken;
    if (!contract_check(_course != nullptr, "BonusRunModel must be set up before advance")) return taken;
    if (!contract_check(std::isfinite(delta_seconds) && delta_seconds >= 0.0,
                        "delta_seconds must be finite and nonnegative"))
        return taken;
    if (_completed || delta_seconds == 0.0) return taken;

    const BonusCourseDefinition& c = *_course;
    const double start_distance = _distance;
    const double start_lane = _lane_position;
    // Travel stops at the course end and only the time really used is counted. At 8910 of 9000
    // with speed 900, a step of 0.2 s travels 90, not 180, and adds 0.1 s, so the final time does
    // not depend on the length of the last frame.
    const double travel = std::min(c.speed * delta_seconds, std::max(c.course_length - _distance, 0.0));
    const double consumed = travel / c.speed;
    const double lane_speed = 1.0 / c.lane_change_seconds;
    const double target = _target_lane;

    _distance += travel;
    _elapsed += consumed;
    _lane_position = move_toward(start_lane, target, lane_speed * consumed);

    // weight below divides by travel, so a step with next to no movement is left out.
    if (travel > DISTANCE_MARGIN) {
        const double end_distance = start_distance + travel;
        for (const auto& token : c.tokens) {
            if (!token || _taken.count(token->token_id)) continue;
            // A step covers the distances above its start and up to its end, both shifted by the
            // margin. The next step begins where this one ends, so a token on the border is judged
            // once, and one missed for its lane is not tried again.
            if (!(token->distance > start_distance + DISTANCE_MARGIN)) continue;
            // Stopping here is right only because validation requires nondecreasing distances.
            // Empty entries were skipped above.
            if (token->distance > end_distance + DISTANCE_MARGIN) break;
            // The share of the step done when the token is crossed, clamped because the margin
            // admits a token slightly past the end. With speed 900, 0.18 s per lane and a 0.1 s
            // step from 0, a token at 45 has weight 0.5. A rider going from lane 1 to 2 is then at
            // about 1.28, so with tolerance 0.32 a lane 1 token is taken and a lane 2 token is
            // missed.
            const double weight = std::clamp((token->distance - start_distance) / travel, 0.0, 1.0);
            const double lane_at_crossing = move_toward(start_lane, target, lane_speed * consumed * weight);
            if (std::fabs(lane_at_crossing - token->lane_index) > c.token_lane_tolerance) continue;
            _taken.insert(token->token_id);
            ++_tokens_collected;
            _points += token->point_value;
            if (auto tier = BonusTokenDefinition::tier_index(token->prize_tier)) ++_tier_counts[*tier];
            taken.push_back(token);
        }
    }
    if (_distance >= c.course_length - DISTANCE_MARGIN) {
        // Snaps to the exact length, so rounding cannot leave a completed run just short of the
        // end.
        _distance = c.course_length;
        _completed = true;
    }
    return taken;
}

double BonusRunModel::current_lane_y() const {
    if (!contract_check(_course != nullptr, "BonusRunModel must be set up before reading lane state")) return 0.0;
    return _course->lane_y_at(_lane_position);
}

double BonusRunModel::target_lane_y() const {
    if (!contract_check(_course != nullptr, "BonusRunModel must be set up before reading lane state")) return 0.0;
    return _course->lane_y(_target_lane);
}

// Walks the course instead of _taken, which is sorted by id, so the answer is in course order.
std::vector<std::string> BonusRunModel::collected_token_ids() const {
    std::vector<std::string> ids;
    if (!_course) return ids;
    for (const auto& token : _course->tokens) {
        if (token && _taken.count(token->token_id)) ids.push_back(token->token_id);
    }
    return ids;
}

int BonusRunModel::prize_count(const std::string& prize_tier) const {
    const auto tier = BonusTokenDefinition::tier_index(prize_tier);
    if (!contract_check(tier.has_value(), "unknown bonus prize tier")) return 0;
    return _tier_counts[*tier];
}

// Answers 0.0 before setup, and the length test keeps the division from a zero or NaN length.
double BonusRunModel::completion_fraction() const {
    if (!_course || !(_course->course_length > 0.0)) return 0.0;
    return std::clamp(_distance / _course->course_length, 0.0, 1.0);
}

// Can be called before setup: the course is tested here first, so the lane height methods do not
// raise their contract failures. The id is then empty and both heights are 0.0.
Dict BonusRunModel::snapshot() const {
    Dict prize_counts;
    // _tier_counts is indexed by tier_index in advance and by position in PRIZE_TIERS here, so
    // both must keep the same tier order.
    for (size_t i = 0; i < BonusTokenDefinition::PRIZE_TIERS.size(); ++i)
        prize_counts.set(BonusTokenDefinition::PRIZE_TIERS[i], Value(_tier_counts[i]));
    return Dict{
        {"course_id", Value(_course ? _course->course_id : std::string())},
        {"distance", Value(_distance)},
        {"elapsed", Value(_elapsed)},
        {"current_lane_position", Value(_lane_position)},
        {"current_lane_y", Value(_course ? current_lane_y() : 0.0)},
        {"target_lane_y", Value(_course ? target_lane_y() : 0.0)},
        {"target_lane_index", Value(_target_lane)},
        {"tokens_collected", Value(_tokens_collected)},
        {"prize_counts", Value(std::move(prize_counts))},
        {"points", Value(_points)},
        {"completed", Value(_completed)},
    };
}

}  // namespace kel
