/*
 * Exercises the world's queries and bookkeeping on small scenes with hand-computed geometry. Casts
 * and rectangle queries run against static boxes, a mover and areas, first with chosen numbers and
 * then with random ones compared to a plain loop over the shapes. Other tests follow bodies in and
 * out of the tree, set body properties by name, and replay a scripted run. Tests that need a world
 * build their own PhysicsScene, so no body or registration carries over from one to the next.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <random>

#include "physics_scene.h"

namespace kel {
namespace {

using namespace kel::test;

// The hero's obstacle probe: 44 × 100 centred 46 px above the root.
Rect2 probe_at(Vector2 root) { return Rect2::from_center(root + Vector2(0, -46), {22, 50}); }

// One row of the cast table. The fraction is the share of the motion travelled before contact, and
// 1.0 stands for a cast that hits nothing.
struct CastCase {
    const char* what;
    Vector2 root;
    Vector2 motion;
    uint32_t mask;
    bool hit;
    double fraction;
    // Lets gtest print the readable name instead of the raw bytes of the struct.
    friend std::ostream& operator<<(std::ostream& o, const CastCase& c) { return o << c.what; }
};

class ShapeCast : public ::testing::TestWithParam<CastCase> {};

TEST_P(ShapeCast, SafeAndUnsafeFractions) {
    const CastCase& c = GetParam();
    PhysicsScene s;
    s.ground(0, 2000);
    // An obstacle box 40 × 40 standing on the ground line, left face at 600.
    StaticBody2D* log_body = s.box("Log", Rect2(600, GROUND_Y - 40, 40, 40), WORLD_OBSTACLE);
    // The probe reaches 4 px below its root, so at ground level it already overlaps the ground.
    // The cast must disregard that overlap for rows whose mask includes GROUND.
    const ShapeCastResult r = s.world().shape_cast(probe_at(c.root), c.motion, c.mask);
    EXPECT_EQ(r.hit, c.hit) << c.what;
    EXPECT_DOUBLE_EQ(r.safe_fraction, c.fraction) << c.what;
    // Contact time is expected to be exact, so both fractions carry the same value with no search
    // gap between them.
    EXPECT_DOUBLE_EQ(r.unsafe_fraction, c.fraction) << c.what;
    if (c.hit) {
        EXPECT_EQ(r.collider_id, log_body->object_id()) << c.what;
        EXPECT_EQ(r.collider.get(), log_body) << c.what;
    }
}

// The probe is 22 px wide on each side of the root. From x 568 its right edge is at 590, 10 px
// short of the face at 600, so a 20 px motion hits at 10 / 20 = 0.5. Falling from GROUND_Y - 60,
// its bottom is 16 px above the box top, giving 16 / 40 = 0.4. Contact reached exactly at the end
// of the motion is no hit, while pressing on from contact is a hit at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeCast,
    ::testing::Values(
        CastCase{"half way to the obstacle", {568, GROUND_Y}, {20, 0}, WORLD_OBSTACLE, true, 0.5},
        CastCase{"flush, pressing", {578, GROUND_Y}, {5, 0}, WORLD_OBSTACLE, true, 0.0},
        CastCase{"short of it", {500, GROUND_Y}, {20, 0}, WORLD_OBSTACLE, false, 1.0},
        CastCase{"ends exactly flush", {558, GROUND_Y}, {20, 0}, WORLD_OBSTACLE, false, 1.0},
        CastCase{"obstacle outside the mask", {568, GROUND_Y}, {20, 0}, GROUND, false, 1.0},
        CastCase{
            "probe bottom 4 px into the ground is ignored", {300, GROUND_Y}, {0, 30}, GROUND, false, 1.0},
        CastCase{
            "more than 4 px above passes over", {568, GROUND_Y - 44.5f}, {40, 0}, WORLD_OBSTACLE, false, 1.0},
        CastCase{"falling onto its top", {620, GROUND_Y - 60}, {0, 40}, WORLD_OBSTACLE, true, 0.4},
        CastCase{"started inside: ignored", {610, GROUND_Y}, {20, 0}, WORLD_OBSTACLE, false, 1.0},
        CastCase{"no motion", {578, GROUND_Y}, {0, 0}, WORLD_OBSTACLE, false, 1.0}));

TEST(ShapeCastQuery, ExcludedBodiesAndAreasAreNeverHit) {
    PhysicsScene s;
    Mover* h = s.hero({500, GROUND_Y});
    s.area("Zone", Rect2(540, 0, 100, 1000), 0xFFFFFFFFu, 0xFFFFFFFFu);
    StaticBody2D* wall = s.box("Wall", Rect2(600, 0, 16, 1000), ENEMY);
    const Rect2 r = h->shape_world_rect(0);
    // With the wall excluded, two candidates remain: the hero, whose own box is the cast rectangle
    // and is skipped as a starting overlap, and the zone across the path, which is an area.
    EXPECT_EQ(s.world().shape_cast(r, {100, 0}, 0xFFFFFFFFu, {wall->object_id()}).hit, false);
    const ShapeCastResult hit = s.world().shape_cast(r, {100, 0}, 0xFFFFFFFFu, {h->object_id()});
    EXPECT_TRUE(hit.hit);
    EXPECT_EQ(hit.collider_id, wall->object_id());
    // The normal points from the wall back towards the caster, against the motion.
    EXPECT_EQ(hit.normal, Vector2(-1, 0));
}

TEST(IntersectRect, BodiesOverlappingWithPositiveAreaInRegistrationOrder) {
    PhysicsScene s;
    StaticBody2D* a = s.box("A", Rect2(0, 0, 100, 100), GROUND);
    Mover* h = s.hero({150, 150});  // body 128..172 × 54..150
    StaticBody2D* b = s.box("B", Rect2(100, 0, 100, 50), ENEMY);
    s.box("Touching", Rect2(200, 0, 50, 50), GROUND);
    s.area("Zone", Rect2(0, 0, 300, 300), 0xFFFFFFFFu, 0xFFFFFFFFu);
    const Rect2 q(50, 20, 150, 100);  // x 50..200: touches "Touching" at x 200 only
    // Vector equality checks order as well as content: the hero was added between the two boxes
    // and must be listed there.
    EXPECT_EQ(s.world().intersect_rect(q, 0xFFFFFFFFu), (std::vector<PhysicsBody2D*>{a, h, b}));
    // B sits on ENEMY alone, so this mask drops it.
    EXPECT_EQ(s.world().intersect_rect(q, GROUND | PLAYER), (std::vector<PhysicsBody2D*>{a, h}));
    EXPECT_EQ(s.world().intersect_rect(q, 0xFFFFFFFFu, {h->object_id()}),
              (std::vector<PhysicsBody2D*>{a, b}));
}

TEST(Registration, BodiesLeaveTheWorldWithTheTree) {
    PhysicsScene s;
    StaticBody2D* wall = s.box("Wall", Rect2(600, 0, 16, 2048));
    Mover* h = s.hero({500, GROUND_Y});
    EXPECT_EQ(s.world().body_count(), 2u);
    EXPECT_TRUE(s.world().is_registered(wall));
    // The returned owner keeps the wall alive, which shows that leaving the tree, not destruction,
    // ends the registration.
    auto held = s.stage->remove_child(wall);
    EXPECT_FALSE(s.world().is_registered(wall));
    // This unobstructed move also carries the hero on: its root goes from 500 to 600 and its right
    // edge from 522 to 622. The next wall, at 700, is within reach of a 100 px move only because
    // of that.
    EXPECT_FALSE(h->collide_move({100, 0}).has_value());
    held.reset();
    wall = s.box("Wall2", Rect2(700, 0, 16, 2048));
    wall->free_later();
    EXPECT_TRUE(h->collide_move({100, 0}).has_value());  // freed only at the end of the frame
    s.ticks(1);
    // Only the hero is left once the frame has carried out the deferred free.
    EXPECT_EQ(s.world().body_count(), 1u);
    EXPECT_FALSE(h->collide_move({100, 0}).has_value());
}

TEST(SceneProps, LayersMasksAndTheFirstShapeAreConfigurable) {
    StaticBody2D b;
    // The full 32-bit mask does not fit a signed 32-bit integer, so layers travel as int64 and are
    // range-checked: -1 and 1 << 32 below fall just outside.
    EXPECT_TRUE(b.set_prop("collision_layer", Value(int64_t(0xFFFFFFFFu))));
    EXPECT_EQ(b.collision_layer(), 0xFFFFFFFFu);
    // 22 is 2 + 4 + 16, the same bits as PLAYER_MASK.
    EXPECT_TRUE(b.set_prop("collision_mask", Value(22)));
    EXPECT_EQ(b.collision_mask(), 22u);
    EXPECT_FALSE(b.set_prop("collision_mask", Value(true)));  // a bool is never a number
    EXPECT_FALSE(b.set_prop("collision_layer", Value(-1)));
    EXPECT_FALSE(b.set_prop("collision_layer", Value(int64_t(1) << 32)));
    EXPECT_FALSE(b.set_prop("collision_layer", Value(2.0)));
    EXPECT_TRUE(b.set_prop("shape_size", Value(Vector2(44, 96))));
    EXPECT_TRUE(b.set_prop("shape_offset", Value(Vector2(0, -48))));
    EXPECT_FALSE(b.set_prop("shape_size", Value(Vector2(-1, 5))));
    // Size and offset were set separately yet must address one shape, and the rejected negative
    // size must not have altered it.
    ASSERT_EQ(b.shape_count(), 1u);
    EXPECT_EQ(b.shape(0).size, Vector2(44, 96));
    EXPECT_EQ(b.shape(0).offset, Vector2(0, -48));
    // Still the earlier value: a refused assignment leaves the property as it was.
    EXPECT_EQ(b.collision_mask(), 22u);
    KinematicBody2D k;
    EXPECT_TRUE(k.set_prop("floor_snap", Value(false)));
    EXPECT_FALSE(k.floor_snap());
    EXPECT_TRUE(k.set_prop("position", Value(Vector2(3, 4))));  // Node2D's own props still work
}

// The broad phase must answer exactly what a check of every shape answers: random rectangles,
// wide and tall ones among them, and casts starting inside, outside and beyond the grid.
TEST(BroadPhase, AgreesWithCheckingEveryShape) {
    PhysicsScene s;
    // A fixed seed repeats the same sequence on each run, so a reported query number can be
    // reproduced.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> pos(-500.0f, 3000.0f), size(2.0f, 120.0f), motion(-300.0f, 300.0f);
    std::vector<StaticBody2D*> bodies;
    for (int i = 0; i < 250; ++i) {
        Rect2 r(pos(rng), pos(rng) * 0.3f, size(rng), size(rng));
        if (i % 25 == 0) r.size.x = 2500.0f;  // ground-like spans
        if (i % 25 == 1) r.size.y = 2048.0f;  // walls
        bodies.push_back(s.box("B" + std::to_string(i), r, i % 3 == 0 ? ENEMY : GROUND));
    }
    for (int q = 0; q < 400; ++q) {
        // Query x runs from -900 to 3300 while box origins stay within -500 to 3000, so some
        // queries start outside the populated area.
        const Rect2 rect(pos(rng) * 1.2f - 300.0f, pos(rng) * 0.4f - 200.0f, size(rng), size(rng));
        const Vector2 m(motion(rng), motion(rng));
        const uint32_t mask = q % 2 ? GROUND : GROUND | ENEMY;
        const ShapeCastResult got = s.world().shape_cast(rect, m, mask);

        // Every shape by hand, in registration order (earliest time; ties to the first body).
        const WorldBox a = WorldBox::of_rect(rect);
        // Any contact within the motion has a time of at most 1, so 2.0 loses to the first one
        // found. An id of 0 marks that nothing was hit.
        double best = 2.0;
        ObjectId best_id = 0;
        for (StaticBody2D* b : bodies) {
            if (!(b->collision_layer() & mask)) continue;
            const WorldBox sb = WorldBox::of_rect(b->shape_world_rect(0));
            // A shape the rectangle already sits deeply inside cannot block the cast, as in the
            // started-inside row of the table above.
            if (a.overlaps_deeply(sb)) continue;
            const auto h = sweep_box(a, m.x, m.y, sb);
            // The strict comparison keeps the earlier registered body when two contact times are
            // equal.
            if (h && h->time < best) {
                best = h->time;
                best_id = b->object_id();
            }
        }
        ASSERT_EQ(got.hit, best_id != 0) << "query " << q;
        if (got.hit) {
            ASSERT_EQ(got.collider_id, best_id) << "query " << q;
            ASSERT_DOUBLE_EQ(got.safe_fraction, best) << "query " << q;
        }
        std::vector<PhysicsBody2D*> want;
        for (StaticBody2D* b : bodies)
            if ((b->collision_layer() & mask) && WorldBox::of_rect(b->shape_world_rect(0)).overlaps(a))
                want.push_back(b);
        // Compares the order too, so the grid may not return bodies in cell order.
        ASSERT_EQ(s.world().intersect_rect(rect, mask), want) << "query " << q;
    }
}

TEST(Determinism, AScriptedRunEndsInTheSameState) {
    // Each call builds a new scene and restarts the tick counter, so the two runs share nothing
    // that could make them differ or agree by accident.
    auto run = [] {
        PhysicsScene s;
        s.ground(0, 900);
        s.ground(964, 3000);
        s.box("Wall", Rect2(1400, 0, 16, 2048));
        s.box("Enemy", Rect2(700, GROUND_Y - 80, 40, 80), ENEMY);
        Mover* h = s.hero({200, GROUND_Y});
        int t = 0;
        h->tick = [&t](Mover& m, double dt) {
            ++t;
            // Integer division flips the direction every 50 ticks: ticks 1 to 49 go right, 50 to
            // 99 left, and so on. The run can thus meet the 64 px gap, the enemy and the wall.
            m.velocity.x = (t / 50) % 2 ? -180.0f : 260.0f;
            // The jump needs floor contact, so one wrong contact flag changes the rest of the path
            // and shows up in the final state.
            if (t % 37 == 0 && m.floor_contact()) m.velocity.y = -560.0f;
            fall_and_slide(m, dt);
        };
        s.ticks(600);
        return std::make_tuple(h->position().x, h->position().y, h->velocity.x, h->velocity.y,
                               h->floor_contact());
    };
    // Exact float equality is intended; a tolerance would hide small drift between runs.
    EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace kel
