/*
 * Binds the keys of authored JSON records to the members of the resource classes they load into.
 * register_content_types runs five registration groups, and each one chains field calls that pair
 * a key string with a member pointer. The compiler checks the pointer but not the string, so a
 * misspelled key still builds. The reader for AttackShapeSample gives the two sample lists of
 * AttackShape a rule for turning a three-entry list into a struct. Registration does not check
 * values; rules such as those of AttackWindow live in the classes' validate methods.
 */
#include "content/content_types.h"

#include <algorithm>
#include <limits>

#include "content/asset_manifest.h"
#include "content/attack_definition.h"
#include "content/attack_shape.h"
#include "content/attack_window.h"
#include "content/boss_definition.h"
#include "content/combat_definition.h"
#include "content/contact_damage_profile.h"
#include "content/contact_only_attack_definition.h"
#include "content/contact_policy.h"
#include "content/difficulty_profile.h"
#include "content/directional_pit_definition.h"
#include "content/encounter_definition.h"
#include "content/enemy_archetype.h"
#include "content/enemy_definition.h"
#include "content/hurt_region.h"
#include "content/move_catalog.h"
#include "content/pit_hazard_definition.h"
#include "content/spore_vent_definition.h"
#include "content/stage02_hazard_set.h"
#include "content/stage05/mire_crossing_stage_definition.h"
#include "content/stage_catalog.h"
#include "content/stage_definition.h"
#include "content/traversal_obstacle_definition.h"
#include "content/wave_definition.h"
#include "engine/resource/resource_class.h"

namespace kel {
namespace detail {

// An attack shape sample is written [time, a, b]. Anything else loads as NaN components, which the
// shape's validation refuses by name ("AttackShape samples must be three finite numbers").
bool read_field(const JsonNode& n, LoadContext& c, AttackShapeSample& out) {
    List items;
    // The type of items picks the List overload, so this is not a recursive call. A false result
    // is passed on with out left as it was.
    if (!read_field(n, c, items)) return false;
    // NaN marks a bad entry without ending the load: it is equal to nothing, not even itself, and
    // cannot be mistaken for an authored 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto component = [&](size_t i) {
        // The size test comes first, so a short list is never indexed. For [0.1, 42] all three
        // components are NaN, while [0.1, "42", -58] loses just the middle one. The clamp keeps
        // the narrowing to float in range: 1e300 becomes 1e30, which a float can hold, where
        // converting it directly would be undefined behaviour. An oversized number therefore
        // arrives finite.
        return items.size() == 3 && items[i].is_number() ? float(std::clamp(items[i].as_real(), -1e30, 1e30))
                                                         : nan;
    };
    // Fills x, y and z in the authored order. [0.1, 42, -58] in center_samples puts the centre at
    // (42, -58) at 0.1 seconds; in half_extents_samples the last two entries are half width and
    // half height.
    out = {component(0), component(1), component(2)};
    // Success is reported even when components are NaN, so that the shape's own validation can
    // refuse the record later with a message that names the rule.
    return true;
}

}  // namespace detail

namespace {

// ---- Fighting, hazard, enemy, difficulty and boss records ----

void register_attack_records() {
    // Both lists go through the sample reader above and are separate curves, each with its own
    // times; nothing here ties their lengths or times together. Centres are written for an
    // attacker facing right and world_rect takes the facing, so mirrored copies do not belong in
    // the records.
    register_resource_class<AttackShape>("AttackShape")
        .field("shape_id", &AttackShape::shape_id)
        .field("socket_id", &AttackShape::socket_id)
        .field("visual_contact_landmark", &AttackShape::visual_contact_landmark)
        .field("center_samples", &AttackShape::center_samples)
        .field("half_extents_samples", &AttackShape::half_extents_samples);
    // A HurtRegion is not the form that ContactPolicy::resolve_contact reads. That method takes
    // dictionaries and looks for a RECT2 under rect and text under id, so a region's centre and
    // half extents have to be turned into such an entry before a contact test can use them.
    register_resource_class<HurtRegion>("HurtRegion")
        .field("region_id", &HurtRegion::region_id)
        .field("anatomical_landmark", &HurtRegion::anatomical_landmark)
        .field("center", &HurtRegion::center)
        .field("half_extents", &HurtRegion::half_extents)
        .field("mirror_with_facing", &HurtRegion::mirror_with_facing);
    // mode is bound as plain text, so an unknown word is not refused here but by
    // ContactPolicy::validate, which accepts current_frame and swept. The text has to match
    // exactly, including case.
    register_resource_class<ContactPolicy>("ContactPolicy")
        .field("mode", &ContactPolicy::mode)
        .field("block_through_movement_bodies", &ContactPolicy::block_through_movement_bodies);
    // The bounds are seconds on the attack clock, with the end excluded. Windows from 0.10 to 0.22
    // and from 0.22 to 0.30 therefore do not overlap: at 0.22 contains is false for the first and
    // true for the second. Order in shapes matters, because first_shape returns the front entry,
    // and reordering the list changes which rectangle hits.
    register_resource_class<AttackWindow>("AttackWindow")
        .field("window_id", &AttackWindow::window_id)
        .field("start_seconds", &AttackWindow::start_seconds)
        .field("end_seconds", &AttackWindow::end_seconds)
        .field("damage", &AttackWindow::damage)
        .field("knockback", &AttackWindow::knockback)
        .field("shapes", &AttackWindow::shapes)
        .field("one_hit_per_target", &AttackWindow::one_hit_per_target);
    // AttackWindow::validate takes the attack's length as an argument because a window does not
    // store it. An attack's length and its windows therefore have to be changed together: cutting
    // an attack from 0.42 to 0.20 seconds makes a window that ends at 0.22 fail its rule.
    register_resource_class<AttackDefinition>("AttackDefinition")
        .field("attack_id", &AttackDefinition::attack_id)
        .field("input_kind", &AttackDefinition::input_kind)
        .field("total_seconds", &AttackDefinition::total_seconds)
        .field("startup_end_seconds", &AttackDefinition::startup_end_seconds)
        .field("active_end_seconds", &AttackDefinition::active_end_seconds)
        .field("follow_through_end_seconds", &AttackDefinition::follow_through_end_seconds)
        .field("animation_names", &AttackDefinition::animation_names)
        .field("animation_fps", &AttackDefinition::animation_fps)
        .field("animation_start_frame", &AttackDefinition::animation_start_frame)
        .field("animation_frame_curve", &AttackDefinition::animation_frame_curve)
        .field("authored_animation_frame_count", &AttackDefinition::authored_animation_frame_count)
        .field("root_motion_curve", &AttackDefinition::root_motion_curve)
        .field("forward_displacement", &AttackDefinition::forward_displacement)
        .field("facing_lock_until_seconds", &AttackDefinition::facing_lock_until_seconds)
        .field("reversal_policy", &AttackDefinition::reversal_policy)
        .field("hurtbox_profile_id", &AttackDefinition::hurtbox_profile_id)
        .field("contact_policy", &AttackDefinition::contact_policy)
        .field("active_windows", &AttackDefinition::active_windows)
        .field("buffer_open_seconds", &AttackDefinition::buffer_open_seconds)
        .field("interrupt_priority", &AttackDefinition::interrupt_priority)
        .field("hit_stop_seconds", &AttackDefinition::hit_stop_seconds)
        .field("camera_impulse_id", &AttackDefinition::camera_impulse_id)
        .field("swing_sfx_id", &AttackDefinition::swing_sfx_id)
        .field("hit_sfx_id", &AttackDefinition::hit_sfx_id)
        .field("contact_marker_id", &AttackDefinition::contact_marker_id)
        .field("per_target_hit_dedupe", &AttackDefinition::per_target_hit_dedupe)
        .field("whiff_confirms", &AttackDefinition::whiff_confirms);
    // The second template argument names the base class. No fields are listed because the derived
    // class adds none; its difference is the override of validate, which requires
    // startup_end_seconds, active_end_seconds and forward_displacement to be 0 and active_windows
    // to be empty. The type name in the data therefore decides which set of rules a record meets.
    register_resource_class<ContactOnlyAttackDefinition, AttackDefinition>("ContactOnlyAttackDefinition");
    // The running and neutral thresholds are separate analog and velocity keys, and none is
    // derived from another, so tuning one leaves its counterpart as authored. CombatDefinition
    // points to a catalog as const, so the hero's tuning record cannot alter the moves through
    // that pointer.
    register_resource_class<MoveCatalog>("MoveCatalog")
        .field("schema_version", &MoveCatalog::schema_version)
        .field("catalog_id", &MoveCatalog::catalog_id)
        .field("actor_id", &MoveCatalog::actor_id)
        .field("input_action", &MoveCatalog::input_action)
        .field("selection", &MoveCatalog::selection)
        .field("running_analog_threshold", &MoveCatalog::running_analog_threshold)
        .field("running_velocity_threshold", &MoveCatalog::running_velocity_threshold)
        .field("neutral_analog_threshold", &MoveCatalog::neutral_analog_threshold)
        .field("neutral_velocity_threshold", &MoveCatalog::neutral_velocity_threshold)
        .field("run_intent_grace_seconds", &MoveCatalog::run_intent_grace_seconds)
        .field("input_buffer_seconds", &MoveCatalog::input_buffer_seconds)
        .field("moves", &MoveCatalog::moves);
    // The jab keys show the rectangle convention of centre plus half extents: the default centre
    // (42, -58) with half extents (42, 30) spans x 0 to 84 and y -88 to -28 from the root. The
    // standing and duck lists hold pointers to const regions, so the same region object can stand
    // in both without either list changing it.
    register_resource_class<CombatDefinition>("CombatDefinition")
        .field("version_name", &CombatDefinition::version_name)
        .field("version_code", &CombatDefinition::version_code)
        .field("player_max_health", &CombatDefinition::player_max_health)
        .field("player_starting_lives", &CombatDefinition::player_starting_lives)
        .field("player_damage_cooldown_seconds", &CombatDefinition::player_damage_cooldown_seconds)
        .field("player_respawn_invulnerability_seconds",
               &CombatDefinition::player_respawn_invulnerability_seconds)
        .field("player_defeat_delay_seconds", &CombatDefinition::player_defeat_delay_seconds)
        .field("player_hurt_regions", &CombatDefinition::player_hurt_regions)
        .field("player_duck_hurt_regions", &CombatDefinition::player_duck_hurt_regions)
        .field("move_catalog", &CombatDefinition::move_catalog)
        .field("jab_startup_seconds", &CombatDefinition::jab_startup_seconds)
        .field("jab_active_seconds", &CombatDefinition::jab_active_seconds)
        .field("jab_recovery_end_seconds", &CombatDefinition::jab_recovery_end_seconds)
        .field("jab_damage", &CombatDefinition::jab_damage)
        .field("jab_hitbox_center", &CombatDefinition::jab_hitbox_center)
        .field("jab_hitbox_half_extents", &CombatDefinition::jab_hitbox_half_extents)
        .field("wave_complete_score", &CombatDefinition::wave_complete_score)
        .field("max_successful_wave_score", &CombatDefinition::max_successful_wave_score);
}

// The classes in this group are registered without naming a base, so keys that several of them
// use, such as schema_version and beat_id, are repeated in each chain. A change to one chain does
// not reach the others.
void register_terrain_records() {
    // This record takes collision_size, whereas attack shapes, hurt regions and bodies take half
    // extents. Check which form a key wants before copying numbers: half extents of 56 by 72
    // describe a rectangle of 112 by 144.
    register_resource_class<TraversalObstacleDefinition>("TraversalObstacleDefinition")
        .field("schema_version", &TraversalObstacleDefinition::schema_version)
        .field("obstacle_id", &TraversalObstacleDefinition::obstacle_id)
        .field("beat_id", &TraversalObstacleDefinition::beat_id)
        .field("semantic_role", &TraversalObstacleDefinition::semantic_role)
        .field("collision_center", &TraversalObstacleDefinition::collision_center)
        .field("collision_size", &TraversalObstacleDefinition::collision_size)
        .field("required_root_clearance_px", &TraversalObstacleDefinition::required_root_clearance_px)
        .field("approach_clear_px_each_side", &TraversalObstacleDefinition::approach_clear_px_each_side)
        .field("forward_grounded_stop_x", &TraversalObstacleDefinition::forward_grounded_stop_x)
        .field("reverse_grounded_stop_x", &TraversalObstacleDefinition::reverse_grounded_stop_x)
        .field("player_only", &TraversalObstacleDefinition::player_only)
        .field("enemy_navigation", &TraversalObstacleDefinition::enemy_navigation)
        .field("asset_id", &TraversalObstacleDefinition::asset_id)
        .field("visual_status", &TraversalObstacleDefinition::visual_status);
    // The gap and the two recovery roots fill separate members, so moving floor_gap_x in the data
    // does not move the points that go with it.
    register_resource_class<PitHazardDefinition>("PitHazardDefinition")
        .field("schema_version", &PitHazardDefinition::schema_version)
        .field("hazard_id", &PitHazardDefinition::hazard_id)
        .field("beat_id", &PitHazardDefinition::beat_id)
        .field("semantic_role", &PitHazardDefinition::semantic_role)
        .field("floor_gap_x", &PitHazardDefinition::floor_gap_x)
        .field("world_root", &PitHazardDefinition::world_root)
        .field("forward_recovery_root", &PitHazardDefinition::forward_recovery_root)
        .field("reverse_recovery_root", &PitHazardDefinition::reverse_recovery_root)
        .field("fall_minimum_root_y", &PitHazardDefinition::fall_minimum_root_y)
        .field("damage_per_fall", &PitHazardDefinition::damage_per_fall)
        .field("score_delta", &PitHazardDefinition::score_delta)
        .field("recovery_max_seconds", &PitHazardDefinition::recovery_max_seconds)
        .field("recovery_invulnerability_seconds", &PitHazardDefinition::recovery_invulnerability_seconds)
        .field("outside_active_combat", &PitHazardDefinition::outside_active_combat)
        .field("asset_id", &PitHazardDefinition::asset_id)
        .field("visual_status", &PitHazardDefinition::visual_status);
    // Close to PitHazardDefinition but not interchangeable with it. This chain has
    // right_anchor_minimum_x and recovery_delay_seconds, and lacks recovery_max_seconds,
    // world_root, semantic_role, score_delta, outside_active_combat and visual_status, so turning
    // one kind of record into the other means changing its keys as well as its type name.
    register_resource_class<DirectionalPitDefinition>("DirectionalPitDefinition")
        .field("schema_version", &DirectionalPitDefinition::schema_version)
        .field("hazard_id", &DirectionalPitDefinition::hazard_id)
        .field("beat_id", &DirectionalPitDefinition::beat_id)
        .field("floor_gap_x", &DirectionalPitDefinition::floor_gap_x)
        .field("forward_recovery_root", &DirectionalPitDefinition::forward_recovery_root)
        .field("reverse_recovery_root", &DirectionalPitDefinition::reverse_recovery_root)
        .field("right_anchor_minimum_x", &DirectionalPitDefinition::right_anchor_minimum_x)
        .field("fall_minimum_root_y", &DirectionalPitDefinition::fall_minimum_root_y)
        .field("damage_per_fall", &DirectionalPitDefinition::damage_per_fall)
        .field("recovery_delay_seconds", &DirectionalPitDefinition::recovery_delay_seconds)
        .field("recovery_invulnerability_seconds",
               &DirectionalPitDefinition::recovery_invulnerability_seconds)
        .field("asset_id", &DirectionalPitDefinition::asset_id);
    // The cycle is authored as a period plus separate tell, active and recovery lengths. This
    // binding adds nothing up, so a longer tell does not by itself lengthen cycle_period_seconds
    // or shorten another part.
    register_resource_class<SporeVentDefinition>("SporeVentDefinition")
        .field("schema_version", &SporeVentDefinition::schema_version)
        .field("hazard_id", &SporeVentDefinition::hazard_id)
        .field("beat_id", &SporeVentDefinition::beat_id)
        .field("root", &SporeVentDefinition::root)
        .field("affect_rect", &SporeVentDefinition::affect_rect)
        .field("sequence_offset_seconds", &SporeVentDefinition::sequence_offset_seconds)
        .field("cycle_period_seconds", &SporeVentDefinition::cycle_period_seconds)
        .field("tell_seconds", &SporeVentDefinition::tell_seconds)
        .field("active_seconds", &SporeVentDefinition::active_seconds)
        .field("recovery_seconds", &SporeVentDefinition::recovery_seconds)
        .field("damage", &SporeVentDefinition::damage)
        .field("knockback_px", &SporeVentDefinition::knockback_px)
        .field("knockback_seconds", &SporeVentDefinition::knockback_seconds)
        .field("source_cooldown_seconds", &SporeVentDefinition::source_cooldown_seconds)
        .field("player_invulnerability_seconds", &SporeVentDefinition::player_invulnerability_seconds)
        .field("retry_reset_state", &SporeVentDefinition::retry_reset_state)
        .field("tell_cue_id", &SporeVentDefinition::tell_cue_id)
        .field("asset_prefix", &SporeVentDefinition::asset_prefix);
    // checkpoint_root is also a key of BossDefinition and EncounterDefinition, each with its own
    // member. Moving the checkpoint in one record leaves the others where they were, and the
    // boss's copy is pinned to (5040, 704) by its validation.
    register_resource_class<Stage02HazardSet>("Stage02HazardSet")
        .field("schema_version", &Stage02HazardSet::schema_version)
        .field("stage_id", &Stage02HazardSet::stage_id)
        .field("checkpoint_root", &Stage02HazardSet::checkpoint_root)
        .field("vent_active_x", &Stage02HazardSet::vent_active_x)
        .field("causeway_pit", &Stage02HazardSet::causeway_pit)
        .field("vents", &Stage02HazardSet::vents);
}

void register_enemy_records() {
    // The two distances have to be tuned as a pair. Validation wants contact_slop_px from 0 to 4
    // and rearm_clearance_px above it, so a slop of 4 with a clearance of 4 is refused and 4 with
    // 5 is accepted. source_cooldown_seconds has a floor of 0.1 and hit_stop_seconds a ceiling of
    // 0.08.
    register_resource_class<ContactDamageProfile>("ContactDamageProfile")
        .field("contact_id", &ContactDamageProfile::contact_id)
        .field("damage", &ContactDamageProfile::damage)
        .field("knockback_x", &ContactDamageProfile::knockback_x)
        .field("contact_slop_px", &ContactDamageProfile::contact_slop_px)
        .field("rearm_clearance_px", &ContactDamageProfile::rearm_clearance_px)
        .field("source_cooldown_seconds", &ContactDamageProfile::source_cooldown_seconds)
        .field("hit_stop_seconds", &ContactDamageProfile::hit_stop_seconds)
        .field("camera_impulse_id", &ContactDamageProfile::camera_impulse_id)
        .field("allowed_states", &ContactDamageProfile::allowed_states);
    // Animation data is spread over animation_names, animation_frames, animation_fps and
    // animation_loops, each bound to its own member, and this chain does not compare them with one
    // another. Adding an animation means looking at all four. Attack timings have plain keys
    // beside the attack_definition key, and editing one side does not update the other.
    register_resource_class<EnemyDefinition>("EnemyDefinition")
        .field("enemy_id", &EnemyDefinition::enemy_id)
        .field("role", &EnemyDefinition::role)
        .field("movement_animation", &EnemyDefinition::movement_animation)
        .field("health", &EnemyDefinition::health)
        .field("score_on_defeat", &EnemyDefinition::score_on_defeat)
        .field("move_speed", &EnemyDefinition::move_speed)
        .field("preferred_range_min", &EnemyDefinition::preferred_range_min)
        .field("preferred_range_max", &EnemyDefinition::preferred_range_max)
        .field("uses_attack_queue", &EnemyDefinition::uses_attack_queue)
        .field("attack_queue_min_root_distance", &EnemyDefinition::attack_queue_min_root_distance)
        .field("attack_queue_max_root_distance", &EnemyDefinition::attack_queue_max_root_distance)
        .field("attack_queue_min_age_seconds", &EnemyDefinition::attack_queue_min_age_seconds)
        .field("attack_commit_max_root_distance", &EnemyDefinition::attack_commit_max_root_distance)
        .field("attack_commit_max_vertical_distance", &EnemyDefinition::attack_commit_max_vertical_distance)
        .field("attack_cooldown_seconds", &EnemyDefinition::attack_cooldown_seconds)
        .field("attack_tell_seconds", &EnemyDefinition::attack_tell_seconds)
        .field("attack_active_seconds", &EnemyDefinition::attack_active_seconds)
        .field("attack_recovery_seconds", &EnemyDefinition::attack_recovery_seconds)
        .field("hurt_stun_seconds", &EnemyDefinition::hurt_stun_seconds)
        .field("defeat_count_seconds", &EnemyDefinition::defeat_count_seconds)
        .field("attack_damage", &EnemyDefinition::attack_damage)
        .field("attack_definition", &EnemyDefinition::attack_definition)
        .field("contact_damage_profile", &EnemyDefinition::contact_damage_profile)
        .field("body_center", &EnemyDefinition::body_center)
        .field("body_half_extents", &EnemyDefinition::body_half_extents)
        .field("hurtbox_center", &EnemyDefinition::hurtbox_center)
        .field("hurtbox_half_extents", &EnemyDefinition::hurtbox_half_extents)
        .field("hurt_regions", &EnemyDefinition::hurt_regions)
        .field("attack_hitbox_center", &EnemyDefinition::attack_hitbox_center)
        .field("attack_hitbox_half_extents", &EnemyDefinition::attack_hitbox_half_extents)
        .field("animation_names", &EnemyDefinition::animation_names)
        .field("animation_frames", &EnemyDefinition::animation_frames)
        .field("animation_fps", &EnemyDefinition::animation_fps)
        .field("animation_loops", &EnemyDefinition::animation_loops)
        .field("art_directory", &EnemyDefinition::art_directory)
        .field("visible_alpha_extents", &EnemyDefinition::visible_alpha_extents);
    // enemy_id and role are keys here and in EnemyDefinition as well. The copies are bound
    // separately and not compared here, so renaming an enemy means looking at both records.
    register_resource_class<EnemyArchetype>("EnemyArchetype")
        .field("schema_version", &EnemyArchetype::schema_version)
        .field("enemy_id", &EnemyArchetype::enemy_id)
        .field("role", &EnemyArchetype::role)
        .field("stats", &EnemyArchetype::stats)
        .field("movement", &EnemyArchetype::movement)
        .field("attacks", &EnemyArchetype::attacks)
        .field("body_references", &EnemyArchetype::body_references)
        .field("animations", &EnemyArchetype::animations)
        .field("definition", &EnemyArchetype::definition)
        .field("asset_manifest_id", &EnemyArchetype::asset_manifest_id)
        .field("provenance", &EnemyArchetype::provenance)
        .field("provenance_status", &EnemyArchetype::provenance_status);
    // timing_multiplier, tell_time_multiplier and recovery_time_multiplier are three independent
    // keys: setting one does not scale the others. modifiers is bound beside the single
    // multipliers, and this chain copies nothing between them.
    register_resource_class<DifficultyProfile>("DifficultyProfile")
        .field("schema_version", &DifficultyProfile::schema_version)
        .field("difficulty_id", &DifficultyProfile::difficulty_id)
        .field("display_name", &DifficultyProfile::display_name)
        .field("applies_to_stage_ids", &DifficultyProfile::applies_to_stage_ids)
        .field("modifiers", &DifficultyProfile::modifiers)
        .field("accessibility", &DifficultyProfile::accessibility)
        .field("forbidden_overrides", &DifficultyProfile::forbidden_overrides)
        .field("health_multiplier", &DifficultyProfile::health_multiplier)
        .field("damage_multiplier", &DifficultyProfile::damage_multiplier)
        .field("speed_multiplier", &DifficultyProfile::speed_multiplier)
        .field("timing_multiplier", &DifficultyProfile::timing_multiplier)
        .field("score_multiplier", &DifficultyProfile::score_multiplier)
        .field("aggression_multiplier", &DifficultyProfile::aggression_multiplier)
        .field("camera_impulse_multiplier", &DifficultyProfile::camera_impulse_multiplier)
        .field("touch_target_scale", &DifficultyProfile::touch_target_scale)
        .field("reduced_motion", &DifficultyProfile::reduced_motion)
        .field("simultaneous_attack_limit", &DifficultyProfile::simultaneous_attack_limit)
        .field("tell_time_multiplier", &DifficultyProfile::tell_time_multiplier)
        .field("recovery_time_multiplier", &DifficultyProfile::recovery_time_multiplier);
}

// The contact_damage_profile key in this group refers to a type registered with the enemies, and
// it must stay null for the boss to pass validation.
void register_boss_records() {
    // Binding a key does not make its value adjustable: a pinned member with another number in the
    // data fails validation, so a real change needs the data, the class default and the rule in
    // get_validation_errors edited together. The pinned numbers also fit one another. A mire of
    // half width 44 centred within 5064 to 6016 reaches from 5020 to 6060, which stays 20 px
    // inside the arena planes at 5000 and 6080.
    register_resource_class<BossDefinition>("BossDefinition")
        .field("schema_version", &BossDefinition::schema_version)
        .field("boss_id", &BossDefinition::boss_id)
        .field("max_health", &BossDefinition::max_health)
        .field("root", &BossDefinition::root)
        .field("arena_planes_x", &BossDefinition::arena_planes_x)
        .field("checkpoint_root", &BossDefinition::checkpoint_root)
        .field("phase2_health_threshold", &BossDefinition::phase2_health_threshold)
        .field("max_damage_per_exposure", &BossDefinition::max_damage_per_exposure)
        .field("phase1_exposure_seconds", &BossDefinition::phase1_exposure_seconds)
        .field("phase2_exposure_seconds", &BossDefinition::phase2_exposure_seconds)
        .field("damage_per_player_hit", &BossDefinition::damage_per_player_hit)
        .field("score_on_defeat", &BossDefinition::score_on_defeat)
        .field("encounter_clear_bonus", &BossDefinition::encounter_clear_bonus)
        .field("stage_completion_bonus", &BossDefinition::stage_completion_bonus)
        .field("defeat_presentation_seconds", &BossDefinition::defeat_presentation_seconds)
        .field("intro_lock_seconds", &BossDefinition::intro_lock_seconds)
        .field("lumber_speed_px_per_second", &BossDefinition::lumber_speed_px_per_second)
        .field("preferred_separation_px", &BossDefinition::preferred_separation_px)
        .field("attack_arm_separation_max_px", &BossDefinition::attack_arm_separation_max_px)
        .field("boss_root_range_x", &BossDefinition::boss_root_range_x)
        .field("cycle_read_seconds", &BossDefinition::cycle_read_seconds)
        .field("phase1_root_tell_seconds", &BossDefinition::phase1_root_tell_seconds)
        .field("phase2_root_tell_seconds", &BossDefinition::phase2_root_tell_seconds)
        .field("root_slam_seconds", &BossDefinition::root_slam_seconds)
        .field("phase1_root_wave_seconds", &BossDefinition::phase1_root_wave_seconds)
        .field("phase2_root_wave_seconds", &BossDefinition::phase2_root_wave_seconds)
        .field("phase2_wave_pair_spacing_seconds", &BossDefinition::phase2_wave_pair_spacing_seconds)
        .field("phase1_recovery_seconds", &BossDefinition::phase1_recovery_seconds)
        .field("phase2_recovery_seconds", &BossDefinition::phase2_recovery_seconds)
        .field("phase_shift_seconds", &BossDefinition::phase_shift_seconds)
        .field("phase2_mire_tell_seconds", &BossDefinition::phase2_mire_tell_seconds)
        .field("phase2_mire_active_seconds", &BossDefinition::phase2_mire_active_seconds)
        .field("phase2_mire_recovery_seconds", &BossDefinition::phase2_mire_recovery_seconds)
        .field("exposed_hit_react_seconds", &BossDefinition::exposed_hit_react_seconds)
        .field("root_wave_speed_px_per_second", &BossDefinition::root_wave_speed_px_per_second)
        .field("root_wave_max_lifetime_seconds", &BossDefinition::root_wave_max_lifetime_seconds)
        .field("root_wave_launch_offset_px", &BossDefinition::root_wave_launch_offset_px)
        .field("root_wave_world_center_y", &BossDefinition::root_wave_world_center_y)
        .field("root_wave_half_extents", &BossDefinition::root_wave_half_extents)
        .field("mire_target_clamp_x", &BossDefinition::mire_target_clamp_x)
        .field("mire_world_center_y", &BossDefinition::mire_world_center_y)
        .field("mire_half_extents", &BossDefinition::mire_half_extents)
        .field("movement_body_center", &BossDefinition::movement_body_center)
        .field("movement_body_half_extents", &BossDefinition::movement_body_half_extents)
        .field("guarded_region_center", &BossDefinition::guarded_region_center)
        .field("guarded_region_half_extents", &BossDefinition::guarded_region_half_extents)
        .field("exposed_core_center_right", &BossDefinition::exposed_core_center_right)
        .field("exposed_core_half_extents", &BossDefinition::exposed_core_half_extents)
        .field("attacks", &BossDefinition::attacks)
        .field("required_animation_names", &BossDefinition::required_animation_names)
        .field("art_page_paths", &BossDefinition::art_page_paths)
        .field("contact_damage_profile", &BossDefinition::contact_damage_profile);
}

// ---- Stage, story, encounter and catalog records ----

// ---- Stage, encounter, catalog and manifest records ----

void register_stage_records() {
    // Some ranges are split over two keys, such as stage_bounds_min_x with stage_bounds_max_x and
    // camera_textures_min_x with camera_textures_max_x, and their order is not enforced here. Beat
    // rows are free-form dictionaries read through the dict_ helpers, so a misspelled key inside a
    // row does not stop the read; the helper answers its fallback.
    register_resource_class<StageDefinition>("StageDefinition")
        .field("schema_version", &StageDefinition::schema_version)
        .field("stage_id", &StageDefinition::stage_id)
        .field("display_name", &StageDefinition::display_name)
        .field("logical_width", &StageDefinition::logical_width)
        .field("logical_height", &StageDefinition::logical_height)
        .field("target_duration_seconds", &StageDefinition::target_duration_seconds)
        .field("authored_duration_seconds", &StageDefinition::authored_duration_seconds)
        .field("encounter_ids", &StageDefinition::encounter_ids)
        .field("traversal_obstacles", &StageDefinition::traversal_obstacles)
        .field("pit_hazards", &StageDefinition::pit_hazards)
        .field("stage02_hazards", &StageDefinition::stage02_hazards)
        .field("boss_definition", &StageDefinition::boss_definition)
        .field("beat_schedule", &StageDefinition::beat_schedule)
        .field("story_event_ids", &StageDefinition::story_event_ids)
        .field("story_marker_ids", &StageDefinition::story_marker_ids)
        .field("story_localization_keys", &StageDefinition::story_localization_keys)
        .field("narrative_contract_path", &StageDefinition::narrative_contract_path)
        .field("completion_coda_cue_id", &StageDefinition::completion_coda_cue_id)
        .field("completion_coda_stream_path", &StageDefinition::completion_coda_stream_path)
        .field("completion_trigger_x", &StageDefinition::completion_trigger_x)
        .field("recovery_checkpoint_root", &StageDefinition::recovery_checkpoint_root)
        .field("stage_complete_within_seconds", &StageDefinition::stage_complete_within_seconds)
        .field("stage_completion_score_bonus", &StageDefinition::stage_completion_score_bonus)
        .field("max_success_score", &StageDefinition::max_success_score)
        .field("environment_manifest_id", &StageDefinition::environment_manifest_id)
        .field("required_environment_revision_id", &StageDefinition::required_environment_revision_id)
        .field("difficulty_profile_ids", &StageDefinition::difficulty_profile_ids)
        .field("stage_bounds_min_x", &StageDefinition::stage_bounds_min_x)
        .field("stage_bounds_max_x", &StageDefinition::stage_bounds_max_x)
        .field("ground_y", &StageDefinition::ground_y)
        .field("spawn_root", &StageDefinition::spawn_root)
        .field("camera_center_y", &StageDefinition::camera_center_y)
        .field("camera_safe_view_min_y", &StageDefinition::camera_safe_view_min_y)
        .field("camera_safe_view_max_y", &StageDefinition::camera_safe_view_max_y)
        .field("camera_textures_min_x", &StageDefinition::camera_textures_min_x)
        .field("camera_textures_max_x", &StageDefinition::camera_textures_max_x)
        .field("panel_count", &StageDefinition::panel_count)
        .field("camera_mode", &StageDefinition::camera_mode)
        .field("camera_dead_zone_px", &StageDefinition::camera_dead_zone_px)
        .field("camera_lookahead_px", &StageDefinition::camera_lookahead_px)
        .field("camera_lookahead_max_speed_px_per_second",
               &StageDefinition::camera_lookahead_max_speed_px_per_second)
        .field("camera_lookahead_acceleration_px_per_second_squared",
               &StageDefinition::camera_lookahead_acceleration_px_per_second_squared);
    // Names StageDefinition as the base and lists just the added member. It follows the base's
    // registration, as the contact-only attack does above. Mud spans are free-form entries for the
    // pair and number helpers, where a pair written as [100, 240] and one held as a vector value
    // both come out as 100 and 240.
    register_resource_class<MireCrossingStageDefinition, StageDefinition>("MireCrossingStageDefinition")
        .field("mud_spans", &MireCrossingStageDefinition::mud_spans);

    // Authoring records and typed members are bound side by side, so validators can compare the
    // two. dict_number supports that by answering NaN for an entry that is not a number: a
    // position written as the text "1200" can never equal a typed 1200. Spawn data is spread over
    // enemy_ids, spawn_positions, spawn_delays_seconds, spawn_facings and spawn_conditions, so
    // adding a spawn means looking at each of these five keys.
    register_resource_class<EncounterDefinition>("EncounterDefinition")
        .field("schema_version", &EncounterDefinition::schema_version)
        .field("encounter_id", &EncounterDefinition::encounter_id)
        .field("stage_id", &EncounterDefinition::stage_id)
        .field("trigger", &EncounterDefinition::trigger)
        .field("camera_lock", &EncounterDefinition::camera_lock)
        .field("checkpoint", &EncounterDefinition::checkpoint)
        .field("spawn_groups", &EncounterDefinition::spawn_groups)
        .field("completion", &EncounterDefinition::completion)
        .field("rewards", &EncounterDefinition::rewards)
        .field("migration_source_wave_id", &EncounterDefinition::migration_source_wave_id)
        .field("beat_id", &EncounterDefinition::beat_id)
        .field("target_duration_seconds", &EncounterDefinition::target_duration_seconds)
        .field("trigger_x", &EncounterDefinition::trigger_x)
        .field("lock_bounds", &EncounterDefinition::lock_bounds)
        .field("arena_planes_x", &EncounterDefinition::arena_planes_x)
        .field("checkpoint_root", &EncounterDefinition::checkpoint_root)
        .field("enemy_ids", &EncounterDefinition::enemy_ids)
        .field("spawn_positions", &EncounterDefinition::spawn_positions)
        .field("spawn_delays_seconds", &EncounterDefinition::spawn_delays_seconds)
        .field("spawn_facings", &EncounterDefinition::spawn_facings)
        .field("spawn_conditions", &EncounterDefinition::spawn_conditions)
        .field("completion_score", &EncounterDefinition::completion_score)
        .field("stage_complete_delay_seconds", &EncounterDefinition::stage_complete_delay_seconds)
        .field("actor_inset_policy", &EncounterDefinition::actor_inset_policy)
        .field("touch_composition", &EncounterDefinition::touch_composition);
    // Shares trigger_x, checkpoint, spawn_positions, completion_score and
    // stage_complete_delay_seconds with EncounterDefinition by key only; neither registration
    // names a base. The differences matter when moving a record across: a wave has lock_min_x and
    // lock_max_x where an encounter has lock_bounds, and enemy_definitions where an encounter has
    // enemy_ids.
    register_resource_class<WaveDefinition>("WaveDefinition")
        .field("wave_id", &WaveDefinition::wave_id)
        .field("trigger_x", &WaveDefinition::trigger_x)
        .field("lock_min_x", &WaveDefinition::lock_min_x)
        .field("lock_max_x", &WaveDefinition::lock_max_x)
        .field("checkpoint", &WaveDefinition::checkpoint)
        .field("enemy_definitions", &WaveDefinition::enemy_definitions)
        .field("spawn_positions", &WaveDefinition::spawn_positions)
        .field("completion_score", &WaveDefinition::completion_score)
        .field("stage_complete_delay_seconds", &WaveDefinition::stage_complete_delay_seconds);

    // stages, stage_ids and definitions are three keys with three members, and this chain does not
    // build one from another, so adding a stage means looking at all three. default_stage_id is
    // bound without a test here that the catalog holds that id.
    register_resource_class<StageCatalog>("StageCatalog")
        .field("schema_version", &StageCatalog::schema_version)
        .field("catalog_id", &StageCatalog::catalog_id)
        .field("default_stage_id", &StageCatalog::default_stage_id)
        .field("stages", &StageCatalog::stages)
        .field("stage_ids", &StageCatalog::stage_ids)
        .field("definitions", &StageCatalog::definitions)
        .field("encounters", &StageCatalog::encounters)
        .field("enemy_archetypes", &StageCatalog::enemy_archetypes)
        .field("difficulties", &StageCatalog::difficulties)
        .field("move_catalogs", &StageCatalog::move_catalogs);
    // sha256 is bound like any other field: registration neither opens an asset nor computes a
    // digest to compare with it.
    register_resource_class<AssetManifest>("AssetManifest")
        .field("schema_version", &AssetManifest::schema_version)
        .field("manifest_id", &AssetManifest::manifest_id)
        .field("runtime_assets", &AssetManifest::runtime_assets)
        .field("source_assets", &AssetManifest::source_assets)
        .field("sha256", &AssetManifest::sha256)
        .field("import_policy", &AssetManifest::import_policy)
        .field("provenance", &AssetManifest::provenance)
        .field("rights_status", &AssetManifest::rights_status)
        .field("shipping_status", &AssetManifest::shipping_status);
}

}  // namespace

// The groups have internal linkage, so other code reaches them through this function. It has to
// run before records of these types are loaded, and a new group must be called from here or its
// types stay unregistered.
void register_content_types() {
    register_attack_records();
    register_terrain_records();
    register_enemy_records();
    register_boss_records();
    // Runs after the terrain and boss groups, whose types the stage records refer to through keys
    // such as pit_hazards and boss_definition.
    register_stage_records();
}

}  // namespace kel
