// kelvaro-bossframes: headless review frames of the Bogroot Matriarch, fought by the hero in a
// bare boss arena (ground, the two arena planes, a swamp backdrop drawn in code).
//
//   kelvaro-bossframes [OUT_DIR]   (default docs/boss)
//
// The fight runs on the boss's own clock; the tool strikes the open core itself (two hits an
// exposure, as a good player would) and moves the hero between beats so each frame shows the boss
// and the hero side by side. It writes one frame per boss state, boss_<state>.png, the first time
// the boss has been in that state for a moment, and boss_root_waves_mid_sweep.png with both
// phase-2 waves out under a jumping hero. Each frame is labelled with the state.
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "../assetgen/swamp_palette.h"
#include "actors/enemies/bogroot_matriarch.h"
#include "actors/player/player_controller.h"
#include "actors/player/sprite_frames_builder.h"
#include "content/boss_definition.h"
#include "content/combat_definition.h"
#include "content/content_types.h"
#include "content/stage_definition.h"
#include "core/collision_layers.h"
#include "core/dev_settings.h"
#include "core/stage_bus.h"
#include "engine/core/contract.h"
#include "engine/core/node2d.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/physics/static_body_2d.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/camera2d.h"
#include "engine/render/canvas.h"
#include "engine/render/renderer.h"
#include "engine/resource/resource_loader.h"

namespace {

using namespace kel;
namespace swamp = kel::assetgen::swamp;

constexpr float GROUND_Y = 704.0f;

// Sky, far trees, water and the ground strip of the arena, in world pixels.
class ArenaBackdrop : public Node2D {
public:
    using Node2D::Node2D;
    void on_draw(Canvas& canvas) override {
        canvas.draw_rect(Rect2(4800, 300, 1600, 200), swamp::DEEP_WATER);
        canvas.draw_rect(Rect2(4800, 500, 1600, 120), swamp::MURK);
        for (int i = 0; i < 24; ++i) {
            const float x = 4820.0f + float(i) * 67.0f;
            const float h = 90.0f + float((i * 37) % 5) * 22.0f;
            canvas.draw_rect(Rect2(x, 620 - h, 14, h), swamp::MOSS_DARK);
            canvas.draw_rect(Rect2(x - 18, 620 - h, 50, 26), swamp::MOSS_DARK);
        }
        canvas.draw_rect(Rect2(4800, 620, 1600, 84), mix_color(swamp::MURK, swamp::FOG, 0.12f));
        for (int i = 0; i < 30; ++i)
            canvas.draw_rect(Rect2(4810.0f + float(i) * 53.0f, 650.0f + float((i * 13) % 4) * 12.0f, 24, 2),
                             mix_color(swamp::MURK, swamp::FOG, 0.35f));
        canvas.draw_rect(Rect2(4800, GROUND_Y, 1600, 120), swamp::MUD_DARK);
        canvas.draw_rect(Rect2(4800, GROUND_Y, 1600, 4), swamp::MOSS);
        // The arena planes' posts.
        for (float x : {5000.0f, 6080.0f}) canvas.draw_rect(Rect2(x - 6, GROUND_Y - 150, 12, 150), swamp::MUD);
    }
    static Color mix_color(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f};
    }
};

class Label : public Node2D {
public:
    using Node2D::Node2D;
    std::string text;
    void on_draw(Canvas& canvas) override {
        canvas.draw_rect(Rect2(8, 8, 10.0f + 9.0f * float(text.size()), 22), swamp::OUTLINE.with_alpha(0.7f));
        canvas.draw_text({14, 24}, text, 14, swamp::FOG);
    }
};

StaticBody2D* add_static(Node* parent, const char* name, Vector2 size, Vector2 center, uint32_t layer) {
    auto* b = parent->add<StaticBody2D>(name);
    b->set_rect(size, center);
    b->set_collision_layer(layer);
    b->set_collision_mask(0);
    return b;
}

// Seconds into each state at which its frame is taken.
const std::map<std::string, double> CAPTURE_AT = {
    {"dormant", 0.0},     {"intro", 0.5},       {"lumber", 0.4},         {"cycle_read", 0.4},
    {"root_tell", 0.6},   {"root_slam", 0.15},  {"root_wave", 0.45},     {"mire_tell", 0.6},
    {"mire_drop", 0.15},  {"mire_recovery", 0.3}, {"core_exposed", 0.3}, {"exposed_hit_react", 0.05},
    {"recovery", 0.3},    {"phase_shift", 0.6}, {"defeat", 1.2},
};

}  // namespace

int main(int argc, char** argv) {
    const std::string out_dir = argc > 1 ? argv[1] : "docs/boss";
    std::filesystem::create_directories(out_dir);
    set_contract_mode(ContractMode::THROW);
    register_content_types();

    SceneTree tree;
    tree.add_service(std::make_unique<StageBus>());
    tree.add_service(std::make_unique<DevSettings>());
    Renderer& renderer = tree.ext<Renderer>();
    renderer.use_software_surface(640, 360);
    renderer.set_clear_color(swamp::DEEP_WATER);
    Node* scene = tree.set_current_scene(std::make_unique<Node2D>("BossArena"));
    scene->add<ArenaBackdrop>("Backdrop");
    add_static(scene, "Ground", {1600, 8}, {5600, GROUND_Y + 4}, CollisionLayers::GROUND);
    add_static(scene, "ArenaMin", {40, 400}, {5000 - 20, GROUND_Y - 200}, CollisionLayers::ARENA_PLANE);
    add_static(scene, "ArenaMax", {40, 400}, {6080 + 20, GROUND_Y - 200}, CollisionLayers::ARENA_PLANE);

    std::string message;
    auto boss_definition = ResourceLoader::load_as<BossDefinition>("content/boss/bogroot_matriarch.res.json", &message);
    auto combat = ResourceLoader::load_as<CombatDefinition>("content/combat/kelvaro_combat_definition.res.json", &message);
    if (!boss_definition || !combat) {
        std::fprintf(stderr, "kelvaro-bossframes: %s\n", message.c_str());
        return 1;
    }

    auto* boss = scene->add<BogrootMatriarch>();
    // The hero after the boss: drawn in front of its body, under its attack effects.
    auto made = std::make_unique<PlayerController>();
    made->definition = std::make_shared<StageDefinition>();
    made->sprite->set_animation_set(SpriteFramesBuilder::build());
    made->sprite->set_offset(SpriteFramesBuilder::ROOT_OFFSET);
    made->sprite->play("idle");
    made->set_position({5095, GROUND_Y});
    auto* hero = scene->add_owned(std::move(made));
    hero->snap_to_floor();
    hero->configure_combat(combat);
    boss->configure(boss_definition, hero);

    auto* camera = scene->add<Camera2D>("Camera");
    camera->make_current();
    auto* label = scene->add<Label>("Label");
    label->set_z_index(100);

    Input& input = tree.ext<Input>();
    const auto frame = [&](const std::string& file, const std::string& text) {
        const float mid = (hero->position().x + boss->position().x) * 0.5f;
        camera->set_position({std::round(mid), GROUND_Y - 120});
        label->set_position(camera->position() - Vector2(320, 180));
        label->text = text;
        label->request_redraw();
        tree.step_frame(0.0);
        const std::string path = out_dir + "/" + file;
        if (!renderer.save_png(path)) {
            std::fprintf(stderr, "kelvaro-bossframes: could not write %s\n", path.c_str());
            return false;
        }
        std::printf("%s\n", path.c_str());
        return true;
    };
    const auto tick = [&] {
        const float mid = (hero->position().x + boss->position().x) * 0.5f;
        camera->set_position({std::round(mid), GROUND_Y - 120});
        tree.step_frame(SceneTree::TICK_SECONDS);
    };

    std::set<std::string> captured;
    if (!frame("boss_dormant.png", "dormant")) return 1;
    captured.insert("dormant");
    boss->start_battle();
    int cycle = 1000;
    bool two_waves_taken = false;
    std::string last_state;
    bool jumped = false;
    int entered = 0;
    for (int t = 0; t < 60 * 90 && captured.size() < CAPTURE_AT.size() + 1; ++t) {
        const std::string& s = boss->state;
        if (s != last_state) {
            last_state = s;
            entered = t;
            jumped = false;
            // Beats: the hero steps back before a sweep, close in for the open core.
            if (s == "cycle_read") hero->set_position({boss->position().x - 250, GROUND_Y});
            if (s == "core_exposed" && boss->exposure_hits == 0)
                hero->set_position({boss->position().x - 96, GROUND_Y});
        }
        // Counted here, since the boss's clocks stand still once it is defeated.
        const double in_state = double(t - entered) * SceneTree::TICK_SECONDS;
        if (s == "root_wave" && !jumped && in_state >= 0.2) {
            input.inject("jump", true, 1.0);
            jumped = true;
        } else if (s == "root_wave" && jumped) {
            input.inject("jump", false, 0.0);
        }
        // Two strikes per exposure, the second once the reaction is over.
        if (s == "core_exposed" && in_state >= 0.32 && captured.count("core_exposed")) {
            input.inject("attack", true, 1.0);
            boss->resolve_player_attack(Rect2::from_center(boss->get_exposed_core_rect().center(), {8, 8}),
                                        "player_jab", ++cycle);
            input.inject("attack", false, 0.0);
        }
        if (!captured.count(s) && CAPTURE_AT.count(s) && in_state >= CAPTURE_AT.at(s)) {
            if (!frame("boss_" + s + ".png", s + (boss->phase == 2 ? "  (phase 2)" : ""))) return 1;
            captured.insert(s);
        }
        if (!two_waves_taken && s == "root_wave" && boss->phase == 2 && in_state >= 0.75) {
            if (!frame("boss_root_waves_mid_sweep.png", "root_wave  (phase 2: two waves)")) return 1;
            two_waves_taken = true;
            captured.insert("two_waves");
        }
        tick();
    }
    if (captured.size() < CAPTURE_AT.size() + 1) {
        std::fprintf(stderr, "kelvaro-bossframes: the fight ended with %zu of %zu frames (state %s, health %d)\n",
                     captured.size(), CAPTURE_AT.size() + 1, boss->state.c_str(), boss->health);
        return 1;
    }
    return 0;
}
