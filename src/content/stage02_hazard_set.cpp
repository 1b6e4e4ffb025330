/*
 * Collects a sentence for each broken rule of the stage 02 hazard record instead of stopping at
 * the first, so one call shows the whole list. The caller supplies the stage bounds and ground
 * line, which are handed on to each vent's own check. The validate method runs the same checks and
 * passes the list on to the shared failure helper.
 */
#include "content/stage02_hazard_set.h"

#include <algorithm>

#include "engine/core/strf.h"

namespace kel {

ValidationErrors Stage02HazardSet::get_validation_errors(int stage_min_x, int stage_max_x,
                                                         int ground_y) const {
    ValidationErrors errors;
    if (schema_version != 1 || stage_id != "swamp_walk_02")
        errors.push_back("Stage02HazardSet authority identity drifted");
    if (checkpoint_root != Vector2i(2600, 704))
        errors.push_back("Stage 02 hazard checkpoint must remain (2600,704)");
    if (vent_active_x != Vector2i(2840, 3640))
        errors.push_back("Stage 02 vent active route must remain [2840,3640]");
    if (!causeway_pit) errors.push_back("Stage 02 requires the directional causeway pit");
    if (vents.size() != 2) errors.push_back("Stage 02 requires exactly two spore vents");
    std::vector<std::string> seen;
    for (const auto& vent : vents) {
        if (!vent) {
            errors.push_back("vent entries cannot be null");
            continue;
        }
        for (std::string& sentence : vent->get_validation_errors(stage_min_x, stage_max_x, ground_y))
            errors.push_back(std::move(sentence));
        if (std::find(seen.begin(), seen.end(), vent->hazard_id) != seen.end())
            errors.push_back(strf("duplicate vent id '%s'", vent->hazard_id.c_str()));
        seen.push_back(vent->hazard_id);
    }
    // Order is judged only when exactly two non-null vents were read. The pair spore_vent_02,
    // spore_vent_01 has no duplicate and the right count, so this test is what reports the swap.
    if (seen.size() == 2 && (seen[0] != "spore_vent_01" || seen[1] != "spore_vent_02"))
        errors.push_back("vent order/ids drifted");
    return errors;
}

void Stage02HazardSet::validate(int stage_min_x, int stage_max_x, int ground_y) const {
    fail_on_validation_errors("Stage02HazardSet failed:\n- ",
                              get_validation_errors(stage_min_x, stage_max_x, ground_y));
}

}  // namespace kel
