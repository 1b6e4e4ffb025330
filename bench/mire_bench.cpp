// The mud crossing: one whole physics tick (every node's tick and the physics world) of the packaged
// stage-05 scene inside the gauntlet, with the hero standing on mud and five spiders (the intro pair
// brought along, the three members) chasing and separating; and the director's tick alone.
#include <benchmark/benchmark.h>

#include <memory>

#include "actors/actor_types.h"
#include "actors/enemies/mud_spider.h"
#include "actors/player/player_controller.h"
#include "app/game_boot.h"
#include "core/campaign_flow.h"
#include "core/dev_settings.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "stages/mire_crossing_05/mire_crossing_director.h"
#include "stages/mire_crossing_05/mire_crossing_loader.h"

namespace {

using namespace kel;

struct Gauntlet {
    Gauntlet() {
        boot_game(tree);
        tree.switch_scene(CampaignFlow::STAGE05_SCENE_PATH);
        tree.step_frame(SceneTree::TICK_SECONDS);
        stage = dynamic_cast<MireCrossingLoader*>(tree.current_scene());
        director = stage ? dynamic_cast<MireCrossingDirector*>(stage->child("StageDirector")) : nullptr;
        if (!director) return;
        PlayerController* hero = stage->get_player();
        hero->set_position({1100.0f, 704.0f});
        tree.step_frame(SceneTree::TICK_SECONDS);  // the intro pair
        hero->set_position({1990.0f, 704.0f});     // inside the gauntlet, on mud
        tree.step_frame(SceneTree::TICK_SECONDS);
        // The intro pair follows into the arena's neighbourhood; the hero keeps its health.
        for (EnemyActor* e : director->live_enemies()) e->set_position({e->position().x < 1900.0f ? 1930.0f : e->position().x, 704.0f});
    }
    LogCapture quiet;
    SceneTree tree;
    MireCrossingLoader* stage = nullptr;
    MireCrossingDirector* director = nullptr;
};

void keep_alive(Gauntlet& g) {
    PlayerController* hero = g.stage->get_player();
    hero->health = 5;
    hero->set_position({1990.0f, 704.0f});
}

void BM_MireGauntletTick(benchmark::State& state) {
    Gauntlet g;
    if (!g.director) {
        state.SkipWithError("stage 05 did not open");
        return;
    }
    for (auto _ : state) {
        g.tree.step_tick();
        state.PauseTiming();
        keep_alive(g);
        state.ResumeTiming();
    }
    state.counters["spiders"] = double(g.director->live_enemies().size());
}
BENCHMARK(BM_MireGauntletTick)->Unit(benchmark::kMicrosecond);

void BM_MireDirectorTick(benchmark::State& state) {
    Gauntlet g;
    if (!g.director) {
        state.SkipWithError("stage 05 did not open");
        return;
    }
    for (auto _ : state) {
        g.director->on_tick(SceneTree::TICK_SECONDS);
        state.PauseTiming();
        keep_alive(g);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MireDirectorTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
