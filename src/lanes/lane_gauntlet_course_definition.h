#pragma once
// LaneGauntletCourseDefinition: the whole lane gauntlet: lane heights, speed and length, lane change
// time, the prize and hazard lane tolerances, jump settings, the rider's integrity and
// invulnerability, and the ordered prizes and hazards. Plain data, shared read-only.
#include <memory>
#include <string>
#include <vector>

#include "content/validation.h"
#include "engine/resource/resource.h"
#include "lanes/bonus_token_definition.h"
#include "lanes/lane_course.h"
#include "lanes/lane_run_hazard_definition.h"

namespace kel {

class LaneGauntletCourseDefinition : public Resource, public LaneCourse {
public:
    static constexpr int LANE_COUNT = 3;
    // Distance before the end that no hazard may reach into.
    static constexpr double HAZARD_FREE_FINISH = 1200.0;

    int schema_version = 1;
    std::string course_id;
    std::vector<float> lane_y_values;
    double speed = 960.0;
    double course_length = 38400.0;
    double lane_change_seconds = 0.18;
    double token_lane_tolerance = 0.34;
    double hazard_lane_tolerance = 0.54;
    double jump_duration = 0.74;
    double jump_peak_height = 78.0;
    double jump_landing_buffer = 0.12;
    int max_integrity = 5;
    double invulnerability_seconds = 1.0;
    std::vector<std::shared_ptr<const BonusTokenDefinition>> tokens;      // entries may be empty
    std::vector<std::shared_ptr<const LaneRunHazardDefinition>> hazards;  // entries may be empty

    double lane_y(int lane_index) const override;
    int prize_opportunity_count() const;
    int maximum_token_points() const;
    int hazard_encounter_count() const;
    int hazard_count(const std::string& kind) const;

    ValidationErrors get_validation_errors() const;
    void validate() const;
};

}  // namespace kel
