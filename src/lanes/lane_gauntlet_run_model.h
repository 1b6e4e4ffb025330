#pragma once
// LaneGauntletRunModel: one run of the lane gauntlet as pure arithmetic. The rider travels at the
// course speed, changes lanes, jumps and meets hazards and prizes, each row resolved at its exact
// distance with the rider's lane position and jump state of that instant, so a run does not depend
// on how its time is cut into steps. A hit costs integrity, stalls the rider and makes it
// invulnerable for a while; jump clears pay points that grow with the clear streak.
//
// The warden combat layer (LaneGauntletCombatRunModel) extends this class: it cuts each step into
// slices, calls this advance for the slices in which the rider travels, and runs held time with the
// lane motion and jump progress here.
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/value.h"
#include "engine/core/tick_time.h"
#include "lanes/lane_gauntlet_course_definition.h"

namespace kel {

// The one hazard that decided an encounter the rider met, and the run after its outcome.
struct HazardOutcomeRecord {
    static constexpr const char* CLEARED = "cleared";
    static constexpr const char* HIT = "hit";
    static constexpr const char* GUARDED = "guarded";

    std::shared_ptr<const LaneRunHazardDefinition> hazard;
    std::string hazard_id;
    std::string encounter_id;
    std::string kind;
    std::string outcome;
    int awarded_points = 0;
    int integrity = 0;
    int clear_streak = 0;
    int run_points = 0;

    // The record under its keys ("hazard" holds the definition).
    Dict to_dict() const;
};

// One happening of the warden fight (filled by the combat layer only).
struct WardenEventRecord {
    std::string event;
    double event_time = 0.0;
    std::string projectile_id;
    std::string owner;
    int lane_index = 0;
    std::string outcome;
    int boss_health = 0;
    int integrity = 0;
    int points = 0;

    Dict to_dict() const;
    bool operator==(const WardenEventRecord&) const = default;
};

// What one advance did. The base model fills the first four; the combat layer fills every key, with
// "completed" meaning the completion is ready (see LaneGauntletCombatRunModel).
struct GauntletStepResult {
    std::vector<std::shared_ptr<const BonusTokenDefinition>> tokens;  // prizes taken, in order
    std::vector<HazardOutcomeRecord> hazards;                         // encounters met, in order
    bool completed = false;
    bool failed = false;
    // The warden fight.
    std::vector<WardenEventRecord> shots;
    bool course_finished = false;
    bool completion_ready = false;
    bool boss_active = false;
    bool boss_defeated = false;
    int boss_health = 0;
};

class LaneGauntletRunModel {
public:
    static constexpr int UP = -1;
    static constexpr int DOWN = 1;
    static constexpr int DEFAULT_START_LANE = 1;
    static constexpr double JUMP_INPUT_BUFFER_SECONDS = 0.12;
    // Tolerance in course units where distances are compared (times go through engine/core/tick_time.h).
    static constexpr double _EPSILON = 0.000001;

    LaneGauntletRunModel() = default;
    explicit LaneGauntletRunModel(std::shared_ptr<const LaneGauntletCourseDefinition> course,
                                  int start_lane_index = DEFAULT_START_LANE);
    virtual ~LaneGauntletRunModel() = default;

    // Validates the course (a hard failure when it is broken), keeps it and restarts.
    void setup(std::shared_ptr<const LaneGauntletCourseDefinition> course, int start_lane_index = DEFAULT_START_LANE);
    virtual void restart(int start_lane_index = DEFAULT_START_LANE);
    bool step_lane(int direction);
    // True when a jump starts at once; false when refused or only remembered.
    bool request_jump();
    virtual GauntletStepResult advance(double delta_seconds);

    const std::shared_ptr<const LaneGauntletCourseDefinition>& course() const { return _course; }
    double distance() const { return _distance; }
    double elapsed() const { return _elapsed; }
    double current_lane_position() const { return _current_lane_position; }
    int target_lane_index() const { return _target_lane_index; }
    int points() const { return _points; }
    int tokens_collected() const { return _tokens_collected; }
    int integrity() const { return _integrity; }
    bool completed() const { return _completed; }
    bool failed() const { return _failed; }
    int hazards_hit() const { return _hazards_hit; }
    int hazards_cleared() const { return _hazards_cleared; }
    int risk_clear_points() const { return _risk_clear_points; }
    int clear_streak() const { return _clear_streak; }
    int maximum_clear_streak() const { return _maximum_clear_streak; }
    double recovery_remaining() const { return _recovery_remaining; }
    double invulnerability_remaining() const { return _invulnerability_remaining; }
    double jump_height() const { return _jump_height; }

    double current_lane_y() const;
    bool is_jumping() const { return _jumping; }
    bool is_recovering() const { return time_remains(_recovery_remaining); }
    bool is_token_collected(const std::string& token_id) const { return _collected_token_ids.count(token_id) > 0; }
    bool is_encounter_resolved(const std::string& encounter_id) const {
        return _resolved_encounter_ids.count(encounter_id) > 0;
    }
    int prize_count(const std::string& prize_tier) const;
    double completion_fraction() const;
    virtual Dict snapshot() const;

protected:
    // Lane motion toward the target over s seconds of travel or held time.
    void _move_lane(double s);
    // Jump progress over s seconds of travel or held time (never during a stall).
    void _advance_jump(double s);
    // Time on the move (travel or held time): the run clock, lane motion, the invulnerability
    // countdown and jump progress over s seconds.
    void _spend_moving(double s);
    // Standing still in a stall: answers the time spent of at most s.
    double _spend_stall(double s);
    // Most passes one advance may need; more is a slip of the tolerance, not a longer step.
    int _pass_limit() const;

    std::shared_ptr<const LaneGauntletCourseDefinition> _course;
    double _distance = 0.0;
    double _elapsed = 0.0;
    double _current_lane_position = DEFAULT_START_LANE;
    int _target_lane_index = DEFAULT_START_LANE;
    int _points = 0;
    int _tokens_collected = 0;
    int _integrity = 0;
    bool _completed = false;
    bool _failed = false;
    int _hazards_hit = 0;
    int _hazards_cleared = 0;
    int _risk_clear_points = 0;
    int _clear_streak = 0;
    int _maximum_clear_streak = 0;
    double _recovery_remaining = 0.0;
    double _invulnerability_remaining = 0.0;
    double _jump_height = 0.0;

    bool _jumping = false;
    double _jump_elapsed = 0.0;
    double _jump_cooldown_remaining = 0.0;
    double _jump_buffer_remaining = 0.0;

private:
    // The least distance of a pending hazard or prize, or infinity.
    double _next_row_distance();
    void _travel(double t);
    // Places the rider on the target and resolves the row there and the finish.
    void _arrive(double target, bool row_there, bool finish_there, GauntletStepResult& result);
    void _resolve_row(double row_distance, GauntletStepResult& result);
    bool _can_clear(const LaneRunHazardDefinition& h) const;
    void _start_jump();

    std::set<std::string> _collected_token_ids;
    std::set<std::string> _resolved_encounter_ids;
    // Prizes of a hit row: never met again, even one a hair past the row's distance.
    std::set<std::string> _passed_token_ids;
    std::array<int, 3> _prize_counts{};  // bronze, silver, gold
    // First entries of the two lists that may still be pending (both lists are in distance order).
    size_t _token_cursor = 0;
    size_t _hazard_cursor = 0;
};

}  // namespace kel
