#pragma once
// Small stage-like worlds for the physics tests: a tree with a Node2D scene, static boxes and
// movers whose tick runs a callback.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/node2d.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/area_2d.h"
#include "engine/physics/kinematic_body_2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/static_body_2d.h"

namespace kel::test {

// Layers as the game uses them.
constexpr uint32_t PLAYER = 1, GROUND = 2, ENEMY = 4, WORLD_OBSTACLE = 8, ARENA_PLANE = 16,
                   HAZARD_RECOVERY = 32;
constexpr uint32_t PLAYER_MASK = GROUND | ENEMY | ARENA_PLANE;

// The hero's movement body: 44 × 96 centred 48 px above the root (the foot point).
constexpr float HERO_HALF_WIDTH = 22.0f;
constexpr float GROUND_Y = 704.0f;

class Mover : public KinematicBody2D {
public:
    using KinematicBody2D::KinematicBody2D;
    std::function<void(Mover&, double)> tick;
    void on_tick(double dt) override {
        if (tick) tick(*this, dt);
    }
};

// A node whose tick runs a callback (directors, scripted events).
class Ticker : public Node2D {
public:
    using Node2D::Node2D;
    std::function<void(double)> tick;
    void on_tick(double dt) override {
        if (tick) tick(dt);
    }
};

struct PhysicsScene {
    SceneTree tree;
    Node2D* stage = nullptr;

    PhysicsScene() {
        stage = static_cast<Node2D*>(tree.set_current_scene(std::make_unique<Node2D>("Stage")));
    }

    PhysicsWorld& world() { return tree.ext<PhysicsWorld>(); }

    // A static box by its world rectangle (root at the rectangle's top-left corner).
    StaticBody2D* box(const std::string& name, Rect2 r, uint32_t layer = GROUND) {
        auto* b = stage->add<StaticBody2D>(name);
        b->set_collision_layer(layer);
        b->set_collision_mask(0);
        b->set_position(r.position);
        b->add_shape(RectShape(r.size, r.size * 0.5f));
        return b;
    }

    // Ground whose top edge lies on y, 8 px thick, from x0 to x1.
    StaticBody2D* ground(float x0, float x1, float y = GROUND_Y, const std::string& name = "Ground") {
        return box(name, Rect2(x0, y, x1 - x0, 8.0f));
    }

    Mover* hero(Vector2 root, const std::string& name = "Hero") {
        auto* h = stage->add<Mover>(name);
        h->set_collision_layer(PLAYER);
        h->set_collision_mask(PLAYER_MASK);
        h->set_rect({44.0f, 96.0f}, {0.0f, -48.0f});
        h->set_position(root);
        return h;
    }

    Area2D* area(const std::string& name, Rect2 r, uint32_t mask = PLAYER, uint32_t layer = HAZARD_RECOVERY) {
        auto* a = stage->add<Area2D>(name);
        a->set_collision_layer(layer);
        a->set_collision_mask(mask);
        a->set_position(r.position);
        a->add_shape(RectShape(r.size, r.size * 0.5f));
        return a;
    }

    void ticks(int n) {
        for (int i = 0; i < n; ++i) tree.step_frame(SceneTree::TICK_SECONDS);
    }
};

// Gravity and a cap, as the hero's locomotion applies them, then the slide step.
inline void fall_and_slide(Mover& m, double dt, double gravity = 2000.0) {
    m.velocity.y = float(std::min(1200.0, double(m.velocity.y) + gravity * dt));
    m.slide_move(dt);
}

}  // namespace kel::test
