#pragma once
// Stage02HazardSet: stage 02's hazards in one record — the homeward checkpoint, the stretch of route
// in which the spore vents run, the collapsed-causeway pit and the two vents.
#include <memory>
#include <string>
#include <vector>

#include "content/directional_pit_definition.h"
#include "content/spore_vent_definition.h"
#include "content/validation.h"
#include "engine/resource/resource.h"

namespace kel {

class Stage02HazardSet : public Resource {
public:
    int schema_version = 1;
    std::string stage_id = "swamp_walk_02";
    Vector2i checkpoint_root{2600, 704};
    Vector2i vent_active_x{2840, 3640};  // (min x, max x), both ends included
    std::shared_ptr<const DirectionalPitDefinition> causeway_pit;
    std::vector<std::shared_ptr<const SporeVentDefinition>> vents;

    // True when root_x lies within vent_active_x, ends included.
    bool vent_route_contains(double root_x) const {
        return vent_active_x.x <= root_x && root_x <= vent_active_x.y;
    }
    ValidationErrors get_validation_errors(int stage_min_x, int stage_max_x, int ground_y) const;
    void validate(int stage_min_x, int stage_max_x, int ground_y) const;
};

}  // namespace kel
