#pragma once
// HurtRegion: a fixed rectangle relative to an actor's root where the actor can be hit, named after
// the body landmark it covers. Actors turn their regions into hurt region entries each tick.
#include <string>

#include "engine/core/value.h"
#include "engine/math/rect2.h"
#include "engine/resource/resource.h"

namespace kel {

class HurtRegion : public Resource {
public:
    std::string region_id;
    std::string anatomical_landmark;
    Vector2 center;  // relative to the root, actor facing right
    Vector2 half_extents;
    bool mirror_with_facing = false;  // negate the centre's x when the actor faces left

    // The region's world rectangle at the actor's root and facing.
    Rect2 world_rect(Vector2 root, bool facing_right = true) const;
    // The hurt region entry {"id", "landmark", "rect"} that actors hand to the combat pass.
    Dict entry(Vector2 root, bool facing_right) const;
    void validate() const;
};

}  // namespace kel
