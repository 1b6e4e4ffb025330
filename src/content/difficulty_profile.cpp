/*
 * Checks one difficulty record and gathers its faults in a list rather than stopping at the first.
 * get_validation_errors tests the identity fields, then the required groups, keys and bans, then
 * walks the modifier tree recursively, and ends with the numeric limits. validate passes that list
 * on under a heading. Both are const and leave the record as it was.
 */
#include "content/difficulty_profile.h"

#include <algorithm>

#include "engine/core/strf.h"

namespace kel {

namespace {
constexpr const char* MODIFIER_GROUPS[] = {"player", "enemy", "encounter", "timing", "score", "assist"};
constexpr const char* ACCESSIBILITY_KEYS[] = {"touch_target_scale", "camera_shake_scale",
                                              "flash_intensity_scale"};
// The record must list these names in its own forbidden_overrides. The walk bans whatever that
// list holds, so a record may add names but not drop these.
constexpr const char* REQUIRED_FORBIDDEN[] = {"scene_path", "stage_art_path",    "animation_cell",
                                              "pivot",      "source_provenance", "rights_status"};
}  // namespace

void DifficultyProfile::_walk_modifiers(const Dict& group, const std::string& parent_path,
                                        ValidationErrors& errors) const {
    for (const auto& [key, value] : group) {
        // The path serves only the messages: "speed" inside "enemy" is reported as "enemy.speed",
        // while a top-level key stands without a leading dot.
        const std::string path = parent_path.empty() ? key : parent_path + "." + key;
        // The bare key is compared, not the path, so a banned name is caught at any depth. The
        // walk then carries on into its value.
        if (std::find(forbidden_overrides.begin(), forbidden_overrides.end(), key) !=
            forbidden_overrides.end())
            errors.push_back(strf("modifier key '%s' is forbidden", path.c_str()));
        if (value.is_dict()) {
            _walk_modifiers(value.as_dict(), path, errors);
        } else if (!value.is_bool() && !value.is_number()) {
            errors.push_back(strf("modifier value '%s' must be numeric or boolean", path.c_str()));
        }
    }
}

ValidationErrors DifficultyProfile::get_validation_errors() const {
    ValidationErrors errors;
    if (schema_version != 1) errors.push_back("schema_version must be 1");
    if (difficulty_id.empty()) errors.push_back("difficulty_id is required");
    if (display_name.empty()) errors.push_back("display_name is required");
    if (applies_to_stage_ids.empty()) errors.push_back("applies_to_stage_ids must not be empty");
    for (const char* group : MODIFIER_GROUPS) {
        const Value* v = modifiers.find(group);
        // An absent group and one of the wrong type give the same message; an empty group passes.
        if (v == nullptr || !v->is_dict()) errors.push_back(strf("missing modifier group '%s'", group));
    }
    for (const char* key : ACCESSIBILITY_KEYS) {
        const Value* v = accessibility.find(key);
        if (v == nullptr || !v->is_number())
            errors.push_back(strf("accessibility '%s' must be numeric", key));
    }
    for (const char* key : REQUIRED_FORBIDDEN) {
        if (std::find(forbidden_overrides.begin(), forbidden_overrides.end(), key) ==
            forbidden_overrides.end())
            errors.push_back(strf("forbidden_overrides missing '%s'", key));
    }
    _walk_modifiers(modifiers, "", errors);
    // "Not above zero" also refuses a NaN, which a plain "<= 0" would let through.
    const double multipliers[] = {health_multiplier,         damage_multiplier,  speed_multiplier,
                                  timing_multiplier,         score_multiplier,   aggression_multiplier,
                                  camera_impulse_multiplier, touch_target_scale, tell_time_multiplier,
                                  recovery_time_multiplier};
    if (std::any_of(std::begin(multipliers), std::end(multipliers), [](double m) { return !(m > 0.0); }))
        errors.push_back("numeric multipliers must be greater than zero");
    if (simultaneous_attack_limit < 1) errors.push_back("simultaneous_attack_limit must be at least one");
    return errors;
}

void DifficultyProfile::validate() const {
    fail_on_validation_errors("DifficultyProfile validation failed:\n- ", get_validation_errors());
}

}  // namespace kel
