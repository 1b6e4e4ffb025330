// The movers' broad phase must find exactly what checking every mover finds, however the movers
// got where they are: moved by hand, by a collide step, through a moved ancestor, reshaped,
// emptied of shapes, grown wider than the sorted list takes, or taken out and put back.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/physics/mover_index.h"
#include "physics_scene.h"

namespace kel {
namespace {

using test::Mover;
using test::PhysicsScene;

// Every mover of `movers` in the tree with an enabled shape overlapping `r` with positive area.
std::vector<PhysicsBody2D*> by_checking_every_mover(const std::vector<Mover*>& movers, const Rect2& r) {
    std::vector<PhysicsBody2D*> out;
    const WorldBox q = WorldBox::of_rect(r);
    for (Mover* m : movers) {
        if (!m->in_tree()) continue;
        for (size_t i = 0; i < m->shape_count(); ++i)
            if (!m->is_shape_disabled(i) && WorldBox::of_rect(m->shape_world_rect(i)).overlaps(q)) {
                out.push_back(m);
                break;
            }
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(MoverBroadPhase, FindsWhatCheckingEveryMoverFinds) {
    PhysicsScene s;
    auto* carrier = s.stage->add<Node2D>("Carrier");  // moved as a whole now and then
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> x(0.0f, 2400.0f), y(0.0f, 1200.0f), size(4.0f, 120.0f),
        step(-40.0f, 40.0f);
    std::vector<Mover*> movers;
    std::vector<std::unique_ptr<Node>> kept(40);
    for (int i = 0; i < 40; ++i) {
        Node2D* parent = i % 3 == 0 ? carrier : s.stage;
        auto* m = parent->add<Mover>("M" + std::to_string(i));
        m->set_collision_mask(0);  // nothing blocks the collide steps: they go the whole way
        m->set_rect({size(rng), size(rng)}, {0, 0});
        if (i == 7) m->add_shape(RectShape({10, 10}, {180, 0}));  // two shapes far apart
        // Two wider than the sorted list takes: when one leaves the wide list the other fills its place.
        if (i == 8 || i == 9) m->set_rect({700, 20}, {0, 0});
        m->set_position({x(rng), y(rng)});
        movers.push_back(m);
    }
    const int kinds = 8;
    for (int round = 0; round < 300; ++round) {
        const size_t i = size_t(rng() % movers.size());
        Mover* m = movers[i];
        switch (rng() % kinds) {
            case 0: m->set_position({x(rng), y(rng)}); break;
            case 1:
                if (m->in_tree()) m->collide_move({step(rng), step(rng)});
                break;
            case 2: m->set_global_position({x(rng), y(rng)}); break;
            case 3: m->set_rect({size(rng) * (rng() % 5 == 0 ? 8.0f : 1.0f), size(rng)}, {step(rng), 0}); break;
            case 4: m->clear_shapes(); break;
            case 5:
                carrier->set_position(carrier->position() + Vector2(step(rng) * 4.0f, step(rng)));
                s.world().sync_transforms();
                break;
            case 6:
                if (m->in_tree()) {
                    kept[i] = m->parent()->remove_child(m);
                } else {
                    s.stage->add_child(std::move(kept[i]));
                }
                break;
            case 7:
                if (m->shape_count() > 0) m->set_shape_disabled(0, !m->is_shape_disabled(0));
                break;
        }
        for (int q = 0; q < 20; ++q) {
            const Rect2 r(x(rng) - 100.0f, y(rng) - 100.0f, size(rng) * 3.0f, size(rng) * 3.0f);
            std::vector<PhysicsBody2D*> found = s.world().intersect_rect(r, ~0u);
            std::sort(found.begin(), found.end());
            ASSERT_EQ(found, by_checking_every_mover(movers, r)) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace kel
