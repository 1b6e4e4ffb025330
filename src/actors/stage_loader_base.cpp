/*
 * Answers the actors' questions about the stage and keeps the arena bounds as two x values, with
 * NaN meaning no bounds.
 */
#include "actors/stage_loader_base.h"

#include <cmath>

#include "actors/player/player_controller.h"
#include "content/stage_definition.h"
#include "content/traversal_obstacle_definition.h"
#include "engine/core/contract.h"

namespace kel {

StageLoaderBase::~StageLoaderBase() = default;

PlayerController* StageLoaderBase::get_player() const { return player.get(); }

std::vector<std::shared_ptr<const TraversalObstacleDefinition>> StageLoaderBase::get_traversal_obstacles() const {
    if (!definition_res) return {};
    return definition_res->traversal_obstacles;
}

bool StageLoaderBase::are_arena_planes_active() const {
    // NaN has to be tested with isnan, since it compares unequal even to itself.
    return !std::isnan(_arena_min_x) && !std::isnan(_arena_max_x);
}

Vector2 StageLoaderBase::get_arena_planes_x() const {
    if (!are_arena_planes_active()) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return {nan, nan};
    }
    // The planes are stored as doubles and narrowed only for the caller.
    return {float(_arena_min_x), float(_arena_max_x)};
}

void StageLoaderBase::set_arena_planes(double min_x, double max_x) {
    // Equal values are refused, and so is a NaN on either side, because any comparison with NaN is
    // false. Clearing therefore goes through clear_arena_planes.
    if (!contract_check(min_x < max_x, "Arena planes must be ordered")) return;
    _arena_min_x = min_x;
    _arena_max_x = max_x;
}

void StageLoaderBase::clear_arena_planes() {
    _arena_min_x = std::numeric_limits<double>::quiet_NaN();
    _arena_max_x = std::numeric_limits<double>::quiet_NaN();
}

}  // namespace kel
