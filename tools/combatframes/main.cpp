// kelvaro-combatframes: headless review frames of stage-01 combat and pit falls, played on the
// packaged stage-01 scene with the game's services.
//
//   kelvaro-combatframes [OUT_DIR]   (default docs/stages)
//
// stage01_jab_landed.png: the mixed wave; the hero's jab has just landed on the mire grunt, which
// shows its hit flash once the hit stop is over; hounds either side.
// stage01_jab_ticks.png, stage01_duck_jab_ticks.png: a jab landing on the grunt and a duck jab on a
// hound, tick by tick from the press (the hit stop's frozen ticks, the flash's first red).
// stage01_grunt_swing_ticks.png, stage01_hound_lunge_ticks.png: each enemy's own attack from its
// tell through its recovery, with the strip frame shown and its hit window marked.
// stage01_pit_fall.png: the hero has walked off the sinkhole's left edge and dropped into the gap;
// the fall is taken (health 4) and the 0.45-s return is counting.
// stage01_pit_recovered.png: the hero back at the forward recovery root, blinking invulnerable.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "actors/enemies/enemy_actor.h"
#include "actors/player/player_controller.h"
#include "app/game_boot.h"
#include "content/attack_definition.h"
#include "content/encounter_definition.h"
#include "content/enemy_definition.h"
#include "content/pit_hazard_definition.h"
#include "content/stage_definition.h"
#include "core/combat_event.h"
#include "core/stage_bus.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/input/input.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/font.h"
#include "engine/render/png_file.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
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
    EnemyActor* hound = nullptr;
    EnemyActor* grunt = nullptr;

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
    // Over the mixed wave's trigger with the first wave taken as cleared: the hound and the grunt
    // spawned and the clear's story gone, the hero settled at x 3600.
    bool start_mixed_wave() {
        director->completed_encounter_ids.push_back(director->encounters.at(0)->encounter_id);
        director->current_encounter_index = 0;
        const StageDefinition& def = *stage->definition_res;
        auto* bus = tree.service<StageBus>(StageBus::SERVICE_NAME);
        bus->story_event_requested.emit(def.story_event_ids[1], def.story_localization_keys[1], def.story_marker_ids[1]);
        hero->set_position({3430, 704});
        frames(1);
        hero->set_position({3450, 704});
        frames(1);
        if (director->live_enemies().size() < 2) return false;
        hero->set_position({3600, 704});
        frames(300);
        hound = director->live_enemies().at(0);
        grunt = director->live_enemies().at(1);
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
    if (!run.open() || !run.start_mixed_wave()) return false;
    auto* bus = run.tree.service<StageBus>(StageBus::SERVICE_NAME);
    EnemyActor* hound = run.hound;
    EnemyActor* grunt = run.grunt;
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

// A review sheet of one landed hit, tick by tick: each cell is a crop of the frame drawn after that
// tick, around the contact, at twice its size, captioned with the tick (0 = the tick the hit was
// accepted), the hero's attack frame, whether the target is frozen by hit stop and whether it shows
// its flash tint.
class TickSheet {
public:
    static constexpr int SCALE = 2, CAPTION_H = 18, COLUMNS = 5;

    // centre: the crop's centre in screen pixels, fixed for the whole sheet.
    TickSheet(Vector2i centre, int crop_w = 150, int crop_h = 100)
        : CROP_W(crop_w), CROP_H(crop_h), CELL_W(crop_w * SCALE), CELL_H(crop_h * SCALE + CAPTION_H), _centre(centre) {}

    void add(const Renderer& r, const std::string& caption) {
        std::vector<uint32_t> cell(size_t(CELL_W) * CELL_H, Texture::pack(12, 20, 18, 255));
        const int x0 = _centre.x - CROP_W / 2, y0 = _centre.y - CROP_H / 2;
        for (int y = 0; y < CROP_H * SCALE; ++y)
            for (int x = 0; x < CELL_W; ++x)
                cell[size_t(y + CAPTION_H) * CELL_W + size_t(x)] = r.pixel_word(x0 + x / SCALE, y0 + y / SCALE);
        if (const auto text = Font::render_line(caption, 12)) {
            for (int y = 0; y < std::min(text->height(), CAPTION_H); ++y)
                for (int x = 0; x < std::min(text->width(), CELL_W - 4); ++x) {
                    const uint32_t a = text->pixel_word(x, y) >> 24;
                    if (a > 96) cell[size_t(y + 2) * CELL_W + size_t(x + 4)] = Texture::pack(230, 226, 190, 255);
                }
        }
        _cells.push_back(std::move(cell));
    }

    bool save(const std::string& file) const {
        const int rows = int((_cells.size() + COLUMNS - 1) / COLUMNS);
        const int w = COLUMNS * CELL_W + (COLUMNS + 1) * 2, h = rows * CELL_H + (rows + 1) * 2;
        std::vector<uint32_t> sheet(size_t(w) * h, Texture::pack(0, 0, 0, 255));
        for (size_t i = 0; i < _cells.size(); ++i) {
            const int cx = 2 + int(i % COLUMNS) * (CELL_W + 2), cy = 2 + int(i / COLUMNS) * (CELL_H + 2);
            for (int y = 0; y < CELL_H; ++y)
                std::copy_n(&_cells[i][size_t(y) * CELL_W], CELL_W, &sheet[size_t(cy + y) * w + size_t(cx)]);
        }
        if (!PngFile::save(file, w, h, sheet)) return false;
        std::printf("%s\n", file.c_str());
        return true;
    }

private:
    const int CROP_W, CROP_H, CELL_W, CELL_H;
    Vector2i _centre;
    std::vector<std::vector<uint32_t>> _cells;
};

// Lands one attack of the hero on the target standing `gap` px ahead (the other enemy sent away)
// and shoots the tick sheet: from the attack's press to ten ticks after the hit was accepted.
bool shoot_landed_hit(const std::string& out_dir, bool duck, bool on_hound, float gap, const char* file) {
    Run run;
    if (!run.open() || !run.start_mixed_wave()) return false;
    auto* bus = run.tree.service<StageBus>(StageBus::SERVICE_NAME);
    EnemyActor* hound = run.hound;
    EnemyActor* grunt = run.grunt;
    EnemyActor* target = on_hound ? hound : grunt;
    EnemyActor* other = on_hound ? grunt : hound;
    run.hero->set_position({3600, 704});
    run.hero->set_facing_direction(true);
    target->set_position({3600 + gap, 704});
    target->set_facing_direction(false);
    other->set_position({3440, 704});
    int hit_tick = -1, tick = 0;
    Node listener("Listener");
    bus->combat_event.connect(&listener, [&](const CombatEvent& e) {
        if (e.event_type == CombatEvent::HIT_ACCEPTED && e.target.get() == target && hit_tick < 0) hit_tick = tick;
    });
    Input& input = run.tree.ext<Input>();
    if (duck) {
        input.inject("duck", true);
        run.frames(4);
    }
    const Transform2D view = run.renderer->camera_transform();
    // A standing jab is framed from the ground to above the heads, so hero and target are told
    // apart; a duck jab stays low.
    const Vector2 mid = view.xform(Vector2{3600 + gap * 0.5f, duck ? 680.0f : 640.0f});
    TickSheet sheet({int(mid.x), int(mid.y)}, 150, duck ? 100 : 180);
    input.inject("attack", true);
    for (; tick < 40; ++tick) {
        run.frames(1);
        if (tick == 0) input.inject("attack", false);
        const bool red = target->sprite->tint() == EnemyActor::FLASH_TINT;
        char caption[96];
        std::snprintf(caption, sizeof caption, "%s  hero %s f%d%s  %s%s",
                      hit_tick < 0 ? strf("t%d", tick).c_str() : strf("hit%+d", tick - hit_tick).c_str(),
                      run.hero->get_state_name().c_str(), run.hero->sprite->frame(),
                      run.hero->is_hit_stopped() ? " frozen" : "", target->is_hit_stopped() ? "frozen " : "",
                      red ? "RED" : target->state.c_str());
        sheet.add(*run.renderer, caption);
        if (hit_tick >= 0 && tick - hit_tick >= 9) break;
    }
    input.inject("duck", false);
    if (hit_tick < 0) return false;
    return sheet.save(out_dir + "/" + file);
}

// The enemy's own swing at the hero, tick by tick from its tell: every `every` ticks a cell with its
// state, attack clock, the strip frame shown and whether its hit window is open.
bool shoot_enemy_swing(const std::string& out_dir, bool hound_swings, float gap, int every, const char* file) {
    Run run;
    if (!run.open() || !run.start_mixed_wave()) return false;
    EnemyActor* attacker = hound_swings ? run.hound : run.grunt;
    (hound_swings ? run.grunt : run.hound)->set_position({3440, 704});
    run.hero->set_position({3600, 704});
    run.hero->set_facing_direction(true);
    attacker->set_position({3600 + gap + 30, 704});
    for (int i = 0; i < 900 && attacker->state != EnemyActor::STATE_TELL; ++i) {
        run.hero->set_position({3600, 704});
        run.frames(1);
    }
    if (attacker->state != EnemyActor::STATE_TELL) return false;
    // Tall enough for the grunt's club raised over its head in the tell.
    const Vector2 mid = run.renderer->camera_transform().xform(Vector2{3600 + gap * 0.5f + 16, 624});
    TickSheet sheet({int(mid.x), int(mid.y)}, 180, 180);
    const AttackDefinition& attack = *attacker->definition->attack_definition;
    for (int tick = 0; tick < 80 && attacker->state != EnemyActor::STATE_MOVE &&
                       attacker->state != EnemyActor::STATE_COOLDOWN;
         ++tick) {
        if (tick % every == 0) {
            const bool open = attacker->state == EnemyActor::STATE_ATTACK_ACTIVE &&
                              attack.active_window_at(attacker->attack_elapsed) != nullptr;
            sheet.add(*run.renderer, strf("t%d %s %.3fs f%d%s", tick, attacker->state.c_str(), attacker->attack_elapsed,
                                          attacker->sprite->frame(), open ? " HIT" : ""));
        }
        run.frames(1);
    }
    return sheet.save(out_dir + "/" + file);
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
    if (!shoot_landed_hit(out_dir, false, false, 56.0f, "stage01_jab_ticks.png") ||
        !shoot_landed_hit(out_dir, true, true, 70.0f, "stage01_duck_jab_ticks.png")) {
        std::fprintf(stderr, "kelvaro-combatframes: could not shoot a landed hit tick by tick\n");
        return 1;
    }
    if (!shoot_enemy_swing(out_dir, false, 56.0f, 2, "stage01_grunt_swing_ticks.png") ||
        !shoot_enemy_swing(out_dir, true, 72.0f, 3, "stage01_hound_lunge_ticks.png")) {
        std::fprintf(stderr, "kelvaro-combatframes: could not shoot an enemy's swing tick by tick\n");
        return 1;
    }
    if (!shoot_pit(out_dir)) {
        std::fprintf(stderr, "kelvaro-combatframes: could not shoot the pit fall\n");
        return 1;
    }
    return 0;
}
