#pragma once
// PitHazardDefinition: a stage-01 gap in the ground; a hero who falls in loses one health and is put
// back beside the gap on the side it last stood on.
#include <string>

#include "content/floor_gap_pit.h"
#include "content/validation.h"
#include "engine/resource/resource.h"

namespace kel {

class PitHazardDefinition : public Resource, public FloorGapPit {
public:
    static constexpr const char* VISUAL_STATUS = "runtime_candidate_art_director_review_pending";

    int schema_version = 1;
    std::string hazard_id;
    std::string beat_id;
    std::string semantic_role;
    Vector2i floor_gap_x;            // (start x, end x)
    Vector2i world_root;             // the gap's midpoint on the ground line
    Vector2i forward_recovery_root;  // after a fall from the left side
    Vector2i reverse_recovery_root;  // after a fall from the right side
    int fall_minimum_root_y = 752;
    int damage_per_fall = 1;
    int score_delta = 0;
    double recovery_max_seconds = 0.65;
    double recovery_invulnerability_seconds = 1.0;
    bool outside_active_combat = true;
    std::string asset_id;
    std::string visual_status = VISUAL_STATUS;

    const std::string& get_hazard_id() const override { return hazard_id; }
    Vector2i get_floor_gap_x() const override { return floor_gap_x; }
    int get_fall_minimum_root_y() const override { return fall_minimum_root_y; }

    // The forward root for side -1, the reverse root for +1; any other side is a broken contract
    // (then a negative side gives the forward root, any other the reverse root).
    Vector2i recovery_root_for_side(int last_grounded_safe_side) const;
    ValidationErrors get_validation_errors(int stage_min_x, int stage_max_x, int ground_y) const;
    void validate(int stage_min_x, int stage_max_x, int ground_y) const;
};

}  // namespace kel
