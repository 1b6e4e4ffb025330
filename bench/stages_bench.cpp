// Stage start-up: the builder's whole start-up on a packaged stage (catalog and definition checks,
// the art step with its digest checks and its files read, the world, the hero's spawn, stage_ready);
// the art is decoded when a frame first shows it, which no frame here does. The catalog stays loaded
// between runs, as it does across scene changes; the stage's textures are read anew, since a left
// stage frees them. The hero's animation set is built once per run and is warm here.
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
#include "stages/stage_types.h"
#include "stages/swamp_walk_02/stage02_director.h"
#include "actors/player/player_controller.h"
#include "content/stage_definition.h"
#include "core/campaign_flow.h"
#include "engine/render/canvas_layer.h"
#include "engine/resource/node_type_registry.h"
#include "engine/resource/scene_file.h"
#include "engine/ui/gui.h"
#include "ui/ui_types.h"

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

// One whole physics tick of the packaged stage-02 scene in its boss fight with the boss attacking
// (the hero invulnerable, standing in the arena): builder, hero, boss with its waves, director, HUD.
void stage02_boss_fight_tick(benchmark::State& state) {
    register_content_types();
    register_actor_types();
    register_stage_types();
    register_ui_types();
    Gui::register_types();
    register_node_type<Camera2D>("Camera2D");
    register_node_type<CanvasLayer>("CanvasLayer");
    SceneTree tree;
    tree.ext<Gui>();
    tree.add_service(std::make_unique<StageBus>());
    tree.add_service(std::make_unique<DevSettings>());
    tree.add_service(std::make_unique<CampaignFlow>());
    const auto scene = SceneFile::load("stages/swamp_walk_02/swamp_walk_02.scene.json");
    auto root = scene.ok() ? scene.scene->instantiate() : nullptr;
    if (!root) return state.SkipWithError("the stage-02 scene did not load");
    auto* stage = static_cast<StageLoader*>(tree.set_current_scene(std::move(root)));
    tree.step_frame(SceneTree::TICK_SECONDS);  // the opening story, asked at the end of the first frame
    auto* director = dynamic_cast<Stage02Director*>(stage->child("StageDirector"));
    director->completed_encounter_ids = {Stage02Director::HOUND_ENCOUNTER_ID, Stage02Director::GATE_ENCOUNTER_ID};
    director->current_encounter_index = 1;
    const StageDefinition& def = *stage->definition_res;
    tree.service<StageBus>(StageBus::SERVICE_NAME)
        ->story_event_requested.emit(def.story_event_ids[1], def.story_localization_keys[1], def.story_marker_ids[1]);
    stage->get_player()->set_position({5150.0f, 704.0f});
    tree.step_frame(SceneTree::TICK_SECONDS);
    stage->get_player()->set_position({5160.0f, 704.0f});
    for (int i = 0; i < 200; ++i) tree.step_frame(SceneTree::TICK_SECONDS);
    if (!director->get_boss()) return state.SkipWithError("the fight did not start");
    for (auto _ : state) {
        stage->get_player()->invulnerability_remaining = 1000.0;
        tree.step_tick();
    }
}
BENCHMARK(stage02_boss_fight_tick)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(stage_start_up, swamp_walk_01, "swamp_walk_01")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stage_start_up, swamp_walk_02, "swamp_walk_02")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
