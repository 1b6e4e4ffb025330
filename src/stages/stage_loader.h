#pragma once
// StageLoader: the root node of the side-scrolling stage scenes of swamp_walk_01 and swamp_walk_02,
// and the base of the mud crossing's builder. When its scene starts (after its children, so the
// director, the HUD and the story presenter are already listening) it checks the catalog and the
// stage's definition, lays out the art, builds the physical world, spawns the hero, sets up the
// camera and the collision overlay, and emits stage_ready on the bus. It holds no rules of play.
//
// Scene layout, resolved at start-up (a missing node is a broken contract):
//   root (this)  ─ StageRoot ─ PanelLayer, HazardPresentationLayer, PresentationLayer, GroundLayer,
//                │             HazardRecoveryLayer, WorldBoundaryLayer, ArenaPlaneLayer,
//                │             ObstacleLayer, and a Camera2D (its first Camera2D child)
//                ├ StageDirector
//                └ HUD
//
// The world it builds, all static (mask 0 unless said):
//   Ground              one body in GroundLayer, one 8-px-thick rectangle "GroundSpan_%02d" per span
//                       between the pit gaps, top edge on the ground line        layer GROUND
//   <Pit>Recovery       one area per pit, (gap - 44) x 2048, top on the fall line  HAZARD_RECOVERY,
//                                                                               mask PLAYER
//   WorldBoundary_left/right   16 x 2048, inner faces 22 px outside the root bounds  layer GROUND
//   ArenaPlane_left/right      as the boundaries; layer ARENA_PLANE while set, 0 while clear
//   <obstacle id>       one body per traversal obstacle at its collision centre  WORLD_OBSTACLE
//
// The art step (_build_stage_art, _load_stage_asset_manifest), the follow camera (_setup_camera,
// _tick_camera) and the overlay (_setup_collision_diagnostics) each live in a file of their own
// (stage_loader_art.cpp, stage_loader_camera.cpp, stage_loader_overlay.cpp), so each can grow on its
// own. The steps are protected and virtual so the mud crossing's builder can reorder them.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "actors/stage_loader_base.h"
#include "engine/core/signal.h"
#include "engine/math/vector2.h"
#include "stages/stage_camera_rig.h"

namespace kel {

class Area2D;
class AssetManifest;
class Camera2D;
class DifficultyProfile;
class FloorGapPit;
class Node2D;
class StageCatalog;
class StaticBody2D;
class TraversalObstacleDefinition;
class PitHazardDefinition;

class StageLoader : public StageLoaderBase {
public:
    static constexpr double PLAYER_BODY_HALF_WIDTH = 22.0;
    static constexpr double WORLD_BOUNDARY_THICKNESS = 16.0;
    static constexpr double ARENA_PLANE_THICKNESS = 16.0;
    static constexpr double ARENA_PLANE_HEIGHT = 2048.0;
    // The hero draws over the enemies and the boss, which join the world after it, so the blade
    // shows on its target at impact; a pit's marker is lifted over the hero (the water still covers
    // a fall).
    static constexpr int HERO_DRAW_ORDER = 1;
    static constexpr double HAZARD_RECOVERY_DEPTH = 2048.0;
    static constexpr double GROUND_THICKNESS = 8.0;
    // Each wall's centre lies this far below the world's y 0, where the wall bodies stand.
    static constexpr double WALL_CENTER_Y = 512.0;

    explicit StageLoader(std::string name = "StageLoader");
    ~StageLoader() override;

    // --- configurable (scene props) ---
    std::shared_ptr<const StageCatalog> stage_catalog;  // "stage_catalog", required
    std::string stage_id = "swamp_walk_01";              // "stage_id"
    std::string difficulty_id = "normal";                // "difficulty_id"
    std::string player_scene;                            // "player_scene", path of the hero's scene
    // definition_res (the base's) is replaced at start-up by the catalog's definition.

    // --- set at start-up ---
    std::shared_ptr<const class DifficultyProfile> difficulty_profile;
    std::shared_ptr<const AssetManifest> stage_asset_manifest;  // stage 01 only
    int stage_min_x = 0;       // camera_textures_min_x: the extent of the art
    int stage_max_x = 0;       // camera_textures_max_x
    int stage_ground_y = 704;  // ground_root_y()
    Node* collision_diagnostics = nullptr;

    Node2D* stage_root = nullptr;
    Node2D* panel_layer = nullptr;
    Node2D* hazard_presentation_layer = nullptr;
    Node2D* presentation_layer = nullptr;
    Node2D* ground_layer = nullptr;
    Node2D* hazard_recovery_layer = nullptr;
    Node2D* world_boundary_layer = nullptr;
    Node2D* arena_plane_layer = nullptr;
    Node2D* obstacle_layer = nullptr;
    Camera2D* camera = nullptr;

    // A body on the PLAYER layer entered the recovery area of pit hazard_id.
    Signal<const std::string&, Node*> pit_recovery_body_entered;

    // --- commands and queries ---
    void set_arena_planes(double min_x, double max_x) override;
    void clear_arena_planes() override;
    // The definition's stage-01 pits (empty on stage 02, whose causeway is in stage02_hazards).
    std::vector<std::shared_ptr<const PitHazardDefinition>> get_pit_hazards() const;
    // True when some obstacle's collision rectangle reaches strictly into the open x interval
    // between the two values (y is not looked at).
    bool is_obstacle_between_roots(double source_x, double target_x) const;
    // The definition behind an obstacle body; null for anything else.
    std::shared_ptr<const TraversalObstacleDefinition> get_obstacle_definition_for_collider(
        const Node* collider) const;
    // True when root_x lies within some ground span, both ends included.
    bool has_ground_collision_at_x(double root_x) const;
    std::vector<Area2D*> get_pit_recovery_areas() const;
    // The (x0, x1) ground spans as built, in x order.
    const std::vector<Vector2i>& get_ground_spans() const { return _ground_spans; }
    bool is_started() const { return _started; }

    // --- the follow camera (StageCameraRig; stage_loader_camera.cpp) ---
    void set_camera_lock(double min_x, double max_x);
    void clear_camera_lock();
    void set_camera_target_x_for_runtime(double target_x);
    void clear_camera_target_x_for_runtime();
    void apply_camera_impulse(double direction_x);
    bool is_camera_lock_active() const;
    double get_camera_lock_min_x() const;
    double get_camera_lock_max_x() const;
    bool is_camera_target_x_overridden() const;
    double get_camera_target_x_override() const;
    double get_camera_coverage_factor() const;
    double get_camera_world_half_width() const;
    double get_camera_lock_clamp_half_width() const;
    double get_camera_center_y_for_mode() const;
    const StageCameraRig& camera_rig() const { return _camera_rig; }

    // The spans of ground over [min_x, max_x] between the gaps, whatever order the pits come in.
    // Asserts "Pit hazards must be ordered and non-overlapping" (an offending gap is then skipped).
    static std::vector<Vector2i> ground_spans_between(std::vector<const FloorGapPit*> pits, int min_x,
                                                      int max_x);

    // Adds the StageRoot of the layout above, its eight empty layers and a camera: what a stage scene
    // file holds, for stages put together in code (tools, benchmarks, tests). Call before entering.
    void add_stage_root_layout();

    void on_ready() override;
    void on_tick(double delta) override;
    bool set_prop(std::string_view name, const Value& value) override;

protected:
    // The start-up in its order; answers false when a check failed (nothing after it ran).
    virtual bool _start_up();
    bool _resolve_scene_nodes();
    // The pits the builder cuts the ground for: stage 02's causeway, else the definition's pits.
    std::vector<const FloorGapPit*> _stage_pit_hazards() const;

    bool _build_ground();
    bool _build_pit_recovery_areas();
    bool _build_world_boundaries();
    bool _build_arena_planes();
    bool _build_traversal_obstacles();
    bool _spawn_player();

    // Hooks filled by the art, camera and overlay work. Each answers false when its check failed.
    virtual bool _load_stage_asset_manifest();
    virtual bool _build_stage_art();
    virtual bool _setup_camera();
    virtual void _tick_camera(double delta);
    virtual bool _setup_collision_diagnostics();

private:
    StaticBody2D* _make_wall(Node2D* layer, const std::string& name, double inner_x, bool left_wall,
                             uint32_t layer_bits, const char* group);

    std::vector<Vector2i> _ground_spans;
    StaticBody2D* _arena_plane_left = nullptr;
    StaticBody2D* _arena_plane_right = nullptr;
    std::map<ObjectId, std::shared_ptr<const TraversalObstacleDefinition>> _obstacle_by_body;
    bool _started = false;
    StageCameraRig _camera_rig;
};

}  // namespace kel
