// The lane gauntlet: one frame update of the packaged stage scene during the warden fight (the run
// step with its shots and warden events, the view refresh with hazards, prizes, warden and shot
// sprites, the HUD, the drawing recorded headless). The rider fires whenever it can; when the run
// fails or the warden falls, the run restarts and rides to the warden again, unmeasured.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "actors/actor_types.h"
#include "content/content_types.h"
#include "core/campaign_flow.h"
#include "core/stage_bus.h"
#include "engine/app/engine_types.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/io/user_data_folder.h"
#include "engine/resource/resource_loader.h"
#include "engine/resource/scene_file.h"
#include "lanes/lane_gauntlet_combat_run_model.h"
#include "lanes/lane_gauntlet_course_definition.h"
#include "lanes/lane_types.h"
#include "stages/rootway_gauntlet_04/rootway_gauntlet_director.h"
#include "stages/stage_types.h"
#include "ui/ui_types.h"

namespace {

using namespace kel;

constexpr double FRAME = 1.0 / 60.0;

void BM_GauntletFrameInTheWardenFight(benchmark::State& state) {
    LogCapture quiet;
    const std::string user = (std::filesystem::temp_directory_path() / "kelvaro-gauntlet-bench").string();
    std::filesystem::create_directories(user);
    UserDataFolder::set_path(user);
    register_engine_types();
    register_content_types();
    register_ui_types();
    register_actor_types();
    register_lane_types();
    register_stage_types();
    SceneTree tree;
    install_scene_loader(tree);
    tree.add_service(std::make_unique<StageBus>());
    tree.add_service(std::make_unique<CampaignFlow>())->current_lives_or_default(3);
    const SceneFile::LoadResult scene = SceneFile::load("stages/rootway_gauntlet_04/rootway_gauntlet_04.scene.json");
    if (!scene.ok()) {
        state.SkipWithError(scene.message.c_str());
        return;
    }
    auto root = scene.scene->instantiate_as<RootwayGauntletDirector>();
    // A clear road to the warden, so each restart reaches the fight quickly and surely.
    auto road = std::make_shared<LaneGauntletCourseDefinition>(*root->course);
    std::erase_if(road->hazards, [](const auto& h) { return h->distance < 34000.0; });
    std::erase_if(road->tokens, [](const auto& t) { return t->distance < 34000.0; });
    root->course = road;
    auto* director = static_cast<RootwayGauntletDirector*>(tree.set_current_scene(std::move(root)));
    const LaneGauntletCombatRunModel* combat = director->combat_model();

    const auto fighting = [&] { return director->is_running() && combat->boss_active(); };
    int64_t frames = 0;
    for (auto _ : state) {
        if (!fighting()) {
            state.PauseTiming();
            if (!director->is_running() || combat->boss_defeated()) director->restart_current_run();
            for (int i = 0; i < 60 * 60 && !fighting(); ++i) tree.step_frame(FRAME);
            state.ResumeTiming();
        }
        director->request_shoot();
        tree.step_frame(FRAME);
        ++frames;
    }
    state.counters["frames"] = double(frames);
    state.counters["shots_in_flight"] = double(combat->active_projectiles().size());
    std::filesystem::remove_all(user);
}
BENCHMARK(BM_GauntletFrameInTheWardenFight)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
