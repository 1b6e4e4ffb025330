#pragma once
// EnemyDefinition: everything needed to spawn one kind of regular enemy — health and score, walking,
// the legacy or queued attack lifecycle and its tuning, the attack timeline, optional body-contact
// damage, the movement body and hurt regions, and the animation strips it is drawn from.
#include <memory>
#include <string>
#include <vector>

#include "content/attack_definition.h"
#include "content/contact_damage_profile.h"
#include "content/hurt_region.h"
#include "engine/resource/resource.h"

namespace kel {

class EnemyDefinition : public Resource {
public:
    // The queued kind whose attack-queue tuning is a reviewed contract.
    static constexpr const char* LEECH_HOUND_ID = "leech_hound";

    std::string enemy_id;
    std::string role;
    std::string movement_animation;
    int health = 1;
    int score_on_defeat = 0;
    double move_speed = 70.0;
    double preferred_range_min = 44.0;
    double preferred_range_max = 58.0;  // legacy lifecycle: attack begins within this (times aggression)
    bool uses_attack_queue = false;
    double attack_queue_min_root_distance = 0.0;
    double attack_queue_max_root_distance = 0.0;
    double attack_queue_min_age_seconds = 0.0;
    double attack_commit_max_root_distance = 0.0;
    double attack_commit_max_vertical_distance = 0.0;
    double attack_cooldown_seconds = 0.0;
    double attack_tell_seconds = 0.35;
    double attack_active_seconds = 0.18;
    double attack_recovery_seconds = 0.45;
    double hurt_stun_seconds = 0.28;
    double defeat_count_seconds = 0.65;
    int attack_damage = 1;
    std::shared_ptr<const AttackDefinition> attack_definition;
    std::shared_ptr<const ContactDamageProfile> contact_damage_profile;  // null: never hurts by contact
    Vector2 body_center{0.0f, -38.0f};
    Vector2 body_half_extents{19.0f, 38.0f};
    Vector2 hurtbox_center{0.0f, -38.0f};
    Vector2 hurtbox_half_extents{20.0f, 38.0f};
    std::vector<std::shared_ptr<const HurtRegion>> hurt_regions;
    Vector2 attack_hitbox_center{48.0f, -52.0f};
    Vector2 attack_hitbox_half_extents{42.0f, 26.0f};
    // Parallel lists: entry i of each describes the strip <art_directory>/<animation_names[i]>.png.
    std::vector<std::string> animation_names{"idle", "walk", "attack", "hurt", "defeat"};
    std::vector<int> animation_frames{4, 6, 4, 3, 4};
    std::vector<float> animation_fps{6.0f, 10.0f, 10.0f, 11.0f, 6.0f};
    std::vector<bool> animation_loops{true, true, false, false, false};
    std::string art_directory = "assets/enemies/mire_grunt";
    Vector2 visible_alpha_extents{251.0f, 251.0f};

    // The movement body relative to the root.
    Rect2 body_rect(Vector2 root) const {
        return Rect2(root + body_center - body_half_extents, body_half_extents * 2.0f);
    }
    // Fails hard at the first broken rule; also validates the attack, the contact profile and every region.
    void validate() const;

private:
    void _validate_queue_tuning() const;
};

}  // namespace kel
