// Core costs: one fixed-tick pass over a large tree, and signal emissions to a few listeners.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/scene_tree.h"
#include "engine/core/signal.h"

namespace {

class Ticker : public kel::Node {
public:
    void on_tick(double dt) override { _t += dt; }
    double _t = 0.0;
};

void BM_TickPass10000Nodes(benchmark::State& state) {
    kel::SceneTree tree;
    kel::Node* scene = tree.set_current_scene(std::make_unique<kel::Node>("Scene"));
    // A bushy tree: 100 groups of 99 leaves.
    for (int g = 0; g < 100; ++g) {
        auto group = std::make_unique<Ticker>();
        group->set_name("Group" + std::to_string(g));
        for (int i = 0; i < 99; ++i) {
            auto leaf = std::make_unique<Ticker>();
            leaf->set_name("Leaf" + std::to_string(i));
            group->add_child(std::move(leaf));
        }
        scene->add_child(std::move(group));
    }
    for (auto _ : state) tree.step_tick();
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TickPass10000Nodes)->Unit(benchmark::kMicrosecond);

class Listener : public kel::Node {
public:
    void hear(int v) { _sum += v; }
    int64_t _sum = 0;
};

void BM_100000EmissionsTo4Listeners(benchmark::State& state) {
    kel::Signal<int> signal;
    Listener l[4];
    for (auto& x : l) signal.connect(&x, &Listener::hear);
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i) signal.emit(i);
        benchmark::DoNotOptimize(l[0]._sum);
    }
}
BENCHMARK(BM_100000EmissionsTo4Listeners)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
