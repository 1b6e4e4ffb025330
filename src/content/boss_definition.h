#pragma once
// BossDefinition: every tuning value of the stage-02 boss, the Bogroot Matriarch. Nearly all of it
// is pinned by the reviewed boss tuning contract; a data file can only restate those values, and
// fourteen timing and geometry fields stay free.
#include <memory>
#include <string>
#include <vector>

#include "content/contact_damage_profile.h"
#include "content/validation.h"
#include "engine/core/value.h"
#include "engine/math/vector2.h"
#include "engine/resource/resource.h"

namespace kel {

class BossDefinition : public Resource {
public:
    // The animations the boss's art must supply, in the order they are checked.
    static constexpr const char* REVIEWED_ANIMATION_NAMES[] = {
        "idle",      "lumber",       "root_tell", "root_slam",   "mire_tell",
        "mire_drop", "core_exposed", "hurt",      "phase_shift", "defeat"};

    int schema_version = 1;
    std::string boss_id = "bogroot_matriarch";
    int max_health = 8;
    Vector2i root{5660, 704};
    Vector2i arena_planes_x{5000, 6080};
    Vector2i checkpoint_root{5040, 704};
    int phase2_health_threshold = 4;
    int max_damage_per_exposure = 2;
    double phase1_exposure_seconds = 1.8;
    double phase2_exposure_seconds = 1.55;
    int damage_per_player_hit = 1;
    int score_on_defeat = 1000;
    int encounter_clear_bonus = 500;
    int stage_completion_bonus = 200;
    double defeat_presentation_seconds = 1.8;
    double intro_lock_seconds = 1.2;
    double lumber_speed_px_per_second = 60.0;
    Vector2i preferred_separation_px{260, 420};
    int attack_arm_separation_max_px = 520;
    Vector2i boss_root_range_x{5140, 5940};
    double cycle_read_seconds = 0.75;
    double phase1_root_tell_seconds = 0.8;
    double phase2_root_tell_seconds = 0.65;
    double root_slam_seconds = 0.18;
    double phase1_root_wave_seconds = 1.8;           // free
    double phase2_root_wave_seconds = 1.82;          // free
    double phase2_wave_pair_spacing_seconds = 0.55;  // free
    double phase1_recovery_seconds = 0.45;           // free
    double phase2_recovery_seconds = 0.35;           // free
    double phase_shift_seconds = 1.2;                // free
    double phase2_mire_tell_seconds = 0.85;
    double phase2_mire_active_seconds = 0.3;     // free
    double phase2_mire_recovery_seconds = 0.45;  // free
    double exposed_hit_react_seconds = 0.1;      // free
    double root_wave_speed_px_per_second = 320.0;
    double root_wave_max_lifetime_seconds = 1.8;  // free
    int root_wave_launch_offset_px = 84;
    int root_wave_world_center_y = 690;  // free
    Vector2i root_wave_half_extents{28, 14};
    Vector2i mire_target_clamp_x{5064, 6016};
    int mire_world_center_y = 692;  // free
    Vector2i mire_half_extents{44, 12};
    Vector2i movement_body_center{0, -72};
    Vector2i movement_body_half_extents{56, 72};
    Vector2i guarded_region_center{0, -76};        // free
    Vector2i guarded_region_half_extents{60, 76};  // free
    Vector2i exposed_core_center_right{42, -98};
    Vector2i exposed_core_half_extents{26, 24};
    std::vector<Dict> attacks;  // each with "attack_id": exactly root_sweep then mire_drop
    std::vector<std::string> required_animation_names;
    std::vector<std::string> art_page_paths;
    std::shared_ptr<const ContactDamageProfile> contact_damage_profile;  // must stay null

    ValidationErrors get_validation_errors() const;
    void validate() const;
    int max_stage02_award() const { return score_on_defeat + encounter_clear_bonus + stage_completion_bonus; }
};

}  // namespace kel
