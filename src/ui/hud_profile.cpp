/*
 * Checks a HUD profile against fixed rules without changing it. The error list gathers every
 * broken rule, and validation turns a list that is not empty into one failure.
 */
#include "ui/hud_profile.h"

#include "engine/core/contract.h"
#include "engine/core/strf.h"

namespace kel {

std::vector<std::string> HudProfile::get_validation_errors() const {
    std::vector<std::string> errors;
    if (profile_id.empty()) errors.emplace_back("profile_id must not be empty");
    if (health_pips != 0 && health_pips != 5) errors.emplace_back("health_pips must be 0 or 5");
    if (status_mode != STATUS_OBJECTIVE && status_mode != STATUS_MOTOR_ROW && status_mode != STATUS_NONE)
        errors.push_back("unsupported status_mode: " + status_mode);
    if (boss_bar_mode != BOSS_NONE && boss_bar_mode != BOSS_SEGMENTS && boss_bar_mode != BOSS_LABEL_ONLY)
        errors.push_back("unsupported boss_bar_mode: " + boss_bar_mode);
    // One sentence covers both flags, so having both set in another mode still adds a single
    // error.
    if (status_mode != STATUS_MOTOR_ROW && (progress_visible || event_legend_visible))
        errors.emplace_back("progress/event legend require motor_row status_mode");
    // Coins without records are fine; only records without coins break the rule.
    if (records_visible && !coins_visible) errors.emplace_back("records require a visible economy plate");
    return errors;
}

void HudProfile::validate() const {
    const std::vector<std::string> errors = get_validation_errors();
    if (errors.empty()) return;
    std::string joined;
    // The separator goes before each sentence but the first, so two errors read "a; b".
    for (const std::string& e : errors) joined += (joined.empty() ? "" : "; ") + e;
    fail_validation("Invalid HUD profile " + profile_id + ": " + joined);
}

}  // namespace kel
