#pragma once
// CombatDefinition: the hero's combat tuning — health, lives, damage timing, standing and duck hurt
// regions and the move catalog. It has no rules of its own; the hero checks it when configured.
#include <memory>
#include <string>
#include <vector>

#include "content/hurt_region.h"
#include "content/move_catalog.h"
#include "engine/resource/resource.h"

namespace kel {

class CombatDefinition : public Resource {
public:
    std::string version_name = "0.7.0";
    int version_code = 9;
    int player_max_health = 5;
    int player_starting_lives = 3;
    double player_damage_cooldown_seconds = 0.45;
    double player_respawn_invulnerability_seconds = 2.0;
    double player_defeat_delay_seconds = 1.0;
    std::vector<std::shared_ptr<const HurtRegion>> player_hurt_regions;
    std::vector<std::shared_ptr<const HurtRegion>> player_duck_hurt_regions;
    std::shared_ptr<const MoveCatalog> move_catalog;
    // Legacy authored jab and wave values; play takes them from the move catalog and the encounters.
    double jab_startup_seconds = 0.1;
    double jab_active_seconds = 0.12;
    double jab_recovery_end_seconds = 0.42;
    int jab_damage = 1;
    Vector2 jab_hitbox_center{42.0f, -58.0f};
    Vector2 jab_hitbox_half_extents{42.0f, 30.0f};
    int wave_complete_score = 250;
    int max_successful_wave_score = 600;
};

}  // namespace kel
