#pragma once
// BareArena: a stage builder for trying the hero on its own, outside the campaign: a flat ground
// line between two walls, the hero from its player scene with the animation set of its manifests,
// combat configured at once, and a camera that follows it. It is a StageLoaderBase, so the hero finds it
// as its builder (no obstacles, no arena planes).
//
// Scene props: "stage_definition" (StageDefinition: bounds, ground line, spawn), "combat_definition"
// (CombatDefinition), "player_scene" (path of the hero's scene), and optionally "sparring_enemy"
// (EnemyDefinition): one enemy of that kind next to the hero, fought as in a stage (ArenaSparring).
#include <memory>
#include <string>

#include "actors/stage_loader_base.h"

namespace kel {

class Camera2D;
class CombatDefinition;
class EnemyDefinition;

class BareArena : public StageLoaderBase {
public:
    static constexpr float GROUND_THICKNESS_PX = 8.0f;
    static constexpr float WALL_THICKNESS_PX = 40.0f;
    static constexpr float WALL_HEIGHT_PX = 400.0f;
    // World boundaries stand this far outside the stage bounds: the hero's half width.
    static constexpr float BOUNDARY_INSET_PX = 22.0f;

    explicit BareArena(std::string name = "BareArena");
    ~BareArena() override;

    std::shared_ptr<const CombatDefinition> combat_definition;
    std::string player_scene;
    std::shared_ptr<const EnemyDefinition> sparring_enemy;

    void on_enter() override;
    void on_frame(double delta) override;
    void on_draw(Canvas& canvas) override;
    bool set_prop(std::string_view name, const Value& value) override;

private:
    void _build_world();
    void _spawn_player();
    void _follow_player();

    Node2D* _stage_root = nullptr;
    Camera2D* _camera = nullptr;
    bool _built = false;
};

// Registers BareArena as a scene node type.
void register_sample_types();

}  // namespace kel
