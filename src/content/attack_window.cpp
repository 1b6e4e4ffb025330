/*
 * Checks one attack window against its attack's length and then each of its shapes, including
 * those after the first, which play ignores.
 */
#include "content/attack_window.h"

#include "content/validation.h"
#include "engine/core/strf.h"

namespace kel {

void AttackWindow::validate(double total_seconds) const {
    require_rule(!window_id.empty(), "AttackWindow window_id required");
    require_rule(start_seconds >= 0.0 && end_seconds > start_seconds && end_seconds <= total_seconds,
                 strf("AttackWindow '%s' must lie inside the attack's length", window_id.c_str()));
    require_rule(
        damage >= 0 && !shapes.empty(),
        strf("AttackWindow '%s' needs a non-negative damage and at least one shape", window_id.c_str()));
    for (const auto& shape : shapes) {
        // Must come before shape->validate(), which would otherwise be called through a null
        // pointer.
        require_rule(shape != nullptr,
                     strf("AttackWindow '%s' shapes cannot contain null", window_id.c_str()));
        shape->validate();
    }
}

}  // namespace kel
