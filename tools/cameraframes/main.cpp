// kelvaro-cameraframes: headless frames of stage 01 through the follow camera at each developer
// camera mode, for review of the zoom and of the ground line's place on screen.
//
//   kelvaro-cameraframes [OUT_DIR]   (default docs/stages)
//
// Writes stage01_camera_close.png, stage01_camera_moderate.png and stage01_camera_wide.png: the
// builder lays the stage out, the hero stands at x 1300 and the camera settles on it. Exits 1 when a
// stage does not start, a frame is not written, or the ground line (y 704) is not on the screen row
// the stage definition gives it in every zoom (the screen's middle plus ground y minus camera_center_y).
// Also writes stage01_overlay_fight.png: the same place with the developer collision overlay on, the
// arena planes and camera lock set, three leech hounds (attacking, telling, walking), the hero
// walking toward them just after a hit (damage cooldown running) and the hit's marker.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "actors/actor_types.h"
#include "actors/enemies/enemy_actor.h"
#include "actors/player/player_controller.h"
#include "content/content_types.h"
#include "content/enemy_definition.h"
#include "content/stage_definition.h"
#include "core/combat_event.h"
#include "content/stage_catalog.h"
#include "core/dev_settings.h"
#include "core/stage_bus.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/render/camera2d.h"
#include "engine/render/renderer.h"
#include "engine/resource/resource_loader.h"
#include "stages/collision_diagnostics.h"
#include "stages/stage_loader.h"

namespace {

using namespace kel;

constexpr float HERO_X = 1300.0f;

bool shoot(const std::string& out_dir, const std::shared_ptr<const StageCatalog>& catalog, const char* mode) {
    SceneTree tree;
    Renderer& r = tree.ext<Renderer>();
    r.use_software_surface(640, 360);
    tree.add_service(std::make_unique<StageBus>());
    tree.add_service(std::make_unique<DevSettings>())->set_camera_mode(mode);
    auto loader = std::make_unique<StageLoader>("Stage");
    loader->stage_catalog = catalog;
    loader->stage_id = "swamp_walk_01";
    loader->player_scene = "actors/player/player.scene.json";
    loader->add_stage_root_layout();
    auto* l = static_cast<StageLoader*>(tree.set_current_scene(std::move(loader)));
    if (!l->is_started()) return false;
    l->get_player()->set_position({HERO_X, 704.0f});
    for (int i = 0; i < 30; ++i) tree.step_frame(SceneTree::TICK_SECONDS);
    const Transform2D view = l->camera->view_transform({640, 360});
    const float ground_row = view.xform({HERO_X, 704.0f}).y;
    const StageDefinition& def = *l->definition_res;
    const float expected_row = 180.0f + float(def.ground_root_y() - def.camera_center_y);
    if (std::abs(ground_row - expected_row) > 0.01f) {
        std::fprintf(stderr, "kelvaro-cameraframes: %s puts the ground on row %.2f, not %.0f\n", mode,
                     double(ground_row), double(expected_row));
        return false;
    }
    const std::string file = out_dir + "/stage01_camera_" + mode + ".png";
    if (!r.save_png(file)) return false;
    std::printf("%s (camera x %.0f, y %.0f, zoom %.3f, ground on row %.0f)\n", file.c_str(),
                double(l->camera->global_position().x), double(l->camera->global_position().y),
                double(l->camera->zoom().y), double(ground_row));
    return true;
}

bool shoot_overlay(const std::string& out_dir, const std::shared_ptr<const StageCatalog>& catalog) {
    const auto hound = ResourceLoader::load_as<EnemyDefinition>("content/enemies/leech_hound.res.json");
    if (!hound) return false;
    SceneTree tree;
    Renderer& r = tree.ext<Renderer>();
    r.use_software_surface(640, 360);
    auto* bus = tree.add_service(std::make_unique<StageBus>());
    tree.add_service(std::make_unique<DevSettings>())->set_collision_overlay(true);
    auto loader = std::make_unique<StageLoader>("Stage");
    loader->stage_catalog = catalog;
    loader->stage_id = "swamp_walk_01";
    loader->player_scene = "actors/player/player.scene.json";
    loader->add_stage_root_layout();
    auto* l = static_cast<StageLoader*>(tree.set_current_scene(std::move(loader)));
    if (!l->is_started() || !l->collision_diagnostics) return false;
    PlayerController* hero = l->get_player();
    hero->set_position({HERO_X, 704.0f});
    for (int i = 0; i < 30; ++i) tree.step_frame(SceneTree::TICK_SECONDS);
    l->set_arena_planes(HERO_X - 200.0, HERO_X + 420.0);
    l->set_camera_lock(HERO_X - 200.0, HERO_X + 420.0);
    std::vector<EnemyActor*> enemies;
    const char* states[] = {EnemyActor::STATE_TELL, EnemyActor::STATE_ATTACK_ACTIVE, EnemyActor::STATE_MOVE};
    const float xs[] = {HERO_X + 250.0f, HERO_X + 110.0f, HERO_X + 370.0f};
    for (int i = 0; i < 3; ++i) {
        auto e = std::make_unique<EnemyActor>("LeechHound" + std::to_string(i + 1));
        e->configure(hound, hero, {HERO_X - 200.0f, HERO_X + 420.0f});
        e->set_position({xs[i], 704.0f});
        auto* enemy = l->stage_root->add_owned(std::move(e));
        enemy->set_facing_direction(xs[i] < HERO_X);
        enemy->attack_facing_right = xs[i] < HERO_X;
        enemy->_sync_facing_presentation();
        enemy->sync_raster_root_presentation();
        enemy->state = states[i];
        enemy->set_tick_processing(false);  // hold the shown states
        enemies.push_back(enemy);
    }
    static_cast<CollisionDiagnostics*>(l->collision_diagnostics)->set_enemy_source([enemies] { return enemies; });
    for (int i = 0; i < 40; ++i) tree.step_frame(SceneTree::TICK_SECONDS);  // the lock's slide ends
    // The hero walks toward the hounds, so its motion trace and texts show.
    tree.ext<Input>().inject("move_right", true, 1.0);
    for (int i = 0; i < 4; ++i) tree.step_frame(SceneTree::TICK_SECONDS);
    hero->damage_cooldown_remaining = 0.5;
    CombatEvent hit(CombatEvent::HIT_ACCEPTED);
    hit.contact_point = hero->position() + Vector2(30.0f, -56.0f);
    hit.attack_shape_id = "leech_hound_bite_shape";
    bus->combat_event.emit(hit);
    tree.step_frame(SceneTree::TICK_SECONDS);
    const std::string file = out_dir + "/stage01_overlay_fight.png";
    if (!r.save_png(file)) return false;
    std::printf("%s\n", file.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string out_dir = argc > 1 ? argv[1] : "docs/stages";
    std::filesystem::create_directories(out_dir);
    register_content_types();
    register_actor_types();
    const auto catalog = ResourceLoader::load_as<StageCatalog>("production/content/catalogs/kelvaro_stage_catalog.res.json");
    for (const char* mode : {"close", "moderate", "wide"})
        if (!catalog || !shoot(out_dir, catalog, mode)) {
            std::fprintf(stderr, "kelvaro-cameraframes: could not shoot the %s view\n", mode);
            return 1;
        }
    if (!shoot_overlay(out_dir, catalog)) {
        std::fprintf(stderr, "kelvaro-cameraframes: could not shoot the overlay frame\n");
        return 1;
    }
    return 0;
}
