/*
 * Picks the spot where a fallen hero is put back and checks that a pit's gap, recovery roots and
 * fixed tuning agree with the stage's bounds and ground line. The caller supplies the stage
 * values, because the pit does not store them. get_validation_errors gathers the messages, and
 * validate passes them on under a heading with the pit's id.
 */
#include "content/pit_hazard_definition.h"

#include <cstdint>

#include "engine/core/contract.h"
#include "engine/core/strf.h"

namespace kel {

namespace {
// Recovery roots stand at least this far from their gap edge.
constexpr int MIN_RECOVERY_EDGE_DISTANCE_PX = 96;
}  // namespace

Vector2i PitHazardDefinition::recovery_root_for_side(int last_grounded_safe_side) const {
    if (last_grounded_safe_side == -1) return forward_recovery_root;
    if (last_grounded_safe_side == 1) return reverse_recovery_root;
    contract_check(false, "Pit recovery requires a last grounded safe side");
    // Reached only if contract_check returns; a side of -3 then gives the forward root and 0 the
    // reverse root.
    return last_grounded_safe_side < 0 ? forward_recovery_root : reverse_recovery_root;
}

ValidationErrors PitHazardDefinition::get_validation_errors(int stage_min_x, int stage_max_x,
                                                            int ground_y) const {
    ValidationErrors errors;
    // Sums and differences in 64 bits: loaded roots near the int limits must not wrap into a pass.
    const int64_t start = floor_gap_x.x;
    const int64_t end = floor_gap_x.y;
    const int64_t width = end - start;
    if (schema_version != 1) errors.push_back("schema_version must be 1");
    if (hazard_id.empty()) errors.push_back("hazard_id is required");
    if (beat_id.empty()) errors.push_back("beat_id is required");
    // The gap may touch the stage bounds, but an empty or reversed gap is refused.
    if (start < stage_min_x || end > stage_max_x || !(start < end))
        errors.push_back("floor gap must be ordered inside stage root bounds");
    if (width != 64 && width != 72) errors.push_back("Phase09 floor gap must be exactly 64 or 72 px");
    // Doubling the root avoids a division that would drop a half. A gap from 1000 to 1064 needs
    // root x 1032, as 2 * 1032 = 2064 = 1000 + 1064.
    if (2 * int64_t(world_root.x) != start + end)
        errors.push_back("pit visual root x must equal the causal floor-gap midpoint");
    if (world_root.y != ground_y) errors.push_back("pit visual root y must equal the ground root line");
    if (forward_recovery_root.y != ground_y || reverse_recovery_root.y != ground_y)
        errors.push_back("recovery roots must use the authored ground root line");
    if (!(forward_recovery_root.x < start) || !(reverse_recovery_root.x > end))
        errors.push_back("recovery roots must remain on opposite safe sides");
    // For a gap from 1000 to 1064 the forward root may stand at 904 or less and the reverse root
    // at 1160 or more. A root on the wrong side gives a negative distance, so it triggers this
    // message as well as the one above.
    if (start - forward_recovery_root.x < MIN_RECOVERY_EDGE_DISTANCE_PX ||
        int64_t(reverse_recovery_root.x) - end < MIN_RECOVERY_EDGE_DISTANCE_PX)
        errors.push_back("each recovery root must be at least 96 px from its gap edge");
    if (fall_minimum_root_y != 752) errors.push_back("fall_minimum_root_y must remain 752");
    if (damage_per_fall != 1 || score_delta != 0)
        errors.push_back("accepted pit fall must deal one health damage and zero score");
    // The comparison is exact: the literal 0.65 matches the default, but a computed value that is
    // one rounding step off does not.
    if (recovery_max_seconds != 0.65) errors.push_back("recovery_max_seconds must remain 0.65");
    if (recovery_invulnerability_seconds != 1.0)
        errors.push_back("recovery invulnerability must remain 1.0 seconds");
    if (!outside_active_combat) errors.push_back("Phase09 pits must remain outside active combat");
    if (asset_id.empty()) errors.push_back("asset_id is required");
    if (visual_status != VISUAL_STATUS)
        errors.push_back("pit visual status must preserve the reviewed Art package limitation");
    return errors;
}

void PitHazardDefinition::validate(int stage_min_x, int stage_max_x, int ground_y) const {
    fail_on_validation_errors(strf("PitHazardDefinition '%s' failed:\n- ", hazard_id.c_str()),
                              get_validation_errors(stage_min_x, stage_max_x, ground_y));
}

}  // namespace kel
