#pragma once
// BonusCourseDefinition: the course of the bonus token run: lane heights, speed and length, the lane
// change time, the prize lane tolerance and the ordered prize tokens. Plain data, shared read-only.
#include <memory>
#include <string>
#include <vector>

#include "content/validation.h"
#include "engine/resource/resource.h"
#include "lanes/bonus_token_definition.h"
#include "lanes/lane_course.h"

namespace kel {

class BonusCourseDefinition : public Resource, public LaneCourse {
public:
    static constexpr int LANE_COUNT = 3;

    int schema_version = 1;
    std::string course_id;
    std::vector<float> lane_y_values;
    double speed = 900.0;
    double course_length = 9000.0;
    double lane_change_seconds = 0.18;
    double token_lane_tolerance = 0.32;
    std::vector<std::shared_ptr<const BonusTokenDefinition>> tokens;  // entries may be empty

    double lane_y(int lane_index) const override;
    int token_count() const { return int(tokens.size()); }
    int maximum_points() const;
    int prize_opportunity_count() const;
    int maximum_row_choice_points() const;
    int prize_count(const std::string& prize_tier) const;
    int maximum_points_for_tier(const std::string& prize_tier) const;
    std::shared_ptr<const BonusTokenDefinition> get_token(const std::string& token_id) const;

    ValidationErrors get_validation_errors() const;
    void validate() const;

    // Whether a token whose distance is `distance` joins the row opened at `row_distance`.
    static bool same_prize_row(double row_distance, double distance);
};

}  // namespace kel
