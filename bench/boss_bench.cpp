// The boss: one physics tick of the Bogroot Matriarch in phase 2 with its fullest pool of attack
// instances (both root waves of a sweep out and travelling, moving their sprites and stepping their
// frames) and the hero standing in their path, on the packaged tuning and art. Whenever the pair is
// no longer out, the fight runs on unmeasured to the next phase-2 sweep.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "actors/enemies/bogroot_matriarch.h"
#include "actors/player/player_controller.h"
#include "content/boss_definition.h"
#include "content/content_types.h"
#include "content/stage_definition.h"
#include "core/collision_layers.h"
#include "core/dev_settings.h"
#include "core/stage_bus.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/static_body_2d.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/animation_set.h"
#include "engine/resource/resource_loader.h"

namespace {

using namespace kel;

constexpr float GROUND_Y = 704.0f;

void BM_BossPhaseTwoTwoWavesTick(benchmark::State& state) {
    LogCapture quiet;
    register_content_types();
    SceneTree tree;
    tree.add_service(std::make_unique<StageBus>());
    tree.add_service(std::make_unique<DevSettings>());
    auto* stage = static_cast<Node2D*>(tree.set_current_scene(std::make_unique<Node2D>("Stage")));
    auto ground = std::make_unique<StaticBody2D>("Ground");
    ground->set_rect({1600, 8}, {5600, GROUND_Y + 4});
    ground->set_collision_layer(CollisionLayers::GROUND);
    ground->set_collision_mask(0);
    stage->add_owned(std::move(ground));

    auto hero_frames = std::make_shared<AnimationSet>();
    hero_frames->add_animation("idle");
    auto hero = std::make_unique<PlayerController>();
    hero->definition = std::make_shared<StageDefinition>();
    hero->sprite->set_animation_set(hero_frames);
    hero->set_position({5300.0f, GROUND_Y});
    PlayerController* player = stage->add_owned(std::move(hero));
    player->snap_to_floor();

    std::string message;
    auto definition = ResourceLoader::load_as<BossDefinition>("content/boss/bogroot_matriarch.res.json", &message);
    if (!definition) {
        state.SkipWithError(message.c_str());
        return;
    }
    auto* boss = stage->add<BogrootMatriarch>();
    boss->configure(definition, player);
    boss->phase = 2;
    boss->start_battle();

    const auto fullest = [&] {
        return boss->state == BogrootMatriarch::STATE_ROOT_WAVE && boss->get_active_damage_instance_count() == 2;
    };
    int64_t measured = 0;
    for (auto _ : state) {
        if (!fullest()) {
            state.PauseTiming();
            for (int i = 0; i < 2000 && !fullest(); ++i) tree.step_tick();
            state.ResumeTiming();
        }
        tree.step_tick();
        ++measured;
    }
    state.counters["damage_instances"] = boss->get_active_damage_instance_count();
    state.counters["ticks"] = double(measured);
}
BENCHMARK(BM_BossPhaseTwoTwoWavesTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
