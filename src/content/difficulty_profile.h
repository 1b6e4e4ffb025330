#pragma once
// DifficultyProfile: the catalog's record of one difficulty — the stages it serves, a tree of
// modifier values, accessibility values and multipliers. Play reads the attack-slot limit and the
// tell, aggression and recovery multipliers.
#include <string>
#include <vector>

#include "content/validation.h"
#include "engine/core/value.h"
#include "engine/resource/resource.h"

namespace kel {

class DifficultyProfile : public Resource {
public:
    int schema_version = 1;
    std::string difficulty_id;
    std::string display_name;
    std::vector<std::string> applies_to_stage_ids;
    Dict modifiers;      // groups "player", "enemy", "encounter", "timing", "score", "assist"
    Dict accessibility;  // numbers "touch_target_scale", "camera_shake_scale", "flash_intensity_scale"
    std::vector<std::string> forbidden_overrides;
    double health_multiplier = 1.0;
    double damage_multiplier = 1.0;
    double speed_multiplier = 1.0;
    double timing_multiplier = 1.0;
    double score_multiplier = 1.0;
    double aggression_multiplier = 1.0;
    double camera_impulse_multiplier = 1.0;
    double touch_target_scale = 1.0;
    bool reduced_motion = false;
    int simultaneous_attack_limit = 1;
    double tell_time_multiplier = 1.0;
    double recovery_time_multiplier = 1.0;

    ValidationErrors get_validation_errors() const;
    void validate() const;

private:
    void _walk_modifiers(const Dict& group, const std::string& parent_path, ValidationErrors& errors) const;
};

}  // namespace kel
