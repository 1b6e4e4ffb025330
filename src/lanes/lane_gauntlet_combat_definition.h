#pragma once
// LaneGauntletCombatDefinition: the rules of the warden fight at the end of the lane gauntlet. Its
// defaults are the game's warden rules.
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "content/validation.h"
#include "engine/resource/resource.h"

namespace kel {

class LaneGauntletCombatDefinition : public Resource {
public:
    static constexpr const char* PLAYER = "player";
    static constexpr const char* BOSS = "boss";
    static constexpr std::array<const char*, 2> OWNERS = {PLAYER, BOSS};

    int schema_version = 1;
    std::string combat_id = "rootway_motor_combat_v1";
    double boss_activation_distance = 35520.0;
    int boss_lane_index = 1;
    int boss_max_health = 6;
    int boss_projectile_damage = 1;
    int player_projectile_damage = 1;
    int player_hit_points = 200;
    int boss_defeat_points = 1500;
    double player_fire_cooldown_seconds = 0.22;
    double player_projectile_travel_seconds = 0.28;
    double boss_opening_delay_seconds = 0.35;
    double boss_fire_interval_seconds = 0.6;
    double boss_projectile_travel_seconds = 0.62;
    double projectile_lane_tolerance = 0.42;
    std::vector<int> boss_fire_lane_pattern = {1, 0, 2, 1, 2, 0};
    bool boss_must_be_defeated = true;

    // With a finite course length the activation must lie before it.
    ValidationErrors get_validation_errors(double course_length = std::numeric_limits<double>::infinity()) const;
    void validate(double course_length = std::numeric_limits<double>::infinity()) const;
};

}  // namespace kel
