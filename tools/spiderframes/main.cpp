// kelvaro-spiderframes: headless review frames of the mud spider next to the hero, on a strip of
// ground with a mud pool, the way the mud crossing plays it (the director's sink is stood in for by
// writing the spider's sink depth).
//   kelvaro-spiderframes [OUT_DIR]     OUT_DIR defaults to docs/enemies next to the data root
// Writes mud_spider_chase.png (crawling at the hero), mud_spider_shoved.png (sliding after a shove)
// and mud_spider_half_sunk.png (17 px into the mud).
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "actors/enemies/mud_spider.h"
#include "actors/player/player_controller.h"
#include "actors/player/sprite_frames_builder.h"
#include "content/content_types.h"
#include "content/enemy_definition.h"
#include "content/stage_definition.h"
#include "core/collision_layers.h"
#include "core/dev_settings.h"
#include "core/stage_bus.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/static_body_2d.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/canvas.h"
#include "engine/render/renderer.h"
#include "engine/resource/resource_loader.h"

namespace {

using namespace kel;

constexpr float GROUND_Y = 300.0f;
constexpr float MUD_MIN_X = 330.0f, MUD_MAX_X = 560.0f;

// Sky, far reeds and the ground, drawn behind everything.
class Backdrop : public Node2D {
public:
    using Node2D::Node2D;
    void on_draw(Canvas& c) override {
        c.draw_rect({0, 0, 640, GROUND_Y}, Color::hex(0x1f3329));
        for (int i = 0; i < 16; ++i)
            c.draw_rect({float(20 + 41 * i), GROUND_Y - 40.0f - float(i % 3) * 12.0f, 3, 60}, Color::hex(0x2f4a2a));
        c.draw_rect({0, GROUND_Y, 640, 60}, Color::hex(0x5e4630));
        c.draw_rect({0, GROUND_Y, 640, 2}, Color::hex(0x7f9a4a));
        c.draw_rect({MUD_MIN_X, GROUND_Y, MUD_MAX_X - MUD_MIN_X, 60}, Color::hex(0x3a2c1e));
    }
};

// The mud's surface, drawn over what sinks into it: a dark band with a rim and a few bubbles.
class MudFront : public Node2D {
public:
    using Node2D::Node2D;
    void on_draw(Canvas& c) override {
        c.draw_rect({MUD_MIN_X, GROUND_Y - 1.0f, MUD_MAX_X - MUD_MIN_X, 61}, Color(0.16f, 0.12f, 0.08f, 0.94f));
        c.draw_rect({MUD_MIN_X, GROUND_Y - 1.0f, MUD_MAX_X - MUD_MIN_X, 2}, Color::hex(0x5e4630));
        for (int i = 0; i < 6; ++i)
            c.draw_rect({MUD_MIN_X + 18.0f + 37.0f * float(i), GROUND_Y + 6.0f + float(i % 3) * 5.0f, 3, 2},
                        Color::hex(0x5e4630));
    }
};

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path(KELVARO_DEFAULT_DATA_ROOT).parent_path() / "docs/enemies";
    std::error_code ec;
    fs::create_directories(out, ec);
    register_content_types();

    SceneTree tree;
    tree.ext<Renderer>().use_software_surface();
    tree.add_service(std::make_unique<StageBus>());
    tree.add_service(std::make_unique<DevSettings>());
    auto* stage = static_cast<Node2D*>(tree.set_current_scene(std::make_unique<Node2D>("Stage")));
    stage->add<Backdrop>("Backdrop");
    auto ground = std::make_unique<StaticBody2D>("Ground");
    ground->set_rect({640, 8}, {320, GROUND_Y + 4});
    ground->set_collision_layer(CollisionLayers::GROUND);
    ground->set_collision_mask(0);
    stage->add_owned(std::move(ground));

    auto hero = std::make_unique<PlayerController>();
    hero->definition = std::make_shared<StageDefinition>();
    hero->sprite->set_animation_set(SpriteFramesBuilder::build());
    hero->sprite->set_offset(SpriteFramesBuilder::ROOT_OFFSET);
    hero->sprite->play("idle");
    hero->set_position({250.0f, GROUND_Y});
    PlayerController* player = stage->add_owned(std::move(hero));

    std::string message;
    auto def = ResourceLoader::load_as<EnemyDefinition>("content/stage05/mud_spider.res.json", &message);
    if (!def) {
        std::fprintf(stderr, "kelvaro-spiderframes: %s\n", message.c_str());
        return 1;
    }
    auto s = std::make_unique<MudSpider>();
    s->configure(def, player, {0.0f, 640.0f});
    s->set_position({420.0f, GROUND_Y});
    s->set_facing_direction(false);
    s->configure_spawn_root({420.0f, GROUND_Y}, 0);
    MudSpider* spider = stage->add_owned(std::move(s));
    stage->add<MudFront>("MudFront");

    auto shot = [&](const char* name) {
        const std::string file = (out / name).string();
        if (!tree.ext<Renderer>().save_png(file)) {
            std::fprintf(stderr, "kelvaro-spiderframes: could not write %s\n", file.c_str());
            return false;
        }
        return true;
    };
    auto run = [&](int ticks) {
        for (int i = 0; i < ticks; ++i) {
            tree.step_frame(SceneTree::TICK_SECONDS);
        }
    };
    tree.step_frame(0.0);
    run(24);
    if (!shot("mud_spider_chase.png")) return 1;
    spider->begin_player_push(1.0);
    run(4);
    if (!shot("mud_spider_shoved.png")) return 1;
    // Half of the 34 px that defeat it; the spider's own step draws the depth.
    spider->mud_sink_depth_px = 17.0;
    run(8);
    return shot("mud_spider_half_sunk.png") ? 0 : 1;
}
