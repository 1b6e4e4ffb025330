// Widget-stage cost: a stage-sized tree (500 world nodes, a HUD layer of 150 widgets) dispatching a
// touch-down, two drags and a lift per frame, and relaying the HUD out on a screen resize.
#include <benchmark/benchmark.h>

#include "engine/core/node2d.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/render/canvas_layer.h"
#include "engine/ui/button.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "engine/ui/v_box_container.h"

namespace {

using namespace kel;

struct Stage {
    SceneTree tree;
    // Initialised from tree, so it must stay declared after it: members are set up in declaration
    // order.
    Node* scene = tree.set_current_scene(std::make_unique<Node>("Stage"));
    Stage() {
        for (int i = 0; i < 500; ++i) scene->add<Node2D>("Prop" + std::to_string(i));
        auto* hud = scene->add<CanvasLayer>("HUD");
        for (int col = 0; col < 10; ++col) {
            auto* box = hud->add<VBoxContainer>("Col" + std::to_string(col));
            // Columns are 60 px wide at a 64 px pitch, so the last runs from 576 to 636 and fits a
            // 640 px screen.
            box->set_rect({float(col * 64), 0, 60, 360});
            for (int i = 0; i < 7; ++i) {
                box->add<Label>("L" + std::to_string(i), "Label");
                box->add<Button>("B" + std::to_string(i), "GO");
            }
        }
    }
};

// One finger goes down at x = 100, within column 1 (64 to 124), and lifts at x = 140, within
// column 2 (128 to 188). The dispatch belongs inside the loop so that each pass pays for its own
// gesture.
void BM_TouchDispatchFrame(benchmark::State& state) {
    Stage s;
    Input& input = s.tree.ext<Input>();
    for (auto _ : state) {
        input.finger_down(1, {100, 30});
        input.finger_move(1, {120, 40});
        input.finger_move(1, {140, 50});
        input.finger_up(1, {140, 50});
        input.dispatch_queued();
    }
}
BENCHMARK(BM_TouchDispatchFrame);

void BM_ScreenResizeRelayout(benchmark::State& state) {
    Stage s;
    Gui& gui = s.tree.ext<Gui>();
    bool wide = false;
    for (auto _ : state) {
        // Flipping the width, 780 first and then 640, makes each call a real change of size.
        wide = !wide;
        gui.set_screen_size({wide ? 780.0f : 640.0f, 360.0f});
    }
}
BENCHMARK(BM_ScreenResizeRelayout);

}  // namespace

BENCHMARK_MAIN();
