#pragma once
// HudProfile: which elements a stage's HUD has and how its status strip and boss bar behave. Each
// stage scene names one (data/ui/hud_profiles/); the HUD validates it whenever it applies it.
#include <string>
#include <vector>

#include "engine/resource/resource.h"

namespace kel {

class HudProfile : public Resource {
public:
    static constexpr const char* STATUS_OBJECTIVE = "objective";
    static constexpr const char* STATUS_MOTOR_ROW = "motor_row";
    static constexpr const char* STATUS_NONE = "none";
    static constexpr const char* BOSS_NONE = "none";
    static constexpr const char* BOSS_SEGMENTS = "segments";
    static constexpr const char* BOSS_LABEL_ONLY = "label_only";

    std::string profile_id;
    int health_pips = 5;  // 0 (none) or 5
    bool lives_visible = true;
    bool coins_visible = true;
    std::string status_mode = STATUS_OBJECTIVE;
    bool reserve_left_settings_slot = false;
    bool progress_visible = false;
    bool event_legend_visible = false;
    std::string boss_bar_mode = BOSS_NONE;
    bool alert_enabled = true;
    bool narrative_enabled = true;
    bool records_visible = false;
    bool debug_readout_enabled = true;

    // The sentences of the broken rules, in rule order; empty when valid.
    std::vector<std::string> get_validation_errors() const;
    // Fails with "Invalid HUD profile <id>: <sentences joined by "; ">".
    void validate() const;

    bool is_motor_row() const { return status_mode == STATUS_MOTOR_ROW; }
    bool has_segmented_boss() const { return boss_bar_mode == BOSS_SEGMENTS; }
    bool has_label_boss() const { return boss_bar_mode == BOSS_LABEL_ONLY; }
};

}  // namespace kel
