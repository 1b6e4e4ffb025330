// The developer collision overlay's cost: a whole headless frame (tick, frame pass, drawing with the
// draw recorder on) of stage 01 with the hero and three enemies next to it (one telling, one
// attacking, one walking) and two hit markers, with the overlay hidden (first arg 0) and shown (1),
// recorded only (second arg 0) or also rasterized into a 640 x 360 software surface (1).
#include <benchmark/benchmark.h>

#include <memory>

#include "actors/actor_types.h"
#include "actors/enemies/enemy_actor.h"
#include "actors/player/player_controller.h"
#include "content/content_types.h"
#include "content/enemy_definition.h"
#include "content/stage_catalog.h"
#include "core/combat_event.h"
#include "core/dev_settings.h"
#include "core/stage_bus.h"
#include "engine/core/scene_tree.h"
#include "engine/render/renderer.h"
#include "engine/resource/resource_loader.h"
#include "stages/collision_diagnostics.h"
#include "stages/stage_loader.h"

namespace {

using namespace kel;

void BM_Stage01FrameWithOverlay(benchmark::State& state) {
    register_content_types();
    register_actor_types();
    const auto catalog =
        ResourceLoader::load_as<StageCatalog>("production/content/catalogs/kelvaro_stage_catalog.res.json");
    const auto hound = ResourceLoader::load_as<EnemyDefinition>("content/enemies/leech_hound.res.json");
    SceneTree tree;
    Renderer& renderer = tree.ext<Renderer>();  // headless, recording every draw
    if (state.range(1)) renderer.use_software_surface(640, 360);
    auto* bus = tree.add_service(std::make_unique<StageBus>());
    auto* dev = tree.add_service(std::make_unique<DevSettings>());
    auto loader = std::make_unique<StageLoader>("Stage");
    loader->stage_catalog = catalog;
    loader->stage_id = "swamp_walk_01";
    loader->player_scene = "actors/player/player.scene.json";
    loader->add_stage_root_layout();
    auto* stage = static_cast<StageLoader*>(tree.set_current_scene(std::move(loader)));
    if (!stage->is_started() || !hound) {
        state.SkipWithError("the stage did not start");
        return;
    }
    PlayerController* hero = stage->get_player();
    std::vector<EnemyActor*> enemies;
    const char* states[] = {EnemyActor::STATE_TELL, EnemyActor::STATE_ATTACK_ACTIVE, EnemyActor::STATE_MOVE};
    for (int i = 0; i < 3; ++i) {
        auto e = std::make_unique<EnemyActor>("Hound" + std::to_string(i));
        e->configure(hound, hero, {200, 5000});
        e->set_position({hero->position().x + 120.0f + 90.0f * float(i), 704.0f});
        auto* enemy = stage->stage_root->add_owned(std::move(e));
        enemy->state = states[i];
        enemy->set_tick_processing(false);  // hold the drawn states
        enemies.push_back(enemy);
    }
    auto* overlay = static_cast<CollisionDiagnostics*>(stage->collision_diagnostics);
    overlay->set_enemy_source([enemies] { return enemies; });
    dev->set_collision_overlay(state.range(0) != 0);
    for (int i = 0; i < 30; ++i) tree.step_frame(SceneTree::TICK_SECONDS);
    int frames = 0;
    for (auto _ : state) {
        if (frames++ % 6 == 0) {  // keep a couple of markers alive
            CombatEvent hit(CombatEvent::HIT_ACCEPTED);
            hit.contact_point = hero->position() + Vector2(40, -60);
            hit.attack_shape_id = "player_jab_shape";
            bus->combat_event.emit(hit);
        }
        tree.step_frame(SceneTree::TICK_SECONDS);
    }
    state.SetLabel(std::string(state.range(0) ? "overlay shown" : "overlay hidden") +
                   (state.range(1) ? ", rasterized" : ", recorded"));
}
BENCHMARK(BM_Stage01FrameWithOverlay)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
