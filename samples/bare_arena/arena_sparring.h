#pragma once
// ArenaSparring: one enemy of a kind next to the hero in the bare arena, with the least of a stage
// director's combat pass so a developer can play against it: the attack slot (always granted, with
// queue eligibility from the enemy's own samples), the hero's attack against the enemy's hurt
// regions, the enemy's attack against the hero's, hit stop on both, and a fresh enemy a moment after
// each defeat. It adds no score, lives or records: the arena is for trying moves, not for play.
#include <memory>

#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/math/vector2.h"

namespace kel {

class DifficultyProfile;
class EnemyActor;
class EnemyDefinition;
class Node2D;
class PlayerController;

class ArenaSparring : public Node {
public:
    // The enemy stands this far ahead of the hero's spawn.
    static constexpr float SPAWN_DISTANCE_PX = 200.0f;
    static constexpr double RESPAWN_DELAY_SECONDS = 1.0;
    // A defeated hero stands up again where it began, briefly invulnerable.
    static constexpr double HERO_RESPAWN_SECONDS = 1.2;
    static constexpr double HERO_RESPAWN_INVULNERABLE_SECONDS = 1.0;

    ArenaSparring(std::shared_ptr<const EnemyDefinition> definition, PlayerController* hero, Node2D* stage_root,
                  float min_x, float max_x);
    ~ArenaSparring() override;

    EnemyActor* enemy() const;

    void on_ready() override;
    void on_tick(double delta) override;

private:
    void _spawn();
    void _arbitrate(EnemyActor& e, double delta);
    void _hero_attack(EnemyActor& e);
    void _enemy_attack(EnemyActor& e);

    std::shared_ptr<const EnemyDefinition> _definition;
    std::shared_ptr<DifficultyProfile> _difficulty;
    Handle<PlayerController> _hero;
    Node2D* _stage_root;
    float _min_x, _max_x;
    Handle<EnemyActor> _enemy;
    int _hero_cycle_hit = -1;  // the hero's attack cycle that already landed
    double _respawn_in = 0.0;
    Vector2 _hero_spawn;
    double _hero_down_for = 0.0;
};

}  // namespace kel
