#pragma once
// DirectionalPitDefinition: the stage-02 collapsed causeway. Like a stage-01 pit it is a floor gap,
// but a fall from the right side recovers to the right only once the hero has gone far enough past
// the gap (the right anchor).
#include <string>

#include "content/floor_gap_pit.h"
#include "engine/resource/resource.h"

namespace kel {

class DirectionalPitDefinition : public Resource, public FloorGapPit {
public:
    int schema_version = 1;
    std::string hazard_id = "collapsed_causeway_gap_01";
    std::string beat_id = "collapsed_causeway";
    Vector2i floor_gap_x{1040, 1120};
    Vector2i forward_recovery_root{800, 704};
    Vector2i reverse_recovery_root{1280, 704};
    int right_anchor_minimum_x = 1142;  // the gap's end plus the hero's half width
    int fall_minimum_root_y = 800;
    int damage_per_fall = 1;
    double recovery_delay_seconds = 0.45;
    double recovery_invulnerability_seconds = 1.0;
    std::string asset_id = "collapsed_causeway_gap_01_art";

    const std::string& get_hazard_id() const override { return hazard_id; }
    Vector2i get_floor_gap_x() const override { return floor_gap_x; }
    int get_fall_minimum_root_y() const override { return fall_minimum_root_y; }

    // The reverse root for side +1 with the right anchor granted, else the forward root; a side other
    // than -1 or +1 is a broken contract.
    Vector2i recovery_root_for_side(int last_grounded_safe_side, bool right_anchor_eligible = true) const;
    // Six assertions pinning the reviewed causeway values.
    void validate() const;
};

}  // namespace kel
