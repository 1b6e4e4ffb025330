/*
 * Places a root-relative hurt rectangle in the world and packs it into the entry used for combat.
 */
#include "content/hurt_region.h"

#include "content/validation.h"

namespace kel {

Rect2 HurtRegion::world_rect(Vector2 root, bool facing_right) const {
    Vector2 c = center;
    // Only the centre flips, since the extents are symmetric: a centre x of 10 becomes -10 when
    // facing left, with the size unchanged.
    if (mirror_with_facing && !facing_right) c.x = -c.x;
    return Rect2(root + c - half_extents, half_extents * 2.0f);
}

Dict HurtRegion::entry(Vector2 root, bool facing_right) const {
    return Dict{
        {"id", region_id}, {"landmark", anatomical_landmark}, {"rect", world_rect(root, facing_right)}};
}

void HurtRegion::validate() const {
    require_rule(!region_id.empty(), "HurtRegion region_id required");
    require_rule(!anatomical_landmark.empty(), "HurtRegion anatomical landmark required");
    require_rule(half_extents.x > 0.0f && half_extents.y > 0.0f, "HurtRegion half extents must be positive");
}

}  // namespace kel
