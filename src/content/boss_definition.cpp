/*
 * Compares a loaded boss record with pinned values and collects a sentence for each group that
 * differs, instead of stopping at the first. get_validation_errors builds the list without
 * failing, and validate hands that list to fail_on_validation_errors. The fourteen fields marked
 * free in the class are not compared, so a data file may change them.
 */
#include "content/boss_definition.h"

#include <algorithm>

#include "engine/core/strf.h"
#include "engine/math/math_util.h"

namespace kel {

ValidationErrors BossDefinition::get_validation_errors() const {
    ValidationErrors errors;
    // One sentence covers a whole group: with both max_health and phase2_health_threshold changed,
    // a single entry is added.
    auto group = [&errors](bool drifted, const char* sentence) {
        if (drifted) errors.push_back(sentence);
    };
    // Reals go through approx_equal, while the integers and Vector2i values below are compared
    // exactly.
    auto off = [](double authored, double reviewed) { return !approx_equal(authored, reviewed); };

    group(schema_version != 1 || boss_id != "bogroot_matriarch", "boss authority identity drifted");
    group(max_health != 8 || phase2_health_threshold != 4, "Bogroot health/phase threshold must remain 8/4");
    group(root != Vector2i(5660, 704) || arena_planes_x != Vector2i(5000, 6080) ||
              checkpoint_root != Vector2i(5040, 704),
          "Bogroot arena roots drifted");
    group(max_damage_per_exposure != 2 || off(phase1_exposure_seconds, 1.8) ||
              off(phase2_exposure_seconds, 1.55),
          "Bogroot exposure contract drifted");
    group(damage_per_player_hit != 1 || score_on_defeat != 1000 || encounter_clear_bonus != 500 ||
              stage_completion_bonus != 200,
          "Bogroot damage or score authority drifted");
    group(off(defeat_presentation_seconds, 1.8) || off(intro_lock_seconds, 1.2),
          "Bogroot presentation timing drifted");
    group(off(lumber_speed_px_per_second, 60.0) || preferred_separation_px != Vector2i(260, 420) ||
              attack_arm_separation_max_px != 520 || boss_root_range_x != Vector2i(5140, 5940),
          "Bogroot locomotion contract drifted");
    group(off(cycle_read_seconds, 0.75) || off(root_slam_seconds, 0.18) ||
              off(phase1_root_tell_seconds, 0.8) || off(phase2_root_tell_seconds, 0.65) ||
              off(phase2_mire_tell_seconds, 0.85),
          "Bogroot attack timing contract drifted");
    group(off(root_wave_speed_px_per_second, 320.0) || root_wave_launch_offset_px != 84 ||
              root_wave_half_extents != Vector2i(28, 14) || mire_target_clamp_x != Vector2i(5064, 6016) ||
              mire_half_extents != Vector2i(44, 12),
          "Bogroot damage-instance geometry or speed drifted");
    group(movement_body_center != Vector2i(0, -72) || movement_body_half_extents != Vector2i(56, 72) ||
              exposed_core_center_right != Vector2i(42, -98) || exposed_core_half_extents != Vector2i(26, 24),
          "Bogroot contact regions drifted");
    std::vector<std::string> attack_ids;
    for (const Dict& attack : attacks) {
        const Value* id = attack.find("attack_id");
        if (id == nullptr) {
            // An entry without an id is reported and left out of attack_ids, so root_sweep, an
            // unnamed entry and mire_drop give this error but still pass the order check below.
            errors.push_back("boss attack requires attack_id");
        } else {
            attack_ids.push_back(value_as_text(*id));
        }
    }
    group(attack_ids != std::vector<std::string>{"root_sweep", "mire_drop"},
          "Bogroot attacks must remain root_sweep then mire_drop");
    // A default-constructed record matches the pinned numbers yet has empty lists, so it gets ten
    // sentences here, one for the attack order and one for the art pages: twelve in all.
    for (const char* name : REVIEWED_ANIMATION_NAMES) {
        if (std::find(required_animation_names.begin(), required_animation_names.end(), name) ==
            required_animation_names.end())
            errors.push_back(strf("missing reviewed boss animation '%s'", name));
    }
    group(art_page_paths.size() != 4, "Bogroot must reference four reviewed raster pages");
    // The mere presence of a profile is the error; its contents are not looked at.
    group(contact_damage_profile != nullptr,
          "Bogroot passive body contact must remain disabled; authored attacks own damage");
    return errors;
}

void BossDefinition::validate() const {
    fail_on_validation_errors("BossDefinition failed:\n- ", get_validation_errors());
}

}  // namespace kel
