// kelvaro-gauntletframes: headless review frames of the lane gauntlet on its packaged scene.
//
//   kelvaro-gauntletframes [OUT_DIR]   (default docs/lanes)
//
// gauntlet_tell_and_chevron.png  a row of three barriers: their tells and chevrons, still off screen
// gauntlet_mid_jump_clear.png    the rider in the air just past that row, "+%d  x%d" shown
// gauntlet_warden_fight.png      the warden fight with shots in flight and the boss bar
// gauntlet_retry_panel.png       a failed run (nobody riding) with the retry panel
// A pilot (the tests' own) rides the first three; the fourth lets the hazards win.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "../../tests/support/gauntlet_autopilot.h"
#include "actors/actor_types.h"
#include "content/content_types.h"
#include "core/campaign_flow.h"
#include "core/stage_bus.h"
#include "engine/app/engine_types.h"
#include "engine/core/contract.h"
#include "engine/core/scene_tree.h"
#include "engine/io/user_data_folder.h"
#include "engine/render/renderer.h"
#include "engine/resource/scene_file.h"
#include "engine/ui/label.h"
#include "lanes/lane_gauntlet_combat_run_model.h"
#include "lanes/lane_types.h"
#include "stages/rootway_gauntlet_04/rootway_gauntlet_director.h"
#include "stages/stage_types.h"
#include "ui/ui_types.h"

namespace {

using namespace kel;

constexpr double FRAME = 1.0 / 60.0;

struct Session {
    std::unique_ptr<SceneTree> tree;
    RootwayGauntletDirector* director = nullptr;

    bool start() {
        tree = std::make_unique<SceneTree>();
        install_scene_loader(*tree);
        tree->ext<Renderer>().use_software_surface(640, 360);
        tree->add_service(std::make_unique<StageBus>());
        tree->add_service(std::make_unique<CampaignFlow>())->current_lives_or_default(3);
        const SceneFile::LoadResult scene = SceneFile::load("stages/rootway_gauntlet_04/rootway_gauntlet_04.scene.json");
        if (!scene.ok()) {
            std::fprintf(stderr, "kelvaro-gauntletframes: %s\n", scene.message.c_str());
            return false;
        }
        director = dynamic_cast<RootwayGauntletDirector*>(tree->set_current_scene(scene.scene->instantiate()));
        if (!director) std::fprintf(stderr, "kelvaro-gauntletframes: the scene root is not the gauntlet director\n");
        tree->step_frame(FRAME);
        return director != nullptr;
    }
    // Frames until done holds, piloted or not; false when it never does.
    bool run_until(const std::function<bool()>& done, bool piloted, int limit = 60 * 120, bool shoot = true) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            if (piloted) test::pilot_gauntlet(*director, shoot);
            tree->step_frame(FRAME);
        }
        return done();
    }
    bool save(const std::string& dir, const char* name) {
        tree->step_frame(0.0);
        const std::string path = dir + "/" + name;
        if (!tree->ext<Renderer>().save_png(path)) {
            std::fprintf(stderr, "kelvaro-gauntletframes: could not write %s\n", path.c_str());
            return false;
        }
        std::printf("%s\n", path.c_str());
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const std::string out_dir = argc > 1 ? argv[1] : "docs/lanes";
    std::filesystem::create_directories(out_dir);
    const std::string user = (std::filesystem::temp_directory_path() / "kelvaro-gauntletframes").string();
    std::filesystem::create_directories(user);
    UserDataFolder::set_path(user);
    set_contract_mode(ContractMode::THROW);
    register_engine_types();
    register_content_types();
    register_ui_types();
    register_actor_types();
    register_lane_types();
    register_stage_types();

    Session ride;
    if (!ride.start()) return 1;
    RootwayGauntletDirector& d = *ride.director;
    // The row of three barriers at 5520, its tells up and its sprites still off screen (the opening
    // story banner, which hides the HUD, has gone by then).
    std::string row_hazard;
    for (const auto& h : d.course->hazards)
        if (h->distance == 5520.0 && h->lane_index == 2) row_hazard = h->hazard_id;
    bool ok = ride.run_until([&] { return d.tell_chevron(row_hazard)->is_visible() && d.model()->distance() > 4500; },
                             true) &&
              ride.save(out_dir, "gauntlet_tell_and_chevron.png");
    // Just past that row, still in the air.
    ok = ok && ride.run_until([&] { return d.model()->distance() > 5520.0 + 60.0; }, true) &&
         ride.save(out_dir, "gauntlet_mid_jump_clear.png");
    const LaneGauntletCombatRunModel* combat = d.combat_model();
    // Hold fire until the warden's story banner (which hides the HUD) has gone.
    double woke = -1.0;
    ok = ok && ride.run_until([&] {
             if (combat->boss_active() && woke < 0.0) woke = d.model()->elapsed();
             return woke >= 0.0 && d.model()->elapsed() > woke + 3.0;
         }, true, 60 * 120, false);
    ok = ok && ride.run_until([&] {
             if (!combat->boss_active()) return false;
             int boss = 0, player = 0;
             for (const ProjectileView& v : combat->active_projectiles()) (v.owner == "boss" ? boss : player)++;
             return boss > 0 && player > 0 && combat->boss_health() < 6;
         }, true) && ride.save(out_dir, "gauntlet_warden_fight.png");

    Session idle;
    ok = ok && idle.start() && idle.run_until([&] { return idle.director->model()->failed(); }, false);
    if (ok) idle.run_until([] { return false; }, false, 30);  // the panel settles
    ok = ok && idle.save(out_dir, "gauntlet_retry_panel.png");
    std::filesystem::remove_all(user);
    return ok ? 0 : 1;
}
