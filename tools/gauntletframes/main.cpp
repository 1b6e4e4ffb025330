// kelvaro-gauntletframes: headless review frames of the lane gauntlet on its packaged scene.
//
//   kelvaro-gauntletframes [OUT_DIR]   (default docs/lanes)
//
// gauntlet_tell_and_chevron.png  a row of three barriers: their tells and chevrons, still off screen
// gauntlet_mid_jump_clear.png    the rider in the air just past that row, "+%d  x%d" shown
// gauntlet_warden_fight.png      the warden fight with shots in flight and the boss bar
// gauntlet_completion_banner.png the warden down and the run complete, its banners up
// gauntlet_retry_panel.png       a failed run (nobody riding) with the retry panel
// A pilot (the tests' own) rides the first four; the last lets the hazards win.
#include <filesystem>
#include <string>

#include "../../tests/support/gauntlet_autopilot.h"
#include "../lane_frames.h"
#include "core/stage_lifecycle.h"
#include "engine/ui/label.h"
#include "lanes/lane_gauntlet_combat_run_model.h"
#include "stages/rootway_gauntlet_04/rootway_gauntlet_director.h"

namespace {

using namespace kel;

constexpr const char* TOOL = "kelvaro-gauntletframes";
constexpr const char* SCENE = "stages/rootway_gauntlet_04/rootway_gauntlet_04.scene.json";

}  // namespace

int main(int argc, char** argv) {
    const std::string out_dir = argc > 1 ? argv[1] : "docs/lanes";
    std::filesystem::create_directories(out_dir);
    const std::string user = lane_frames::prepare(TOOL);

    lane_frames::Session<RootwayGauntletDirector> ride;
    if (!ride.start(TOOL, SCENE)) return 1;
    RootwayGauntletDirector& d = *ride.director;
    const auto shooting = [&] { test::pilot_gauntlet(d, true); };
    // The row of three barriers at 5520, its tells up and its sprites still off screen (the opening
    // story banner, which hides the HUD, has gone by then).
    std::string row_hazard;
    for (const auto& h : d.course->hazards)
        if (h->distance == 5520.0 && h->lane_index == 2) row_hazard = h->hazard_id;
    bool ok = ride.run_until([&] { return d.tell_chevron(row_hazard)->is_visible() && d.model()->distance() > 4500; },
                             shooting) &&
              ride.save(out_dir, "gauntlet_tell_and_chevron.png");
    // Just past that row, still in the air.
    ok = ok && ride.run_until([&] { return d.model()->distance() > 5520.0 + 60.0; }, shooting) &&
         ride.save(out_dir, "gauntlet_mid_jump_clear.png");
    const LaneGauntletCombatRunModel* combat = d.combat_model();
    // Hold fire until the warden's story banner (which hides the HUD) has gone.
    double woke = -1.0;
    ok = ok && ride.run_until([&] {
             if (combat->boss_active() && woke < 0.0) woke = d.model()->elapsed();
             return woke >= 0.0 && d.model()->elapsed() > woke + 3.0;
         }, [&] { test::pilot_gauntlet(d, false); });
    ok = ok && ride.run_until([&] {
             if (!combat->boss_active()) return false;
             int boss = 0, player = 0;
             for (const ProjectileView& v : combat->active_projectiles()) (v.owner == "boss" ? boss : player)++;
             return boss > 0 && player > 0 && combat->boss_health() < 6;
         }, shooting) && ride.save(out_dir, "gauntlet_warden_fight.png");
    // The warden down and the course run out: the completion banner over the story's last line.
    ok = ok && ride.run_until([&] { return d.is_completion_committed(); }, shooting);
    if (ok) ride.run_frames(20);
    ok = ok && d.lifecycle()->is_completion_banner_visible() &&
         ride.save(out_dir, "gauntlet_completion_banner.png");

    lane_frames::Session<RootwayGauntletDirector> idle;
    ok = ok && idle.start(TOOL, SCENE) && idle.run_until([&] { return idle.director->model()->failed(); });
    if (ok) idle.run_frames(30);  // the panel settles
    ok = ok && idle.save(out_dir, "gauntlet_retry_panel.png");
    std::filesystem::remove_all(user);
    return ok ? 0 : 1;
}
