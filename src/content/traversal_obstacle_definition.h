#pragma once
// TraversalObstacleDefinition: a solid box on the stage-01 ground that only the hero collides with
// and must jump over.
#include <string>
#include <utility>

#include "content/validation.h"
#include "engine/math/rect2.h"
#include "engine/resource/resource.h"

namespace kel {

class TraversalObstacleDefinition : public Resource {
public:
    static constexpr const char* NAVIGATION_SCHEMA_2 = "none_outside_enemy_envelopes";
    static constexpr const char* NAVIGATION_SCHEMA_3 = "none_current_enemies_excluded_by_arena_planes";
    static constexpr const char* VISUAL_STATUS_SCHEMA_2 =
        "runtime_candidate_art_review_pass_independent_art_director_pending";
    static constexpr const char* VISUAL_STATUS_SCHEMA_3 = "runtime_candidate_art_director_review_pending";

    int schema_version = 3;
    std::string obstacle_id;
    std::string beat_id;
    std::string semantic_role;
    Vector2i collision_center;        // world pixels
    Vector2i collision_size{48, 40};  // width, height
    int required_root_clearance_px = 44;
    int approach_clear_px_each_side = 96;
    int forward_grounded_stop_x = 0;
    int reverse_grounded_stop_x = 0;
    bool player_only = true;
    std::string enemy_navigation = NAVIGATION_SCHEMA_3;
    std::string asset_id;
    std::string visual_status = VISUAL_STATUS_SCHEMA_3;

    Rect2 collision_rect() const;
    // The root x span (left, right) a grounded hero of that half width may not enter.
    std::pair<double, double> root_forbidden_x(double player_half_width) const;
    // The largest root y that still clears the obstacle.
    double maximum_clearing_root_y(double ground_y) const { return ground_y - required_root_clearance_px; }
    ValidationErrors get_validation_errors(int stage_min_x, int stage_max_x, int ground_y) const;
    void validate(int stage_min_x, int stage_max_x, int ground_y) const;
};

}  // namespace kel
