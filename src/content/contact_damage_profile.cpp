/*
 * Decides in which enemy states touching the hero may hurt, and bounds the numbers of that touch.
 */
#include "content/contact_damage_profile.h"

#include <algorithm>

#include "content/validation.h"

namespace kel {

bool ContactDamageProfile::is_state_allowed(std::string_view state_name) const {
    // An empty list allows every state, so clearing allowed_states widens the profile instead of
    // switching it off.
    return allowed_states.empty() ||
           std::find(allowed_states.begin(), allowed_states.end(), state_name) != allowed_states.end();
}

void ContactDamageProfile::validate() const {
    require_rule(!contact_id.empty(), "ContactDamageProfile contact_id required");
    require_rule(damage > 0, "ContactDamageProfile damage must be positive");
    require_rule(knockback_x >= 0.0, "ContactDamageProfile knockback cannot be negative");
    require_rule(contact_slop_px >= 0.0 && contact_slop_px <= 4.0,
                 "ContactDamageProfile contact slop must stay narrow");
    // With equal distances a body could sit at the edge of the touch and re-arm at once; the
    // defaults 8 and 1 leave a 7 px band between.
    require_rule(rearm_clearance_px > contact_slop_px,
                 "ContactDamageProfile rearm clearance must exceed contact slop");
    require_rule(source_cooldown_seconds >= 0.1, "ContactDamageProfile requires a bounded source cooldown");
    require_rule(hit_stop_seconds >= 0.0 && hit_stop_seconds <= 0.08,
                 "ContactDamageProfile hit stop must stay within 0 to 0.08 seconds");
}

}  // namespace kel
