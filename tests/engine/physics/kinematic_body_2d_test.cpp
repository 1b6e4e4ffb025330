/*
 * Tests how a body moves through a scene of boxes: slide_move spends velocity * dt and slides
 * along what it meets, while collide_move takes one motion and stops at the first contact. The
 * longer runs give the hero a tick callback that sets its velocity and moves it, run the scene for
 * some ticks, then compare positions, often exactly, because a body has to rest flush on a face.
 * Later groups cover boxes overlapped at the start of a move, layers and masks, refused input, and
 * disabling that waits for the tick to end. y grows downward, the hero's root is at its feet, and
 * a tick lasts 1/60 s.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "engine/core/contract.h"
#include "physics_scene.h"

namespace kel {
namespace {

using namespace kel::test;

// --- the slide step ---

TEST(SlideStep, LandsAndStaysGroundedForThreeHundredTicks) {
    // With gravity every tick (the hero in the air and on the ground) and with vy held at 0 (a hero
    // at rest): both must stay on the floor, at exactly the ground line, tick after tick.
    for (bool gravity : {true, false}) {
        PhysicsScene s;
        s.ground(0, 2000);
        Mover* h = s.hero({500, 600});
        h->tick = [&](Mover& m, double dt) {
            if (gravity || !m.floor_contact())
                fall_and_slide(m, dt);
            else {
                // With vy at 0 the motion never presses into the ground, so contact in this branch
                // depends on the floor snap inside slide_move.
                m.velocity.y = 0;
                m.slide_move(dt);
            }
        };
        int ticks_to_land = 0;
        // The cap of 120 ticks turns a hero that never lands into a failed assertion below instead
        // of an endless loop.
        while (!h->floor_contact() && ticks_to_land < 120) {
            s.ticks(1);
            ++ticks_to_land;
        }
        ASSERT_TRUE(h->floor_contact()) << "gravity " << gravity;
        EXPECT_EQ(h->position().y, GROUND_Y);
        for (int i = 0; i < 300; ++i) {
            s.ticks(1);
            ASSERT_TRUE(h->floor_contact()) << "gravity " << gravity << " tick " << i;
            // Compared exactly on each tick: even a tiny error per tick would add up over a long
            // rest.
            ASSERT_EQ(h->position(), Vector2(500, GROUND_Y)) << "tick " << i;
            ASSERT_EQ(h->velocity.y, 0.0f);
        }
    }
}

struct WallCase {
    const char* what;
    Rect2 wall;
    float start_x;
    float vx;
    // The wall face plus or minus the hero's half width of 22: 176 + 22 = 198 on the left, 1500 -
    // 22 = 1478 on the right.
    float expected_root_x;
    Vector2 normal;
    friend std::ostream& operator<<(std::ostream& o, const WallCase& c) { return o << c.what; }
};

class WallStop : public ::testing::TestWithParam<WallCase> {};

TEST_P(WallStop, StopsFlushWithVelocityIntoTheWallRemoved) {
    const WallCase& c = GetParam();
    PhysicsScene s;
    s.ground(0, 2000);
    s.box("Wall", c.wall);
    Mover* h = s.hero({c.start_x, GROUND_Y});
    h->tick = [&](Mover& m, double dt) {
        // Set anew each tick because the wall contact zeroes it. The velocity.x of 0 checked at
        // the end therefore comes from the last tick's slide, not from an earlier stop.
        m.velocity.x = c.vx;
        fall_and_slide(m, dt);
    };
    bool saw_wall = false;
    for (int i = 0; i < 90; ++i) {
        s.ticks(1);
        // Looks at the contacts after every tick, since one slide can report several (floor and
        // wall) and their order is not what this test is about.
        for (int k = 0; k < h->get_slide_collision_count(); ++k)
            if (h->get_slide_collision(k).normal == c.normal) saw_wall = true;
    }
    EXPECT_EQ(h->position().x, c.expected_root_x) << c.what;  // exactly, not 197.99
    EXPECT_EQ(h->velocity.x, 0.0f) << c.what;
    EXPECT_TRUE(h->is_on_wall()) << c.what;
    EXPECT_TRUE(h->floor_contact()) << c.what;  // pressed into a wall corner, still grounded
    EXPECT_EQ(h->position().y, GROUND_Y) << c.what;
    EXPECT_TRUE(saw_wall) << c.what;
}

// At 5000 px/s a tick covers about 83 px, far more than the 16 px wall, so testing only the end
// position could jump right over it. The fractional face is summed in double and rounded to float
// once, because the test compares with ==.
INSTANTIATE_TEST_SUITE_P(
    Faces, WallStop,
    ::testing::Values(
        WallCase{"left wall, face at 176", Rect2(160, -1344, 16, 2048), 250, -256, 198.0f, {1, 0}},
        WallCase{"right wall, face at 1500", Rect2(1500, -1344, 16, 2048), 1400, 256, 1478.0f, {-1, 0}},
        WallCase{"fast run, face at 176", Rect2(160, -1344, 16, 2048), 400, -5000, 198.0f, {1, 0}},
        WallCase{"fractional face",
                 Rect2(160.0f, -1344, 16.3f, 2048),
                 250,
                 -256,
                 float(160.0 + double(16.3f) + 22.0),
                 {1, 0}}));

TEST(SlideStep, SlidesAlongTheFloorAtFullSpeed) {
    PhysicsScene s;
    s.ground(0, 2000);
    Mover* h = s.hero({100, GROUND_Y});
    h->tick = [](Mover& m, double dt) {
        m.velocity.x = 240;
        fall_and_slide(m, dt);
    };
    // One tick runs before x0 is taken, so the distance measured covers exactly 60 ticks, one
    // second at 240 px/s.
    s.ticks(1);
    const float x0 = h->position().x;
    s.ticks(60);
    EXPECT_NEAR(h->position().x - x0, 240.0f, 0.01f);
    EXPECT_EQ(h->position().y, GROUND_Y);
    EXPECT_TRUE(h->floor_contact());
    EXPECT_FALSE(h->is_on_wall());
    EXPECT_EQ(h->velocity.x, 240.0f);
}

// Ground made of abutting spans: with gravity pulling every tick the motion is diagonal, and a
// span's side face must never stop a body walking over the seam.
TEST(SlideStep, CrossesTheSeamsOfAbuttingGroundSpansWithoutSnagging) {
    // Both directions, slow and fast. The hero starts at 3200 = 20 * 160, straddling a seam, and
    // even at -900 it ends near x 1385, still over the 0..6400 of ground.
    for (const float speed : {256.0f, -256.0f, 37.5f, -900.0f}) {
        PhysicsScene s;
        for (int i = 0; i < 40; ++i)
            s.ground(float(i) * 160.0f, float(i + 1) * 160.0f, GROUND_Y, "Span" + std::to_string(i));
        Mover* h = s.hero({3200, GROUND_Y});
        h->tick = [speed](Mover& m, double dt) {
            m.velocity.x = speed;
            fall_and_slide(m, dt);
        };
        s.ticks(1);
        for (int t = 0; t < 120; ++t) {
            s.ticks(1);
            ASSERT_FALSE(h->is_on_wall()) << "speed " << speed << " at x " << h->position().x;
            ASSERT_TRUE(h->floor_contact()) << "speed " << speed << " at x " << h->position().x;
            ASSERT_EQ(h->position().y, GROUND_Y);
        }
        // 121 ticks in all: the one before the loop and the 120 inside it. The tolerance allows
        // for float rounding summed over the run.
        EXPECT_NEAR(h->position().x, 3200.0f + speed * 121.0f / 60.0f, 0.05f) << "speed " << speed;
    }
}

TEST(SlideStep, JumpUnderACeilingStopsAtItsFaceAndFallsBack) {
    PhysicsScene s;
    s.ground(0, 2000);
    // Ceiling bottom 20 px above the standing hero's head.
    const float ceiling_bottom = GROUND_Y - 96.0f - 20.0f;
    s.box("Ceiling", Rect2(0, ceiling_bottom - 16, 2000, 16));
    Mover* h = s.hero({300, GROUND_Y});
    bool jumped = false;
    bool hit_ceiling = false;
    // The highest point is the smallest y, so it starts at the ground and is lowered with min.
    float apex_y = GROUND_Y;
    h->tick = [&](Mover& m, double dt) {
        // Jumps once, and only after a tick has reported floor contact; without the flag the hero
        // would jump again on landing and might not be on the ground at the end.
        if (!jumped && m.floor_contact()) {
            m.velocity.y = -560;
            jumped = true;
        }
        fall_and_slide(m, dt);
        if (m.is_on_ceiling()) {
            hit_ceiling = true;
            EXPECT_EQ(m.velocity.y, 0.0f);  // the upward velocity went into the ceiling
        }
        apex_y = std::min(apex_y, m.position().y);
    };
    s.ticks(90);
    EXPECT_TRUE(hit_ceiling);
    // The root is 96 px below the head, so the apex is GROUND_Y - 20: the hero rises by just the
    // clearance.
    EXPECT_EQ(apex_y, ceiling_bottom + 96.0f);  // head flush with the ceiling face
    EXPECT_TRUE(h->floor_contact());
    EXPECT_EQ(h->position().y, GROUND_Y);
}

TEST(SlideStep, WalkingOffAnEightPixelLedgeFalls) {
    PhysicsScene s;
    s.ground(0, 300, GROUND_Y, "Upper");
    s.ground(300, 2000, GROUND_Y + 8, "Lower");
    Mover* h = s.hero({250, GROUND_Y});
    h->tick = [](Mover& m, double dt) {
        m.velocity.x = 120;
        fall_and_slide(m, dt);
    };
    // Contact is established first, so that the loop below catches a real change from grounded to
    // airborne and not a hero that had yet to touch the floor.
    s.ticks(2);
    ASSERT_TRUE(h->floor_contact());
    bool left_floor = false;
    // At 2 px per tick the left edge needs 36 ticks to go from 228 to the ledge at 300, well
    // inside the limit of 120. The 8 px drop is beyond the 1 px reach of the floor snap, so the
    // body has to fall.
    for (int i = 0; i < 120 && !left_floor; ++i) {
        s.ticks(1);
        if (!h->floor_contact()) {
            left_floor = true;
            // The body's left edge has passed the ledge: no horizontal overlap remains.
            EXPECT_GT(h->position().x - HERO_HALF_WIDTH, 300.0f);
            EXPECT_GT(h->position().y, GROUND_Y);
        }
    }
    ASSERT_TRUE(left_floor);
    s.ticks(30);
    EXPECT_TRUE(h->floor_contact());
    EXPECT_EQ(h->position().y, GROUND_Y + 8);
}

TEST(SlideStep, FloorSnapHoldsARestingBodyAndNeverBridgesAGap) {
    struct Case {
        const char* what;
        bool snap;
        float ground_from;  // the ground starts here; the hero stands at x 500
        bool grounded_after;
    };
    const Case cases[] = {
        {"snap on, ground under", true, 0, true},
        {"snap off, ground under", false, 0, false},
        {"snap on, ground gone", true, 600, false},
    };
    for (const Case& c : cases) {
        PhysicsScene s;
        StaticBody2D* g = s.ground(0, 2000);
        Mover* h = s.hero({500, GROUND_Y});
        h->set_floor_snap(c.snap);
        h->tick = [](Mover& m, double dt) { m.slide_move(dt); };  // no gravity: vy stays 0
        // Asked for directly, the snap works even in the case that has just switched the automatic
        // one off. It must come before the ground moves, so that each case starts grounded and
        // shows whether slide_move keeps the contact.
        ASSERT_TRUE(h->snap_to_floor());
        // Moving the ground to x 600 leaves the hero, whose right edge is at 522, with nothing
        // below. A value of 0 leaves the ground where it was.
        g->set_position({c.ground_from, GROUND_Y});
        s.ticks(3);
        EXPECT_EQ(h->floor_contact(), c.grounded_after) << c.what;
    }
}

TEST(SlideStep, MovingUpNeverSnapsDown) {
    PhysicsScene s;
    s.ground(0, 2000);
    Mover* h = s.hero({500, GROUND_Y});
    ASSERT_TRUE(h->snap_to_floor());
    // A snap that ignored the direction of motion would pull the hero back down and cancel the
    // start of any slow rise.
    h->velocity = {0, -0.5f};  // rises 1/120 px: well within snap reach
    h->slide_move(1.0 / 60.0);
    EXPECT_FALSE(h->floor_contact());
    EXPECT_LT(h->position().y, GROUND_Y);
}

TEST(SlideStep, SnapToFloorOnDemandReachesOnePixel) {
    struct Case {
        float gap;
        bool snaps;
    };
    // The reach includes 1.0 itself. At 1.5 the snap fails and must leave both the position and
    // the contact state as they were.
    for (const Case c : {Case{0.0f, true}, Case{0.6f, true}, Case{1.0f, true}, Case{1.5f, false}}) {
        PhysicsScene s;
        s.ground(0, 2000);
        Mover* h = s.hero({500, GROUND_Y - c.gap});
        EXPECT_EQ(h->snap_to_floor(), c.snaps) << c.gap;
        EXPECT_EQ(h->floor_contact(), c.snaps) << c.gap;
        EXPECT_EQ(h->position().y, c.snaps ? GROUND_Y : GROUND_Y - c.gap) << c.gap;
    }
}

TEST(SlideStep, CornerPressReportsEveryContactAndKeepsTheRestOfTheMotion) {
    PhysicsScene s;
    s.ground(0, 2000);
    s.box("Wall", Rect2(600, 0, 16, 2048));
    Mover* h = s.hero({574, GROUND_Y - 10});
    h->velocity = {600, 1200};  // 10 px right and 20 px down in the step: the wall at 0.4, then the floor
    h->slide_move(1.0 / 60.0);
    ASSERT_EQ(h->get_slide_collision_count(), 2);
    // Contacts are listed in the order met. The right edge at 596 reaches the wall after 4 of 10
    // px, when 8 of the 20 px down are done; the wall removes only the x part, and the remaining
    // downward motion meets the floor 2 px lower.
    EXPECT_EQ(h->get_slide_collision(0).normal, Vector2(-1, 0));
    EXPECT_EQ(h->get_slide_collision(1).normal, Vector2(0, -1));
    EXPECT_EQ(h->position(), Vector2(578, GROUND_Y));
    EXPECT_EQ(h->velocity, Vector2(0, 0));
    EXPECT_TRUE(h->floor_contact());
    EXPECT_TRUE(h->is_on_wall());
}

// --- initial overlaps ---

TEST(InitialOverlap, ABodyInsideAnEnemyWalksOutAndIsStoppedOnTheWayBack) {
    PhysicsScene s;
    s.ground(0, 2000);
    StaticBody2D* enemy = s.box("Enemy", Rect2(480, GROUND_Y - 80, 40, 80), ENEMY);
    // The hero spans 478 to 522 and so covers the enemy's 480 to 520 completely. Shapes overlapped
    // when a move starts do not block that move; otherwise the hero could never leave.
    Mover* h = s.hero({500, GROUND_Y});  // deep inside the enemy box
    ASSERT_TRUE(h->snap_to_floor());
    h->tick = [](Mover& m, double dt) {
        m.velocity.x = 300;
        fall_and_slide(m, dt);
    };
    // 5 px per tick for 20 ticks takes the root from 500 to about 600, past the 542 at which the
    // boxes part.
    s.ticks(20);
    EXPECT_GT(h->position().x, 520.0f + HERO_HALF_WIDTH);  // walked clean out
    EXPECT_TRUE(h->floor_contact());
    h->tick = [](Mover& m, double dt) {
        m.velocity.x = -300;
        fall_and_slide(m, dt);
    };
    // About 12 ticks bring the hero back to 542. The rest keep it pressed against the enemy, so
    // the last slide still reports that contact.
    s.ticks(30);
    EXPECT_EQ(h->position().x, 520.0f + HERO_HALF_WIDTH);  // now it blocks, flush
    ASSERT_GT(h->get_slide_collision_count(), 0);
    bool met_enemy = false;
    for (int k = 0; k < h->get_slide_collision_count(); ++k)
        met_enemy |= h->get_slide_collision(k).collider_id == enemy->object_id();
    EXPECT_TRUE(met_enemy);
}

TEST(InitialOverlap, TheGroundUnderABodyInsideAnotherStillHoldsIt) {
    // Ignoring the enemy the hero starts inside must not ignore the floor it stands on.
    PhysicsScene s;
    s.ground(0, 2000);
    s.box("Enemy", Rect2(480, GROUND_Y - 80, 40, 80), ENEMY);
    Mover* h = s.hero({500, GROUND_Y});
    // Asks for 5 px downward from a standing start, so only the floor can keep y at GROUND_Y.
    h->velocity = {0, 300};
    h->slide_move(1.0 / 60.0);
    EXPECT_TRUE(h->floor_contact());
    EXPECT_EQ(h->position().y, GROUND_Y);
}

TEST(InitialOverlap, OnlyTheShapesAlreadyOverlappedAreIgnoredNotTheirWholeBody) {
    // One obstacle body of two shapes: the hero starts inside the first; the second still blocks.
    PhysicsScene s;
    auto* obstacle = s.stage->add<StaticBody2D>("Obstacle");
    obstacle->set_collision_layer(GROUND);
    // A shape's offset is its center: this one spans x 480 to 520, around the hero's root, and the
    // next spans 600 to 616.
    obstacle->add_shape(RectShape({40, 40}, {500, GROUND_Y - 20}, "Inside"));
    obstacle->add_shape(RectShape({16, 200}, {608, GROUND_Y - 100}, "Ahead"));
    Mover* h = s.hero({500, GROUND_Y});
    const auto c = h->collide_move({200, 0});
    ASSERT_TRUE(c.has_value());
    // The index follows the order of the add_shape calls, so 1 is "Ahead". Ignoring the whole body
    // would have let the hero go on to x 700.
    EXPECT_EQ(c->collider_shape, 1);
    EXPECT_EQ(h->position().x, 600.0f - HERO_HALF_WIDTH);
}

// --- the single collide step ---

struct CollideCase {
    const char* what;
    Vector2 start;
    Vector2 motion;
    bool hit;
    // travel is the part of the motion done, remainder the part left over, and together they make
    // up motion. Cases without a hit leave these fields empty, and the test returns before reading
    // them.
    Vector2 travel;
    Vector2 remainder;
    Vector2 normal;
    friend std::ostream& operator<<(std::ostream& o, const CollideCase& c) { return o << c.what; }
};

class CollideStep : public ::testing::TestWithParam<CollideCase> {};

TEST_P(CollideStep, TravelRemainderNormalAndPosition) {
    const CollideCase& c = GetParam();
    PhysicsScene s;
    s.ground(0, 2000);
    StaticBody2D* wall = s.box("Wall", Rect2(600, 0, 16, 2048));
    Mover* h = s.hero(c.start);
    // Unrelated to any motion in the table: collide_move works from its argument alone and must
    // neither read nor change the velocity.
    h->velocity = {123, 45};
    const auto r = h->collide_move(c.motion);
    EXPECT_EQ(h->velocity, Vector2(123, 45)) << c.what;  // untouched
    ASSERT_EQ(r.has_value(), c.hit) << c.what;
    if (!c.hit) {
        EXPECT_EQ(h->position(), c.start + c.motion) << c.what;
        return;
    }
    EXPECT_EQ(r->travel, c.travel) << c.what;
    EXPECT_EQ(r->remainder, c.remainder) << c.what;
    EXPECT_EQ(r->normal, c.normal) << c.what;
    EXPECT_EQ(r->position, h->position()) << c.what;
    EXPECT_EQ(h->position(), c.start + c.travel) << c.what;
    // In this scene a normal with an x part can only come from the wall, so the collider's
    // identity is checked just for those cases.
    if (c.normal.x != 0) {
        EXPECT_EQ(r->collider_id, wall->object_id()) << c.what;
        EXPECT_EQ(r->get_collider(), wall) << c.what;
    }
}

// In the diagonal case the right edge goes from 592 to 600, half of the 16 px, so y stops halfway
// too and nothing slides. In the 0.005 cases travel points back out of the face, about -0.005, and
// the remainder grows to match. Their expected values repeat the float arithmetic because the
// comparison is exact.
INSTANTIATE_TEST_SUITE_P(
    Cases, CollideStep,
    ::testing::Values(
        CollideCase{"into the wall", {574, GROUND_Y}, {10, 0}, true, {4, 0}, {6, 0}, {-1, 0}},
        CollideCase{"already flush", {578, GROUND_Y}, {10, 0}, true, {0, 0}, {10, 0}, {-1, 0}},
        CollideCase{"down onto the ground", {300, GROUND_Y - 5}, {0, 12}, true, {0, 5}, {0, 7}, {0, -1}},
        CollideCase{"along the ground", {300, GROUND_Y}, {-16, 0}, false, {}, {}, {}},
        // Touching-deep starts are put back on the face, not left where float error put them.
        CollideCase{"0.005 into the ground, pressing",
                    {300, GROUND_Y + 0.005f},
                    {0, 5},
                    true,
                    {0, GROUND_Y - (GROUND_Y + 0.005f)},
                    {0, 5.0f - (GROUND_Y - (GROUND_Y + 0.005f))},
                    {0, -1}},
        CollideCase{"0.005 into the wall, pressing",
                    {578.005f, GROUND_Y},
                    {10, 0},
                    true,
                    {578.0f - 578.005f, 0},
                    {10.0f - (578.0f - 578.005f), 0},
                    {-1, 0}},
        CollideCase{"away from the wall", {578, GROUND_Y}, {-10, 0}, false, {}, {}, {}},
        CollideCase{"diagonal into the wall", {570, GROUND_Y - 20}, {16, 8}, true, {8, 4}, {8, 4}, {-1, 0}}));

TEST(CollideStep, MaskDecidesWhoStopsWhom) {
    // The hero (mask 22) stops at an enemy (layer 4); an enemy (mask 16) passes through the hero
    // (layer 1); layer 0 is met by nothing; a layer change takes effect at once.
    struct Case {
        const char* what;
        // A hit needs a bit shared by the mover's mask and the other body's layer: 22 & 4 is 4, so
        // the hero stops, while 16 & 1 is 0, so the enemy passes.
        uint32_t mover_mask;
        uint32_t other_layer;
        bool blocked;
    };
    const Case cases[] = {
        {"hero at enemy", PLAYER_MASK, ENEMY, true},
        {"enemy at hero", ARENA_PLANE, PLAYER, false},
        {"hero at obstacle", PLAYER_MASK, WORLD_OBSTACLE, false},
        {"hero at arena plane", PLAYER_MASK, ARENA_PLANE, true},
        {"layer 0", 0xFFFFFFFFu, 0, false},
    };
    for (const Case& c : cases) {
        PhysicsScene s;
        // Another mover rather than a static body, with a mask of 0, so that a stop can only come
        // from its layer.
        auto* other = s.stage->add<Mover>("Other");
        other->set_collision_layer(c.other_layer);
        other->set_collision_mask(0);
        other->set_rect({40, 80}, {0, -40});
        other->set_position({600, GROUND_Y});
        Mover* h = s.hero({500, GROUND_Y});
        h->set_collision_mask(c.mover_mask);
        const auto r = h->collide_move({100, 0});
        EXPECT_EQ(r.has_value(), c.blocked) << c.what;
        // Half of the other's 40 px width and the hero's 22 put the stop at 558; unblocked, the
        // hero goes the full 100 px.
        EXPECT_EQ(h->position().x, c.blocked ? 600.0f - 20.0f - HERO_HALF_WIDTH : 600.0f) << c.what;
    }
}

TEST(CollideStep, LayerAndMaskChangesTakeEffectAtOnce) {
    PhysicsScene s;
    StaticBody2D* plane = s.box("ArenaPlane", Rect2(600, 0, 16, 2048), 0);
    Mover* h = s.hero({500, GROUND_Y});
    EXPECT_FALSE(h->collide_move({50, 0}).has_value());  // plane cleared: layer 0
    // The unblocked move left the hero at 550, so it is put back before the plane gets its layer.
    // No tick runs anywhere in this test: each change must count in the very next move.
    h->set_position({500, GROUND_Y});
    plane->set_collision_layer(ARENA_PLANE);
    EXPECT_TRUE(h->collide_move({100, 0}).has_value());
    EXPECT_EQ(h->position().x, 578.0f);
    h->set_collision_mask(GROUND);
    EXPECT_FALSE(h->collide_move({10, 0}).has_value());
    h->set_collision_mask(PLAYER_MASK);
    // The last move put the hero at 588, inside the plane at 600 to 616. Were the plane left
    // there, the overlap would make the next move ignore it; at 700 it is ahead again and stops
    // the hero at 678.
    plane->set_position({700, 0});  // arena planes move with their body
    EXPECT_TRUE(h->collide_move({200, 0}).has_value());
    EXPECT_EQ(h->position().x, 678.0f);
}

TEST(CollideStep, BodyUnderAMovedParentIsPickedUpAfterTheTick) {
    PhysicsScene s;
    auto* layer = s.stage->add<Node2D>("ObstacleLayer");
    auto* wall = layer->add<StaticBody2D>("Wall");
    wall->set_collision_layer(GROUND);
    // Centered 8 px to the right of the body, so the left face of the 16 px wall lies exactly at
    // the body's x.
    wall->add_shape(RectShape({16, 2048}, {8, 0}));
    wall->set_position({600, 0});
    Mover* h = s.hero({500, GROUND_Y});
    h->collide_move({300, 0});
    EXPECT_EQ(h->position().x, 578.0f);
    h->set_position({500, GROUND_Y});
    layer->set_position({100, 0});
    // The parent moved, not the wall itself, so the new place is only relied on after a tick. The
    // face is then at 700 and the hero stops at 678.
    s.ticks(1);
    h->collide_move({300, 0});
    EXPECT_EQ(h->position().x, 678.0f);
    EXPECT_EQ(wall->shape_world_rect(0), Rect2(700, -1024, 16, 2048));
}

TEST(CollideStep, BrokenInputIsRefusedWithoutMoving) {
    PhysicsScene s;
    Mover* h = s.hero({500, GROUND_Y});
    EXPECT_THROW(h->collide_move({NAN, 0}), ContractViolation);
    h->velocity = {INFINITY, 0};
    EXPECT_THROW(h->slide_move(1.0 / 60.0), ContractViolation);
    // Back to a valid velocity, so that the negative time step is the only thing wrong with the
    // next call.
    h->velocity = {};
    EXPECT_THROW(h->slide_move(-1.0), ContractViolation);
    EXPECT_THROW(h->get_slide_collision(0), ContractViolation);
    {
        // In this mode a broken contract does not throw, so the calls must return something
        // harmless: no collision, or an empty one with collider id 0.
        ContractModeScope cont(ContractMode::CONTINUE);
        EXPECT_FALSE(h->collide_move({NAN, 0}).has_value());
        EXPECT_EQ(h->get_slide_collision(3).collider_id, 0u);
    }
    EXPECT_EQ(h->position(), Vector2(500, GROUND_Y));
}

// --- deferred disabling ---

TEST(DeferredDisable, AWallDisabledMidTickStillBlocksUntilTheTickEnds) {
    PhysicsScene s;
    s.ground(0, 2000);
    // Tick order: the director first, then the hero: the hero's slide in tick N still meets the wall.
    auto* director = s.stage->add<Ticker>("Director");
    StaticBody2D* wall = s.box("Wall", Rect2(600, 0, 16, 2048));
    Mover* h = s.hero({570, GROUND_Y});
    ASSERT_TRUE(h->snap_to_floor());
    int tick = 0;
    // Starts as true so that the check at the end fails if tick 2 never reads the flag.
    bool disabled_seen_in_tick = true;
    director->tick = [&](double) {
        ++tick;
        if (tick == 2) {
            wall->set_disabled_after_tick(true);
            disabled_seen_in_tick = wall->is_disabled();
        }
    };
    std::vector<float> xs;
    h->tick = [&](Mover& m, double dt) {
        // Set every tick because the wall zeroes it. 10 px per tick are asked for: tick 1 gets 8
        // of them, up to 578, tick 2 none, and tick 3 all 10.
        m.velocity.x = 600;
        fall_and_slide(m, dt);
        xs.push_back(m.position().x);
    };
    s.ticks(3);
    EXPECT_FALSE(disabled_seen_in_tick);
    EXPECT_TRUE(wall->is_disabled());
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_EQ(xs[0], 578.0f);
    EXPECT_EQ(xs[1], 578.0f);  // tick 2: the change is queued, the wall still holds
    EXPECT_EQ(xs[2], 588.0f);  // tick 3: gone
}

TEST(DeferredDisable, AHeroReEnablingItsShapeSnapsToTheFloorNextTick) {
    // The scripted entry's restore: re-enable in tick N, still disabled in N, enabled and snapped in
    // N+1.
    PhysicsScene s;
    s.ground(0, 2000);
    Mover* h = s.hero({300, GROUND_Y});
    // This takes effect immediately, unlike set_disabled_after_tick, so the hero is already
    // disabled when the first tick begins.
    h->set_shape_disabled(0, true);
    h->set_collision_layer(0);
    h->set_collision_mask(0);
    int tick = 0;
    std::vector<std::pair<bool, bool>> seen;  // (disabled, snapped) per tick
    h->tick = [&](Mover& m, double) {
        ++tick;
        if (tick == 1) {
            // Layer and mask change at once, but the shape stays disabled until the tick ends, so
            // the hero cannot touch anything yet in this tick.
            m.set_collision_layer(PLAYER);
            m.set_collision_mask(PLAYER_MASK);
            m.set_disabled_after_tick(false);
        }
        const bool disabled = m.is_disabled();
        // The short circuit keeps snap_to_floor from being called while the shape is disabled.
        seen.push_back({disabled, !disabled && m.snap_to_floor()});
    };
    s.ticks(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(true, false));
    EXPECT_EQ(seen[1], std::make_pair(false, true));
    EXPECT_TRUE(h->floor_contact());
}

TEST(DeferredDisable, ADisabledMoverPassesThroughEverything) {
    PhysicsScene s;
    s.ground(0, 2000);
    s.box("Wall", Rect2(600, 0, 16, 2048));
    Mover* h = s.hero({500, GROUND_Y});
    h->set_disabled_after_tick(true);
    EXPECT_TRUE(h->collide_move({200, 0}).has_value());  // applied only after the tick
    s.ticks(1);
    // The blocked move left the hero at the wall, so it starts over from 500. The motion then
    // leads through the wall and also 10 px down into the ground, so one call covers both.
    h->set_position({500, GROUND_Y});
    EXPECT_FALSE(h->collide_move({200, 10}).has_value());
}

TEST(Registration, GameHooksNeedNoBaseCallToRegister) {
    // A game body's own enter and exit hooks never have to call a base: the world registration
    // runs in the engine's hooks around them.
    class OwnHooks : public KinematicBody2D {
    public:
        // Empty on purpose, with no call to a base: the move below still has to find the wall.
        void on_enter() override {}
        void on_exit() override {}
    };
    PhysicsScene s;
    s.box("Wall", Rect2(200, 0, 10, 1000));
    auto* f = s.stage->add<OwnHooks>();
    f->set_collision_mask(GROUND);
    f->set_rect({10, 10}, {});
    f->set_position({150, 100});
    auto hit = f->collide_move({100, 0});
    ASSERT_TRUE(hit.has_value());
    // The box is 10 px wide around its root, so it stops 5 px short of the face at 200.
    EXPECT_FLOAT_EQ(f->position().x, 195.0f);
}

}  // namespace
}  // namespace kel
