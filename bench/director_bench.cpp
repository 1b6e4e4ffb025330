// The whole stage-01 physics tick in the mixed wave: one fixed tick of the packaged stage-01 scene
// (builder and camera, hero, the three enemies, the director with its combat pass, HUD, touch
// controls, the audio services, physics) while the hero fights the hound, grunt and hound of the
// second encounter. The hero jabs every half second from x 3600, high and low by turns; health is
// topped up so the fight never ends.
// Arg 0: the whole tick; arg 1: the director's tick alone; arg 2: a whole headless frame (the tick,
// the frame pass with mixing, end of frame and drawing), for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "actors/enemies/enemy_actor.h"
#include "actors/player/player_controller.h"
#include "app/game_boot.h"
#include "content/encounter_definition.h"
#include "content/enemy_definition.h"
#include "core/combat_event.h"
#include "core/stage_bus.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "stages/stage_director.h"
#include "stages/stage_loader.h"

namespace {

using namespace kel;

void BM_Stage01TickInTheSecondWave(benchmark::State& state) {
    const int64_t mode = state.range(0);
    SceneTree tree;
    boot_game(tree);
    if (tree.switch_scene("stages/swamp_walk_01/swamp_walk_01.scene.json") != Error::OK) {
        state.SkipWithError("stage 01 did not open");
        return;
    }
    tree.step_frame(SceneTree::TICK_SECONDS);
    auto* stage = dynamic_cast<StageLoader*>(tree.current_scene());
    auto* director = stage ? dynamic_cast<StageDirector*>(stage->child("StageDirector")) : nullptr;
    PlayerController* hero = stage ? stage->get_player() : nullptr;
    if (!director || !hero) {
        state.SkipWithError("stage 01 has no director or hero");
        return;
    }
    // Over the second wave's trigger, the first wave taken as cleared.
    director->completed_encounter_ids.push_back(director->encounters.at(0)->encounter_id);
    director->current_encounter_index = 0;
    hero->set_position({3430, 704});
    tree.step_frame(SceneTree::TICK_SECONDS);
    hero->set_position({3450, 704});
    for (int i = 0; i < 90; ++i) tree.step_frame(SceneTree::TICK_SECONDS);  // all three spawned
    if (director->live_enemies().size() != 3) {
        state.SkipWithError("the second wave did not start");
        return;
    }
    // Counts the accepted hits both ways, to show the fight goes on.
    Node counter("HitCounter");
    int64_t hits = 0;
    tree.service<StageBus>(StageBus::SERVICE_NAME)->combat_event.connect(&counter, [&hits](const CombatEvent& e) {
        if (e.event_type == CombatEvent::HIT_ACCEPTED) ++hits;
    });
    Input& input = tree.ext<Input>();
    int frame = 0;
    for (auto _ : state) {
        // Each jab carries the hero 8 px forward: it is put back before the next one, facing the
        // nearest enemy; every other one is a low jab, which reaches the hounds.
        if (frame % 30 == 0) {
            hero->set_position({3600, 704});
            float nearest = 1e9f;
            for (EnemyActor* e : director->live_enemies())
                if (std::abs(e->position().x - 3600.0f) < std::abs(nearest - 3600.0f)) nearest = e->position().x;
            hero->set_facing_direction(nearest >= 3600.0f);
        }
        input.inject("duck", (frame / 30) % 2 == 1 && frame % 30 < 25);
        input.inject("attack", frame % 30 == 0);
        hero->health = 5;
        for (EnemyActor* e : director->live_enemies())
            if (e->state != EnemyActor::STATE_DEFEAT) e->health = e->definition->health;
        if (mode == 0)
            tree.step_tick();
        else if (mode == 1)
            director->on_tick(SceneTree::TICK_SECONDS);
        else
            tree.step_frame(SceneTree::TICK_SECONDS);
        ++frame;
    }
    if (director->live_enemies().size() != 3) state.SkipWithError("the wave did not hold");
    state.counters["hits_per_1000_ticks"] = benchmark::Counter(1000.0 * double(hits) / double(std::max(1, frame)));
    state.SetLabel(mode == 0 ? "whole tick" : mode == 1 ? "director tick alone" : "whole frame");
}
BENCHMARK(BM_Stage01TickInTheSecondWave)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
