// A restart asked for while the hero is out of ordinary play (its life being taken, on its way back
// from a pit, walking off at the exit, or with the game-over panel up), on the three side-scrolling
// stages: the hero stands at the stage's spawn root and walks on along the ground.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "director_world.h"
#include "stages/mire_crossing_05/mire_crossing_director.h"
#include "stages/swamp_walk_02/stage02_director.h"

namespace kel::test {
namespace {

// Brings the hero into one kind of pause on one stage, asks for a restart over the bus, and checks
// that the hero stands at the spawn root and can walk. The fixture's helpers each reach one pause
// and assert that it is still going on when they return. The probe class opens up stage 02's
// completion call and is registered under the director's own type name, so the scene loader builds
// it in the director's place. Each row of the table runs in a world set up anew.
class Stage02ExitProbe : public Stage02Director {
public:
    using Stage02Director::_run_stage02_completion;
};

struct RestartWorld : DirectorWorld {
    StageDirector* d = nullptr;

    void SetUp() override {
        DirectorWorld::SetUp();
        // Must be done before a scene is opened, because the director is built from this name
        // while the scene loads.
        register_node_type<Stage02ExitProbe>("Stage02Director");
    }
    void TearDown() override {
        // Puts the ordinary director back, so that tests run later in the same process do not get
        // the probe.
        register_node_type<Stage02Director>("Stage02Director");
        DirectorWorld::TearDown();
    }
    void open_scene(const std::string& path) {
        DirectorWorld::open_scene(path, d);
        ASSERT_FALSE(HasFatalFailure());
        tick(10);
    }
    void take_a_life() {
        // Damage equal to all the health left costs a life in one hit.
        ASSERT_TRUE(hero()->accept_damage(hero()->health, 0.0));
        tick(10);
        ASSERT_GT(d->life_transition_remaining(), 0.0);
    }
    void game_over() {
        // The restart comes after the lives are set, so the new run begins on its last life and
        // the next lethal hit ends in game over instead of a respawn.
        flow->set_current_lives(1);
        bus->restart_requested.emit();
        tick(10);
        ASSERT_TRUE(hero()->accept_damage(hero()->health, 0.0));
        for (int i = 0; i < 90 && d->run_state != StageDirector::RUN_GAME_OVER; ++i) tick();
        ASSERT_EQ(d->run_state, StageDirector::RUN_GAME_OVER);
        ASSERT_TRUE(d->get_hud()->is_outcome_visible());
    }
    double pit_return_remaining() const {
        // The cast gives null on the other stages, and the base director's timer is read there.
        auto* d02 = dynamic_cast<const Stage02Director*>(d);
        return d02 ? d02->pit_recovery_remaining() : d->pit_recovery_remaining();
    }
    // Stands at stand_x, then drops into the gap below fall_x.
    void fall_into_pit(float stand_x, float fall_x) {
        put_hero(stand_x);
        hero()->velocity = Vector2();
        tick(3);
        put_hero(fall_x);
        for (int i = 0; i < 120 && pit_return_remaining() <= 0.0; ++i) tick();
        ASSERT_GT(pit_return_remaining(), 0.0);
        // The return takes 27 ticks, so five ticks on, the restart still lands in the middle of
        // it.
        tick(5);
    }
    void walking_off(const std::function<void()>& start_exit) {
        start_exit();
        // The exit walk may begin some ticks after its trigger, so up to 90 ticks are allowed for
        // it.
        for (int i = 0; i < 90 && !hero()->is_scripted_exit_active(); ++i) tick();
        ASSERT_TRUE(hero()->is_scripted_exit_active());
        tick(10);
    }
};

TEST_F(RestartWorld, TheHeroStandsAtItsRootAndWalksOnAfterARestartFromEveryPause) {
    // The values also index names[] below, so the two lists must keep the same order.
    enum Pause { LIFE_TRANSITION, PIT_RETURN, EXIT_WALK, GAME_OVER };
    const struct {
        const char* scene;
        Pause pause;
    } cases[] = {
        {SCENE, LIFE_TRANSITION},
        {SCENE, PIT_RETURN},
        {SCENE, EXIT_WALK},
        {SCENE, GAME_OVER},
        {"stages/swamp_walk_02/swamp_walk_02.scene.json", LIFE_TRANSITION},
        {"stages/swamp_walk_02/swamp_walk_02.scene.json", PIT_RETURN},
        {"stages/swamp_walk_02/swamp_walk_02.scene.json", EXIT_WALK},
        {"stages/swamp_walk_02/swamp_walk_02.scene.json", GAME_OVER},
        {CampaignFlow::STAGE05_SCENE_PATH, LIFE_TRANSITION},
        {CampaignFlow::STAGE05_SCENE_PATH, EXIT_WALK},
        {CampaignFlow::STAGE05_SCENE_PATH, GAME_OVER},
    };
    const char* names[] = {"life transition", "pit return", "exit walk", "game over"};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scene << ", " << names[c.pause]);
        open_scene(c.scene);
        const std::string id = stage->definition_res->stage_id;
        switch (c.pause) {
            case LIFE_TRANSITION:
                take_a_life();
                break;
            case PIT_RETURN:
                if (id == "swamp_walk_01")
                    fall_into_pit(1120, 1192);  // sinkhole_gap_01, 1160..1224
                else
                    fall_into_pit(1030, 1080);  // the collapsed causeway
                break;
            case EXIT_WALK:
                walking_off([&] {
                    request_first_clear_story(*bus, *stage->definition_res);  // the fights are skipped
                    // Each stage reaches its exit differently: stage 05 needs the gauntlet cleared
                    // and the hero past the trigger, stage 02 is completed by a direct call, and
                    // stage 01 needs both encounters marked as done before the hero is put on the
                    // trigger.
                    if (auto* mire = dynamic_cast<MireCrossingDirector*>(d)) {
                        mire->gauntlet_cleared = true;
                        put_hero(float(MireCrossingDirector::EXIT_TRIGGER_X) + 1.0f);
                    } else if (auto* d02 = dynamic_cast<Stage02ExitProbe*>(d)) {
                        d02->_run_stage02_completion();
                    } else {
                        d->completed_encounter_ids = {d->encounters[0]->encounter_id, d->encounters[1]->encounter_id};
                        put_hero(float(stage->definition_res->completion_trigger_x));
                    }
                });
                break;
            case GAME_OVER:
                game_over();
                break;
        }
        bus->restart_requested.emit();
        tick(3);
        const Vector2 root = stage->definition_res->spawn_root.to_float();
        // The match is exact after three ticks, so nothing left over from the pause may have moved
        // the hero.
        EXPECT_EQ(hero()->position(), root);
        EXPECT_TRUE(hero()->is_grounded());
        EXPECT_FALSE(hero()->is_scripted_exit_active());
        // Half a second of walking shows that the controls were given back: more than 40 px
        // forward, with no change in height.
        input().inject("move_right", true, 1.0);
        tick(30);
        input().inject("move_right", false, 0.0);
        EXPECT_EQ(hero()->position().y, root.y);
        EXPECT_GT(hero()->position().x, root.x + 40.0f);
        // The framework runs SetUp and TearDown once per test, so the loop renews the world
        // itself. Ending on SetUp leaves a live world for the framework's own final TearDown.
        TearDown();
        SetUp();
        log.clear();
    }
}

}  // namespace
}  // namespace kel::test
