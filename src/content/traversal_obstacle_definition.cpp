/*
 * Turns an obstacle's centre and size into the box and root span that stop the hero, and checks a
 * loaded record against the sizes, clearances and policy texts fixed for its schema version.
 */
#include "content/traversal_obstacle_definition.h"

#include <cstdint>

#include "engine/core/strf.h"

namespace kel {

Rect2 TraversalObstacleDefinition::collision_rect() const {
    // Halving in float keeps both edges exact around the centre. Centre (1000, 684) with size
    // 48x40 gives x 976 to 1024 and y 664 to 704.
    const Vector2 size = collision_size.to_float();
    return Rect2(collision_center.to_float() - size * 0.5f, size);
}

// Widens the box by the hero's half width on both sides, so a root position can be tested as a
// point. A box from 976 to 1024 and a half width of 12 give 964 to 1036.
std::pair<double, double> TraversalObstacleDefinition::root_forbidden_x(double player_half_width) const {
    const Rect2 box = collision_rect();
    return {double(box.left()) - player_half_width, double(box.right()) + player_half_width};
}

ValidationErrors TraversalObstacleDefinition::get_validation_errors(int stage_min_x, int stage_max_x,
                                                                    int ground_y) const {
    // No rule returns early, so one call lists every broken rule in this order.
    ValidationErrors errors;
    // Edges are summed in 64 bits: a loaded centre near the int limits must not wrap back inside.
    const int64_t half_w = collision_size.x / 2;
    const int64_t half_h = collision_size.y / 2;
    const int64_t cx = collision_center.x;
    const int64_t cy = collision_center.y;
    if (schema_version != 2 && schema_version != 3) errors.push_back("schema_version must be 2 or 3");
    if (obstacle_id.empty()) errors.push_back("obstacle_id is required");
    if (beat_id.empty()) errors.push_back("beat_id is required");
    if (schema_version == 2 && collision_size != Vector2i(32, 32))
        errors.push_back("Phase 08 collision_size must remain 32x32");
    if (schema_version == 3 && collision_size != Vector2i(48, 40))
        errors.push_back("Phase 09 collision_size must remain 48x40");
    // World y grows downward, so centre plus half height is the bottom edge. With height 40 and
    // ground 704, only a centre y of 684 passes.
    if (cy + half_h != ground_y) errors.push_back("collision bottom must equal authored ground root line");
    // Touching a bound is allowed: with a minimum of 198 and width 48, the smallest valid centre x
    // is 222.
    if (cx - half_w < stage_min_x || cx + half_w > stage_max_x)
        errors.push_back("collision must remain inside stage root bounds");
    if (schema_version == 2 && required_root_clearance_px != 36)
        errors.push_back("Phase 08 required_root_clearance_px must remain 36");
    if (schema_version == 3 && required_root_clearance_px != 44)
        errors.push_back("Phase 09 required_root_clearance_px must remain 44");
    if (approach_clear_px_each_side < 96) errors.push_back("approach_clear_px_each_side must be at least 96");
    if (!player_only) errors.push_back("Stage 01 obstacles must be player_only");
    const bool schema2 = schema_version == 2;
    // Any version other than 2 is held to the schema 3 texts here and below, so an unsupported
    // version can add these errors to its own.
    if (enemy_navigation != (schema2 ? NAVIGATION_SCHEMA_2 : NAVIGATION_SCHEMA_3))
        errors.push_back("enemy navigation policy does not match the authored schema version");
    if (asset_id.empty()) errors.push_back("asset_id is required");
    if (visual_status != (schema2 ? VISUAL_STATUS_SCHEMA_2 : VISUAL_STATUS_SCHEMA_3))
        errors.push_back("obstacle visual status must preserve the reviewed package limitation");
    return errors;
}

void TraversalObstacleDefinition::validate(int stage_min_x, int stage_max_x, int ground_y) const {
    // The header ends with the bullet of the first sentence; the join only puts bullets between
    // sentences.
    fail_on_validation_errors(strf("TraversalObstacleDefinition '%s' failed:\n- ", obstacle_id.c_str()),
                              get_validation_errors(stage_min_x, stage_max_x, ground_y));
}

}  // namespace kel
