// A run restarted in the middle of something that keeps state of its own: the next time the same
// thing happens in the new run it behaves as in a fresh run. Each row is a world that opens its stage,
// gets into the middle of the thing, restarts, and checks the next one.
#include <gtest/gtest.h>

#include <string>

#include "content/directional_pit_definition.h"
#include "content/pit_hazard_definition.h"
#include "content/stage02_hazard_set.h"
#include "core/campaign_flow.h"
#include "director_world.h"
#include "stages/lanes/lane_world.h"
#include "stages/mire_crossing_05/mire_crossing_director.h"
#include "stages/mire_crossing_05/mire_crossing_loader.h"
#include "stages/swamp_walk_02/stage02_director.h"
#include "ui/hud_world.h"

namespace kel::test {
namespace {

// The mud crossing's director with its defeat report within reach.
class MireRestartProbe : public MireCrossingDirector {
public:
    using MireCrossingDirector::_emit_enemy_defeat_if_needed;
};

// Stage 01: a fall into the first gap, restarted during the 0.45-s return.
struct PitReturn : DirectorWorld {
    static constexpr const char* NAME = "StageOnePitReturn";
    const PitHazardDefinition* pit = nullptr;

    void open() {
        open_stage();
        pit = stage->definition_res->pit_hazards.front().get();
    }
    // Stands the hero left of the gap, then walks it in until the fall is taken.
    void walk_in() {
        put_hero(float(pit->floor_gap_x.x - 40));
        hero()->velocity = Vector2();
        tick(4);
        input().inject("move_right", true);
        for (int i = 0; i < 180 && director->pit_recovery_remaining() <= 0.0; ++i) tick();
        input().inject("move_right", false);
    }
    void begin() {
        walk_in();
        tick(10);
        ASSERT_GT(director->pit_recovery_remaining(), 0.0);
    }
    void restart() {
        bus->restart_requested.emit();
        tick();
    }
    void expect_fresh() {
        walk_in();
        int ticks = 0;
        for (; ticks < 60 && director->pit_recovery_remaining() > 0.0; ++ticks) tick();
        EXPECT_EQ(ticks, 27) << "the whole 0.45 s of 1/60-s ticks";
        EXPECT_EQ(hero()->position(), pit->forward_recovery_root.to_float());
        EXPECT_EQ(hero()->health, 4);
    }
};

// Stage 02: the hero stood past the causeway's right anchor, then the run restarted; a fall from the
// right side short of the anchor comes back at the forward root, as in a run that never reached it.
struct CausewayAnchor : DirectorWorld {
    static constexpr const char* NAME = "StageTwoCausewayRightAnchor";
    Stage02Director* d02 = nullptr;
    const DirectionalPitDefinition* pit = nullptr;

    void open() {
        open_scene("stages/swamp_walk_02/swamp_walk_02.scene.json", d02);
        ASSERT_FALSE(HasFatalFailure());
        pit = stage->definition_res->stage02_hazards->causeway_pit.get();
    }
    void stand(int x) {
        put_hero(float(x));
        hero()->velocity = Vector2();
        tick(3);
    }
    void begin() {
        stand(pit->right_anchor_minimum_x + 8);
        ASSERT_TRUE(d02->is_right_pit_anchor_eligible());
    }
    void restart() {
        bus->restart_requested.emit();
        tick();
    }
    void expect_fresh() {
        // Right of the gap, short of the anchor.
        stand((pit->floor_gap_x.y + pit->right_anchor_minimum_x) / 2);
        put_hero(float(pit->floor_gap_x.x + pit->floor_gap_x.y) / 2.0f);
        for (int i = 0; i < 120 && d02->pit_recovery_remaining() <= 0.0; ++i) tick();
        ASSERT_GT(d02->pit_recovery_remaining(), 0.0);
        tick(27);
        EXPECT_EQ(hero()->position(), pit->forward_recovery_root.to_float());
    }
};

// The HUD: a life lost marks the respawn restore; reset for a restart before the respawn, the next rise
// in health is no respawn and shows none. (The directors' restarts report the respawn's health before
// they reset the HUD, so the HUD is driven here as they drive it.)
struct HudRestore : HudWorld {
    static constexpr const char* NAME = "HudRespawnRestore";

    void open() { make(profile()); }
    void begin() {
        hud->update_vitals(0, 5, 2);
        ASSERT_TRUE(hud->is_restore_pending());
    }
    void restart() {
        hud->reset_vitals_for_restart();
        hud->update_vitals(5, 5, 3);
    }
    void expect_fresh() {
        hud->update_vitals(4, 5, 3);
        step(20);  // the 0.28-s damage flash is over
        hud->update_vitals(5, 5, 3);
        for (int i = 0; i < StageHUD::HEART_COUNT; ++i)
            EXPECT_EQ(hud->pip_state(i), StageHUD::HEART_FILLED) << "pip " << i;
    }
};

// Stage 05: two of the gauntlet's three spiders defeated, then the run restarted; the next gauntlet
// again takes three defeats.
struct GauntletCount : DirectorWorld {
    static constexpr const char* NAME = "MudCrossingGauntletDefeats";
    MireRestartProbe* mire = nullptr;

    void SetUp() override {
        DirectorWorld::SetUp();
        register_node_type<MireRestartProbe>("MireCrossingDirector");
    }
    void TearDown() override {
        register_node_type<MireCrossingDirector>("MireCrossingDirector");
        DirectorWorld::TearDown();
    }
    void open() {
        open_scene(CampaignFlow::STAGE05_SCENE_PATH, mire);
        ASSERT_NE(dynamic_cast<MireCrossingLoader*>(stage), nullptr);
    }
    void start_gauntlet() {
        put_hero(float(MireCrossingDirector::GAUNTLET_TRIGGER_X));
        hero()->velocity = Vector2();
        tick();
        ASSERT_TRUE(mire->gauntlet_started);
    }
    void defeat_members(int n) {
        for (EnemyActor* e : mire->live_enemies()) {
            if (n == 0) return;
            if (!mire->gauntlet_members.count(e->object_id()) || e->health <= 0) continue;
            e->apply_jab_damage(e->health, 0.0);
            mire->_emit_enemy_defeat_if_needed(e, hero(), "player_jab", 1);
            --n;
        }
    }
    void begin() {
        start_gauntlet();
        defeat_members(2);
        ASSERT_EQ(mire->gauntlet_defeats, 2);
    }
    void restart() {
        bus->restart_requested.emit();
        tick();
    }
    void expect_fresh() {
        start_gauntlet();
        defeat_members(2);
        EXPECT_FALSE(mire->gauntlet_cleared);
        EXPECT_EQ(mire->objective_text(), "MIRE GAUNTLET \u2014 DEFEAT: 1");
        defeat_members(1);
        EXPECT_TRUE(mire->gauntlet_cleared);
    }
};

// The lane frame: a run completed, then restarted during the exit ride; the next completion is
// committed and reported again.
struct LaneCompletion : LaneWorld {
    static constexpr const char* NAME = "LaneFrameCompletion";

    void open() { start(false); }
    void run_to_the_end() {
        for (int i = 0; i < 600 && director->is_running(); ++i) step(0.1);
    }
    void begin() {
        run_to_the_end();
        ASSERT_TRUE(director->is_completion_committed());
        ASSERT_TRUE(director->is_exit_ride_active());
    }
    void restart() {
        director->restart_current_run();
        step();
    }
    void expect_fresh() {
        EXPECT_FALSE(director->is_completion_committed());
        clear_trace();
        run_to_the_end();
        EXPECT_EQ(count("stage_completed"), 1);
        EXPECT_EQ(director->completion_cycle(), 2);
        EXPECT_TRUE(director->is_exit_ride_active());
    }
};

template <class Row>
struct RestartMidway : Row {};

struct RowName {
    template <class Row>
    static std::string GetName(int) {
        return Row::NAME;
    }
};

using Rows = ::testing::Types<PitReturn, CausewayAnchor, HudRestore, GauntletCount, LaneCompletion>;
TYPED_TEST_SUITE(RestartMidway, Rows, RowName);

TYPED_TEST(RestartMidway, TheNextOneBehavesAsInAFreshRun) {
    this->open();
    ASSERT_FALSE(this->HasFatalFailure());
    this->begin();
    ASSERT_FALSE(this->HasFatalFailure());
    this->restart();
    this->expect_fresh();
}

}  // namespace
}  // namespace kel::test
