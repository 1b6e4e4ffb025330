// One physics tick of a busy stage: 64 kinematic bodies (the hero's 44 × 96 box) walking, falling
// and sliding among 200 static rectangles (ground spans, walls, platforms), with a few areas; and a
// crowd of 64 small movers that block each other in a closed arena of platforms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

#include "engine/core/node2d.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/area_2d.h"
#include "engine/physics/kinematic_body_2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/static_body_2d.h"

namespace {

using namespace kel;

constexpr uint32_t GROUND = 2, ENEMY = 4, PLAYER = 1;
constexpr float GROUND_Y = 704.0f;

// A walker that turns round at walls and jumps now and then, so the bodies keep moving.
class Walker : public KinematicBody2D {
public:
    using KinematicBody2D::KinematicBody2D;
    bool self_ticking = true;
    int ticks = 0;
    void on_tick(double dt) override {
        if (self_ticking) step(dt);
    }
    void step(double dt) {
        ++ticks;
        if (is_on_wall()) velocity.x = -velocity.x;
        if (floor_contact() && ticks % 97 == 0) velocity.y = -560.0f;
        velocity.y = std::min(1200.0f, velocity.y + float(2000.0 * dt));
        slide_move(dt);
    }
};

struct Stage {
    SceneTree tree;
    Node2D* root = nullptr;
    std::vector<Walker*> walkers;

    explicit Stage(uint32_t walker_mask) {
        root = static_cast<Node2D*>(tree.set_current_scene(std::make_unique<Node2D>("Stage")));
        std::mt19937 rng(7);
        int statics = 0;
        auto box = [&](Rect2 r) {
            auto* b = root->add<StaticBody2D>("Static" + std::to_string(statics++));
            b->set_collision_layer(GROUND);
            b->set_collision_mask(0);
            b->set_position(r.position);
            b->add_shape(RectShape(r.size, r.size * 0.5f));
        };
        // 40 ground spans with 24 px seams, 2 boundary walls, 158 platforms and posts.
        for (int i = 0; i < 40; ++i) box(Rect2(float(i) * 160.0f, GROUND_Y, 136.0f, 8.0f));
        box(Rect2(-16, -1344, 16, 2048));
        box(Rect2(6400, -1344, 16, 2048));
        std::uniform_real_distribution<float> x(0.0f, 6300.0f), w(16.0f, 120.0f), h(8.0f, 60.0f),
            y(300.0f, 690.0f);
        for (int i = 0; i < 158; ++i) {
            const float hh = h(rng);
            box(Rect2(x(rng), i % 2 ? GROUND_Y - hh : y(rng), w(rng), hh));
        }
        for (int i = 0; i < 8; ++i) {
            auto* a = root->add<Area2D>("Area" + std::to_string(i));
            a->set_collision_layer(32);
            a->set_collision_mask(PLAYER);
            a->set_position({float(i) * 800.0f + 140.0f, 800.0f});
            a->add_shape(RectShape({20, 2048}, {10, 1024}));
        }
        for (int i = 0; i < 64; ++i) {
            auto* m = root->add<Walker>("Walker" + std::to_string(i));
            m->set_collision_layer(i == 0 ? PLAYER : ENEMY);
            m->set_collision_mask(walker_mask);
            m->set_rect({44, 96}, {0, -48});
            m->set_position({50.0f + float(i) * 98.0f, 300.0f});
            m->velocity.x = i % 2 ? 180.0f : -220.0f;
            walkers.push_back(m);
        }
        // Settle: land everyone and get the broad phase built.
        for (int i = 0; i < 120; ++i) tree.step_tick();
    }
};

// The whole tick as the game runs it: the tree's tick pass (each walker's slide step) and the
// physics world's after-tick work.
void BM_PhysicsTick(benchmark::State& state) {
    Stage s(state.range(0) ? GROUND | ENEMY : GROUND);
    for (auto _ : state) s.tree.step_tick();
    state.SetLabel(state.range(0) ? "walkers collide with each other" : "walkers collide with statics");
}
BENCHMARK(BM_PhysicsTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The physics alone: 64 slide steps and the after-tick work, without the tree's pass.
void BM_SlideSteps(benchmark::State& state) {
    Stage s(GROUND);
    for (Walker* w : s.walkers) w->self_ticking = false;
    PhysicsWorld& world = s.tree.ext<PhysicsWorld>();
    for (auto _ : state) {
        for (Walker* w : s.walkers) w->step(SceneTree::TICK_SECONDS);
        world.on_stage(FrameStage::AFTER_TICK, SceneTree::TICK_SECONDS);
    }
}
BENCHMARK(BM_SlideSteps)->Unit(benchmark::kMicrosecond);

// A crowd that meets itself: a closed 3200 × 1800 arena, one jittered platform in each cell of a
// 14 × 14 grid, and 64 movers of 24 × 32 starting in distinct cells, walking at 220 px/s, turning at
// walls, falling at 1400 px/s² and jumping at 700 px/s from the floor every 30 + i % 30 ticks, all on
// one layer and mask so that every mover blocks every other.
class CrowdMover : public KinematicBody2D {
public:
    CrowdMover(std::string name, int index) : KinematicBody2D(std::move(name)), _jump_every(30 + index % 30) {}
    void on_tick(double dt) override {
        ++_ticks;
        if (is_on_wall()) _dir = -_dir;
        velocity.x = 220.0f * float(_dir);
        if (floor_contact() && _ticks % _jump_every == 0) velocity.y = -700.0f;
        velocity.y += float(1400.0 * dt);
        slide_move(dt);
        if (count_meetings)
            for (int i = 0; i < get_slide_collision_count(); ++i)
                meetings += dynamic_cast<KinematicBody2D*>(get_slide_collision(i).collider.get()) != nullptr;
    }
    static inline bool count_meetings = false;
    static inline int64_t meetings = 0;

private:
    int _jump_every;
    int _ticks = 0;
    int _dir = 1;
};

struct Crowd {
    SceneTree tree;

    Crowd() {
        auto* root = static_cast<Node2D*>(tree.set_current_scene(std::make_unique<Node2D>("Arena")));
        constexpr float W = 3200.0f, H = 1800.0f;
        constexpr int CELLS = 14;
        int statics = 0;
        auto box = [&](float cx, float cy, float hw, float hh) {
            auto* b = root->add<StaticBody2D>("Static" + std::to_string(statics++));
            b->set_position({cx, cy});
            b->add_shape(RectShape({2.0f * hw, 2.0f * hh}, {0.0f, 0.0f}));
        };
        box(W / 2, H + 16, W / 2 + 32, 16);   // floor
        box(W / 2, -16, W / 2 + 32, 16);      // ceiling
        box(-16, H / 2, 16, H / 2);           // walls
        box(W + 16, H / 2, 16, H / 2);
        std::mt19937 rng(21);
        std::uniform_real_distribution<float> hw(30.0f, 90.0f), hh(8.0f, 16.0f), jitter(-20.0f, 20.0f);
        const float cw = W / CELLS, ch = H / CELLS;
        for (int cy = 0; cy < CELLS; ++cy)
            for (int cx = 0; cx < CELLS; ++cx)
                box((float(cx) + 0.5f) * cw + jitter(rng), (float(cy) + 0.5f) * ch + jitter(rng), hw(rng), hh(rng));
        // Movers start high in distinct cells, clear of that cell's platform.
        for (int i = 0; i < 64; ++i) {
            const int cell = (i * 3) % (CELLS * CELLS);
            auto* m = root->add_owned(std::make_unique<CrowdMover>("Mover" + std::to_string(i), i));
            m->set_rect({24, 32}, {0, -16});
            m->set_position({(float(cell % CELLS) + 0.5f) * cw, float(cell / CELLS) * ch + 40.0f});
        }
        for (int i = 0; i < 60; ++i) tree.step_tick();  // land, meet, build the broad phases
    }
};

void BM_CrowdTick(benchmark::State& state) {
    Crowd c;
    // How often movers block each other, counted outside the timed ticks.
    CrowdMover::count_meetings = true;
    CrowdMover::meetings = 0;
    for (int i = 0; i < 600; ++i) c.tree.step_tick();
    CrowdMover::count_meetings = false;
    state.counters["meetings_per_tick"] = double(CrowdMover::meetings) / 600.0;
    for (auto _ : state) c.tree.step_tick();
    state.SetLabel("64 movers meeting each other among 200 statics");
}
BENCHMARK(BM_CrowdTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
