// kelvaro-combatframes: headless review frames of stage-01 combat and pit falls, played on the
// packaged stage-01 scene with the game's services.
//
//   kelvaro-combatframes [OUT_DIR]   (default docs/stages)
//
// stage01_jab_landed.png: the mixed wave; the hero's jab has just landed on the mire grunt, which
// shows its hit flash once the hit stop is over; hounds either side.
// stage01_pit_fall.png: the hero has walked off the sinkhole's left edge and dropped into the gap;
// the fall is taken (health 4) and the 0.45-s return is counting.
// stage01_pit_recovered.png: the hero back at the forward recovery root, blinking invulnerable.
#include <cstdio>
#include <filesystem>
#include <string>

#include "actors/enemies/enemy_actor.h"
#include "actors/player/player_controller.h"
#include "app/game_boot.h"
#include "content/encounter_definition.h"
#include "content/pit_hazard_definition.h"
#include "content/stage_definition.h"
#include "core/combat_event.h"
#include "core/stage_bus.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/renderer.h"
#include "stages/stage_director.h"
#include "stages/stage_loader.h"

namespace {

using namespace kel;

struct Run {
    SceneTree tree;
    Renderer* renderer = nullptr;
    StageLoader* stage = nullptr;
    StageDirector* director = nullptr;
    PlayerController* hero = nullptr;

    // Opens stage 01 and plays until its opening story has gone.
    bool open() {
        renderer = &tree.ext<Renderer>();
        renderer->use_software_surface(640, 360);
        boot_game(tree);
        if (tree.switch_scene("stages/swamp_walk_01/swamp_walk_01.scene.json") != Error::OK) return false;
        frames(1);
        stage = dynamic_cast<StageLoader*>(tree.current_scene());
        director = stage ? dynamic_cast<StageDirector*>(stage->child("StageDirector")) : nullptr;
        hero = stage ? stage->get_player() : nullptr;
        if (!director || !hero) return false;
        frames(600);
        return true;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) tree.step_frame(SceneTree::TICK_SECONDS);
    }
    bool save(const std::string& out_dir, const char* name) {
        const std::string file = out_dir + "/" + name;
        if (!renderer->save_png(file)) return false;
        std::printf("%s\n", file.c_str());
        return true;
    }
};

bool shoot_jab(const std::string& out_dir) {
    Run run;
    if (!run.open()) return false;
    // Over the mixed wave's trigger, the first wave taken as cleared.
    run.director->completed_encounter_ids.push_back(run.director->encounters.at(0)->encounter_id);
    run.director->current_encounter_index = 0;
    const StageDefinition& def = *run.stage->definition_res;
    auto* bus = run.tree.service<StageBus>(StageBus::SERVICE_NAME);
    bus->story_event_requested.emit(def.story_event_ids[1], def.story_localization_keys[1], def.story_marker_ids[1]);
    run.hero->set_position({3430, 704});
    run.frames(1);
    run.hero->set_position({3450, 704});
    run.frames(1);
    if (run.director->live_enemies().size() < 2) return false;
    run.hero->set_position({3600, 704});
    run.frames(300);  // the clear's story has gone, the hero stands settled
    EnemyActor* hound = run.director->live_enemies().at(0);
    EnemyActor* grunt = run.director->live_enemies().at(1);
    run.hero->set_position({3600, 704});
    run.hero->set_facing_direction(true);
    grunt->set_position({3656, 704});
    hound->set_position({3500, 704});
    bool landed = false;
    Node listener("Listener");
    bus->combat_event.connect(&listener, [&](const CombatEvent& e) {
        if (e.event_type == CombatEvent::HIT_ACCEPTED && e.target.get() == grunt) landed = true;
    });
    Input& input = run.tree.ext<Input>();
    input.inject("attack", true);
    run.frames(1);
    input.inject("attack", false);
    for (int i = 0; i < 30 && !landed; ++i) run.frames(1);
    if (!landed) return false;
    // The flash blinks once the hit stop is over: the frame is taken with the grunt lit.
    for (int i = 0; i < 12 && !(grunt->sprite->tint() == EnemyActor::FLASH_TINT); ++i) run.frames(1);
    if (!(grunt->sprite->tint() == EnemyActor::FLASH_TINT)) return false;
    return run.save(out_dir, "stage01_jab_landed.png");
}

bool shoot_pit(const std::string& out_dir) {
    Run run;
    if (!run.open()) return false;
    const PitHazardDefinition& pit = *run.stage->definition_res->pit_hazards.front();
    run.hero->set_position({float(pit.floor_gap_x.x) - 60.0f, 704});
    run.frames(20);
    Input& input = run.tree.ext<Input>();
    input.inject("move_right", true);
    for (int i = 0; i < 180 && run.director->pit_recovery_remaining() <= 0.0; ++i) run.frames(1);
    input.inject("move_right", false);
    if (run.director->pit_recovery_remaining() <= 0.0) return false;
    run.frames(6);
    if (!run.save(out_dir, "stage01_pit_fall.png")) return false;
    for (int i = 0; i < 60 && run.director->pit_recovery_remaining() > 0.0; ++i) run.frames(1);
    run.frames(3);
    if (run.hero->position() != pit.forward_recovery_root.to_float()) return false;
    return run.save(out_dir, "stage01_pit_recovered.png");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string out_dir = argc > 1 ? argv[1] : "docs/stages";
    std::filesystem::create_directories(out_dir);
    if (!shoot_jab(out_dir)) {
        std::fprintf(stderr, "kelvaro-combatframes: could not shoot the landed jab\n");
        return 1;
    }
    if (!shoot_pit(out_dir)) {
        std::fprintf(stderr, "kelvaro-combatframes: could not shoot the pit fall\n");
        return 1;
    }
    return 0;
}
