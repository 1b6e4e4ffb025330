// Core costs: the tick pass and whole frames over large trees, and signal emissions to a few
// listeners.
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

class Counter : public kel::Node {
public:
    void on_tick(double) override { ++_ticks; }
    int64_t _ticks = 0;
};

// A whole step_frame(1/60) (one tick, the frame pass, the end of frame, the draw stage) over a flat
// tree of 10,000 nodes: every node ticking (arg 1), or none processing either pass (arg 0).
void BM_Frame10000FlatNodes(benchmark::State& state) {
    const bool ticking = state.range(0) != 0;
    kel::SceneTree tree;
    kel::Node* scene = tree.set_current_scene(std::make_unique<kel::Node>("Scene"));
    for (int i = 0; i < 10000; ++i) {
        std::unique_ptr<kel::Node> n = ticking ? std::make_unique<Counter>() : std::make_unique<kel::Node>();
        n->set_name("N" + std::to_string(i));
        scene->add_child(std::move(n));
    }
    tree.step_frame(kel::SceneTree::TICK_SECONDS);  // the first frame finds out who processes what
    for (auto _ : state) tree.step_frame(kel::SceneTree::TICK_SECONDS);
    state.SetLabel(ticking ? "every node ticks" : "no node processes");
}
BENCHMARK(BM_Frame10000FlatNodes)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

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
