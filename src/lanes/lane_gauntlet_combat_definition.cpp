/*
 * Checks the rules of the lane fight and gathers a sentence for each broken one, so a single pass
 * reports them together. The run model leans on these limits without testing them again: it
 * divides by the fire interval and takes an index modulo the length of the lane pattern, so
 * neither may be zero.
 */
#include "lanes/lane_gauntlet_combat_definition.h"

#include <algorithm>
#include <cmath>

#include "lanes/lane_rules.h"

namespace kel {

ValidationErrors LaneGauntletCombatDefinition::get_validation_errors(double course_length) const {
    ValidationErrors errors;
    auto positive = [](double v) { return std::isfinite(v) && v > 0.0; };
    if (schema_version != 1) errors.push_back("schema_version must be 1");
    if (!lanes::is_stable_id(combat_id)) errors.push_back("combat_id must be lower_snake_case");
    if (!positive(boss_activation_distance)) {
        // An activation exactly at the finish is refused too, since the fight has to start before
        // the course ends.
        errors.push_back("boss_activation_distance must be finite and greater than zero");
    } else if (std::isfinite(course_length) && boss_activation_distance >= course_length) {
        errors.push_back("boss_activation_distance must be before the course finish");
    }
    if (boss_lane_index < 0 || boss_lane_index > 2) errors.push_back("boss_lane_index must be 0, 1, or 2");
    if (boss_max_health < 1) errors.push_back("boss_max_health must be positive");
    if (boss_projectile_damage != 1 || player_projectile_damage != 1)
        errors.push_back("player and boss projectiles must deal exactly one damage");
    if (player_hit_points <= 0 || boss_defeat_points <= 0) errors.push_back("combat score awards must be positive");
    if (!positive(player_fire_cooldown_seconds))
        errors.push_back("player_fire_cooldown_seconds must be finite and positive");
    if (!positive(player_projectile_travel_seconds))
        errors.push_back("player_projectile_travel_seconds must be finite and positive");
    // NaN compares false with 0.25, so the comparison alone would let it through; the finite test
    // is what refuses it.
    if (!std::isfinite(boss_opening_delay_seconds) || boss_opening_delay_seconds < 0.25)
        errors.push_back("boss_opening_delay_seconds must provide at least 0.25 seconds of warning");
    if (!positive(boss_fire_interval_seconds)) errors.push_back("boss_fire_interval_seconds must be finite and positive");
    if (!std::isfinite(boss_projectile_travel_seconds) || boss_projectile_travel_seconds < 0.5)
        errors.push_back("boss_projectile_travel_seconds must provide at least 0.5 seconds of reaction time");
    // The negated range also refuses NaN. Below 0.5, a rider midway between two lanes is out of
    // reach of shells in either: at 1.5 both lanes are 0.5 away.
    if (!(projectile_lane_tolerance > 0.0 && projectile_lane_tolerance < 0.5))
        errors.push_back("projectile_lane_tolerance must be in (0, 0.5)");
    if (boss_fire_lane_pattern.empty()) {
        errors.push_back("boss_fire_lane_pattern must not be empty");
    } else if (std::any_of(boss_fire_lane_pattern.begin(), boss_fire_lane_pattern.end(),
                           [](int lane) { return lane < 0 || lane > 2; })) {
        errors.push_back("boss_fire_lane_pattern entries must be 0, 1, or 2");
    }
    return errors;
}

void LaneGauntletCombatDefinition::validate(double course_length) const {
    fail_on_validation_errors("LaneGauntletCombatDefinition validation failed:\n- ", get_validation_errors(course_length));
}

}  // namespace kel
