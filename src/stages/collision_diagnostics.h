#pragma once
// CollisionDiagnostics: the developer collision overlay of the side-scrolling stages. A layer under
// StageRoot (world coordinates, z index 200) that draws, every frame while the developer toggle
// collision_overlay_enabled is on, what the stage and the combat pass work with: the ground line, the
// hero's legal root bounds, obstacles, arena planes and camera lock, body and hurt rectangles,
// attack rectangles by phase, enemy attack tells, invulnerability, root markers and the motion each
// actor asked for and got in its last tick, and a short-lived marker at every accepted hit. It
// decides and changes nothing.
//
// Markers are collected and aged (0.18 s) whether the overlay is shown or not, so switching it on
// shows the hits of the last 0.18 s. Hidden, it draws nothing; shown, it redraws every frame from the
// live state and keeps no geometry between frames but the markers.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/node2d.h"
#include "engine/math/color.h"
#include "engine/math/rect2.h"

namespace kel {

class Canvas;
class CombatEvent;
class EnemyActor;
class StageDirector;
class StageLoader;

class CollisionDiagnostics : public Node2D {
public:
    static constexpr int DRAW_ORDER = 200;
    static constexpr double MARKER_SECONDS = 0.18;
    static constexpr int TEXT_SIZE = 9;

    // Colours of what is marked.
    static constexpr Color GROUND{0.95f, 0.9f, 0.3f, 0.9f};
    static constexpr Color ROOT_BOUNDS{0.15f, 0.9f, 0.85f, 0.95f};
    static constexpr Color OBSTACLE{0.95f, 0.55f, 0.15f, 0.95f};
    static constexpr Color ARENA_PLANES{0.95f, 0.2f, 0.75f, 0.95f};
    static constexpr Color CAMERA_LOCK{0.9f, 0.25f, 0.85f, 0.95f};
    static constexpr Color HERO_BODY{0.2f, 0.8f, 1.0f, 0.95f};
    static constexpr Color HERO_HURT{0.2f, 1.0f, 0.5f, 0.95f};
    static constexpr Color HERO_ROOT{0.2f, 0.8f, 1.0f, 1.0f};
    static constexpr Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Color ENEMY_BODY{1.0f, 0.55f, 0.2f, 0.95f};
    static constexpr Color ENEMY_HURT{1.0f, 0.3f, 0.3f, 0.95f};
    static constexpr Color ENEMY_ROOT{1.0f, 0.55f, 0.2f, 1.0f};
    static constexpr Color ATTACK_STARTUP{1.0f, 0.75f, 0.15f, 0.65f};
    static constexpr Color ATTACK_RECOVERY{0.75f, 0.55f, 1.0f, 0.7f};
    static constexpr Color ATTACK_ACTIVE{1.0f, 0.95f, 0.15f, 1.0f};
    static constexpr Color TELL_FAN{1.0f, 0.9f, 0.2f, 0.95f};
    static constexpr Color INVULNERABILITY{0.75f, 0.95f, 1.0f, 0.9f};
    static constexpr Color REQUESTED_TOTAL{1.0f, 0.25f, 0.15f, 0.95f};
    static constexpr Color REQUESTED_EVENT{1.0f, 0.55f, 0.25f, 0.7f};
    static constexpr Color APPLIED_TOTAL{0.2f, 1.0f, 0.35f, 0.95f};
    static constexpr Color APPLIED_EVENT{0.3f, 1.0f, 0.65f, 0.7f};
    static constexpr Color REQUESTED_TEXT{1.0f, 0.75f, 0.45f, 1.0f};
    static constexpr Color APPLIED_TEXT{0.3f, 1.0f, 0.65f, 1.0f};
    static constexpr Color MARKER_RING{1.0f, 1.0f, 1.0f, 0.95f};

    struct ContactMarker {
        Vector2 point;
        double time_left = MARKER_SECONDS;
    };

    explicit CollisionDiagnostics(std::string name = "CollisionDiagnostics");
    ~CollisionDiagnostics() override;

    // Called once by the builder after adding the overlay to StageRoot: stores the builder, finds
    // its "StageDirector", sets the drawing order, takes its visibility from the developer toggle and
    // follows it and the bus's combat records.
    void configure(StageLoader* new_stage);

    // The live enemies to draw, in the director's order. configure() takes them from the builder's
    // director (none without one); tools and tests may stage their own.
    using EnemySource = std::function<std::vector<EnemyActor*>()>;
    void set_enemy_source(EnemySource source) { _enemies = std::move(source); }
    // The builder's "StageDirector" as found by configure(); null when absent or not a director.
    StageDirector* director() const;

    bool is_shown() const { return _shown; }
    const std::vector<ContactMarker>& contact_markers() const { return _markers; }
    StageLoader* stage() const;

    void on_frame(double delta) override;
    void on_draw(Canvas& canvas) override;

    // "(%.3f,%.3f)" and a source list joined by "," (or "none"), as the motion texts write them.
    static std::string motion_text(Vector2 motion);
    static std::string sources_text(const std::vector<std::string>& sources);

private:
    void _on_overlay_changed(bool enabled);
    void _on_combat_event(const CombatEvent& event);
    void _draw_ground_and_bounds(Canvas& canvas, const StageLoader& stage, double ground_y) const;
    void _draw_hero(Canvas& canvas) const;
    void _draw_enemy(Canvas& canvas, const EnemyActor& enemy) const;
    void _draw_motion_trace(Canvas& canvas, Vector2 root, const Dict& telemetry) const;

    Handle<Node> _stage;
    Handle<Node> _director;
    EnemySource _enemies;
    std::vector<ContactMarker> _markers;
    bool _shown = false;
};

}  // namespace kel
