#pragma once
// SporeVentDefinition: one stage-02 spore vent. On the vent clock it cycles tell, active, recovery
// and dormant, and while active it hurts a hero whose body meets its affect rectangle.
#include <string>
#include <string_view>

#include "content/validation.h"
#include "engine/math/rect2.h"
#include "engine/resource/resource.h"

namespace kel {

// A vent's state at one moment of the vent clock; activation_id counts cycles from 1 (0 before the
// first cycle), and a cycle's dormant tail keeps its number.
struct SporeVentPhase {
    std::string_view state;
    int activation_id = 0;
    bool operator==(const SporeVentPhase&) const = default;
};

class SporeVentDefinition : public Resource {
public:
    static constexpr std::string_view STATE_DORMANT = "dormant";
    static constexpr std::string_view STATE_TELL = "tell";
    static constexpr std::string_view STATE_ACTIVE = "active";
    static constexpr std::string_view STATE_RECOVERY = "recovery";

    int schema_version = 1;
    std::string hazard_id;
    std::string beat_id;
    Vector2i root;
    Rect2 affect_rect;  // 64 x 80 standing on the root
    double sequence_offset_seconds = 0.0;
    double cycle_period_seconds = 3.8;
    double tell_seconds = 0.8;
    double active_seconds = 0.35;
    double recovery_seconds = 0.4;
    int damage = 1;
    double knockback_px = 48.0;
    double knockback_seconds = 0.18;
    double source_cooldown_seconds = 0.65;
    double player_invulnerability_seconds = 1.0;
    std::string retry_reset_state = "dormant";
    std::string tell_cue_id = "sfx_boss_mire_mark";
    std::string asset_prefix;

    double cycle_seconds() const { return cycle_period_seconds; }
    // Whether the root, rounded to whole pixels, lies in affect_rect (left and top edges included).
    bool contains_player_root(Vector2 root_position) const;
    // The vent's state vent_seconds after the vent clock started (dormant before its offset).
    SporeVentPhase phase_at(double vent_seconds) const;
    ValidationErrors get_validation_errors(int stage_min_x, int stage_max_x, int ground_y) const;
    void validate(int stage_min_x, int stage_max_x, int ground_y) const;
};

}  // namespace kel
