/*
 * Checks one hazard record against the general rules and then against the rules of its kind. The
 * checks gather sentences in one list instead of stopping at the first, so a single pass reports
 * every broken rule it finds. validate() hands that list to the shared failure helper, while
 * get_validation_errors() lets a caller read it without failing.
 */
#include "lanes/lane_run_hazard_definition.h"

#include <cmath>

#include "engine/core/strf.h"
#include "lanes/lane_rules.h"

namespace kel {

bool LaneRunHazardDefinition::is_known_kind(const std::string& k) {
    return k == ROOT_BARRIER || k == PIT_GAP || k == SPORE_TRAP;
}

ValidationErrors LaneRunHazardDefinition::get_validation_errors(double course_length) const {
    ValidationErrors errors;
    const char* id = hazard_id.c_str();
    if (!lanes::is_stable_id(hazard_id)) errors.push_back(strf("hazard_id '%s' must be lower_snake_case", id));
    if (!lanes::is_stable_id(encounter_id))
        errors.push_back(strf("hazard '%s' encounter_id must be lower_snake_case", id));
    // Written as !(distance > 0.0) so that NaN fails too. The course bound is tested only for a
    // usable distance, which keeps it to one distance error per hazard.
    if (!std::isfinite(distance) || !(distance > 0.0)) {
        // The default course length is infinity, which skips the upper bound; a hazard exactly at
        // the course end passes.
        errors.push_back(strf("hazard '%s' distance must be finite and greater than zero", id));
    } else if (std::isfinite(course_length) && distance > course_length) {
        errors.push_back(strf("hazard '%s' exceeds course length", id));
    }
    if (lane_index < 0 || lane_index > 2) errors.push_back(strf("hazard '%s' lane_index must be 0, 1, or 2", id));
    if (!is_known_kind(kind)) errors.push_back(strf("hazard '%s' kind is unsupported", id));
    if (damage != 1) errors.push_back(strf("hazard '%s' must deal exactly one integrity damage", id));
    // 1152 units last 1.2 seconds at a speed of 960; the check itself compares distance only and
    // does not read the course speed.
    if (!std::isfinite(telegraph_distance) || telegraph_distance < MIN_TELEGRAPH_DISTANCE)
        errors.push_back(strf("hazard '%s' requires at least 1.2 seconds of telegraph", id));
    // An unknown kind matches no branch here, having been reported above. The field defaults (75
    // points, height 44, extent 0) satisfy the barrier branch.
    if (kind == ROOT_BARRIER) {
        if (clear_points != 75 || !(required_jump_height >= MIN_BARRIER_CLEARANCE) ||
            !lanes::approx_zero(longitudinal_extent))
            errors.push_back(strf("root barrier '%s' requires +75, 44px clearance, and zero extent", id));
    } else if (kind == PIT_GAP) {
        if (clear_points != 150 || !(longitudinal_extent >= MIN_PIT_EXTENT) || !(required_jump_height > 0.0))
            errors.push_back(strf("pit gap '%s' requires +150 and at least 336 distance extent", id));
    } else if (kind == SPORE_TRAP) {
        // A trap has to set clear_points and required_jump_height to 0 itself, because the
        // defaults of 75 and 44 are refused here.
        if (clear_points != 0 || required_jump_height != 0.0 || !lanes::approx_zero(longitudinal_extent))
            errors.push_back(strf("spore trap '%s' is lane-only and cannot award a jump clear", id));
    }
    if (!lanes::is_stable_id(hit_cue_id) || !lanes::is_stable_id(clear_cue_id))
        errors.push_back(strf("hazard '%s' cue IDs must be lower_snake_case", id));
    return errors;
}

void LaneRunHazardDefinition::validate(double course_length) const {
    fail_on_validation_errors("LaneRunHazardDefinition validation failed:\n- ", get_validation_errors(course_length));
}

}  // namespace kel
