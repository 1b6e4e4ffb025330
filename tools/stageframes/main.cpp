// kelvaro-stageframes: headless review frames of the stage runtime's art and drawn-in-code markers.
//
//   kelvaro-stageframes [OUT_DIR]   (default docs/stages)
//
// pit_hazard_cue.png: a strip of ground with a 64-px stage-01 pit (mud accent) and the 80-px
// stage-02 causeway (blackwater accent), each with its marker, at scale 1 and, below, at scale 3.
// stage01_sinkhole.png, stage01_washout.png, stage02_causeway.png, stage02_spore_vents.png: the
// packaged stages as the builder lays them out, the follow camera held on the hazard by its override
// and the hero beside it (on the vents frame the first vent shows its active art and the second its tell;
// stage02_causeway_fall.png: the hero a quarter second into a fall through the causeway gap).
// swamp_walk_01_start.png, swamp_walk_01_banner.png: the stage-01 scene as played, at its start and
// at its completion banner. stage02_boss_fight.png: the stage-02 boss fight (camera on the midpoint,
// boss bar).
#include <cstdio>
#include <filesystem>
#include <string>

#include "../assetgen/swamp_palette.h"
#include "engine/core/node2d.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/render/camera2d.h"
#include "engine/render/canvas.h"
#include "engine/render/renderer.h"
#include "actors/actor_types.h"
#include "actors/player/player_controller.h"
#include "content/content_types.h"
#include "content/stage_catalog.h"
#include "core/dev_settings.h"
#include "core/stage_bus.h"
#include "engine/render/sprite2d.h"
#include "engine/render/textures.h"
#include "engine/resource/resource_loader.h"
#include "app/game_boot.h"
#include "content/encounter_definition.h"
#include "content/stage_definition.h"
#include "stages/pit_hazard_cue.h"
#include "stages/stage_director.h"
#include "stages/swamp_walk_02/stage02_director.h"
#include "stages/stage_loader.h"

namespace {

using namespace kel;
namespace swamp = kel::assetgen::swamp;

// Ground either side of a gap of `gap` px centred on the origin, its top on y 0, with a lit edge.
class GapGround : public Node2D {
public:
    GapGround(std::string name, float gap, float reach) : Node2D(std::move(name)), _gap(gap), _reach(reach) {}
    void on_draw(Canvas& canvas) override {
        const float half = _gap * 0.5f;
        for (float side : {-1.0f, 1.0f}) {
            const float x0 = side < 0 ? -_reach : half;
            canvas.draw_rect(Rect2(x0, 0, _reach - half, 40), swamp::MUD);
            canvas.draw_rect(Rect2(x0, 0, _reach - half, 2), swamp::MOSS_LIGHT);
        }
        canvas.draw_rect(Rect2(-half, 36, _gap, 4), swamp::MUD_DARK);
    }

private:
    float _gap, _reach;
};

void add_pit(Node* parent, Vector2 at, float scale, const char* hazard_id, float gap, double phase) {
    auto* ground = parent->add_owned(
        std::make_unique<GapGround>(std::string(hazard_id) + (scale > 1.0f ? "Zoomed" : ""), gap, scale > 1.0f ? gap * 0.5f + 22.0f : 100.0f));
    ground->set_position(at);
    ground->set_scale({scale, scale});
    auto* cue = ground->add<PitHazardCue>();
    cue->configure(hazard_id, gap);
    cue->set_phase(phase);
}

struct StageShot {
    const char* file;
    const char* stage_id;
    float camera_x;
    float hero_x;
    bool vents_live;
    int ticks_after = 0;  // physics ticks run after placing the hero (a fall in progress)
};

// One frame of a packaged stage; false when the stage did not start or the frame was not written.
bool shoot_stage(const std::string& out_dir, const std::shared_ptr<const StageCatalog>& catalog, const StageShot& shot) {
    SceneTree tree;
    Renderer& r = tree.ext<Renderer>();
    r.use_software_surface(640, 360);
    tree.add_service(std::make_unique<StageBus>());
    tree.add_service(std::make_unique<DevSettings>());
    auto loader = std::make_unique<StageLoader>("Stage");
    loader->stage_catalog = catalog;
    loader->stage_id = shot.stage_id;
    loader->player_scene = "actors/player/player.scene.json";
    loader->add_stage_root_layout();
    auto* l = static_cast<StageLoader*>(tree.set_current_scene(std::move(loader)));
    if (!l->is_started()) return false;
    l->get_player()->set_position({shot.hero_x, 704.0f});
    if (shot.vents_live) {
        const char* states[] = {"texture_active", "texture_tell"};
        for (int i = 0; i < 2; ++i) {
            auto* vent = static_cast<Sprite2D*>(l->hazard_presentation_layer->child(strf("spore_vent_%02d", i + 1)));
            if (vent) vent->set_texture(Textures::load(vent->meta().get(states[i], Value()).as_text()));
        }
    }
    // The follow camera moves the view every tick: frame the hazard through its override.
    l->set_camera_target_x_for_runtime(shot.camera_x);
    tree.step_frame(SceneTree::TICK_SECONDS);
    for (int i = 0; i < shot.ticks_after; ++i) tree.step_frame(SceneTree::TICK_SECONDS);
    tree.step_frame(SceneTree::TICK_SECONDS);
    const std::string file = out_dir + "/" + shot.file;
    if (!r.save_png(file)) return false;
    std::printf("%s\n", file.c_str());
    return true;
}

// The packaged stage-01 scene with the game's services: its start (entry over, the opening story up)
// and its completion banner (encounters marked cleared, the hero on the completion trigger).
bool shoot_stage01_run(const std::string& out_dir) {
    SceneTree tree;
    Renderer& r = tree.ext<Renderer>();
    r.use_software_surface(640, 360);
    boot_game(tree);
    if (tree.switch_scene("stages/swamp_walk_01/swamp_walk_01.scene.json") != Error::OK) return false;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) tree.step_frame(SceneTree::TICK_SECONDS);
    };
    frames(90);
    auto* stage = dynamic_cast<StageLoader*>(tree.current_scene());
    auto* director = stage ? dynamic_cast<StageDirector*>(stage->child("StageDirector")) : nullptr;
    if (!director || !r.save_png(out_dir + "/swamp_walk_01_start.png")) return false;
    for (const auto& e : director->encounters) director->completed_encounter_ids.push_back(e->encounter_id);
    // The story of the first clear, which the skipped fight would have asked for.
    const StageDefinition& def = *stage->definition_res;
    tree.service<StageBus>(StageBus::SERVICE_NAME)
        ->story_event_requested.emit(def.story_event_ids[1], def.story_localization_keys[1], def.story_marker_ids[1]);
    stage->get_player()->set_position({float(stage->definition_res->completion_trigger_x), 704.0f});
    frames(75);
    if (director->run_state != StageDirector::RUN_STAGE_COMPLETE) return false;
    if (!r.save_png(out_dir + "/swamp_walk_01_banner.png")) return false;
    std::printf("%s/swamp_walk_01_start.png\n%s/swamp_walk_01_banner.png\n", out_dir.c_str(), out_dir.c_str());
    return true;
}

// The packaged stage-02 scene in its boss fight: the route counted as cleared, the hero carried over the
// boss trigger, a moment of the fight with the camera on the midpoint and the boss bar up.
bool shoot_stage02_fight(const std::string& out_dir) {
    SceneTree tree;
    Renderer& r = tree.ext<Renderer>();
    r.use_software_surface(640, 360);
    boot_game(tree);
    if (tree.switch_scene("stages/swamp_walk_02/swamp_walk_02.scene.json") != Error::OK) return false;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) tree.step_frame(SceneTree::TICK_SECONDS);
    };
    frames(90);
    auto* stage = dynamic_cast<StageLoader*>(tree.current_scene());
    auto* director = stage ? dynamic_cast<Stage02Director*>(stage->child("StageDirector")) : nullptr;
    if (!director) return false;
    director->completed_encounter_ids = {Stage02Director::HOUND_ENCOUNTER_ID, Stage02Director::GATE_ENCOUNTER_ID};
    director->current_encounter_index = 1;
    const StageDefinition& def = *stage->definition_res;
    tree.service<StageBus>(StageBus::SERVICE_NAME)
        ->story_event_requested.emit(def.story_event_ids[1], def.story_localization_keys[1], def.story_marker_ids[1]);
    stage->get_player()->set_position({5150.0f, 704.0f});
    frames(1);
    stage->get_player()->set_position({5160.0f, 704.0f});
    frames(200);
    if (!director->get_boss() || !r.save_png(out_dir + "/stage02_boss_fight.png")) return false;
    std::printf("%s/stage02_boss_fight.png\n", out_dir.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string out_dir = argc > 1 ? argv[1] : "docs/stages";
    std::filesystem::create_directories(out_dir);
    register_content_types();
    register_actor_types();
    const auto catalog = ResourceLoader::load_as<StageCatalog>("production/content/catalogs/kelvaro_stage_catalog.res.json");
    const StageShot shots[] = {{"stage01_sinkhole.png", "swamp_walk_01", 1100, 1100, false},
                               {"stage01_washout.png", "swamp_walk_01", 4500, 4420, false},
                               {"stage02_causeway.png", "swamp_walk_02", 1080, 960, false},
                               {"stage02_spore_vents.png", "swamp_walk_02", 3240, 3240, true},
                               {"stage02_causeway_fall.png", "swamp_walk_02", 1080, 1080, false, 14}};
    for (const StageShot& shot : shots)
        if (!catalog || !shoot_stage(out_dir, catalog, shot)) {
            std::fprintf(stderr, "kelvaro-stageframes: could not shoot %s\n", shot.file);
            return 1;
        }
    if (!shoot_stage02_fight(out_dir)) {
        std::fprintf(stderr, "kelvaro-stageframes: could not shoot the stage-02 boss fight\n");
        return 1;
    }
    if (!shoot_stage01_run(out_dir)) {
        std::fprintf(stderr, "kelvaro-stageframes: could not shoot the stage-01 run\n");
        return 1;
    }
    SceneTree tree;
    Renderer& r = tree.ext<Renderer>();
    r.use_software_surface(640, 360);
    r.set_clear_color(swamp::MURK);
    Node* scene = tree.set_current_scene(std::make_unique<Node2D>("PitMarkers"));
    auto* cam = scene->add<Camera2D>("Camera");
    cam->set_position({320, 180});
    cam->make_current();
    add_pit(scene, {170, 80}, 1.0f, "sinkhole_gap_01", 64.0f, 0.0);
    add_pit(scene, {470, 80}, 1.0f, "collapsed_causeway_gap_01", 80.0f, 0.5);
    add_pit(scene, {160, 230}, 3.0f, "sinkhole_gap_01", 64.0f, 0.0);
    add_pit(scene, {480, 230}, 3.0f, "collapsed_causeway_gap_01", 80.0f, 0.5);
    tree.step_frame(0.0);
    const std::string file = out_dir + "/pit_hazard_cue.png";
    if (!r.save_png(file)) {
        std::fprintf(stderr, "kelvaro-stageframes: could not write %s\n", file.c_str());
        return 1;
    }
    std::printf("%s\n", file.c_str());
    return 0;
}
