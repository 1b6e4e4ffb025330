// kelvaro-hudshots: draws the HUD of every stage's profile over its stage scene, headless, at the
// logical 640x360 screen with no insets and as a phone with a notch and a home bar, and writes the
// frames as PNG for review.
//   kelvaro-hudshots [--out DIR]     DIR defaults to docs/hud
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "actors/enemies/bogroot_matriarch.h"
#include "actors/player/player_controller.h"
#include "app/game_boot.h"
#include "content/stage_definition.h"
#include "core/stage_bus.h"
#include "engine/app/application.h"
#include "engine/core/scene_tree.h"
#include "engine/os/os.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "stages/lane_stage_director.h"
#include "stages/stage_loader.h"
#include "stages/swamp_walk_02/stage02_director.h"
#include "ui/stage_hud.h"

namespace {

using kel::StageHUD;

struct Shot {
    const char* stage_id;
    const char* file;  // without the size suffix
    std::function<void(StageHUD&)> fill;
    bool phone_too = true;  // also drawn with phone insets
    int settle_frames = 1;  // frames run after fill, before the shot
};

// A phone in landscape: 1280x720 window, a notch of 80 px on the left and right, a 30 px home bar.
void as_phone() {
    kel::OS& os = kel::OS::get();
    os.set_mobile(true);
    os.set_window_size({1280, 720});
    os.set_window_position({0, 0});
    os.set_safe_area(kel::Rect2(80, 0, 1120, 690));
}

// Every stage opens with its first story event, and the banner hides the HUD plates: the frames of a
// profile's HUD take the opening story away first.
void without_story(StageHUD& h) {
    if (auto* bus = h.tree() ? h.tree()->service<kel::StageBus>(kel::StageBus::SERVICE_NAME) : nullptr)
        bus->story_run_reset_requested.emit();
}

// The bonus run rides its course by itself: frames run until its director commits the completion,
// whose banner the shot then shows.
void ride_to_completion(StageHUD& h) {
    auto* director = dynamic_cast<kel::LaneStageDirector*>(h.parent());
    for (int i = 0; director && !director->is_completion_committed() && i < 60 * 60; ++i)
        h.tree()->step_frame(kel::SceneTree::TICK_SECONDS);
}

// Stage 02 won as a player would end it: the regular encounters counted as cleared (their story
// event asked for as their clear would), the hero carried into the boss fight and kept from harm,
// the open core struck with the boss at its last point, and frames run until the stage is complete
// and its banner is up.
void defeat_the_boss(StageHUD& h) {
    kel::SceneTree& tree = *h.tree();
    auto* d = h.parent()->node_at_as<kel::Stage02Director>("StageDirector");
    kel::PlayerController* hero = d ? d->get_player() : nullptr;
    if (!hero) return;
    const kel::StageDefinition& def = *d->stage->definition_res;
    if (auto* bus = tree.service<kel::StageBus>(kel::StageBus::SERVICE_NAME))
        bus->story_event_requested.emit(def.story_event_ids[1], def.story_localization_keys[1],
                                        def.story_marker_ids[1]);
    using D02 = kel::Stage02Director;
    d->completed_encounter_ids = {D02::HOUND_ENCOUNTER_ID, D02::GATE_ENCOUNTER_ID};
    d->current_encounter_index = 1;
    auto frame = [&] {
        hero->invulnerability_remaining = 1000.0;
        tree.step_frame(kel::SceneTree::TICK_SECONDS);
    };
    hero->set_position({5150, 704});
    frame();
    hero->set_position({5160, 704});
    frame();
    kel::BogrootMatriarch* boss = d->get_boss();
    for (int i = 0; boss && !boss->is_core_exposed() && i < 60 * 60; ++i) frame();
    if (!boss || !boss->is_core_exposed()) return;
    boss->health = 1;
    boss->resolve_player_attack(boss->get_exposed_core_rect(), "player_jab", 1000);
    for (int i = 0; d->run_state != kel::StageDirector::RUN_STAGE_COMPLETE && i < 60 * 10; ++i) frame();
}

bool draw(const Shot& shot, bool phone, const std::string& out_dir, const std::string& user_dir) {
    // Every shot starts from an empty user folder: no record of an earlier shot (or of the player's
    // own games) shows on screen, and the completion shot's record lands nowhere it would stay.
    std::error_code ec;
    std::filesystem::remove_all(user_dir, ec);
    std::vector<std::string> args{"kelvaro-hudshots", "--headless", "--user-dir", user_dir};
    std::vector<char*> argv;
    for (auto& s : args) argv.push_back(s.data());
    kel::Application app(int(argv.size()), argv.data());
    kel::SceneTree& tree = app.tree();
    if (phone) as_phone();
    tree.ext<kel::Renderer>().use_software_surface();
    kel::boot_game(tree);
    const std::string id = shot.stage_id;
    if (kel::open_first_scene(tree, "stages/" + id + "/" + id + ".scene.json") != kel::Error::OK) return false;
    tree.step_frame(0.0);
    tree.step_frame(kel::SceneTree::TICK_SECONDS);
    auto* hud = tree.current_scene() ? tree.current_scene()->node_at_as<StageHUD>("HUD") : nullptr;
    if (!hud) return false;
    shot.fill(*hud);
    for (int i = 0; i <= shot.settle_frames; ++i) tree.step_frame(kel::SceneTree::TICK_SECONDS);
    const std::string file = out_dir + "/" + shot.file + (phone ? "_phone.png" : "_640x360.png");
    const bool ok = tree.ext<kel::Renderer>().save_png(file);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.c_str());
    kel::OS::reset();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out = "docs/hud";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::fprintf(stderr, "usage: kelvaro-hudshots [--out DIR]\n");
            return 2;
        }
    }
    std::filesystem::create_directories(out);
    const std::vector<Shot> shots = {
        {"swamp_walk_01", "swamp_walk_01",
         [](StageHUD& h) {
             without_story(h);
             h.update_vitals(3, 5, 2);
             h.update_economy(137);
             h.set_objective("REACH THE MIRE GATE");
             h.set_debug_visible(true);
         }},
        {"swamp_walk_02", "swamp_walk_02_boss",
         [](StageHUD& h) {
             without_story(h);
             h.update_vitals(4, 5, 3);
             h.update_economy(1264);
             h.update_boss_health(5, 8);
         }},
        {"swamp_walk_02", "swamp_walk_02_complete", [](StageHUD& h) { defeat_the_boss(h); }, true, 20},
        {"swamp_walk_02", "swamp_walk_02_alert",
         [](StageHUD& h) {
             without_story(h);
             h.update_vitals(5, 5, 1);
             h.update_economy(980);
             h.set_objective("CROSS THE CAUSEWAY");
             h.present_spore_vent_warning(5.0);
         }},
        {"blackwater_bonus_run_01", "blackwater_bonus_run_01",
         [](StageHUD& h) {
             without_story(h);
             h.update_economy(412, 36, "BEST 14 \xE2\x80\xA2 120");
             h.set_lane_indicator(0);
             h.set_progress(0.42);
             h.set_event_legend("TOKEN STREAK x3", kel::Color(0.98f, 0.86f, 0.48f));
         }},
        {"rootway_gauntlet_04", "rootway_gauntlet_04",
         [](StageHUD& h) {
             without_story(h);
             h.update_vitals(2, 5, 2);
             h.update_economy(655);
             h.set_lane_indicator(2);
             h.set_progress(0.87);
             h.set_event_legend("ROOT SNARE CLEARED");
             h.update_boss_health(4, 6, "WARDEN");
         }},
        {"mire_crossing_05", "mire_crossing_05",
         [](StageHUD& h) {
             without_story(h);
             h.update_vitals(5, 5, 3);
             h.update_economy(2031);
             h.set_objective("SHOVE THE SPIDERS INTO THE MUD");
         }},
        // Story banners: the mud crossing's opening line emphasized, then collapsing near the end of its
        // 2.6 s hold, and the bonus run's completion line in its own rectangle.
        {"mire_crossing_05", "banner_emphasized", [](StageHUD& h) { h.update_vitals(5, 5, 3); }, true, 6},
        {"mire_crossing_05", "banner_collapsing", [](StageHUD&) {}, false, 150},
        {"blackwater_bonus_run_01", "banner_completion", [](StageHUD& h) { ride_to_completion(h); }, true, 30},
        // The touch controls over the HUD, then with their settings panel open (developer buttons on).
        {"swamp_walk_02", "touch_controls",
         [](StageHUD& h) {
             h.update_vitals(4, 5, 3);
             h.update_economy(356);
             h.set_objective("FOLLOW THE RAIDER TRACKS");
         }},
        {"swamp_walk_02", "touch_settings_open",
         [](StageHUD& h) {
             h.update_vitals(4, 5, 3);
             h.update_economy(356);
             if (auto* b = h.parent()->node_at_as<kel::Button>("MobileControls/SafeArea/TopLeft/BtnSettings"))
                 b->pressed.emit();
         }},
        // The outcome panels sit in the middle of the screen, whatever the insets.
        {"swamp_walk_01", "outcome_game_over", [](StageHUD& h) { h.show_game_over(); }, false},
        {"rootway_gauntlet_04", "outcome_retry", [](StageHUD& h) { h.show_retry("RUN FAILED", "2 LIVES LEFT"); },
         false},
        {"mire_crossing_05", "outcome_stage_complete",
         [](StageHUD& h) { h.show_outcome("MIRE CROSSED", "CONTINUE"); }, false},
    };
    const std::string user_dir =
        (std::filesystem::temp_directory_path() / ("kelvaro-hudshots-" + std::to_string(getpid()))).string();
    bool ok = true;
    for (const Shot& s : shots)
        for (bool phone : {false, true})
            if (!phone || s.phone_too) ok = draw(s, phone, out, user_dir) && ok;
    std::error_code ec;
    std::filesystem::remove_all(user_dir, ec);
    return ok ? 0 : 1;
}
