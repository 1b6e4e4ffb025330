/*
 * Describes five lane record classes to the resource system, pairing a text name with a member
 * pointer for each registered field. Each class is one chain: register_resource_class opens it
 * under the class name and the .field calls add to it. The two courses hold lists of the smaller
 * records, tokens in both and hazards in the gauntlet only, and those element classes are
 * registered ahead of them. No values are read or checked here; the rules for values live with the
 * records, as in LaneRunHazardDefinition::validate().
 */
#include "lanes/lane_types.h"

#include "engine/resource/resource_class.h"
#include "lanes/bonus_course_definition.h"
#include "lanes/bonus_token_definition.h"
#include "lanes/lane_gauntlet_combat_definition.h"
#include "lanes/lane_gauntlet_course_definition.h"
#include "lanes/lane_run_hazard_definition.h"

namespace kel {

// The text name and the member are tied together only by these lines. Renaming a member leaves its
// registered name as it was, and a new member stays unknown to the registration until it gets a
// .field line of its own.
void register_lane_types() {
    // A token has no schema_version of its own. In the bonus stage point_value becomes the "+%d"
    // flash, prize_tier picks its colour, and collect_cue_id must equal the director's
    // COLLECT_CUE_ID for the coin sound to play.
    register_resource_class<BonusTokenDefinition>("BonusTokenDefinition")
        .field("token_id", &BonusTokenDefinition::token_id)
        .field("distance", &BonusTokenDefinition::distance)
        .field("lane_index", &BonusTokenDefinition::lane_index)
        .field("point_value", &BonusTokenDefinition::point_value)
        .field("prize_tier", &BonusTokenDefinition::prize_tier)
        .field("collect_cue_id", &BonusTokenDefinition::collect_cue_id);
    // course_id is more than a label: the bonus director looks up the best record by it and sends
    // it with the token and completion signals, so changing it in a course also changes which
    // record is looked up.
    register_resource_class<BonusCourseDefinition>("BonusCourseDefinition")
        .field("schema_version", &BonusCourseDefinition::schema_version)
        .field("course_id", &BonusCourseDefinition::course_id)
        .field("lane_y_values", &BonusCourseDefinition::lane_y_values)
        .field("speed", &BonusCourseDefinition::speed)
        .field("course_length", &BonusCourseDefinition::course_length)
        .field("lane_change_seconds", &BonusCourseDefinition::lane_change_seconds)
        .field("token_lane_tolerance", &BonusCourseDefinition::token_lane_tolerance)
        .field("tokens", &BonusCourseDefinition::tokens);
    // All twelve data members of the hazard are registered. The recovery stall and whether a jump
    // can clear the hazard are not, since the class works both out from kind: "pit_gap" gives 0.65
    // seconds and a clearable hazard without further fields.
    register_resource_class<LaneRunHazardDefinition>("LaneRunHazardDefinition")
        .field("hazard_id", &LaneRunHazardDefinition::hazard_id)
        .field("encounter_id", &LaneRunHazardDefinition::encounter_id)
        .field("distance", &LaneRunHazardDefinition::distance)
        .field("lane_index", &LaneRunHazardDefinition::lane_index)
        .field("kind", &LaneRunHazardDefinition::kind)
        .field("damage", &LaneRunHazardDefinition::damage)
        .field("clear_points", &LaneRunHazardDefinition::clear_points)
        .field("required_jump_height", &LaneRunHazardDefinition::required_jump_height)
        .field("longitudinal_extent", &LaneRunHazardDefinition::longitudinal_extent)
        .field("telegraph_distance", &LaneRunHazardDefinition::telegraph_distance)
        .field("hit_cue_id", &LaneRunHazardDefinition::hit_cue_id)
        .field("clear_cue_id", &LaneRunHazardDefinition::clear_cue_id);
    // Repeats the eight field names of the bonus course and adds seven for hazards, jumping and
    // integrity. The two chains are separate, so a field meant for both courses has to be added to
    // both.
    register_resource_class<LaneGauntletCourseDefinition>("LaneGauntletCourseDefinition")
        .field("schema_version", &LaneGauntletCourseDefinition::schema_version)
        .field("course_id", &LaneGauntletCourseDefinition::course_id)
        .field("lane_y_values", &LaneGauntletCourseDefinition::lane_y_values)
        .field("speed", &LaneGauntletCourseDefinition::speed)
        .field("course_length", &LaneGauntletCourseDefinition::course_length)
        .field("lane_change_seconds", &LaneGauntletCourseDefinition::lane_change_seconds)
        .field("token_lane_tolerance", &LaneGauntletCourseDefinition::token_lane_tolerance)
        .field("hazard_lane_tolerance", &LaneGauntletCourseDefinition::hazard_lane_tolerance)
        .field("jump_duration", &LaneGauntletCourseDefinition::jump_duration)
        .field("jump_peak_height", &LaneGauntletCourseDefinition::jump_peak_height)
        .field("jump_landing_buffer", &LaneGauntletCourseDefinition::jump_landing_buffer)
        .field("max_integrity", &LaneGauntletCourseDefinition::max_integrity)
        .field("invulnerability_seconds", &LaneGauntletCourseDefinition::invulnerability_seconds)
        .field("tokens", &LaneGauntletCourseDefinition::tokens)
        .field("hazards", &LaneGauntletCourseDefinition::hazards);
    // Combat settings form a record of their own, with their own schema_version and combat_id.
    // None of the fields registered here names a course.
    register_resource_class<LaneGauntletCombatDefinition>("LaneGauntletCombatDefinition")
        .field("schema_version", &LaneGauntletCombatDefinition::schema_version)
        .field("combat_id", &LaneGauntletCombatDefinition::combat_id)
        .field("boss_activation_distance", &LaneGauntletCombatDefinition::boss_activation_distance)
        .field("boss_lane_index", &LaneGauntletCombatDefinition::boss_lane_index)
        .field("boss_max_health", &LaneGauntletCombatDefinition::boss_max_health)
        .field("boss_projectile_damage", &LaneGauntletCombatDefinition::boss_projectile_damage)
        .field("player_projectile_damage", &LaneGauntletCombatDefinition::player_projectile_damage)
        .field("player_hit_points", &LaneGauntletCombatDefinition::player_hit_points)
        .field("boss_defeat_points", &LaneGauntletCombatDefinition::boss_defeat_points)
        .field("player_fire_cooldown_seconds", &LaneGauntletCombatDefinition::player_fire_cooldown_seconds)
        .field("player_projectile_travel_seconds", &LaneGauntletCombatDefinition::player_projectile_travel_seconds)
        .field("boss_opening_delay_seconds", &LaneGauntletCombatDefinition::boss_opening_delay_seconds)
        .field("boss_fire_interval_seconds", &LaneGauntletCombatDefinition::boss_fire_interval_seconds)
        .field("boss_projectile_travel_seconds", &LaneGauntletCombatDefinition::boss_projectile_travel_seconds)
        .field("projectile_lane_tolerance", &LaneGauntletCombatDefinition::projectile_lane_tolerance)
        .field("boss_fire_lane_pattern", &LaneGauntletCombatDefinition::boss_fire_lane_pattern)
        .field("boss_must_be_defeated", &LaneGauntletCombatDefinition::boss_must_be_defeated);
}

}  // namespace kel
