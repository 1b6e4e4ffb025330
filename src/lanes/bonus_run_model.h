#pragma once
// BonusRunModel: one bonus token run, as pure arithmetic. The rider travels at the course speed and
// eases toward a target lane; every token crossed close enough to its lane is taken. Tokens are
// judged at their exact crossing inside each step, so the result does not depend on how frame time
// is cut into steps.
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/value.h"
#include "lanes/bonus_course_definition.h"

namespace kel {

class BonusRunModel {
public:
    static constexpr int UP = -1;
    static constexpr int DOWN = 1;
    static constexpr int DEFAULT_START_LANE = 1;
    // Slack of every distance comparison.
    static constexpr double DISTANCE_MARGIN = 0.000001;

    using TokenList = std::vector<std::shared_ptr<const BonusTokenDefinition>>;

    BonusRunModel() = default;
    explicit BonusRunModel(std::shared_ptr<const BonusCourseDefinition> course,
                           int start_lane_index = DEFAULT_START_LANE);

    // Validates the course (a hard failure when it is broken), keeps it and restarts.
    void setup(std::shared_ptr<const BonusCourseDefinition> course, int start_lane_index = DEFAULT_START_LANE);
    void restart(int start_lane_index = DEFAULT_START_LANE);
    // Moves the target lane by one (UP or DOWN), counted from the target; false when refused.
    bool step_lane(int direction);
    // Moves the run on by delta_seconds; answers the tokens taken in that span, in course order.
    TokenList advance(double delta_seconds);

    const std::shared_ptr<const BonusCourseDefinition>& course() const { return _course; }
    double distance() const { return _distance; }
    double elapsed() const { return _elapsed; }
    double current_lane_position() const { return _lane_position; }
    int target_lane_index() const { return _target_lane; }
    int points() const { return _points; }
    int tokens_collected() const { return _tokens_collected; }
    bool completed() const { return _completed; }

    double current_lane_y() const;
    double target_lane_y() const;
    bool is_token_collected(const std::string& token_id) const { return _taken.count(token_id) > 0; }
    std::vector<std::string> collected_token_ids() const;
    int prize_count(const std::string& prize_tier) const;
    double completion_fraction() const;
    Dict snapshot() const;

private:
    std::shared_ptr<const BonusCourseDefinition> _course;
    double _distance = 0.0;
    double _elapsed = 0.0;
    double _lane_position = DEFAULT_START_LANE;
    int _target_lane = DEFAULT_START_LANE;
    int _points = 0;
    int _tokens_collected = 0;
    bool _completed = false;
    std::set<std::string> _taken;
    std::array<int, 3> _tier_counts{};  // bronze, silver, gold
};

}  // namespace kel
