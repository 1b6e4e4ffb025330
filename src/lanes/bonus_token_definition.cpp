/*
 * Checks a prize token on its own and as one entry of a course's list, gathering sentences instead
 * of stopping at the first fault. The entry form reuses the single-token checks, puts the entry's
 * index before each sentence and then looks for repeated ids in a set the caller keeps across
 * entries. validate passes the same list on to fail_on_validation_errors.
 */
#include "lanes/bonus_token_definition.h"

#include <cmath>

#include "engine/core/strf.h"
#include "lanes/lane_rules.h"

namespace kel {

std::optional<size_t> BonusTokenDefinition::tier_index(std::string_view prize_tier) {
    for (size_t i = 0; i < PRIZE_TIERS.size(); ++i) {
        if (prize_tier == PRIZE_TIERS[i]) return i;
    }
    return std::nullopt;
}

ValidationErrors BonusTokenDefinition::get_validation_errors(double course_length) const {
    ValidationErrors errors;
    const char* id = token_id.c_str();
    if (!lanes::is_stable_id(token_id)) errors.push_back(strf("token_id '%s' must be lower_snake_case", id));
    if (!std::isfinite(distance) || !(distance > 0.0)) {
        errors.push_back(strf("token '%s' distance must be finite and greater than zero", id));
    } else if (std::isfinite(course_length) && distance > course_length) {
        errors.push_back(
            strf("token '%s' distance %.3f exceeds course length %.3f", id, distance, course_length));
    }
    if (lane_index < 0 || lane_index > 2) errors.push_back(strf("token '%s' lane_index must be 0, 1, or 2", id));
    if (point_value <= 0) errors.push_back(strf("token '%s' point_value must be greater than zero", id));
    // The tier's index picks the expected points, so they are compared only for a known tier:
    // silver is index 1, so 250 passes and 100 is reported.
    if (auto tier = tier_index(prize_tier); !tier) {
        errors.push_back(strf("token '%s' prize_tier must be bronze, silver, or gold", id));
    } else if (point_value != PRIZE_TIER_POINT_VALUES[*tier]) {
        errors.push_back(strf("token '%s' point_value must equal its %s prize tier value of %d", id,
                              PRIZE_TIERS[*tier], PRIZE_TIER_POINT_VALUES[*tier]));
    }
    if (!lanes::is_stable_id(collect_cue_id))
        errors.push_back(
            strf("token '%s' collect_cue_id '%s' must be lower_snake_case", id, collect_cue_id.c_str()));
    return errors;
}

bool BonusTokenDefinition::append_entry_errors(ValidationErrors& errors, size_t index,
                                               const BonusTokenDefinition* token, double course_length,
                                               std::set<std::string>& seen_ids) {
    if (token == nullptr) {
        errors.push_back(strf("token entry %zu is null", index));
        return false;
    }
    for (const auto& e : token->get_validation_errors(course_length))
        errors.push_back(strf("token entry %zu: %s", index, e.c_str()));
    // The id is recorded even when the token's own checks failed, so a later entry with the same
    // id is still reported.
    if (!seen_ids.insert(token->token_id).second)
        errors.push_back(strf("duplicate token_id '%s'", token->token_id.c_str()));
    return true;
}

void BonusTokenDefinition::validate(double course_length) const {
    fail_on_validation_errors("BonusTokenDefinition validation failed:\n- ", get_validation_errors(course_length));
}

}  // namespace kel
