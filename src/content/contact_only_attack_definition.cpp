/*
 * Validates an enemy attack that has no timed hit phase and no forward travel, without calling the
 * base class's validate.
 */
#include "content/contact_only_attack_definition.h"

#include "content/validation.h"
#include "engine/core/strf.h"
#include "engine/math/math_util.h"

namespace kel {

void ContactOnlyAttackDefinition::validate() const {
    const char* id = attack_id.c_str();
    require_rule(
        !attack_id.empty() && total_seconds > 0.0,
        strf("ContactOnlyAttackDefinition '%s' requires an attack_id and a positive total_seconds", id));
    require_rule(input_kind == INPUT_KIND_ENEMY,
                 strf("ContactOnlyAttackDefinition '%s' input_kind must be enemy", id));
    require_rule(approx_equal(startup_end_seconds, 0.0),
                 strf("ContactOnlyAttackDefinition '%s' startup_end_seconds must be 0", id));
    require_rule(approx_equal(active_end_seconds, 0.0),
                 strf("ContactOnlyAttackDefinition '%s' active_end_seconds must be 0", id));
    require_rule(approx_equal(forward_displacement, 0.0),
                 strf("ContactOnlyAttackDefinition '%s' forward_displacement must be 0", id));
    // The emptiness test guards back(). Just the last sample's y is checked, so a curve with y
    // values 0, 6, 0 passes.
    require_rule(!root_motion_curve.empty() && approx_equal(root_motion_curve.back().y, 0.0),
                 strf("ContactOnlyAttackDefinition '%s' root motion must be present and end at 0", id));
    // The policy must exist and pass its own rules even though the last rule below requires the
    // window list to be empty.
    require_rule(contact_policy != nullptr, "AttackDefinition contact_policy required");
    contact_policy->validate();
    require_rule(active_windows.empty(), "Contact-only enemy attacks must have no active windows");
}

}  // namespace kel
