/*
 * Holds the rules shared by stage definitions and routes stages 01 and 02 to their review
 * contracts by stage id. Derived definitions start from the base list and append their own rules,
 * and validate reports whichever list the actual type produces.
 */
#include "content/stage_definition.h"

#include <algorithm>

#include "content/authored_values.h"
#include "content/narrative_contract_check.h"
#include "content/stage01_review_contract.h"
#include "content/stage02_review_contract.h"
#include "content/validation.h"
#include "engine/core/contract.h"
#include "engine/core/strf.h"

namespace kel {

bool is_supported_stage_id(std::string_view stage_id) {
    return std::find(SUPPORTED_STAGE_IDS.begin(), SUPPORTED_STAGE_IDS.end(), stage_id) !=
           SUPPORTED_STAGE_IDS.end();
}

// Keeps the authored value within 60 to 120: 40 becomes 60, 90 stays 90 and 200 becomes 120.
double StageDefinition::camera_lookahead() const {
    return std::clamp(double(camera_lookahead_px), 60.0, 120.0);
}

std::vector<std::string> StageDefinition::base_validation_errors() const {
    std::vector<std::string> errors;
    if (schema_version != 3) errors.push_back("schema_version must be 3");
    if (stage_id.empty()) errors.push_back("stage_id is required");
    if (spawn_root != Vector2i(320, 704)) errors.push_back("spawn_root must remain (320, 704)");
    // Together with the pinned spawn above, this leaves 704 as the only ground line that passes
    // both rules.
    if (ground_y != spawn_root.y) errors.push_back("ground root line and spawn root y must match");
    if (stage_bounds_min_x >= stage_bounds_max_x) errors.push_back("stage x bounds must be ordered");
    if (camera_textures_min_x > stage_bounds_min_x || camera_textures_max_x < stage_bounds_max_x)
        errors.push_back("camera texture bounds must contain stage root bounds");
    if (logical_width != 640 || logical_height != 360)
        errors.push_back("logical resolution must remain 640x360");

    // A supported stage other than these two adds nothing in this chain; the mire crossing, for
    // example, appends its rules in its own override.
    if (stage_id == "swamp_walk_01") {
        Stage01ReviewContract::append_errors(*this, errors);
    } else if (stage_id == "swamp_walk_02") {
        Stage02ReviewContract::append_errors(*this, errors);
    } else if (!is_supported_stage_id(stage_id)) {
        errors.push_back(strf("unsupported stage_id '%s'", stage_id.c_str()));
    }

    // The narrative check is skipped for an unsupported id, which has already been reported.
    if (is_supported_stage_id(stage_id)) NarrativeContractCheck::append_errors(*this, errors);
    return errors;
}

std::vector<std::string> StageDefinition::get_validation_errors() const { return base_validation_errors(); }

void StageDefinition::validate() const {
    fail_on_validation_errors(strf("StageDefinition '%s' failed:\n- ", stage_id.c_str()),
                              get_validation_errors());
}

}  // namespace kel
