/*
 * Checks when an Area2D announces that a body has entered or left it. A collide_move raises
 * notices at once, inside the step, whereas teleports and changes of layer, mask or disabling wait
 * until the tick's callbacks have run. Each test builds its own PhysicsScene, connects a log or
 * handlers to the areas, moves a Mover and compares the collected lines, whose order and tick
 * number both matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics_scene.h"

namespace kel {
namespace {

using namespace kel::test;

// Records an area's notices as "enter Hero" / "exit Hero", with the tick they came in.
struct NoticeLog {
    std::vector<std::string> lines;
    // The area's name is copied, but the tree is held by reference, so the tick number is read
    // when the notice arrives and not when the handler is connected.
    void watch(Area2D* area, Object* owner, const SceneTree& tree) {
        const std::string an = area->name();
        area->body_entered.connect(owner, [this, an, &tree](Node* b) {
            lines.push_back(an + " enter " + b->name() + " @" + std::to_string(tree.tick_count()));
        });
        area->body_exited.connect(owner, [this, an, &tree](Node* b) {
            lines.push_back(an + " exit " + b->name() + " @" + std::to_string(tree.tick_count()));
        });
    }
};

TEST(AreaNotices, EnterAndLeaveOnlyForLayersInTheMask) {
    struct Case {
        const char* what;
        uint32_t body_layer;
        uint32_t area_mask;
        bool noticed;
    };
    // A body is noticed when its layer and the area's mask share a bit. Layer 0 has no bits, so
    // even a full mask misses it.
    const Case cases[] = {
        {"hero into a recovery area", PLAYER, PLAYER, true},
        {"enemy into a recovery area", ENEMY, PLAYER, false},
        {"several mask bits", ENEMY, PLAYER | ENEMY, true},
        {"layer 0", 0, 0xFFFFFFFFu, false},
    };
    for (const Case& c : cases) {
        PhysicsScene s;
        NoticeLog log;
        Area2D* pit = s.area("Pit", Rect2(400, 800, 40, 2048), c.area_mask);
        log.watch(pit, s.stage, s.tree);
        Mover* h = s.hero({420, 700});
        h->set_collision_layer(c.body_layer);
        h->collide_move({0, 150});  // root 850: body 754..850 overlaps the area
        h->collide_move({0, -150});
        const std::vector<std::string> want =
            c.noticed ? std::vector<std::string>{"Pit enter Hero @0", "Pit exit Hero @0"}
                      : std::vector<std::string>{};
        EXPECT_EQ(log.lines, want) << c.what;
    }
}

TEST(AreaNotices, TouchingIsNoOverlap) {
    PhysicsScene s;
    NoticeLog log;
    Area2D* a = s.area("Pit", Rect2(400, 800, 40, 100));
    log.watch(a, s.stage, s.tree);
    Mover* h = s.hero({420, 700});
    h->collide_move({0, 100});  // bottom exactly on the area's top
    // The hero is 44 wide, so at x 378 its right edge is at 400. It now touches the area only at a
    // corner, and the next move needs both components to make an overlap.
    h->collide_move({-42, 0});  // right edge exactly on its left
    EXPECT_TRUE(log.lines.empty());
    h->collide_move({0.001f, 0.001f});
    EXPECT_EQ(log.lines, std::vector<std::string>{"Pit enter Hero @0"});
}

TEST(AreaNotices, LayerChangesTeleportsAndDisablingAreSeenAfterTheTick) {
    PhysicsScene s;
    NoticeLog log;
    Area2D* a = s.area("Zone", Rect2(0, 0, 200, 200));
    log.watch(a, s.stage, s.tree);
    Mover* h = s.hero({-500, 100});
    int tick = 0;
    // The log's numbers are one below the local tick because notices are raised before the tree's
    // count moves on: the teleport in tick 1 is logged as @0. Tick 5 logs nothing, as the hero is
    // enabled again just when the mask becomes 0; restoring the mask in tick 6 gives the entry @5.
    h->tick = [&](Mover& m, double) {
        ++tick;
        if (tick == 1) m.set_position({100, 150});  // a teleport: no step, so no notice yet
        if (tick == 2) m.set_collision_layer(ENEMY);
        if (tick == 3) m.set_collision_layer(PLAYER);
        if (tick == 4) m.set_disabled_after_tick(true);
        if (tick == 5) a->set_collision_mask(0);
        if (tick == 5) m.set_disabled_after_tick(false);
        if (tick == 6) a->set_collision_mask(PLAYER);
        if (tick == 7) a->set_disabled_after_tick(true);
    };
    s.ticks(1);
    EXPECT_EQ(log.lines, std::vector<std::string>{"Zone enter Hero @0"});  // raised after tick 1's callbacks
    s.ticks(7);
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"Zone enter Hero @0", "Zone exit Hero @1", "Zone enter Hero @2",
                                        "Zone exit Hero @3", "Zone enter Hero @5", "Zone exit Hero @6"}));
    EXPECT_FALSE(a->overlaps_body(h));
}

TEST(AreaNotices, ANoticeDuringTheMoversStepReachesALaterSiblingInTheSameTick) {
    // The pit's notice is raised inside the hero's slide step, so the director, later in the tick
    // order, acts on the hero's position in that same tick.
    PhysicsScene s;
    s.ground(0, 400);
    Area2D* pit = s.area("PitRecovery", Rect2(422, 800, 20, 2048));
    Mover* h = s.hero({432, 790});
    // Added after the hero so that it ticks later; the order checked below depends on this.
    auto* director = s.stage->add<Ticker>("Director");
    std::vector<std::string> order;
    Vector2 root_at_notice;
    pit->body_entered.connect(director, [&](Node* b) {
        order.push_back("entered");
        root_at_notice = static_cast<Mover*>(b)->position();
    });
    h->tick = [&](Mover& m, double dt) {
        order.push_back("hero");
        fall_and_slide(m, dt);
    };
    bool saw_inside = false;
    director->tick = [&](double) {
        order.push_back("director");
        if (pit->overlaps_body(h)) saw_inside = true;
    };
    // Stops at the first tick in which the director sees the overlap, so the last three entries
    // belong to that tick. The bound of 30 ends the loop if it never happens.
    for (int i = 0; i < 30 && !saw_inside; ++i) s.ticks(1);
    ASSERT_TRUE(saw_inside);
    // The range below starts three entries before the end, so this has to be an assertion that
    // stops the test.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(order.end() - 3, order.end()),
              (std::vector<std::string>{"hero", "entered", "director"}));
    EXPECT_GT(root_at_notice.y, 800.0f);
    // The notice already saw the position the hero ends the tick with, and not one from partway
    // through the step.
    EXPECT_EQ(root_at_notice, h->position());
}

TEST(AreaNotices, OrderIsAreaRegistrationThenBodyRegistration) {
    PhysicsScene s;
    NoticeLog log;
    Area2D* a = s.area("A", Rect2(0, 0, 400, 400));
    Area2D* b = s.area("B", Rect2(0, 0, 400, 400));
    log.watch(a, s.stage, s.tree);
    log.watch(b, s.stage, s.tree);
    s.hero({-500, 100}, "First");
    s.hero({-500, 100}, "Second");
    // The bodies are moved in the reverse of their registration order, so a result that followed
    // the order of movement would differ.
    for (const char* name : {"Second", "First"})
        static_cast<Mover*>(s.stage->child(name))->set_position({100, 200});
    s.ticks(1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"A enter First @0", "A enter Second @0",
                                                   "B enter First @0", "B enter Second @0"}));
    log.lines.clear();
    for (const char* name : {"First", "Second"})
        static_cast<Mover*>(s.stage->child(name))->set_position({-500, 0});
    s.ticks(1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"A exit First @1", "A exit Second @1", "B exit First @1",
                                                   "B exit Second @1"}));
}

TEST(AreaNotices, HandlersMayMoveOrRemoveTheBodyWithoutDoubledOrLostNotices) {
    PhysicsScene s;
    NoticeLog log;
    Area2D* pit = s.area("Pit", Rect2(0, 0, 100, 100));
    Area2D* other = s.area("Other", Rect2(0, 0, 100, 100));
    // The log is connected before the handler that moves the hero, so the entry is written before
    // the nested exit.
    log.watch(pit, s.stage, s.tree);
    log.watch(other, s.stage, s.tree);
    Mover* h = s.hero({-300, 50});
    // The pit's handler teleports the hero out through a collide step (its own nested evaluation):
    // the second area must never announce a body that already left.
    pit->body_entered.connect(s.stage, [&](Node*) { h->collide_move({-400, 0}); });
    // The move ends at x 50, inside both areas. The pit's handler then takes the hero to -350, and
    // the nested evaluation raises the pit's exit before the outer one gets to the second area,
    // which has to notice that the hero is gone.
    h->collide_move({350, 0});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Pit enter Hero @0", "Pit exit Hero @0"}));
    EXPECT_EQ(h->position(), Vector2(-350, 50));
}

TEST(AreaNotices, AHandlerThatRemovesTheBodyEndsItsNotices) {
    PhysicsScene s;
    NoticeLog log;
    Area2D* first = s.area("First", Rect2(0, 0, 100, 100));
    Area2D* second = s.area("Second", Rect2(0, 0, 100, 100));
    log.watch(first, s.stage, s.tree);
    log.watch(second, s.stage, s.tree);
    Mover* h = s.hero({-300, 50});
    // Takes ownership of the body removed in the middle of a notice, so the node stays alive while
    // the evaluation that raised the notice finishes.
    std::unique_ptr<Node> removed;
    first->body_entered.connect(s.stage, [&](Node* b) { removed = s.stage->remove_child(b); });
    h->set_position({50, 50});
    s.ticks(1);
    ASSERT_TRUE(removed);
    // Further ticks give a late notice the chance to appear: neither an exit from the first area
    // nor an entry into the second may follow.
    s.ticks(2);
    EXPECT_EQ(log.lines, std::vector<std::string>{"First enter Hero @0"});
    EXPECT_TRUE(first->get_overlapping_bodies().empty());
    EXPECT_TRUE(second->get_overlapping_bodies().empty());
}

TEST(AreaNotices, ABodyLeavingTheTreeIsForgottenAndReenteringIsANewEntry) {
    PhysicsScene s;
    NoticeLog log;
    Area2D* a = s.area("Zone", Rect2(0, 0, 200, 200));
    log.watch(a, s.stage, s.tree);
    Mover* h = s.hero({100, 150});
    s.ticks(1);
    ASSERT_EQ(a->get_overlapping_bodies(), std::vector<PhysicsBody2D*>{h});
    auto owned = s.stage->remove_child(h);
    // The list is emptied by the removal itself, without a tick, and no exit is logged. Coming
    // back therefore counts as a second entry, @1.
    EXPECT_TRUE(a->get_overlapping_bodies().empty());
    s.stage->add_child(std::move(owned));
    s.ticks(1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Zone enter Hero @0", "Zone enter Hero @1"}));
}

}  // namespace
}  // namespace kel
