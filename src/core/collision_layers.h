#pragma once
// The physics layer table shared by every body and query of the game.
#include <cstdint>

namespace kel {

struct CollisionLayers {
    static constexpr uint32_t PLAYER = 1;            // the hero's body; also the mask of pit recovery areas
    static constexpr uint32_t GROUND = 2;            // ground and world boundary bodies
    static constexpr uint32_t ENEMY = 4;             // enemy, spider and boss bodies
    static constexpr uint32_t WORLD_OBSTACLE = 8;    // traversal obstacle bodies
    static constexpr uint32_t ARENA_PLANE = 16;      // the two arena walls while an encounter holds them
    static constexpr uint32_t HAZARD_RECOVERY = 32;  // pit recovery areas

    // The hero stops at ground, enemies and arena walls; it finds obstacles only by its own query.
    static constexpr uint32_t PLAYER_MASK = GROUND | ENEMY | ARENA_PLANE;
    static constexpr uint32_t PLAYER_OBSTACLE_QUERY_MASK = WORLD_OBSTACLE;
    // Enemies and the boss pass through the hero and stop only at arena walls.
    static constexpr uint32_t ENEMY_MASK = ARENA_PLANE;

    CollisionLayers() = delete;
};

static_assert(CollisionLayers::PLAYER_MASK == 22);
static_assert(CollisionLayers::PLAYER_OBSTACLE_QUERY_MASK == 8);
static_assert(CollisionLayers::ENEMY_MASK == 16);

}  // namespace kel
