// Regular enemies: one physics tick of 16 packaged enemies (hounds and grunts, no attack slots)
// chasing a standing hero inside an arena, with the combat pass's soft separation on every pair
// both ways and the whole-pixel sprite commit. The crowd stays inside the separation distance, so
// every pair pushes every tick.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "actors/enemies/enemy_actor.h"
#include "actors/player/player_controller.h"
#include "content/content_types.h"
#include "content/enemy_definition.h"
#include "content/stage_definition.h"
#include "core/collision_layers.h"
#include "core/dev_settings.h"
#include "core/stage_bus.h"
#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/static_body_2d.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/animation_set.h"
#include "engine/resource/resource_loader.h"

namespace {

using namespace kel;

// Shared height of the ground's top edge, the hero and the enemies. Y grows downwards, so the
// walls start at GROUND_Y - 600 and end here.
constexpr float GROUND_Y = 704.0f;

// Takes the box by its top-left corner and hands the finished body to the stage, which owns it
// from then on. A null group means the body joins none, as for the ground.
void add_wall(Node2D* stage, const char* name, Rect2 box, uint32_t layer, const char* group) {
    auto b = std::make_unique<StaticBody2D>(name);
    // set_rect wants a size and a centre: the ground box {0, 704, 2000, 8} becomes 2000 x 8 around
    // (1000, 708), which leaves its top edge at 704.
    b->set_rect(box.size, box.center());
    b->set_collision_layer(layer);
    b->set_collision_mask(0);
    if (group) b->join_group(group);
    stage->add_owned(std::move(b));
}

void BM_SixteenEnemiesChasingAndSeparating(benchmark::State& state) {
    // Declared before the tree, so it is destroyed after it and still exists while the nodes are
    // torn down.
    LogCapture quiet;
    register_content_types();
    SceneTree tree;
    tree.add_service(std::make_unique<StageBus>());
    tree.add_service(std::make_unique<DevSettings>());
    auto* stage = static_cast<Node2D*>(tree.set_current_scene(std::make_unique<Node2D>("Stage")));
    add_wall(stage, "Ground", {0, GROUND_Y, 2000, 8}, CollisionLayers::GROUND, nullptr);
    // The inner faces are at x 200 (160 + 40) and x 1200, the same limits each enemy gets in
    // configure(). Move them together.
    add_wall(stage, "ArenaMin", {160, GROUND_Y - 600, 40, 600}, CollisionLayers::ARENA_PLANE, "arena_plane");
    add_wall(stage, "ArenaMax", {1200, GROUND_Y - 600, 40, 600}, CollisionLayers::ARENA_PLANE, "arena_plane");

    auto hero_frames = std::make_shared<AnimationSet>();
    hero_frames->add_animation("idle");
    auto hero = std::make_unique<PlayerController>();
    hero->definition = std::make_shared<StageDefinition>();
    hero->sprite->set_animation_set(hero_frames);
    hero->set_position({640.0f, GROUND_Y});
    // The move empties hero, so only the returned pointer is usable from here on. The ground is
    // already in the stage when the hero snaps to it.
    PlayerController* player = stage->add_owned(std::move(hero));
    player->snap_to_floor();

    std::string message;
    const std::shared_ptr<const EnemyDefinition> kinds[] = {
        ResourceLoader::load_as<EnemyDefinition>("content/enemies/leech_hound.res.json", &message),
        ResourceLoader::load_as<EnemyDefinition>("content/enemies/mire_grunt.res.json", &message)};
    std::vector<EnemyActor*> enemies;
    for (int i = 0; i < 16; ++i) {
        auto e = std::make_unique<EnemyActor>("Enemy" + std::to_string(i));
        e->configure(kinds[i % 2], player, {200.0f, 1200.0f});
        // Even indices (hounds) start left of the hero and odd ones (grunts) right: i = 0 gives
        // 620, i = 1 gives 667, i = 15 gives 765. Neighbours on one side are 14 px apart.
        const float x = 640.0f + (i % 2 ? 1.0f : -1.0f) * float(20 + 7 * i);
        e->set_position({x, GROUND_Y});
        // Each enemy starts out facing the hero at x 640.
        e->facing_right = x <= 640.0f;
        e->configure_spawn_root({x, GROUND_Y}, i);
        e->configure_attack_slot(false, 0, nullptr);
        enemies.push_back(stage->add_owned(std::move(e)));
    }
    // Untimed, and without the explicit separation calls made in the measured loop.
    for (int i = 0; i < 30; ++i) tree.step_tick();  // out of idle, into the crowd

    for (auto _ : state) {
        tree.step_tick();
        // Ordered pairs, so a pushes b and b pushes a: 16 x 15 = 240 calls per iteration.
        for (EnemyActor* a : enemies)
            for (EnemyActor* b : enemies)
                if (a != b) a->apply_soft_separation_from(b);
        // A loop of its own, so no sprite is committed before all the pairs have been applied.
        for (EnemyActor* e : enemies) e->sync_raster_root_presentation();
    }
    int pushing = 0;
    // Adds 1 for an enemy with at least two request sources and 0 otherwise. It is read once after
    // the loop, so it shows the final state and not an average.
    for (EnemyActor* e : enemies) pushing += e->last_request_sources.size() > 1;
    state.counters["pushing_enemies"] = pushing;
}
BENCHMARK(BM_SixteenEnemiesChasingAndSeparating)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
