/*
 * Rejects enemy definitions whose tuning, animation lists or linked records break the rules,
 * stopping at the first failure. validate moves from identity and list sizes to the attack, the
 * optional contact profile, the queue tuning and the hurt regions, then ends with the numeric
 * ranges. That order matters: null and size checks come before the code that dereferences or
 * indexes the same data.
 */
#include "content/enemy_definition.h"

#include <cmath>

#include "content/validation.h"
#include "engine/core/strf.h"
#include "engine/math/math_util.h"

namespace kel {

void EnemyDefinition::_validate_queue_tuning() const {
    const char* id = enemy_id.c_str();
    // A legacy enemy must keep all six queue fields at exactly 0.0, their defaults, so switching
    // uses_attack_queue off also means clearing its tuning.
    if (!uses_attack_queue) {
        require_rule(attack_queue_min_root_distance == 0.0 && attack_queue_max_root_distance == 0.0 &&
                         attack_queue_min_age_seconds == 0.0 && attack_commit_max_root_distance == 0.0 &&
                         attack_commit_max_vertical_distance == 0.0 && attack_cooldown_seconds == 0.0,
                     "legacy enemy lifecycle cannot carry inactive queue tuning");
        return;
    }
    // Each rule states what must hold, so a NaN fails too. A positive minimum, with the later
    // values at or above it, also keeps the maximum and commit distances positive.
    require_rule(attack_queue_min_root_distance > 0.0,
                 strf("EnemyDefinition '%s' attack_queue_min_root_distance must be positive", id));
    require_rule(attack_queue_max_root_distance >= attack_queue_min_root_distance,
                 strf("EnemyDefinition '%s' attack queue band must be ordered", id));
    // Both ends are inclusive. For the values pinned below, 59 <= 72 <= 96 holds.
    require_rule(attack_commit_max_root_distance >= attack_queue_min_root_distance &&
                     attack_commit_max_root_distance <= attack_queue_max_root_distance,
                 "queued attack commit distance must remain inside its eligibility band");
    require_rule(attack_commit_max_vertical_distance > 0.0,
                 strf("EnemyDefinition '%s' attack_commit_max_vertical_distance must be positive", id));
    require_rule(attack_queue_min_age_seconds > 0.0,
                 strf("EnemyDefinition '%s' attack_queue_min_age_seconds must be positive", id));
    require_rule(attack_cooldown_seconds > 0.0,
                 strf("EnemyDefinition '%s' attack_cooldown_seconds must be positive", id));
    // Other queued enemies need only satisfy the general rules above, while this kind must also
    // match the table of fixed values.
    if (enemy_id != LEECH_HOUND_ID) return;
    const struct {
        double value;
        double reviewed;
        const char* field;
    } pins[] = {
        {attack_queue_min_root_distance, 59.0, "attack_queue_min_root_distance"},
        {attack_queue_max_root_distance, 96.0, "attack_queue_max_root_distance"},
        {attack_queue_min_age_seconds, 0.2, "attack_queue_min_age_seconds"},
        {attack_commit_max_root_distance, 72.0, "attack_commit_max_root_distance"},
        {attack_commit_max_vertical_distance, 2.0, "attack_commit_max_vertical_distance"},
        {attack_cooldown_seconds, 2.2, "attack_cooldown_seconds"},
    };
    // Retuning one of these fields takes a matching change to its table entry, or validation
    // fails. The comparison has a tolerance because fractions such as 0.2 are not exact in binary.
    for (const auto& pin : pins) {
        require_rule(approx_equal(pin.value, pin.reviewed),
                     strf("leech_hound %s must remain %s", pin.field, real_text(pin.reviewed).c_str()));
    }
}

void EnemyDefinition::validate() const {
    const char* id = enemy_id.c_str();
    require_rule(!enemy_id.empty(), "enemy_id required");
    // The three size checks make the lists parallel, which the final loop relies on when it
    // indexes frames and FPS by the name's position.
    require_rule(animation_names.size() == animation_frames.size(), "animation frame metadata mismatch");
    require_rule(animation_names.size() == animation_fps.size(), "animation FPS metadata mismatch");
    require_rule(animation_names.size() == animation_loops.size(), "animation loop metadata mismatch");
    require_rule(attack_definition != nullptr, "authoritative attack_definition required");
    attack_definition->validate();
    // A null profile is valid and means no contact damage, whereas a null attack has already
    // failed.
    if (contact_damage_profile) contact_damage_profile->validate();
    _validate_queue_tuning();
    require_rule(!hurt_regions.empty(), "anatomical hurt_regions required");
    require_rule(visible_alpha_extents.x > 0.0f && visible_alpha_extents.y > 0.0f,
                 "visible-alpha root extents must be positive composition metadata");
    for (const auto& region : hurt_regions) {
        require_rule(region != nullptr, "hurt_regions cannot contain null");
        region->validate();
    }
    // Values a loaded file could carry that the actor and the strip builder must never use.
    require_rule(health > 0, strf("EnemyDefinition '%s' health must be positive", id));
    // The finite test is needed because positive infinity would pass the comparison with zero.
    require_rule(std::isfinite(move_speed) && move_speed > 0.0,
                 strf("EnemyDefinition '%s' move_speed must be positive", id));
    for (size_t i = 0; i < animation_names.size(); ++i) {
        require_rule(animation_frames[i] > 0,
                     strf("EnemyDefinition '%s' animation '%s' frame count must be positive", id,
                          animation_names[i].c_str()));
        require_rule(
            std::isfinite(animation_fps[i]) && animation_fps[i] > 0.0f,
            strf("EnemyDefinition '%s' animation '%s' FPS must be positive", id, animation_names[i].c_str()));
    }
}

}  // namespace kel
