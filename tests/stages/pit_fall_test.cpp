// Stage-01 pit falls on the packaged stage: the fall's damage and reports, the 0.45-s return to the
// side of the gap the hero last stood on at ground level, and a fall that costs the last health point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/pit_hazard_definition.h"
#include "director_world.h"

namespace kel::test {
namespace {

struct PitWorld : DirectorWorld {
    const PitHazardDefinition* pit = nullptr;  // sinkhole_gap_01, gap 1160..1224

    void open_pits() {
        open_stage();
        pit = stage->definition_res->pit_hazards.front().get();
        ASSERT_EQ(pit->hazard_id, "sinkhole_gap_01");
        auto add = [this](std::string s) { log.push_back(std::move(s)); };
        bus->environment_damage_applied.connect(&listener, [add](const std::string& id, int amount, int health, Vector2i root) {
            add(strf("environment_damage_applied %s %d %d %d %d", id.c_str(), amount, health, root.x, root.y));
        });
        bus->release_inputs_requested.connect(&listener, [add] { add("release_inputs_requested"); });
    }
    // Stands the hero on the ground at x for a few ticks, so its side of each gap is recorded.
    void stand(float x) {
        put_hero(x);
        hero()->velocity = Vector2();
        tick(4);
        ASSERT_TRUE(hero()->is_grounded());
    }
    // Holds a direction until a fall is taken; answers the ticks it took.
    int walk_into_pit(const char* action) {
        input().inject(action, true);
        int ticks = 0;
        while (director->pit_recovery_remaining() <= 0.0 && director->life_transition_remaining() <= 0.0 && ticks < 180) {
            tick();
            ++ticks;
        }
        input().inject(action, false);
        return ticks;
    }
    std::string damage_line(const Vector2i root, int health = 4) const {
        return strf("environment_damage_applied sinkhole_gap_01 1 %d %d %d", health, root.x, root.y);
    }
};

using Pits = PitWorld;

TEST_F(Pits, WalkingOffTheLeftEdgeHurtsLocksTheHeroForTheReturnAndPutsItBackAtTheForwardRoot) {
    open_pits();
    stand(1120);
    const size_t before = log.size();
    ASSERT_LT(walk_into_pit("move_right"), 180);
    EXPECT_EQ(since(before), (std::vector<std::string>{"player_health_changed 4 5",
                                                       damage_line(pit->forward_recovery_root),
                                                       "release_inputs_requested"}));
    EXPECT_EQ(director->health, 4);
    EXPECT_EQ(director->score, 0);
    const double run_time = director->run_elapsed_seconds;
    int ticks = 0;
    while (director->pit_recovery_remaining() > 0.0 && ticks < 60) {
        EXPECT_TRUE(hero()->is_controls_locked());
        tick();
        ++ticks;
        EXPECT_DOUBLE_EQ(director->run_elapsed_seconds, run_time);  // the last tick of the return too
    }
    EXPECT_EQ(ticks, 27);  // 0.45 s of 1/60-s ticks
    EXPECT_EQ(hero()->position(), pit->forward_recovery_root.to_float());
    EXPECT_FALSE(hero()->is_controls_locked());
    EXPECT_DOUBLE_EQ(hero()->invulnerability_remaining, pit->recovery_invulnerability_seconds);
    EXPECT_EQ(hero()->health, 4);
    tick();
    EXPECT_GT(director->run_elapsed_seconds, run_time);
}

TEST_F(Pits, TheSideThatCountsIsWhereTheHeroLastStoodAtGroundLevel) {
    struct Case {
        const char* what;
        float stood_at;
        // Where the hero is put in the air, clear of both edges by its body's half width, or zero to walk off.
        Vector2 airborne_over_gap;
        const char* walk;
        bool forward;
    };
    for (const Case c : {Case{"walked off the right edge", 1260, {}, "move_left", false},
                         Case{"stood left, jumped across, fell in from the right", 1120, {1200, 660}, "", true},
                         Case{"stood right, fell in from the left", 1260, {1184, 660}, "", false}}) {
        SCOPED_TRACE(c.what);
        open_pits();
        stand(c.stood_at);
        const size_t before = log.size();
        if (c.airborne_over_gap == Vector2()) {
            walk_into_pit(c.walk);
        } else {
            hero()->set_position(c.airborne_over_gap);
            hero()->velocity = {c.forward ? -20.0f : 20.0f, 0.0f};
            for (int i = 0; i < 120 && director->pit_recovery_remaining() <= 0.0; ++i) tick();
        }
        const Vector2i root = c.forward ? pit->forward_recovery_root : pit->reverse_recovery_root;
        ASSERT_GE(since(before).size(), 2u);
        EXPECT_EQ(since(before).at(1), damage_line(root)) << c.what;
        tick(30);
        EXPECT_EQ(hero()->position(), root.to_float()) << c.what;
        TearDown();
        SetUp();
        log.clear();
    }
}

TEST_F(Pits, AFallHurtsAnInvulnerableHeroAndIsTakenOnceUntilTheHeroStandsBesideAGapAgain) {
    open_pits();
    stand(1120);
    hero()->invulnerability_remaining = 3.0;
    hero()->damage_cooldown_remaining = 1.0;
    walk_into_pit("move_right");
    EXPECT_EQ(hero()->health, 4);
    // Entering the area again while the fall is taken adds nothing.
    stage->pit_recovery_body_entered.emit(pit->hazard_id, hero());
    EXPECT_TRUE(director->pending_hazard_recovery_ids().empty());
    // Another body entering never counts.
    tick(30);
    Node stranger("Stranger");
    stage->pit_recovery_body_entered.emit(pit->hazard_id, &stranger);
    EXPECT_TRUE(director->pending_hazard_recovery_ids().empty());
    // Back on the ground beside the gap, the pit is armed again.
    stand(1120);
    walk_into_pit("move_right");
    EXPECT_EQ(hero()->health, 3);
}

TEST_F(Pits, AFallWithOneHealthLeftCostsALifeWithNoReturn) {
    open_pits();
    stand(1120);
    hero()->health = 1;
    const size_t before = log.size();
    walk_into_pit("move_right");
    const std::vector<std::string> after = since(before);
    EXPECT_EQ(after.at(0), "player_health_changed 0 5");
    EXPECT_EQ(after.at(1), "player_lives_changed 2");
    EXPECT_EQ(after.at(2), damage_line(pit->forward_recovery_root, 0));
    EXPECT_EQ(std::count(after.begin(), after.end(), "release_inputs_requested"), 0);
    EXPECT_DOUBLE_EQ(director->pit_recovery_remaining(), 0.0);
    EXPECT_GT(director->life_transition_remaining(), 0.0);
    for (int i = 0; i < 120 && director->life_transition_remaining() > 0.0; ++i) tick();
    EXPECT_EQ(hero()->position(), director->active_checkpoint.to_float());
    EXPECT_EQ(director->lives, 2);
}

TEST_F(Pits, ARestartPutsEveryPitsSideOnTheSpawnRootsSide) {
    open_pits();
    stand(1260);
    EXPECT_EQ(director->last_grounded_safe_side.at("sinkhole_gap_01"), 1);
    director->restart_run();
    ASSERT_EQ(director->last_grounded_safe_side.size(), 2u);
    for (const auto& [id, side] : director->last_grounded_safe_side) EXPECT_EQ(side, -1) << id;
    EXPECT_TRUE(director->pending_hazard_recovery_ids().empty());
}

}  // namespace
}  // namespace kel::test
