/*
 * Turns a stage definition from the catalog into a running scene. on_ready calls _start_up, which
 * looks up and validates the data, binds the layer nodes, then fills them with ground, pit areas,
 * walls, obstacles and the hero. The steps run in a fixed order, and a failed check ends the
 * start-up and leaves on_tick idle. The ground spans, arena walls and obstacle map made on the way
 * stay as members for the later queries and arena commands. The scene tree owns the nodes; the raw
 * pointers kept here only borrow them.
 */
#include "stages/stage_loader.h"

#include "stages/validation_step.h"

#include <algorithm>
#include <cmath>

#include "actors/player/player_controller.h"
#include "actors/player/sprite_frames_builder.h"
#include "content/difficulty_profile.h"
#include "content/directional_pit_definition.h"
#include "content/pit_hazard_definition.h"
#include "content/stage02_hazard_set.h"
#include "content/stage_catalog.h"
#include "content/stage_definition.h"
#include "content/traversal_obstacle_definition.h"
#include "core/collision_layers.h"
#include "core/stage_bus.h"
#include "engine/core/contract.h"
#include "engine/core/node2d.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/physics/area_2d.h"
#include "engine/physics/static_body_2d.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/animation_set.h"
#include "engine/render/camera2d.h"
#include "engine/resource/scene_file.h"
#include "engine/text/text_util.h"

namespace kel {

namespace {

// The hero's animation set, built once per run and shared read-only by every stage's hero: decoding
// its atlases costs several times the rest of a stage's start-up. Kept for the whole run (never
// destroyed at exit, so no texture outlives the texture cache's own teardown).
const std::shared_ptr<AnimationSet>& hero_animation_set() {
    // The static is initialised on the first call only, so build() runs once and later heroes
    // share its result.
    static const auto* set = new std::shared_ptr<AnimationSet>(SpriteFramesBuilder::build());
    return *set;
}

}  // namespace

StageLoader::StageLoader(std::string name) : StageLoaderBase(std::move(name)) {}
StageLoader::~StageLoader() = default;

// Returns false when a known name comes with a value of the wrong type, and the field then keeps
// what it had. Names not handled here go on to the base class.
bool StageLoader::set_prop(std::string_view name, const Value& value) {
    if (name == "stage_catalog") {
        // The cast gives null both for a missing resource and for a resource of another type, so
        // one test covers both.
        auto catalog = std::dynamic_pointer_cast<const StageCatalog>(value.as_resource());
        if (!catalog) return false;
        stage_catalog = std::move(catalog);
        return true;
    }
    if (name == "stage_id" || name == "difficulty_id" || name == "player_scene") {
        if (!value.is_text()) return false;
        (name == "stage_id" ? stage_id : name == "difficulty_id" ? difficulty_id : player_scene) = value.as_text();
        return true;
    }
    return StageLoaderBase::set_prop(name, value);
}

// The layer names must match the table in _resolve_scene_nodes letter for letter, and the camera
// must be a direct child of StageRoot, or the start-up stops there.
void StageLoader::add_stage_root_layout() {
    auto root = std::make_unique<Node2D>("StageRoot");
    for (const char* layer : {"PanelLayer", "HazardPresentationLayer", "PresentationLayer", "GroundLayer",
                              "HazardRecoveryLayer", "WorldBoundaryLayer", "ArenaPlaneLayer", "ObstacleLayer"})
        root->add_child(std::make_unique<Node2D>(layer));
    root->add_child(std::make_unique<Camera2D>("StageCamera"));
    add_child(std::move(root));
}

void StageLoader::on_ready() {
    // _started turns true only after a complete start-up, so a repeated call does not build the
    // world twice.
    if (_started) return;
    _started = _start_up();
}

void StageLoader::on_tick(double delta) {
    // The builder steps before its descendants, so the camera follows the root the last tick left.
    if (_started) _tick_camera(delta);
}

// Each step relies on the ones before it, so the order matters. A failure returns at once and
// rolls nothing back: nodes that earlier steps added stay in the tree.
bool StageLoader::_start_up() {
    if (!contract_check(stage_catalog != nullptr, "StageLoader requires a StageCatalog")) return false;
    // The catalog is validated before the lookups below read from it, and the definition before
    // its extents are used.
    if (!validation_passes([&] { stage_catalog->validate(); })) return false;

    definition_res = stage_catalog->get_stage_definition(stage_id);
    if (!contract_check(definition_res != nullptr,
                        strf("StageLoader stage id '%s' is not registered in catalog '%s'", stage_id.c_str(),
                             stage_catalog->catalog_id.c_str())))
        return false;
    if (!validation_passes([&] { definition_res->validate(); })) return false;

    difficulty_profile = stage_catalog->get_difficulty(difficulty_id);
    if (!contract_check(difficulty_profile != nullptr,
                        strf("StageLoader difficulty id '%s' is not registered in catalog '%s'",
                             difficulty_id.c_str(), stage_catalog->catalog_id.c_str())))
        return false;

    // The ground is cut to the extent of the art, while the side walls use the separate
    // stage_bounds values, so the two ranges need not be equal.
    stage_max_x = definition_res->camera_textures_max_x;
    stage_min_x = definition_res->camera_textures_min_x;
    stage_ground_y = definition_res->ground_root_y();

    if (!_resolve_scene_nodes()) return false;
    // Only this stage has a typed manifest, and it has to load before the art step.
    if (stage_id == "swamp_walk_01" && !_load_stage_asset_manifest()) return false;
    // Art comes before the obstacles because _build_traversal_obstacles looks up each obstacle's
    // sprite in presentation_layer.
    if (!_build_stage_art()) return false;
    if (!_build_ground() || !_build_pit_recovery_areas() || !_build_world_boundaries() ||
        !_build_arena_planes() || !_build_traversal_obstacles())
        return false;
    // The hero enters once ground and walls stand, and before the camera, whose rig asks for the
    // hero's position.
    if (!_spawn_player()) return false;
    if (!_setup_camera()) return false;
    if (!_setup_collision_diagnostics()) return false;

    // Emitted last, so listeners get a stage with its world, hero and camera in place. A tree
    // without the bus still counts as started. on_ready sets _started after this returns, so
    // is_started() reads false during the emit.
    if (StageBus* bus = tree()->service<StageBus>(StageBus::SERVICE_NAME)) bus->stage_ready.emit(definition_res);
    return true;
}

bool StageLoader::_resolve_scene_nodes() {
    stage_root = dynamic_cast<Node2D*>(child("StageRoot"));
    if (!contract_check(stage_root != nullptr, "StageLoader scene requires a StageRoot node")) return false;
    struct LayerSlot {
        const char* name;
        Node2D** slot;
    };
    // Pairs each node name with the member that receives it, so a new layer needs an entry here as
    // well as in add_stage_root_layout.
    const LayerSlot layers[] = {{"PanelLayer", &panel_layer},
                                {"HazardPresentationLayer", &hazard_presentation_layer},
                                {"PresentationLayer", &presentation_layer},
                                {"GroundLayer", &ground_layer},
                                {"HazardRecoveryLayer", &hazard_recovery_layer},
                                {"WorldBoundaryLayer", &world_boundary_layer},
                                {"ArenaPlaneLayer", &arena_plane_layer},
                                {"ObstacleLayer", &obstacle_layer}};
    // The cast also rejects a node that has the right name but is not a Node2D.
    for (const LayerSlot& l : layers) {
        *l.slot = dynamic_cast<Node2D*>(stage_root->child(l.name));
        if (!contract_check(*l.slot != nullptr, strf("StageLoader scene requires StageRoot/%s", l.name)))
            return false;
    }
    const auto cameras = stage_root->children_of_type<Camera2D>();
    camera = cameras.empty() ? nullptr : cameras.front();
    return contract_check(camera != nullptr, "StageLoader scene requires a stage camera under StageRoot");
}

// The returned pointers are borrowed from definition_res and stay valid only while it holds the
// same definition. Null entries are dropped, so callers can use each pointer without a test.
std::vector<const FloorGapPit*> StageLoader::_stage_pit_hazards() const {
    std::vector<const FloorGapPit*> pits;
    if (!definition_res) return pits;
    if (stage_id == "swamp_walk_02") {
        const auto& hazards = definition_res->stage02_hazards;
        if (contract_check(hazards && hazards->causeway_pit, "Stage-02 hazard set and causeway pit are required"))
            pits.push_back(hazards->causeway_pit.get());
        return pits;
    }
    for (const auto& p : definition_res->pit_hazards)
        if (p) pits.push_back(p.get());
    return pits;
}

// Walks the gaps from left to right, closing a span at each gap's left edge and starting the next
// at its right edge. With the range 0 to 1000 and gaps (200, 300) and (600, 700) it yields (0,
// 200), (300, 600) and (700, 1000). Without pits it yields the whole range as one span. The list
// is taken by value, so sorting leaves the caller's order alone.
std::vector<Vector2i> StageLoader::ground_spans_between(std::vector<const FloorGapPit*> pits, int min_x,
                                                        int max_x) {
    // Sorted by the gap's left edge (stable, so the definition's own order breaks ties).
    std::stable_sort(pits.begin(), pits.end(), [](const FloorGapPit* a, const FloorGapPit* b) {
        return a->get_floor_gap_x().x < b->get_floor_gap_x().x;
    });
    std::vector<Vector2i> spans;
    int next_x = min_x;
    for (const FloorGapPit* pit : pits) {
        const Vector2i gap = pit->get_floor_gap_x();
        // A gap may start exactly where the last one ended, which gives a span of zero width. A
        // gap that starts earlier is skipped: after (200, 300), the gap (250, 400) adds nothing
        // and next_x stays 300.
        if (!contract_check(gap.x >= next_x, "Pit hazards must be ordered and non-overlapping")) continue;
        spans.push_back({next_x, gap.x});
        next_x = gap.y;
    }
    spans.push_back({next_x, max_x});
    return spans;
}

bool StageLoader::_build_ground() {
    const std::vector<const FloorGapPit*> pits = _stage_pit_hazards();
    _ground_spans = ground_spans_between(pits, stage_min_x, stage_max_x);
    // A skipped gap leaves the list one span short, so this count is what turns overlapping pits
    // into a failed start-up.
    if (!contract_check(_ground_spans.size() == pits.size() + 1, "Ground spans must be one more than the pits"))
        return false;
    for (const auto& c : ground_layer->children()) c->free_later();
    auto ground = std::make_unique<StaticBody2D>("Ground");
    ground->set_collision_layer(CollisionLayers::GROUND);
    ground->set_collision_mask(0);
    ground->join_group("stage_ground");
    // Shapes are placed by their centre. A span (300, 600) becomes a box 300 wide centred at x
    // 450; with the ground line at 704 its centre lies at y 708, so it fills 704 to 712 and its
    // top edge is the line itself.
    for (size_t i = 0; i < _ground_spans.size(); ++i) {
        const Vector2i s = _ground_spans[i];
        const float width = float(s.y - s.x);
        ground->add_shape(RectShape({width, float(GROUND_THICKNESS)},
                                    {float(s.x) + width * 0.5f, float(stage_ground_y + GROUND_THICKNESS * 0.5)},
                                    strf("GroundSpan_%02d", int(i))));
    }
    ground_layer->add_owned(std::move(ground));
    return true;
}

bool StageLoader::_build_pit_recovery_areas() {
    for (const auto& c : hazard_recovery_layer->children()) c->free_later();
    const std::vector<const FloorGapPit*> pits = _stage_pit_hazards();
    size_t made = 0;
    for (const FloorGapPit* pit : pits) {
        // Half a body width is taken off at each side, so a gap 100 wide gets an area of 100 - 44
        // = 56. For a gap (400, 500) it runs from 422 to 478, and a body centred over either edge
        // of the gap only just reaches it.
        const double width = double(pit->gap_width()) - 2.0 * PLAYER_BODY_HALF_WIDTH;
        if (!contract_check(width > 0.0, "Pit recovery area is narrower than the player movement body"))
            return false;
        const Vector2i gap = pit->get_floor_gap_x();
        const std::string hazard_id = pit->get_hazard_id();
        auto area = std::make_unique<Area2D>(pascal_case(hazard_id) + "Recovery");
        area->set_collision_layer(CollisionLayers::HAZARD_RECOVERY);
        area->set_collision_mask(CollisionLayers::PLAYER);
        // The centre sits half the depth below the fall line, which puts the area's top edge on
        // the line.
        area->set_rect({float(width), float(HAZARD_RECOVERY_DEPTH)},
                       {float((gap.x + gap.y) * 0.5),
                        float(pit->get_fall_minimum_root_y() + HAZARD_RECOVERY_DEPTH * 0.5)});
        // hazard_id is captured by value because the local string is gone by the time a body
        // enters. The relay lets listeners connect to one signal instead of to each area.
        area->body_entered.connect(this, [this, hazard_id](Node* body) {
            pit_recovery_body_entered.emit(hazard_id, body);
        });
        hazard_recovery_layer->add_owned(std::move(area));
        ++made;
    }
    return contract_check(get_pit_recovery_areas().size() == made && made == pits.size(),
                          "Pit recovery areas must be one per pit");
}

// The body stands at the wall's inner face and the box is shifted outward by half its thickness,
// so moving a wall later means setting its x alone. With inner_x 78, a left wall fills 62 to 78.
// Centred at y 512 and 2048 high, it spans y -512 to 1536.
StaticBody2D* StageLoader::_make_wall(Node2D* layer, const std::string& name, double inner_x, bool left_wall,
                                      uint32_t layer_bits, const char* group) {
    auto wall = std::make_unique<StaticBody2D>(name);
    wall->set_position({float(inner_x), 0.0f});
    const double half = WORLD_BOUNDARY_THICKNESS * 0.5;
    wall->set_rect({float(WORLD_BOUNDARY_THICKNESS), float(ARENA_PLANE_HEIGHT)},
                   {float(left_wall ? -half : half), float(WALL_CENTER_Y)});
    wall->set_collision_layer(layer_bits);
    wall->set_collision_mask(0);
    wall->join_group(group);
    return layer->add_owned(std::move(wall));
}

bool StageLoader::_build_world_boundaries() {
    for (const auto& c : world_boundary_layer->children()) c->free_later();
    // The half width lets the hero's root reach the bound itself: with a minimum of 100 the wall
    // face is at 78, where the left edge of a body rooted at 100 touches it.
    _make_wall(world_boundary_layer, "WorldBoundary_left",
               definition_res->stage_bounds_min_x - PLAYER_BODY_HALF_WIDTH, true, CollisionLayers::GROUND,
               "world_boundary");
    _make_wall(world_boundary_layer, "WorldBoundary_right",
               definition_res->stage_bounds_max_x + PLAYER_BODY_HALF_WIDTH, false, CollisionLayers::GROUND,
               "world_boundary");
    return true;
}

bool StageLoader::_build_arena_planes() {
    for (const auto& c : arena_plane_layer->children()) c->free_later();
    _arena_plane_left = _make_wall(arena_plane_layer, "ArenaPlane_left", 0.0, true, 0, "arena_plane");
    _arena_plane_right = _make_wall(arena_plane_layer, "ArenaPlane_right", 0.0, false, 0, "arena_plane");
    // Puts the base class's state and the new walls in the same cleared condition; until
    // set_arena_planes is called, both walls stand at x 0 on no layer.
    clear_arena_planes();
    return true;
}

// Builds a body for an obstacle only when its data and its placed sprite agree, so that what the
// player sees and what blocks him match. The first mismatch fails the step.
bool StageLoader::_build_traversal_obstacles() {
    for (const auto& c : obstacle_layer->children()) c->free_later();
    _obstacle_by_body.clear();
    for (const auto& obstacle : definition_res->traversal_obstacles) {
        if (!obstacle) continue;
        if (!validation_passes([&] {
                obstacle->validate(definition_res->stage_bounds_min_x, definition_res->stage_bounds_max_x,
                                   stage_ground_y);
            }))
            return false;
        // The sprite is found by obstacle_id, so the art step must name its node after the
        // obstacle. Its root stands on the ground line, below the collision centre, and the
        // comparison is exact, with no tolerance.
        const auto* visual = dynamic_cast<const Node2D*>(presentation_layer->child(obstacle->obstacle_id));
        const Vector2 expected_root{float(obstacle->collision_center.x), float(stage_ground_y)};
        if (!contract_check(visual && visual->position() == expected_root,
                            strf("Obstacle visual root and collision center disagree: %s",
                                 obstacle->obstacle_id.c_str())))
            return false;
        const Dict& tags = visual->meta();
        const bool tags_agree = tags.get("asset_id", Value()).as_text() == obstacle->asset_id &&
                                tags.get("collision_center_world", Value()).as_vector2i() ==
                                    obstacle->collision_center &&
                                tags.get("collision_size", Value()).as_vector2i() == obstacle->collision_size;
        if (!contract_check(tags_agree, strf("Obstacle art tags disagree with its data: %s",
                                             obstacle->obstacle_id.c_str())))
            return false;
        auto body = std::make_unique<StaticBody2D>(obstacle->obstacle_id);
        body->set_position(obstacle->collision_center.to_float());
        body->set_rect(obstacle->collision_size.to_float(), {0.0f, 0.0f});
        body->set_collision_layer(CollisionLayers::WORLD_OBSTACLE);
        body->set_collision_mask(0);
        body->join_group("traversal_obstacle");
        StaticBody2D* placed = obstacle_layer->add_owned(std::move(body));
        // Keyed by the placed body's object id, which lets get_obstacle_definition_for_collider
        // answer from any node without casting it.
        _obstacle_by_body[placed->object_id()] = obstacle;
    }
    return true;
}

bool StageLoader::_spawn_player() {
    if (!contract_check(!player_scene.empty(), "StageLoader requires player_scene assigned in scene")) return false;
    const SceneFile::LoadResult scene = SceneFile::load(player_scene);
    // A scene that failed to load and one whose root is of another type both have to end as a null
    // hero, caught by the check below.
    std::unique_ptr<PlayerController> hero = scene.ok() ? scene.scene->instantiate_as<PlayerController>() : nullptr;
    if (!contract_check(hero != nullptr, "player_scene did not instantiate a PlayerController")) return false;
    // The hero checks its definition and animation set as it enters, so both come first.
    hero->definition = definition_res;
    hero->sprite->set_animation_set(hero_animation_set());
    hero->sprite->set_offset(SpriteFramesBuilder::ROOT_OFFSET);
    hero->sprite->play("idle");
    hero->set_position(definition_res->spawn_root.to_float());
    hero->set_z_index(HERO_DRAW_ORDER);
    // Ownership moves to stage_root here, and player keeps a plain pointer for later use.
    player = stage_root->add_owned(std::move(hero));
    return true;
}

// The two values are the walls' inner faces, with no body half width added: 500 and 1100 give
// walls filling 484 to 500 and 1100 to 1116. Equal or reversed values are refused before the base
// state or the walls change.
void StageLoader::set_arena_planes(double min_x, double max_x) {
    if (!contract_check(min_x < max_x, "Arena planes must be ordered")) return;
    if (!contract_check(_arena_plane_left && _arena_plane_right, "Arena plane layer was not built")) return;
    StageLoaderBase::set_arena_planes(min_x, max_x);
    _arena_plane_left->set_position({float(min_x), 0.0f});
    _arena_plane_right->set_position({float(max_x), 0.0f});
    // The walls are moved first and switched on afterwards, so they do not become solid at their
    // former place.
    _arena_plane_left->set_collision_layer(CollisionLayers::ARENA_PLANE);
    _arena_plane_right->set_collision_layer(CollisionLayers::ARENA_PLANE);
}

void StageLoader::clear_arena_planes() {
    StageLoaderBase::clear_arena_planes();
    // The walls stay where they stood and hold nothing.
    if (_arena_plane_left) _arena_plane_left->set_collision_layer(0);
    if (_arena_plane_right) _arena_plane_right->set_collision_layer(0);
}

// Null entries are passed on here, unlike in _stage_pit_hazards, so callers must test each one.
std::vector<std::shared_ptr<const PitHazardDefinition>> StageLoader::get_pit_hazards() const {
    if (!definition_res) return {};
    return definition_res->pit_hazards;
}

// The order of the two values does not matter. For a box from 400 to 464, roots 300 and 420 give
// true, while 464 and 600 give false because touching an edge does not count.
bool StageLoader::is_obstacle_between_roots(double source_x, double target_x) const {
    if (!definition_res) return false;
    const double lo = std::min(source_x, target_x), hi = std::max(source_x, target_x);
    for (const auto& obstacle : definition_res->traversal_obstacles) {
        if (!obstacle) continue;
        const Rect2 r = obstacle->collision_rect();
        // With equal x values this asks whether that x lies strictly inside the box.
        if (double(r.position.x) < hi && double(r.right()) > lo) return true;
    }
    return false;
}

std::shared_ptr<const TraversalObstacleDefinition> StageLoader::get_obstacle_definition_for_collider(
    const Node* collider) const {
    if (!collider) return nullptr;
    auto it = _obstacle_by_body.find(collider->object_id());
    return it == _obstacle_by_body.end() ? nullptr : it->second;
}

// Reads the stored spans, not the physics world, so it is false before the ground is built. With
// spans (0, 200) and (300, 600), x 200 and 300 count as ground and 250 does not.
bool StageLoader::has_ground_collision_at_x(double root_x) const {
    return std::any_of(_ground_spans.begin(), _ground_spans.end(),
                       [root_x](Vector2i s) { return root_x >= double(s.x) && root_x <= double(s.y); });
}

std::vector<Area2D*> StageLoader::get_pit_recovery_areas() const {
    // Before _resolve_scene_nodes has run there is no layer to ask, so the answer is an empty
    // list.
    if (!hazard_recovery_layer) return {};
    return hazard_recovery_layer->children_of_type<Area2D>();
}

}  // namespace kel
