/*
 * Runs a lane gauntlet with a boss fight laid over the travel of the base run model. advance cuts
 * the given time into slices that end at the next activation, boss shot or impact; a slice either
 * lets the base class travel or holds the distance, and _process_due then settles what has fallen
 * due. Elapsed time, lane position, integrity, points and invulnerability are the inherited
 * fields, so fight and travel work on the same state. Shots requested between steps wait in
 * _pending until the next advance reports them. Course and rules must be set up before advancing.
 */
#include "lanes/lane_gauntlet_combat_run_model.h"

#include <algorithm>
#include <cmath>

#include "engine/core/contract.h"
#include "engine/core/tick_time.h"
#include "engine/core/strf.h"
#include "engine/math/math_util.h"

namespace kel {

namespace {
constexpr double INF = std::numeric_limits<double>::infinity();
using Rules = LaneGauntletCombatDefinition;
}  // namespace

LaneGauntletCombatRunModel::LaneGauntletCombatRunModel(std::shared_ptr<const LaneGauntletCourseDefinition> course,
                                                       std::shared_ptr<const LaneGauntletCombatDefinition> combat,
                                                       int start_lane_index) {
    // Without a course nothing is set up, even when rules were passed, and setup_combat must be
    // called before advance.
    if (course) setup_combat(std::move(course), std::move(combat), start_lane_index);
}

void LaneGauntletCombatRunModel::setup_combat(std::shared_ptr<const LaneGauntletCourseDefinition> course,
                                              std::shared_ptr<const LaneGauntletCombatDefinition> combat,
                                              int start_lane_index) {
    if (!combat) combat = std::make_shared<LaneGauntletCombatDefinition>();
    // With no course the length is infinite, which leaves out only the check that activation comes
    // before the finish.
    combat->validate(course ? course->course_length : INF);
    // The rules must be stored before setup, because the restart it runs takes the boss's starting
    // health from them.
    _combat = std::move(combat);
    setup(std::move(course), start_lane_index);
}

void LaneGauntletCombatRunModel::restart(int start_lane_index) {
    LaneGauntletRunModel::restart(start_lane_index);
    _course_finished = false;
    _boss_active = false;
    _boss_defeated = false;
    _boss_health = _combat ? _combat->boss_max_health : 0;
    _player_shots_fired = 0;
    _player_shots_hit = 0;
    _boss_shots_fired = 0;
    _boss_shots_hit = 0;
    _boss_shots_guarded = 0;
    _boss_shots_missed = 0;
    _boss_started = false;
    _boss_pattern_index = 0;
    // Infinity stands for no shot scheduled; activation replaces it with a real time.
    _next_boss_fire_time = INF;
    _player_cooldown_until = 0.0;
    _projectile_serial = 0;
    _in_flight.clear();
    _pending.clear();
}

// The boss need not be active: the rider may fire earlier, though such bolts cannot hurt it. Its
// defeat, the course end and a failed run each close this off.
bool LaneGauntletCombatRunModel::can_request_shot() const {
    return _combat && _course && !_boss_defeated && !_course_finished && !_completed && !_failed &&
           time_reached(_elapsed, _player_cooldown_until);
}

bool LaneGauntletCombatRunModel::request_shot() {
    if (!can_request_shot()) return false;
    // Between lanes the bolt goes to the nearest one: 1.4 fires in lane 1, and 1.5 rounds away
    // from zero to lane 2.
    const int lane = std::clamp(int(round_half_away(_current_lane_position)), 0, 2);
    // Whether a bolt can hurt the boss is fixed at launch. One fired just before activation
    // expires on landing, even if the boss is active by then.
    const ProjectileRecord& bolt =
        _spawn(Rules::PLAYER, lane, _elapsed, _combat->player_projectile_travel_seconds, _boss_active);
    ++_player_shots_fired;
    _player_cooldown_until = _elapsed + _combat->player_fire_cooldown_seconds;
    // The record takes health, integrity and points as they are now, not as they are when the next
    // advance delivers it.
    _pending.push_back(_record(EVENT_PROJECTILE_SPAWNED, _elapsed, bolt.projectile_id, Rules::PLAYER, lane, OUTCOME_SPAWNED));
    return true;
}

// The returned reference points into _in_flight, so it holds only until that vector next grows or
// loses an entry. Callers read the id from it at once.
const ProjectileRecord& LaneGauntletCombatRunModel::_spawn(const char* owner, int lane, double spawn_time,
                                                           double travel, bool targetable) {
    const bool player = std::string_view(owner) == Rules::PLAYER;
    contract_check(player || std::string_view(owner) == Rules::BOSS,
                   "LaneGauntletCombatRunModel: a projectile's owner is player or boss");
    ProjectileRecord p;
    p.serial = ++_projectile_serial;
    // Both owners draw on one serial, so numbers are not repeated within a run but have gaps per
    // owner: player_shot_001 may be followed by boss_shot_002. The width of three pads and does
    // not cut, so serial 1000 keeps four digits.
    p.projectile_id = strf("%s_%03d", player ? "player_shot" : "boss_shot", p.serial);
    p.owner = owner;
    p.lane_index = lane;
    p.spawn_time = spawn_time;
    p.travel_seconds = travel;
    p.impact_time = spawn_time + travel;
    p.boss_targetable = player && targetable;
    _in_flight.push_back(std::move(p));
    return _in_flight.back();
}

// Health, integrity and points are read at the moment of the call, so the effects of a shot must
// be applied before its record is made.
WardenEventRecord LaneGauntletCombatRunModel::_record(const char* event, double time, const std::string& projectile_id,
                                                      const std::string& owner, int lane, const char* outcome) const {
    WardenEventRecord r;
    r.event = event;
    r.event_time = time;
    r.projectile_id = projectile_id;
    r.owner = owner;
    r.lane_index = lane;
    r.outcome = outcome;
    r.boss_health = _boss_health;
    r.integrity = _integrity;
    r.points = _points;
    return r;
}

bool LaneGauntletCombatRunModel::_activation_due() const {
    // _boss_started stays set after the defeat, unlike _boss_active, so the boss activates once
    // per run.
    return !_boss_started && amount_reached(_distance, _combat->boss_activation_distance, _course->speed);
}

// Applies the effects of one landed shot and then records them. The shot must already be out of
// _in_flight, and the rider's state must be that of the impact, because lane position and
// invulnerability are read as they stand.
bool LaneGauntletCombatRunModel::_resolve(const ProjectileRecord& shot, std::vector<WardenEventRecord>& shots) {
    const Rules& rules = *_combat;
    const char* outcome = OUTCOME_EXPIRED;
    bool defeated = false;
    if (shot.owner == Rules::PLAYER) {
        // Expired bolts count neither as hits nor as misses. This covers bolts launched without a
        // target and those still flying when an earlier one ended the fight.
        if (!shot.boss_targetable || !_boss_active || _boss_defeated) {
            outcome = OUTCOME_EXPIRED;
        } else if (shot.lane_index != rules.boss_lane_index) {
            outcome = OUTCOME_MISSED;
        } else {
            outcome = OUTCOME_HIT;
            // With the default health of 6 and damage of 1, the sixth hit ends the fight, and the
            // hits and the defeat bring 6 * 200 + 1500 = 2700 points.
            _boss_health = std::max(_boss_health - rules.player_projectile_damage, 0);
            ++_player_shots_hit;
            _points += rules.player_hit_points;
            if (_boss_health == 0) {
                defeated = true;
                _boss_active = false;
                _boss_defeated = true;
                _next_boss_fire_time = INF;
                _points += rules.boss_defeat_points;
            }
        }
    } else if (_boss_defeated) {
        // Shells outlive the boss and land without effect, but until then they stay in flight and
        // hold back completion.
        outcome = OUTCOME_EXPIRED;
    } else if (std::fabs(_current_lane_position - shot.lane_index) > rules.projectile_lane_tolerance) {
        // Lane distance is judged before invulnerability, so a shell in another lane is a miss and
        // not a guard. With tolerance 0.42, a shell in lane 1 reaches a rider at 1.4 but not one
        // at 1.5. Jump height plays no part here.
        outcome = OUTCOME_MISSED;
        ++_boss_shots_missed;
    } else if (time_remains(_invulnerability_remaining)) {
        outcome = OUTCOME_GUARDED;
        ++_boss_shots_guarded;
    } else {
        outcome = OUTCOME_HIT;
        ++_boss_shots_hit;
        _clear_streak = 0;
        _integrity = std::max(_integrity - rules.boss_projectile_damage, 0);
        // This opens the window in which following shells are guarded, so two shells landing
        // together cost one point of integrity.
        _invulnerability_remaining = _course->invulnerability_seconds;
        if (_integrity == 0) {
            _failed = true;
            _recovery_remaining = 0.0;
        }
    }
    shots.push_back(_record(EVENT_PROJECTILE_RESOLVED, shot.impact_time, shot.projectile_id, shot.owner,
                            shot.lane_index, outcome));
    // The defeat follows the hit that caused it, and both records already include the points for
    // both.
    if (defeated)
        shots.push_back(_record(EVENT_BOSS_DEFEATED, shot.impact_time, shot.projectile_id, Rules::PLAYER,
                                shot.lane_index, OUTCOME_DEFEATED));
    return defeated;
}

// Settles what is due at the current time without spending any. The order matters: landed shots
// come before the boss's next shot, so a boss brought down now does not fire, and completion comes
// last, so it sees the shots just removed or added.
LaneGauntletCombatRunModel::Due LaneGauntletCombatRunModel::_process_due(std::vector<WardenEventRecord>& shots) {
    Due due;
    const Rules& rules = *_combat;
    if (_activation_due()) {
        _boss_started = true;
        _boss_active = true;
        // With the default delay of 0.35, activation at 40.0 gives the first shell at 40.35, which
        // lands 0.62 later at 40.97.
        _next_boss_fire_time = _elapsed + rules.boss_opening_delay_seconds;
        shots.push_back(_record(EVENT_BOSS_ACTIVATED, _elapsed, "", Rules::BOSS, rules.boss_lane_index, OUTCOME_ACTIVE));
        due.changed = true;
    }
    // Landed shots, earliest impact first; of impacts within ε of each other, the first fired.
    while (!_failed) {
        double earliest = INF;
        for (const auto& p : _in_flight)
            if (time_reached(_elapsed, p.impact_time)) earliest = std::min(earliest, p.impact_time);
        if (earliest == INF) break;
        const auto it = std::find_if(_in_flight.begin(), _in_flight.end(),
                                     [&](const ProjectileRecord& p) { return time_reached(earliest, p.impact_time); });
        // The shot is copied because erasing it invalidates the iterator. Each round removes one
        // shot, so the loop ends; a failed run stops it early and leaves the remaining shots in
        // the list.
        const ProjectileRecord shot = *it;
        _in_flight.erase(it);
        if (_resolve(shot, shots)) due.defeated = true;
        due.changed = true;
    }
    if (!_failed && _boss_active && time_reached(_elapsed, _next_boss_fire_time)) {
        // A pass fires at most one shell, and advance ends its slices at each scheduled time. The
        // shell carries that time instead of _elapsed, so small clock differences do not move its
        // impact.
        const double fire_time = _next_boss_fire_time;
        const auto& pattern = rules.boss_fire_lane_pattern;
        // The pattern repeats: with the six default lanes, the seventh shell has index 6 and goes
        // back to the first entry, lane 1.
        const int lane = pattern[size_t(_boss_pattern_index) % pattern.size()];
        ++_boss_pattern_index;
        const ProjectileRecord& shell = _spawn(Rules::BOSS, lane, fire_time, rules.boss_projectile_travel_seconds, false);
        ++_boss_shots_fired;
        shots.push_back(_record(EVENT_PROJECTILE_SPAWNED, fire_time, shell.projectile_id, Rules::BOSS, lane, OUTCOME_SPAWNED));
        // Counting from the schedule instead of the clock keeps the rhythm from drifting: 40.35,
        // 40.95, 41.55.
        _next_boss_fire_time += rules.boss_fire_interval_seconds;
        due.changed = true;
    }
    if (!_completed && is_completion_ready()) {
        _completed = true;
        due.changed = true;
    }
    return due;
}

double LaneGauntletCombatRunModel::_next_moment() const {
    double next = INF;
    // Recovery still to be served is added to the travel time: 0.5 seconds of it and 100 of
    // distance at speed 400 give 0.75 seconds.
    if (!_boss_started && !_activation_due())
        next = _recovery_remaining +
               std::max(_combat->boss_activation_distance - _distance, 0.0) / _course->speed;
    // An overdue moment gives zero, never a negative slice; advance takes zero as a sign to
    // process without spending time.
    if (_boss_active) next = std::min(next, std::max(_next_boss_fire_time - _elapsed, 0.0));
    for (const auto& p : _in_flight) next = std::min(next, std::max(p.impact_time - _elapsed, 0.0));
    return next;
}

// Recovery takes its share first, and _spend_stall answers how much it used. If that is 0.05 of a
// 0.2 slice, the other 0.15 goes to _spend_moving.
void LaneGauntletCombatRunModel::_hold(double s) {
    if (is_recovering()) s -= _spend_stall(s);
    if (s > 0.0) _spend_moving(s);
}

GauntletStepResult LaneGauntletCombatRunModel::advance(double delta_seconds) {
    GauntletStepResult result;
    // These checks come before _pending is taken, so a refused call does not lose the shots
    // waiting to be reported.
    if (!contract_check(_course != nullptr, "LaneGauntletCombatRunModel must be set up before advance")) return result;
    if (!contract_check(_combat != nullptr, "LaneGauntletCombatRunModel requires combat rules")) return result;
    if (!contract_check(std::isfinite(delta_seconds) && delta_seconds >= 0.0,
                        "LaneGauntletCombatRunModel.advance: delta_seconds must be finite and nonnegative"))
        return result;

    result.shots = std::move(_pending);
    // A moved-from vector has no guaranteed contents, so it is cleared before it is used again.
    _pending.clear();
    // What is due is settled before time is spent, so a step of zero seconds still reports waiting
    // shots. A defeat ends the step at once, here and in the loop, and the rest of delta_seconds
    // is not spent.
    if (_process_due(result.shots).defeated || delta_seconds == 0.0 || _completed || _failed) {
        _fill_state(result);
        return result;
    }

    // Every slice spends time up to a moment of the fight, or processes what is due at one.
    const double moments = std::min(delta_seconds / _combat->boss_fire_interval_seconds, 1e6);
    const int limit = _pass_limit() + 4 * (int(moments) + int(_in_flight.size()) + 4);
    double remaining = delta_seconds;
    for (int slices = 0; time_remains(remaining) && !_completed && !_failed; ++slices) {
        if (!contract_check(slices < limit, "LaneGauntletCombatRunModel.advance ran more slices than its moments need"))
            break;
        const double slice = std::min(remaining, _next_moment());
        // A slice of no length means something is due already. If processing it changes nothing,
        // the next round would be the same, so the loop stops.
        if (time_spent(slice)) {
            const Due due = _process_due(result.shots);
            if (due.defeated || !due.changed) break;
            continue;
        }
        const double before = _elapsed;
        const bool finished_before = _course_finished;
        // A boss that must be beaten stops the distance while time and shots go on. After the
        // course end the hold branch also runs, to let the shots in flight land.
        const bool holding = _boss_active && _combat->boss_must_be_defeated;
        if (holding || _course_finished) {
            _hold(slice);
        } else {
            GauntletStepResult travel = LaneGauntletRunModel::advance(slice);
            result.tokens.insert(result.tokens.end(), travel.tokens.begin(), travel.tokens.end());
            result.hazards.insert(result.hazards.end(), travel.hazards.begin(), travel.hazards.end());
            // The base class marks the run completed at the course end. That is taken back here,
            // and _process_due sets it again once is_completion_ready agrees.
            if (_completed) {
                _completed = false;
                _course_finished = true;
            }
        }
        // The time spent is read from the clock, because the travel may use less than the slice it
        // was given.
        const double spent = _elapsed - before;
        remaining -= spent;
        if (_process_due(result.shots).defeated) break;
        // A round that spent no time ends the step, except the one in which the course end was
        // reached: that changed the state, and the next round can hold.
        if (time_spent(spent) && !(_course_finished && !finished_before)) break;
    }
    _fill_state(result);
    return result;
}

void LaneGauntletCombatRunModel::_fill_state(GauntletStepResult& result) const {
    result.completed = _completed;
    result.failed = _failed;
    result.course_finished = _course_finished;
    result.completion_ready = is_completion_ready();
    result.boss_active = _boss_active;
    result.boss_defeated = _boss_defeated;
    result.boss_health = _boss_health;
}

std::vector<ProjectileView> LaneGauntletCombatRunModel::active_projectiles() const {
    std::vector<ProjectileView> views;
    views.reserve(_in_flight.size());
    for (const auto& p : _in_flight) {
        ProjectileView v;
        v.projectile_id = p.projectile_id;
        v.owner = p.owner;
        v.lane_index = p.lane_index;
        v.travel_seconds = p.travel_seconds;
        // The lower bound matters for a shell stamped with a scheduled time a hair after _elapsed.
        // A bolt 0.07 seconds old with 0.28 of travel is at progress 0.25.
        v.age_seconds = std::clamp(_elapsed - p.spawn_time, 0.0, p.travel_seconds);
        v.progress = p.travel_seconds > 0.0 ? std::clamp(v.age_seconds / p.travel_seconds, 0.0, 1.0) : 1.0;
        views.push_back(std::move(v));
    }
    return views;
}

double LaneGauntletCombatRunModel::player_shot_cooldown_remaining() const {
    return std::max(_player_cooldown_until - _elapsed, 0.0);
}

bool LaneGauntletCombatRunModel::is_completion_ready() const {
    // A shot of either side still in flight holds back completion, and a failed run is never
    // ready.
    if (!_course_finished || _failed || !_in_flight.empty()) return false;
    if (_combat && _combat->boss_must_be_defeated && (!_boss_defeated || _boss_active)) return false;
    return true;
}

Dict LaneGauntletCombatRunModel::combat_snapshot() const {
    // Without rules the snapshot still has the same keys, with an empty id, a health maximum of 0
    // and -1 for the lane, which is no real lane.
    return Dict{{"combat_id", Value(_combat ? _combat->combat_id : std::string())},
                {"course_finished", Value(_course_finished)},
                {"completion_ready", Value(is_completion_ready())},
                {"boss_started", Value(_boss_started)},
                {"boss_active", Value(_boss_active)},
                {"boss_defeated", Value(_boss_defeated)},
                {"boss_health", Value(_boss_health)},
                {"boss_max_health", Value(_combat ? _combat->boss_max_health : 0)},
                {"boss_lane_index", Value(_combat ? _combat->boss_lane_index : -1)},
                {"player_shots_fired", Value(_player_shots_fired)},
                {"player_shots_hit", Value(_player_shots_hit)},
                {"boss_shots_fired", Value(_boss_shots_fired)},
                {"boss_shots_hit", Value(_boss_shots_hit)},
                {"boss_shots_guarded", Value(_boss_shots_guarded)},
                {"boss_shots_missed", Value(_boss_shots_missed)},
                {"player_cooldown_remaining", Value(player_shot_cooldown_remaining())},
                {"active_projectile_count", Value(int(_in_flight.size()))}};
}

Dict LaneGauntletCombatRunModel::snapshot() const {
    Dict d = LaneGauntletRunModel::snapshot();
    // The base entries come first and the combat ones are set into the same dictionary, so the
    // caller gets one flat snapshot.
    for (const auto& [key, value] : combat_snapshot()) d.set(key, value);
    return d;
}

}  // namespace kel
