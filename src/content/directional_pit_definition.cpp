/*
 * Chooses the recovery point for a pit fall and holds the record to one fixed set of values.
 * recovery_root_for_side reads the two root fields without checking them, so it is validate that
 * ties its results to (800,704) and (1280,704).
 */
#include "content/directional_pit_definition.h"

#include "content/validation.h"
#include "engine/core/contract.h"
#include "engine/math/math_util.h"

namespace kel {

Vector2i DirectionalPitDefinition::recovery_root_for_side(int last_grounded_safe_side,
                                                          bool right_anchor_eligible) const {
    // Zero is refused too, so a caller must have a known side before asking.
    contract_check(last_grounded_safe_side == -1 || last_grounded_safe_side == 1,
                   "DirectionalPitDefinition recovery side must be -1 or +1");
    // The reverse root needs both side +1 and an eligible right anchor. Side +1 without the anchor
    // falls back to the forward root, and side -1 gives the forward root whatever the flag says.
    return last_grounded_safe_side > 0 && right_anchor_eligible ? reverse_recovery_root
                                                                : forward_recovery_root;
}

void DirectionalPitDefinition::validate() const {
    require_rule(schema_version == 1 && hazard_id == "collapsed_causeway_gap_01",
                 "DirectionalPitDefinition identity must remain schema 1 collapsed_causeway_gap_01");
    require_rule(beat_id == "collapsed_causeway" && floor_gap_x == Vector2i(1040, 1120),
                 "DirectionalPitDefinition beat and floor gap must remain collapsed_causeway [1040,1120]");
    require_rule(forward_recovery_root == Vector2i(800, 704) && reverse_recovery_root == Vector2i(1280, 704),
                 "DirectionalPitDefinition recovery roots must remain (800,704) and (1280,704)");
    require_rule(right_anchor_minimum_x == 1142 && fall_minimum_root_y == 800,
                 "DirectionalPitDefinition right anchor and fall line must remain 1142 and 800");
    // 0.45 has no exact binary form, hence the tolerant comparison.
    require_rule(damage_per_fall == 1 && approx_equal(recovery_delay_seconds, 0.45),
                 "DirectionalPitDefinition fall must deal one damage with a 0.45 s recovery delay");
    require_rule(approx_equal(recovery_invulnerability_seconds, 1.0) && !asset_id.empty(),
                 "DirectionalPitDefinition needs one second of recovery invulnerability and an asset_id");
}

}  // namespace kel
