#pragma once
// MoveCatalog: the hero's attacks and the one-button contextual rule that picks one of them from the
// stick, the hero's speed, the run-intent grace and the posture.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/attack_definition.h"
#include "content/validation.h"
#include "engine/core/value.h"
#include "engine/resource/resource.h"

namespace kel {

class MoveCatalog : public Resource {
public:
    static constexpr const char* MOVE_JAB = "player_jab";
    static constexpr const char* MOVE_TACKLE = "player_tackle";
    static constexpr const char* MOVE_DUCK_JAB = "player_duck_jab";
    static constexpr const char* POSTURE_STANDING = "standing";
    static constexpr const char* POSTURE_DUCK = "duck";

    int schema_version = 1;
    std::string catalog_id;
    std::string actor_id = "kelvaro";
    std::string input_action = "attack";
    Dict selection;  // authoring record of the selection rule; only its keys are checked
    double running_analog_threshold = 0.65;
    double running_velocity_threshold = 120.0;
    double neutral_analog_threshold = 0.25;
    double neutral_velocity_threshold = 72.0;
    double run_intent_grace_seconds = 0.1;
    double input_buffer_seconds = 0.12;
    std::vector<std::shared_ptr<const AttackDefinition>> moves;

    // The first present move with that attack_id, or null.
    std::shared_ptr<const AttackDefinition> get_move(std::string_view move_id) const;
    // The grounded attack for a press: duck posture, then the neutral band, then running intent.
    std::shared_ptr<const AttackDefinition> select_ground_attack(
        double move_strength, double velocity_x, double run_grace_remaining,
        std::string_view posture = POSTURE_STANDING) const;
    std::shared_ptr<const AttackDefinition> select_air_attack() const { return get_move(MOVE_JAB); }
    ValidationErrors get_validation_errors() const;
    // Fails hard on a non-empty error list, then validates every move in order.
    void validate() const;
};

}  // namespace kel
