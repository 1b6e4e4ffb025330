// Stage start-up: the builder's whole start-up on a packaged stage (catalog and definition checks,
// the art step with its digest checks and texture decoding, the world, the hero's spawn, stage_ready).
// The catalog stays loaded between runs, as it does across scene changes; the stage's textures are
// decoded anew, since a left stage frees them. The hero's animation set is built once per run (the
// first start-up pays about 150 ms more for it) and is warm here.
#include <benchmark/benchmark.h>

#include <memory>

#include "actors/actor_types.h"
#include "content/content_types.h"
#include "content/stage_catalog.h"
#include "core/dev_settings.h"
#include "core/stage_bus.h"
#include "engine/core/node2d.h"
#include "engine/core/scene_tree.h"
#include "engine/render/camera2d.h"
#include "engine/resource/resource_loader.h"
#include "stages/stage_loader.h"

namespace {

using namespace kel;

void stage_start_up(benchmark::State& state, const char* stage_id) {
    register_content_types();
    register_actor_types();
    const auto catalog =
        ResourceLoader::load_as<StageCatalog>("production/content/catalogs/kelvaro_stage_catalog.res.json");
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<SceneTree>();
        tree->add_service(std::make_unique<StageBus>());
        tree->add_service(std::make_unique<DevSettings>());
        auto loader = std::make_unique<StageLoader>("Stage");
        loader->stage_catalog = catalog;
        loader->stage_id = stage_id;
        loader->player_scene = "actors/player/player.scene.json";
        loader->add_stage_root_layout();
        state.ResumeTiming();
        auto* started = static_cast<StageLoader*>(tree->set_current_scene(std::move(loader)));
        if (!started->is_started()) state.SkipWithError("the stage did not start");
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
}

BENCHMARK_CAPTURE(stage_start_up, swamp_walk_01, "swamp_walk_01")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stage_start_up, swamp_walk_02, "swamp_walk_02")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
