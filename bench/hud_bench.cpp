// In-stage interface cost: what the directors call on the HUD at every refresh (vitals, coins,
// objective), an unchanged boss update, the story banner's frame step while it shows, and a drag
// on the touch stick through the input stages. The packaged HUD and touch scenes, headless.
#include <benchmark/benchmark.h>

#include <memory>

#include "content/content_types.h"
#include "content/stage_definition.h"
#include "core/stage_bus.h"
#include "engine/resource/resource_loader.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/input/input_event.h"
#include "engine/render/canvas_layer.h"
#include "engine/resource/node_type_registry.h"
#include "engine/resource/scene_file.h"
#include "engine/ui/gui.h"
#include "ui/hud_profile.h"
#include "ui/mobile_controls.h"
#include "ui/stage_hud.h"
#include "ui/ui_types.h"

namespace {

using namespace kel;

struct World {
    SceneTree tree;
    StageBus* bus = nullptr;
    Node* stage = nullptr;
    World() {
        register_content_types();
        Gui::register_types();
        register_node_type<CanvasLayer>("CanvasLayer");
        register_ui_types();
        install_scene_loader(tree);
        bus = tree.add_service(std::make_unique<StageBus>());
        tree.ext<Gui>();
        stage = tree.set_current_scene(std::make_unique<Node>("Stage"));
    }
    template <class T>
    T* instance(const char* path) {
        auto loaded = SceneFile::load(path);
        if (!loaded.ok()) return nullptr;
        return stage->add_owned(loaded.scene->instantiate_as<T>());
    }
    StageHUD* hud(const std::string& boss_mode = HudProfile::BOSS_NONE) {
        auto profile = std::make_shared<HudProfile>();
        profile->profile_id = "bench";
        profile->boss_bar_mode = boss_mode;
        auto loaded = SceneFile::load(StageHUD::SCENE_PATH);
        if (!loaded.ok()) return nullptr;
        auto h = loaded.scene->instantiate_as<StageHUD>();
        h->hud_profile = profile;
        return stage->add_owned(std::move(h));
    }
};

void BM_HudDirectorRefresh(benchmark::State& state) {
    World w;
    StageHUD* hud = w.hud();
    int i = 0;
    for (auto _ : state) {
        ++i;
        hud->update_vitals(5, 5, 3);
        hud->update_economy(100 + (i & 7));
        hud->set_objective("REACH THE MIRE GATE");
    }
}
BENCHMARK(BM_HudDirectorRefresh);

void BM_HudBossUpdateUnchanged(benchmark::State& state) {
    World w;
    StageHUD* hud = w.hud(HudProfile::BOSS_SEGMENTS);
    hud->update_boss_health(5, 8);
    for (auto _ : state) hud->update_boss_health(5, 8);
}
BENCHMARK(BM_HudBossUpdateUnchanged);

// A whole frame of the HUD scene while a story banner shows (the bonus run's first, markerless line),
// with the banner's hold reset so it never collapses.
void BM_HudFrameWithBannerShowing(benchmark::State& state) {
    World w;
    w.hud();
    auto def = ResourceLoader::load_as<StageDefinition>("content/bonus/blackwater_bonus_run_01_stage_definition.res.json");
    if (!def) return;
    w.bus->stage_ready.emit(def);
    int frames = 0;
    for (auto _ : state) {
        if (frames++ % 60 == 0) {
            w.bus->story_run_reset_requested.emit();
            w.bus->story_event_requested.emit(def->story_event_ids[0], def->story_localization_keys[0],
                                              def->story_marker_ids[0]);
        }
        w.tree.step_frame(1.0 / 60.0);
    }
}
BENCHMARK(BM_HudFrameWithBannerShowing);

void BM_TouchStickDrag(benchmark::State& state) {
    World w;
    auto* controls = w.instance<MobileControls>(MobileControls::SCENE_PATH);
    if (!controls) return;
    Input& input = w.tree.ext<Input>();
    const Vector2 c{84, 288};
    input.push_event(InputEvent::touch(0, true, c));
    input.dispatch_queued();
    float dx = 0;
    for (auto _ : state) {
        dx = dx > 60 ? -60 : dx + 3;
        input.push_event(InputEvent::drag(0, c + Vector2(dx, 10)));
        input.dispatch_queued();
    }
}
BENCHMARK(BM_TouchStickDrag);

}  // namespace
BENCHMARK_MAIN();
