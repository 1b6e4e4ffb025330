/*
 * Builds a one-room stage from a stage definition: static bodies for the ground and walls, a hero
 * instantiated from its scene, a camera that keeps to it and, if an enemy definition is set, a
 * sparring partner. The props taken by set_prop have to be in place before on_enter, which runs
 * the build once in a fixed order: the world comes first because it makes the stage root and the
 * camera that the later steps use. Afterwards on_frame moves the camera, and on_draw paints plain
 * rectangles from the same definition values as the bodies, so picture and collision agree.
 */
#include "bare_arena.h"

#include <algorithm>

#include "actors/player/player_controller.h"
#include "arena_sparring.h"
#include "actors/player/sprite_frames_builder.h"
#include "content/combat_definition.h"
#include "content/enemy_definition.h"
#include "content/stage_definition.h"
#include "core/collision_layers.h"
#include "engine/core/contract.h"
#include "engine/core/strf.h"
#include "engine/physics/static_body_2d.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/camera2d.h"
#include "engine/render/canvas.h"
#include "engine/resource/node_type_registry.h"
#include "engine/resource/scene_file.h"

namespace kel {

namespace {

constexpr Color SKY_COLOR = Color::hex(0x1c2a26);
constexpr Color GROUND_COLOR = Color::hex(0x4a3b2a);
constexpr Color GROUND_EDGE_COLOR = Color::hex(0x6f8f4e);
constexpr Color WALL_COLOR = Color::hex(0x2f3b33);

}  // namespace

BareArena::BareArena(std::string name) : StageLoaderBase(std::move(name)) {}
BareArena::~BareArena() = default;

// A resource prop of the wrong type returns false and leaves the old value in place, because the
// cast is checked before the move.
bool BareArena::set_prop(std::string_view name, const Value& value) {
    if (name == "stage_definition") {
        auto def = std::dynamic_pointer_cast<const StageDefinition>(value.as_resource());
        if (!def) return false;
        definition_res = std::move(def);
        return true;
    }
    if (name == "combat_definition") {
        auto c = std::dynamic_pointer_cast<const CombatDefinition>(value.as_resource());
        if (!c) return false;
        combat_definition = std::move(c);
        return true;
    }
    if (name == "sparring_enemy") {
        auto e = std::dynamic_pointer_cast<const EnemyDefinition>(value.as_resource());
        if (!e) return false;
        sparring_enemy = std::move(e);
        return true;
    }
    // A player_scene that is not text fails this whole test and goes on to the base class, unlike
    // the resource props above, which answer false themselves.
    if (name == "player_scene" && value.is_text()) {
        player_scene = value.as_text();
        return true;
    }
    return StageLoaderBase::set_prop(name, value);
}

void BareArena::on_enter() {
    StageLoaderBase::on_enter();
    // Entering the tree a second time must not add another set of walls and another hero.
    if (_built) return;
    _built = true;
    // With no stage_definition prop a default one stands in, so the build steps can dereference
    // definition_res without testing it.
    if (!definition_res) definition_res = std::make_shared<StageDefinition>();
    _build_world();
    _spawn_player();
    _follow_player();
    // _spawn_player can return early and leave no hero, and then there is nobody to spar with.
    if (sparring_enemy && get_player()) {
        const float min_x = float(definition_res->player_min_x()) - BOUNDARY_INSET_PX;
        const float max_x = float(definition_res->player_max_x()) + BOUNDARY_INSET_PX;
        add_owned(std::make_unique<ArenaSparring>(sparring_enemy, get_player(), _stage_root, min_x, max_x));
    }
}

// Ground from wall to wall, top on the ground line; the walls' inner faces 22 px outside the bounds.
void BareArena::_build_world() {
    const float min_x = float(definition_res->player_min_x()) - BOUNDARY_INSET_PX;
    const float max_x = float(definition_res->player_max_x()) + BOUNDARY_INSET_PX;
    const float ground_y = float(definition_res->ground_root_y());
    // Boxes are written by their top left corner, while set_rect takes a size and a centre.
    auto add_body = [this](const char* name, Rect2 box, const char* group) {
        auto b = std::make_unique<StaticBody2D>(name);
        b->set_rect(box.size, box.center());
        b->set_collision_layer(CollisionLayers::GROUND);
        b->set_collision_mask(0);
        if (group) b->join_group(group);
        add_owned(std::move(b));
    };
    // With bounds of 0 and 1000 the inner faces are at -22 and 1022, so the ground starts at -62
    // and is 1044 + 80 = 1124 px wide. It reaches under both walls and leaves no gap at the
    // corners.
    add_body("Ground",
             Rect2(min_x - WALL_THICKNESS_PX, ground_y, max_x - min_x + 2 * WALL_THICKNESS_PX,
                   GROUND_THICKNESS_PX),
             nullptr);
    add_body("WorldBoundaryMin",
             Rect2(min_x - WALL_THICKNESS_PX, ground_y - WALL_HEIGHT_PX, WALL_THICKNESS_PX, WALL_HEIGHT_PX),
             "world_boundary");
    add_body("WorldBoundaryMax", Rect2(max_x, ground_y - WALL_HEIGHT_PX, WALL_THICKNESS_PX, WALL_HEIGHT_PX),
             "world_boundary");
    // The hero becomes a child of this node, and ArenaSparring is handed the same one.
    _stage_root = add<Node2D>("StageRoot");
    _camera = add<Camera2D>("Camera");
    _camera->set_limits(float(definition_res->camera_textures_min_x), -1000.0f,
                        float(definition_res->camera_textures_max_x), ground_y + 40.0f);
    _camera->make_current();
    request_redraw();
}

void BareArena::_spawn_player() {
    if (!contract_check(!player_scene.empty(), "BareArena requires player_scene assigned in scene")) return;
    std::string message;
    const SceneFile::LoadResult scene = SceneFile::load(player_scene);
    std::unique_ptr<PlayerController> hero =
        scene.ok() ? scene.scene->instantiate_as<PlayerController>(&message) : nullptr;
    // The reason comes from whichever step failed: the loader's own message, or the one
    // instantiate_as wrote.
    if (!contract_check(hero != nullptr, strf("player_scene did not instantiate a PlayerController: %s",
                                              scene.ok() ? message.c_str() : scene.message.c_str())))
        return;
    // The hero is set up while still outside the tree, so nothing there meets it without its
    // definition, frames or position.
    hero->definition = definition_res;
    hero->sprite->set_animation_set(SpriteFramesBuilder::build());
    hero->sprite->set_offset(SpriteFramesBuilder::ROOT_OFFSET);
    if (hero->sprite->animation_set()->has_animation("idle")) hero->sprite->play("idle");
    hero->set_position(definition_res->spawn_root.to_float());
    // Placed as a stage's builder places its hero: at the spawn root, not snapped to the floor, so
    // its first tick is the same fall onto the ground line a stage's hero takes.
    PlayerController* placed = _stage_root->add_owned(std::move(hero));
    // The stage root owns the hero from here on; hero is empty after the move, so the returned
    // pointer is used.
    player = placed;
    if (combat_definition) placed->configure_combat(combat_definition);
}

// Follows in x only, with the height fixed by the definition. The integer x keeps the camera on
// whole pixels.
void BareArena::_follow_player() {
    PlayerController* hero = get_player();
    if (!_camera || !hero) return;
    _camera->set_position({float(hero->get_integer_x()), float(definition_res->camera_center_y)});
}

void BareArena::on_frame(double /*delta*/) { _follow_player(); }

void BareArena::on_draw(Canvas& canvas) {
    // Before on_enter there may be no definition to measure from.
    if (!definition_res) return;
    const float min_x = float(definition_res->player_min_x()) - BOUNDARY_INSET_PX;
    const float max_x = float(definition_res->player_max_x()) + BOUNDARY_INSET_PX;
    const float ground_y = float(definition_res->ground_root_y());
    const float left = float(definition_res->camera_textures_min_x) - 200.0f;
    const float right = float(definition_res->camera_textures_max_x) + 200.0f;
    canvas.draw_rect(Rect2(left, ground_y - 1000.0f, right - left, 1000.0f), SKY_COLOR);
    // Later rectangles cover earlier ones: the 3 px edge has to come after the ground it lies on,
    // and the walls after the sky.
    canvas.draw_rect(Rect2(left, ground_y, right - left, 200.0f), GROUND_COLOR);
    canvas.draw_rect(Rect2(left, ground_y, right - left, 3.0f), GROUND_EDGE_COLOR);
    canvas.draw_rect(
        Rect2(min_x - WALL_THICKNESS_PX, ground_y - WALL_HEIGHT_PX, WALL_THICKNESS_PX, WALL_HEIGHT_PX),
        WALL_COLOR);
    canvas.draw_rect(Rect2(max_x, ground_y - WALL_HEIGHT_PX, WALL_THICKNESS_PX, WALL_HEIGHT_PX), WALL_COLOR);
}

void register_sample_types() { register_node_type<BareArena>("BareArena"); }

namespace {
// Registered when the program starts, wherever the sample is linked in.
const bool SAMPLE_TYPES_REGISTERED = (register_sample_types(), true);
}  // namespace

}  // namespace kel
