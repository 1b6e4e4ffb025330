/*
 * Runs time through a course as a chain of exact instants. advance cuts its delta at the next row,
 * at the finish and at the end of a stall, moves the rider to that instant, then settles the row
 * there before spending what is left. Travel and stall use separate helpers, because different
 * clocks run in each. Two forward-only cursors and three id sets record which rows are still
 * ahead, and only restart rewinds them. A course must be set up first, and once a run has
 * completed or failed, further input and time have no effect until restart.
 */
#include "lanes/lane_gauntlet_run_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/contract.h"
#include "engine/core/tick_time.h"
#include "engine/math/math_util.h"
#include "lanes/lane_rules.h"

namespace kel {

namespace {
// Stands for no pending row; the minimum with the course length then makes the finish the next
// target.
constexpr double INF = std::numeric_limits<double>::infinity();
// Caps the streak multiplier: with clear_points 10, successive clears pay 10, 20, 30, 40 and then
// 40 again.
constexpr int MAX_CLEAR_FACTOR = 4;
}  // namespace

Dict HazardOutcomeRecord::to_dict() const {
    // The cast shares ownership, so the dictionary keeps the hazard definition alive for as long
    // as it holds the value.
    return Dict{{"hazard", Value(std::static_pointer_cast<const Resource>(hazard))},
                {"hazard_id", Value(hazard_id)},
                {"encounter_id", Value(encounter_id)},
                {"kind", Value(kind)},
                {"outcome", Value(outcome)},
                {"awarded_points", Value(awarded_points)},
                {"integrity", Value(integrity)},
                {"clear_streak", Value(clear_streak)},
                {"run_points", Value(run_points)}};
}

Dict WardenEventRecord::to_dict() const {
    return Dict{{"event", Value(event)},           {"event_time", Value(event_time)},
                {"projectile_id", Value(projectile_id)}, {"owner", Value(owner)},
                {"lane_index", Value(lane_index)}, {"outcome", Value(outcome)},
                {"boss_health", Value(boss_health)}, {"integrity", Value(integrity)},
                {"points", Value(points)}};
}

LaneGauntletRunModel::LaneGauntletRunModel(std::shared_ptr<const LaneGauntletCourseDefinition> course,
                                           int start_lane_index) {
    // setup ends in the virtual restart, but during construction that call reaches this class's
    // restart and not an override, so a derived class must prepare its own state.
    setup(std::move(course), start_lane_index);
}

// A null course leaves the current course and run untouched. Validation comes before the course is
// kept because the later arithmetic divides by its speed, lane change time and jump duration.
void LaneGauntletRunModel::setup(std::shared_ptr<const LaneGauntletCourseDefinition> course, int start_lane_index) {
    if (!contract_check(course != nullptr, "LaneGauntletRunModel requires a course")) return;
    course->validate();
    _course = std::move(course);
    restart(start_lane_index);
}

// Both checks come before the first write, so a refused restart leaves the run as it was. A field
// added to the run state must be reset here too, or it carries over into the next run.
void LaneGauntletRunModel::restart(int start_lane_index) {
    if (!contract_check(_course != nullptr, "LaneGauntletRunModel.restart: no course")) return;
    if (!contract_check(start_lane_index >= 0 && start_lane_index < LaneGauntletCourseDefinition::LANE_COUNT,
                        "LaneGauntletRunModel.restart: start lane outside 0..2"))
        return;
    _distance = 0.0;
    _elapsed = 0.0;
    _current_lane_position = start_lane_index;
    _target_lane_index = start_lane_index;
    _points = 0;
    _tokens_collected = 0;
    _integrity = _course->max_integrity;
    _completed = false;
    _failed = false;
    _hazards_hit = 0;
    _hazards_cleared = 0;
    _risk_clear_points = 0;
    _clear_streak = 0;
    _maximum_clear_streak = 0;
    _recovery_remaining = 0.0;
    _invulnerability_remaining = 0.0;
    _jump_height = 0.0;
    _jumping = false;
    _jump_elapsed = 0.0;
    _jump_cooldown_remaining = 0.0;
    _jump_buffer_remaining = 0.0;
    _collected_token_ids.clear();
    _resolved_encounter_ids.clear();
    _passed_token_ids.clear();
    _prize_counts = {};
    // The cursors only move forward, so without this reset a second run would start beyond the
    // rows the first one had passed.
    _token_cursor = 0;
    _hazard_cursor = 0;
}

// Steps from the target lane and not from the rider's present position, so two quick calls can
// lead from lane 0 to lane 2 while the first change is still under way. A jump does not block it,
// but a stall does. A step past an outer lane is clamped back to the same target and answers
// false.
bool LaneGauntletRunModel::step_lane(int direction) {
    if (direction != UP && direction != DOWN) return false;
    if (!_course || _completed || _failed || is_recovering()) return false;
    const int next = std::clamp(_target_lane_index + direction, 0, LaneGauntletCourseDefinition::LANE_COUNT - 1);
    if (next == _target_lane_index) return false;
    _target_lane_index = next;
    return true;
}

// Starts a jump or remembers the request in _jump_buffer_remaining, which _advance_jump turns into
// a jump when the cooldown ends. A request made too early in a stall or a flight is dropped.
bool LaneGauntletRunModel::request_jump() {
    if (!_course || _completed || _failed) return false;
    if (is_recovering()) {
        // Cooldown also runs during a stall, so the two waits overlap and the longer one decides:
        // 0.10 s of stall with 0.05 s of cooldown is a wait of 0.10 s, which is within the 0.12 s
        // buffer.
        const double wait = std::max(_recovery_remaining, _jump_cooldown_remaining);
        if (wait <= JUMP_INPUT_BUFFER_SECONDS) _jump_buffer_remaining = wait;
        return false;
    }
    if (_jumping) {
        // The remembered time has to outlast the landing cooldown as well as the flight. With 0.10
        // s left in the air and a landing buffer of 0.12 s it becomes 0.22 s.
        const double to_landing = std::max(_course->jump_duration - _jump_elapsed, 0.0);
        if (to_landing <= JUMP_INPUT_BUFFER_SECONDS)
            _jump_buffer_remaining = to_landing + _course->jump_landing_buffer;
        return false;
    }
    if (time_remains(_jump_cooldown_remaining)) {
        _jump_buffer_remaining = _jump_cooldown_remaining;
        return false;
    }
    _start_jump();
    return true;
}

void LaneGauntletRunModel::_start_jump() {
    _jumping = true;
    _jump_elapsed = 0.0;
    _jump_height = 0.0;
}

// Motion is linear, one lane per lane_change_seconds: at 0.18 s, a slice of 0.09 s moves the rider
// half a lane. Equal total time therefore gives the same position however it is sliced, apart from
// rounding.
void LaneGauntletRunModel::_move_lane(double s) {
    _current_lane_position =
        move_toward(_current_lane_position, double(_target_lane_index), s / _course->lane_change_seconds);
}

// Spends s in order on the flight, the landing cooldown and a remembered jump, so one long slice
// gives the same phases as several short ones.
void LaneGauntletRunModel::_advance_jump(double s) {
    const LaneGauntletCourseDefinition& c = *_course;
    if (_jumping) {
        // Takes only the time the flight still needs; the rest of s goes to the cooldown below.
        const double used = std::clamp(c.jump_duration - _jump_elapsed, 0.0, s);
        _jump_elapsed += used;
        s -= used;
        if (time_reached(_jump_elapsed, c.jump_duration)) {
            _jumping = false;
            _jump_elapsed = 0.0;
            _jump_height = 0.0;
            _jump_cooldown_remaining = c.jump_landing_buffer;
        } else {
            const double p = std::clamp(_jump_elapsed / c.jump_duration, 0.0, 1.0);
            // A parabola that is zero at both ends and peaks halfway: with a peak of 78, p = 0.25
            // gives 58.5 and p = 0.5 gives 78. The return leaves the jump buffer uncounted while
            // in the air.
            _jump_height = 4.0 * c.jump_peak_height * p * (1.0 - p);
            return;
        }
    }
    if (!(s > 0.0)) return;
    // Keeps the cooldown from before the subtraction, since both the test for a remembered jump
    // and the leftover time are measured from it.
    const double cooldown = _jump_cooldown_remaining;
    _jump_cooldown_remaining = std::max(cooldown - s, 0.0);
    // The remembered jump needs a slice that reaches the end of the cooldown and a buffer that
    // lasts until then. It starts at that instant, and the leftover time is flown at once: with s
    // = 0.05 and a cooldown of 0.02, the new jump is already 0.03 s old. Clearing the buffer first
    // keeps the recursive call from starting another jump.
    if (time_remains(_jump_buffer_remaining) && time_reached(s, cooldown) &&
        time_reached(_jump_buffer_remaining, cooldown)) {
        _jump_buffer_remaining = 0.0;
        _start_jump();
        const double rest = s - cooldown;
        if (time_remains(rest)) _advance_jump(rest);
        return;
    }
    _jump_buffer_remaining = std::max(_jump_buffer_remaining - s, 0.0);
}

// Lane motion and the invulnerability countdown do not run here, so the rider leaves a stall with
// its full invulnerability still ahead. The jump buffer is not reduced either, so a jump requested
// late in the stall is still remembered when it ends.
double LaneGauntletRunModel::_spend_stall(double s) {
    const double spent = std::min(s, _recovery_remaining);
    _elapsed += spent;
    _recovery_remaining = std::max(_recovery_remaining - spent, 0.0);
    _jump_cooldown_remaining = std::max(_jump_cooldown_remaining - spent, 0.0);
    return spent;
}

int LaneGauntletRunModel::_pass_limit() const {
    // A pass ends a stall, reaches a row or the finish, or spends the rest of the step; each row
    // can need a pass to reach it and one for the stall of its hit.
    return 2 * int(_course->tokens.size() + _course->hazards.size()) + 8;
}

double LaneGauntletRunModel::_next_row_distance() {
    const auto& tokens = _course->tokens;
    const auto& hazards = _course->hazards;
    // The margin puts a row the rider already stands on behind it; otherwise advance would keep
    // arriving at the same row.
    const double reached = _distance + _EPSILON;
    while (_token_cursor < tokens.size()) {
        const auto& t = tokens[_token_cursor];
        // Distance alone is not enough: a prize slightly beyond its row's distance may already
        // have been settled with that row, and the id sets keep it from being met twice.
        if (t && t->distance > reached && !_collected_token_ids.count(t->token_id) &&
            !_passed_token_ids.count(t->token_id))
            break;
        ++_token_cursor;
    }
    while (_hazard_cursor < hazards.size()) {
        const auto& h = hazards[_hazard_cursor];
        if (h && h->distance > reached && !_resolved_encounter_ids.count(h->encounter_id)) break;
        ++_hazard_cursor;
    }
    // Each loop stops only at a non-null entry or at the end of its list, so the cursor can be
    // dereferenced here once it is within range.
    const double token_at = _token_cursor < tokens.size() ? tokens[_token_cursor]->distance : INF;
    const double hazard_at = _hazard_cursor < hazards.size() ? hazards[_hazard_cursor]->distance : INF;
    return std::min(token_at, hazard_at);
}

void LaneGauntletRunModel::_spend_moving(double s) {
    _elapsed += s;
    _move_lane(s);
    _invulnerability_remaining = std::max(_invulnerability_remaining - s, 0.0);
    _advance_jump(s);
}

// Position and clocks advance by the same t, so when _arrive settles a row, the lane position and
// jump height belong to that instant.
void LaneGauntletRunModel::_travel(double t) {
    _distance = std::min(_distance + _course->speed * t, _course->course_length);
    _spend_moving(t);
}

GauntletStepResult LaneGauntletRunModel::advance(double delta_seconds) {
    GauntletStepResult result;
    if (!contract_check(_course != nullptr, "LaneGauntletRunModel must be set up before advance")) return result;
    if (!contract_check(std::isfinite(delta_seconds) && delta_seconds >= 0.0,
                        "LaneGauntletRunModel.advance: delta_seconds must be finite and nonnegative"))
        return result;
    // A run that has already ended answers with an empty result whose flags are false, so
    // completed or failed is reported by the advance in which the run ends.
    if (delta_seconds == 0.0 || _completed || _failed) return result;

    const LaneGauntletCourseDefinition& c = *_course;
    double remaining = delta_seconds;
    const int limit = _pass_limit();
    for (int passes = 0; time_remains(remaining) && !_completed && !_failed; ++passes) {
        if (!contract_check(passes < limit, "LaneGauntletRunModel.advance ran more passes than its rows need")) break;
        // A hit on a row sets the stall, and the next pass spends it from the same delta. For
        // example, with a delta of 1.0 s, a hit after 0.5 s and a stall of 0.2 s, 0.3 s of travel
        // is left.
        if (is_recovering()) {
            remaining -= _spend_stall(remaining);
            continue;
        }
        const double row = _next_row_distance();
        const double target = std::min(row, c.course_length);
        // Both flags are true when a row lies exactly at the course length; _arrive then settles
        // the row before the finish.
        const bool row_there = row <= target;
        const bool finish_there = c.course_length <= target;
        const double time_to_target = (target - _distance) / c.speed;
        // The target is too near to be worth any travel time, so the rider is placed on it without
        // reducing remaining. The loop still progresses, because the next search starts beyond
        // this distance.
        if (time_spent(time_to_target)) {
            _arrive(target, row_there, finish_there, result);
            continue;
        }
        const double t = std::min(remaining, time_to_target);
        _travel(t);
        remaining -= t;
        if (time_reached(t, time_to_target)) _arrive(target, row_there, finish_there, result);
    }
    result.completed = _completed;
    result.failed = _failed;
    return result;
}

void LaneGauntletRunModel::_arrive(double target, bool row_there, bool finish_there, GauntletStepResult& result) {
    // Snaps away the rounding of the travelled distance. This must come before the row is settled,
    // since _can_clear measures the landing point from _distance.
    _distance = target;
    if (row_there) _resolve_row(target, result);
    // A hit that takes the last integrity on a row at the finish fails the run, so completed and
    // failed are never both set here.
    if (finish_there && !_failed) {
        _distance = _course->course_length;
        _completed = true;
    }
}

// Judges the jump as it stands at the row: the rider must be airborne and high enough. A root
// barrier asks nothing more, a pit gap must also be flown over to its far edge, and any other kind
// cannot be cleared by jumping.
bool LaneGauntletRunModel::_can_clear(const LaneRunHazardDefinition& h) const {
    if (!_jumping || !(_jump_height >= h.required_jump_height)) return false;
    if (h.kind == LaneRunHazardDefinition::ROOT_BARRIER) return true;
    if (h.kind == LaneRunHazardDefinition::PIT_GAP) {
        // Projects the landing point from the flight time left: at speed 960 with 0.40 s left, the
        // rider lands 384 units on and clears a pit of up to that extent.
        const double landing = _distance + _course->speed * std::max(_course->jump_duration - _jump_elapsed, 0.0);
        return landing >= h.distance + h.longitudinal_extent - _EPSILON;
    }
    return false;
}

void LaneGauntletRunModel::_resolve_row(double row_distance, GauntletStepResult& result) {
    const LaneGauntletCourseDefinition& c = *_course;
    // The row's hazards: unresolved, at approximately the row's distance (each by its own distance).
    std::vector<std::shared_ptr<const LaneRunHazardDefinition>> row;
    // Starting at the cursor skips entries already behind the rider, and distance order allows the
    // loop to stop at the first hazard clearly beyond the row.
    for (size_t i = _hazard_cursor; i < c.hazards.size(); ++i) {
        const auto& h = c.hazards[i];
        if (!h) continue;
        if (lanes::approx_equal_by_first(h->distance, row_distance)) {
            if (!_resolved_encounter_ids.count(h->encounter_id)) row.push_back(h);
        } else if (h->distance > row_distance) {
            break;
        }
    }

    bool hit = false;
    if (!row.empty()) {
        // The first met hazard the rider cannot clear decides; when it can clear all it meets, the
        // first met one does.
        std::shared_ptr<const LaneRunHazardDefinition> decider;
        bool decider_clearable = false;
        for (const auto& h : row) {
            // A rider between lanes can meet hazards in both: at position 0.5 with a tolerance of
            // 0.54, lanes 0 and 1 both count. With a prize tolerance of 0.34, the same position
            // reaches a prize in neither.
            if (std::fabs(_current_lane_position - h->lane_index) > c.hazard_lane_tolerance) continue;
            const bool clearable = _can_clear(*h);
            if (!clearable) {
                decider = h;
                decider_clearable = false;
                break;
            }
            if (!decider) {
                decider = h;
                decider_clearable = true;
            }
        }
        if (decider) {
            HazardOutcomeRecord record;
            record.hazard = decider;
            record.hazard_id = decider->hazard_id;
            record.encounter_id = decider->encounter_id;
            record.kind = decider->kind;
            // Tested before the clear, so while invulnerable even a good jump pays nothing; the
            // streak neither grows nor breaks.
            if (time_remains(_invulnerability_remaining)) {
                record.outcome = HazardOutcomeRecord::GUARDED;
            } else if (decider_clearable) {
                record.outcome = HazardOutcomeRecord::CLEARED;
                ++_hazards_cleared;
                ++_clear_streak;
                _maximum_clear_streak = std::max(_maximum_clear_streak, _clear_streak);
                record.awarded_points = decider->clear_points * std::min(_clear_streak, MAX_CLEAR_FACTOR);
                _points += record.awarded_points;
                _risk_clear_points += record.awarded_points;
            } else {
                record.outcome = HazardOutcomeRecord::HIT;
                hit = true;
                ++_hazards_hit;
                _clear_streak = 0;
                _integrity = std::max(_integrity - decider->damage, 0);
                _invulnerability_remaining = c.invulnerability_seconds;
                _recovery_remaining = decider->recovery_seconds();
                // The hit ends the jump in mid-air and forgets any remembered request, so only a
                // request made during the stall can lead to a jump after it. The landing cooldown
                // starts in full and runs down alongside the stall.
                _jumping = false;
                _jump_elapsed = 0.0;
                _jump_height = 0.0;
                _jump_cooldown_remaining = c.jump_landing_buffer;
                _jump_buffer_remaining = 0.0;
                if (_integrity == 0) {
                    _failed = true;
                    // A failed run has no stall to serve, so is_recovering answers false once the
                    // run is over.
                    _recovery_remaining = 0.0;
                }
            }
            // Taken after the outcome is applied but before the row's prizes, so run_points leaves
            // out prizes collected at the same distance.
            record.integrity = _integrity;
            record.clear_streak = _clear_streak;
            record.run_points = _points;
            result.hazards.push_back(std::move(record));
        }
        // Every encounter of the row is resolved, so none of its hazards can be met again.
        for (const auto& h : row) _resolved_encounter_ids.insert(h->encounter_id);
    }

    for (size_t i = _token_cursor; i < c.tokens.size(); ++i) {
        const auto& t = c.tokens[i];
        if (!t || _collected_token_ids.count(t->token_id) || _passed_token_ids.count(t->token_id)) continue;
        if (!lanes::approx_equal_by_first(t->distance, row_distance)) {
            if (t->distance > row_distance) break;
            continue;
        }
        // A hit forfeits the row's prizes in every lane. Marking them as passed keeps one slightly
        // beyond the row's distance from being collected afterwards.
        if (hit) {
            _passed_token_ids.insert(t->token_id);
            continue;
        }
        if (std::fabs(_current_lane_position - t->lane_index) > c.token_lane_tolerance) continue;
        _collected_token_ids.insert(t->token_id);
        ++_tokens_collected;
        _points += t->point_value;
        // A prize with an unrecognised tier still counts as collected and pays its points, but
        // adds to no tier count.
        if (auto tier = BonusTokenDefinition::tier_index(t->prize_tier)) ++_prize_counts[*tier];
        result.tokens.push_back(t);
    }
}

double LaneGauntletRunModel::current_lane_y() const {
    if (!contract_check(_course != nullptr, "LaneGauntletRunModel.current_lane_y: no course")) return 0.0;
    return _course->lane_y_at(_current_lane_position);
}

int LaneGauntletRunModel::prize_count(const std::string& prize_tier) const {
    const auto tier = BonusTokenDefinition::tier_index(prize_tier);
    if (!contract_check(tier.has_value(), "LaneGauntletRunModel.prize_count: unknown prize tier")) return 0;
    return _prize_counts[*tier];
}

double LaneGauntletRunModel::completion_fraction() const {
    // Written as a negated comparison so that a length that is not a number also answers 0 instead
    // of reaching the division.
    if (!_course || !(_course->course_length > 0.0)) return 0.0;
    return std::clamp(_distance / _course->course_length, 0.0, 1.0);
}

// Describes the run for a reader but is not enough to resume it: the timers, cursors and id sets
// are left out. Without a course, the course id is empty.
Dict LaneGauntletRunModel::snapshot() const {
    return Dict{{"course_id", Value(_course ? _course->course_id : std::string())},
                {"distance", Value(_distance)},
                {"elapsed", Value(_elapsed)},
                {"current_lane_position", Value(_current_lane_position)},
                {"target_lane_index", Value(_target_lane_index)},
                {"points", Value(_points)},
                {"tokens_collected", Value(_tokens_collected)},
                {"integrity", Value(_integrity)},
                {"jump_height", Value(_jump_height)},
                {"jumping", Value(is_jumping())},
                {"recovering", Value(is_recovering())},
                {"hazards_hit", Value(_hazards_hit)},
                {"hazards_cleared", Value(_hazards_cleared)},
                {"clear_streak", Value(_clear_streak)},
                {"maximum_clear_streak", Value(_maximum_clear_streak)},
                {"completed", Value(_completed)},
                {"failed", Value(_failed)}};
}

}  // namespace kel
