// The follow camera alone: a camera in a tree with the developer settings, the data defaults of a
// stage definition, and a stand-in hero that moves after the camera's tick, as the builder orders it.
#include <gtest/gtest.h>

#include <cmath>

#include "content/stage_definition.h"
#include "core/dev_settings.h"
#include "engine/core/node2d.h"
#include "engine/core/scene_tree.h"
#include "engine/render/camera2d.h"
#include "engine/render/renderer.h"
#include "stages/stage_camera_rig.h"

namespace kel {
namespace {

constexpr double DT = SceneTree::TICK_SECONDS;

struct Rig {
    SceneTree tree;
    DevSettings* dev = nullptr;
    Camera2D* camera = nullptr;
    std::shared_ptr<StageDefinition> definition = std::make_shared<StageDefinition>();
    StageCameraRig rig;
    StageCameraRig::Subject hero{1000.0, true};
    bool hero_present = true;

    explicit Rig(bool with_dev = true, double hero_x = 1000.0) {
        hero.root_x = hero_x;
        if (with_dev) dev = tree.add_service(std::make_unique<DevSettings>());
        Node* scene = tree.set_current_scene(std::make_unique<Node2D>("Stage"));
        camera = scene->add<Camera2D>("StageCamera");
        rig.setup(definition, camera, dev,
                  [this]() -> std::optional<StageCameraRig::Subject> {
                      if (!hero_present) return std::nullopt;
                      return hero;
                  },
                  scene);
    }
    double x() const { return camera->global_position().x; }
    double y() const { return camera->global_position().y; }
    // One tick: the camera first, then the hero walks.
    void tick(double hero_speed = 0.0) {
        rig.tick(DT);
        hero.root_x += hero_speed * DT;
    }
};

TEST(StageCameraRig, SetUpSeatsTheFollowPointAndTheLookaheadOnTheFacingSide) {
    Rig r;
    EXPECT_TRUE(r.camera->is_current());
    EXPECT_EQ(r.camera->global_position(), Vector2(0, 564));
    EXPECT_EQ(r.camera->limit_left(), 0.0f);
    EXPECT_EQ(r.camera->limit_right(), 5396.0f);
    EXPECT_EQ(r.camera->limit_top(), 384.0f);
    EXPECT_EQ(r.camera->limit_bottom(), 744.0f);
    EXPECT_EQ(r.rig.follow_x(), 1000.0);
    EXPECT_EQ(r.rig.lookahead_x(), 90.0);
    r.tick();
    EXPECT_EQ(r.x(), 1090.0);
    EXPECT_EQ(r.y(), 564.0);

    Rig left;
    left.hero.facing_right = false;
    left.rig.setup(left.definition, left.camera, left.dev, [&] { return std::optional(left.hero); }, left.camera);
    EXPECT_EQ(left.rig.lookahead_x(), -90.0);
}

TEST(StageCameraRig, StandingStillHoldsAndWalkingTrailsByTheDeadZoneAndLeadsByTheLookahead) {
    Rig r(true, 1000.4);  // the follow point is the rounded root
    for (int i = 0; i < 30; ++i) r.tick();
    EXPECT_EQ(r.x(), 1090.0);
    const double speed = 222.0;  // 3.7 px a tick: the hero's root is seldom whole
    int followed = 0;
    for (int i = 0; i < 300; ++i) {
        const double root_before = r.hero.root_x;  // the root the previous tick left
        r.tick(speed);
        if (std::round(root_before) - r.rig.follow_x() < 56.0) continue;  // still inside the dead zone
        ASSERT_EQ(r.x(), std::round(root_before) - 56.0 + 90.0) << "tick " << i;
        ++followed;
    }
    EXPECT_GT(followed, 250);
}

TEST(StageCameraRig, ATurnSwingsTheLookaheadIn57TicksWithoutOvershoot) {
    Rig r;
    r.tick();
    r.hero.facing_right = false;
    int ticks = 0;
    double last = r.rig.lookahead_x();
    while (r.rig.lookahead_x() != -90.0 && ticks < 200) {
        r.tick();
        ++ticks;
        EXPECT_LE(r.rig.lookahead_x(), last) << "tick " << ticks;  // only ever toward the target
        EXPECT_GE(r.rig.lookahead_x(), -90.0) << "tick " << ticks;
        EXPECT_LE(std::abs(r.rig.lookahead_velocity_x()), 240.0 + 1e-9) << "tick " << ticks;
        last = r.rig.lookahead_x();
    }
    EXPECT_EQ(ticks, 57);
    EXPECT_EQ(r.rig.lookahead_velocity_x(), 0.0);
}

TEST(StageCameraRig, ModesSetZoomCentreYAndTheClampsAndASwitchReseatsTheFollowPoint) {
    struct Mode {
        const char* mode;
        float zoom;
        double centre_y, lowest, highest;
    };
    const Mode modes[] = {
        {"close", 1.0f, 564, 320, 5076},
        {"moderate", 0.8f, 529, 400, 4996},
        {"wide", 0.625f, 480, 512, 4884},
    };
    for (const Mode& m : modes) {
        Rig r;
        r.tick();
        r.hero.root_x = 1040.0;  // inside the dead zone: the follow point stays at 1000
        r.tick();
        ASSERT_EQ(r.rig.follow_x(), 1000.0);
        r.dev->set_camera_mode(m.mode);
        EXPECT_EQ(r.camera->zoom(), Vector2(m.zoom, m.zoom)) << m.mode;  // at once
        if (std::string(m.mode) != "close") {
            EXPECT_EQ(r.rig.follow_x(), 1040.0) << m.mode;  // re-seated on the hero
            EXPECT_EQ(r.x(), 1090.0) << m.mode;             // the camera moves at the next tick
        }
        r.tick();
        EXPECT_EQ(r.y(), m.centre_y) << m.mode;
        EXPECT_EQ(r.rig.get_camera_center_y_for_mode(), m.centre_y) << m.mode;
        // The ground line stays 140 screen px below the centre: screen row 320 of 360.
        EXPECT_NEAR(180.0 + (704.0 - r.y()) * m.zoom, 320.0, 0.5) << m.mode;
        // Unlocked, the centre stays within the art: walk to either end.
        r.hero.root_x = -500.0;
        for (int i = 0; i < 5; ++i) r.tick();
        EXPECT_EQ(r.x(), m.lowest) << m.mode;
        r.hero.root_x = 6000.0;
        for (int i = 0; i < 5; ++i) r.tick();
        EXPECT_EQ(r.x(), m.highest) << m.mode;
    }
}

TEST(StageCameraRig, ALockClampsToTheArenaAndPinsAViewWiderThanIt) {
    struct Case {
        const char* mode;
        int viewport_width;
        double lowest, highest;
    };
    // On a viewport wider than the authored 640 px the lock still keeps a 640-px window in the arena.
    for (const Case& c : {Case{"close", 640, 1680, 1840}, Case{"moderate", 640, 1760, 1760},
                          Case{"wide", 640, 1760, 1760}, Case{"close", 800, 1680, 1840}}) {
        Rig r(true, 1760.0);
        r.tree.ext<Renderer>().use_software_surface(c.viewport_width, 360);
        r.dev->set_camera_mode(c.mode);
        r.tick();
        r.rig.set_camera_lock(1360, 2160);
        for (int i = 0; i < 60; ++i) r.tick();  // the lock's transition ends
        ASSERT_FALSE(r.rig.is_transition_active());
        for (double hero_x : {1200.0, 1500.0, 1760.0, 2000.0, 2400.0}) {
            r.hero.root_x = hero_x;
            for (int i = 0; i < 60; ++i) r.tick();
            EXPECT_GE(r.x(), c.lowest) << c.mode << " hero " << hero_x;
            EXPECT_LE(r.x(), c.highest) << c.mode << " hero " << hero_x;
        }
        r.hero.root_x = 1200.0;
        for (int i = 0; i < 60; ++i) r.tick();
        EXPECT_EQ(r.x(), c.lowest) << c.mode;
        EXPECT_EQ(r.rig.get_camera_world_half_width(), c.viewport_width * 0.5 * r.rig.get_camera_coverage_factor());
    }
}

TEST(StageCameraRig, LockTransitionsMoveAtMost8PxATickAndClearingWithoutALockChangesNothing) {
    Rig r(true, 300.0);
    r.tick();
    ASSERT_EQ(r.x(), 390.0);
    r.rig.clear_camera_lock();  // no lock: nothing starts
    EXPECT_FALSE(r.rig.is_camera_lock_active());
    EXPECT_FALSE(r.rig.is_transition_active());

    r.rig.set_camera_lock(1360, 2160);
    EXPECT_TRUE(r.rig.is_camera_lock_active());
    EXPECT_EQ(r.rig.get_camera_lock_min_x(), 1360.0);
    EXPECT_EQ(r.rig.get_camera_lock_max_x(), 2160.0);
    double before = r.x();
    int steps = 0;
    while (r.rig.is_transition_active() && steps < 500) {
        r.tick();
        ++steps;
        if (r.rig.is_transition_active()) {
            ASSERT_EQ(r.x() - before, 8.0) << "step " << steps;
        }
        before = r.x();
    }
    EXPECT_EQ(r.x(), 1680.0);  // the lock's lowest centre, reached 8 px a tick
    EXPECT_EQ(steps, (1680 - 390 + 7) / 8);

    // A new lock while one is on slides to the new arena too.
    r.rig.set_camera_lock(2360, 3160);
    EXPECT_TRUE(r.rig.is_transition_active());
    r.tick();
    EXPECT_EQ(r.x(), 1688.0);
    for (int i = 0; i < 500 && r.rig.is_transition_active(); ++i) r.tick();
    EXPECT_EQ(r.x(), 2680.0);
    r.rig.set_camera_lock(1360, 2160);
    for (int i = 0; i < 500 && r.rig.is_transition_active(); ++i) r.tick();
    ASSERT_EQ(r.x(), 1680.0);

    r.rig.clear_camera_lock();
    EXPECT_TRUE(r.rig.is_transition_active());
    r.tick();
    EXPECT_EQ(r.x(), 1672.0);  // sliding back the same way
    for (int i = 0; i < 500 && r.rig.is_transition_active(); ++i) r.tick();
    EXPECT_EQ(r.x(), 390.0);
}

TEST(StageCameraRig, AnOverrideReplacesTheFollowPointStillClampedToTheLock) {
    Rig r(true, 1760.0);
    r.tick();
    r.rig.set_camera_lock(1360, 2160);
    for (int i = 0; i < 60; ++i) r.tick();
    ASSERT_FALSE(r.rig.is_transition_active());
    r.rig.set_camera_target_x_for_runtime(1700.5);
    EXPECT_TRUE(r.rig.is_camera_target_x_overridden());
    EXPECT_EQ(r.rig.get_camera_target_x_override(), 1701.0);
    r.tick();
    EXPECT_EQ(r.x(), 1701.0);
    r.rig.set_camera_target_x_for_runtime(3000.0);
    r.tick();
    EXPECT_EQ(r.x(), 1840.0);
    r.rig.clear_camera_target_x_for_runtime();
    EXPECT_EQ(r.rig.get_camera_target_x_override(), 3000.0);  // the stored x stays
    r.tick();
    EXPECT_EQ(r.x(), 1840.0);  // back on the hero (1760 + 90 lookahead), clamped: in one step
}

TEST(StageCameraRig, TheKickRisesAndFallsOver022SecondsAndRestarts) {
    Rig r;
    r.tick();
    r.rig.apply_camera_impulse(+1);
    std::vector<float> offsets;
    for (int i = 0; i < 16; ++i) {
        r.tick();
        offsets.push_back(r.camera->offset().x);
        EXPECT_EQ(r.camera->offset().y, 0.0f);
    }
    EXPECT_NEAR(offsets[5], 5.94, 0.005);
    EXPECT_NEAR(offsets[6], 5.97, 0.005);
    EXPECT_GT(offsets[12], 0.0f);
    EXPECT_EQ(offsets[13], 0.0f);
    EXPECT_EQ(offsets[15], 0.0f);
    EXPECT_EQ(r.x(), 1090.0);  // the offset never moves the camera's own x

    r.rig.apply_camera_impulse(-3);
    for (int i = 0; i < 5; ++i) r.tick();
    const float mid = r.camera->offset().x;
    EXPECT_LT(mid, -5.0f);
    r.rig.apply_camera_impulse(-1);  // restarts from 0
    r.tick();
    EXPECT_GT(r.camera->offset().x, mid);
    EXPECT_NEAR(r.camera->offset().x, -6.0 * std::sin(M_PI * (1.0 / 60.0) / 0.22), 1e-4);

    r.rig.apply_camera_impulse(0);  // no direction: no offset
    for (int i = 0; i < 14; ++i) {
        r.tick();
        EXPECT_EQ(r.camera->offset().x, 0.0f);
    }
}

TEST(StageCameraRig, NoKickShowsWhenImpulsesAreOffOrThereAreNoDeveloperSettings) {
    Rig off;
    off.dev->set_camera_impulse(false);
    Rig none(false);
    for (Rig* r : {&off, &none}) {
        r->tick();
        r->rig.apply_camera_impulse(1);
        for (int i = 0; i < 14; ++i) {
            r->tick();
            EXPECT_EQ(r->camera->offset().x, 0.0f);
        }
    }
    EXPECT_EQ(none.rig.get_camera_coverage_factor(), 1.0);
    EXPECT_EQ(none.camera->zoom(), Vector2(1, 1));
}

TEST(StageCameraRig, NothingMovesWithoutAHeroOrACameraOrBeforeTheSetUp) {
    Rig r;
    r.tick();
    r.hero_present = false;
    r.hero.root_x = 3000.0;
    r.tick();
    EXPECT_EQ(r.x(), 1090.0);
    r.camera->free_later();
    r.tree.run_end_of_frame();
    r.hero_present = true;
    r.tick();  // the camera is gone: nothing to do, nothing to crash on
    StageCameraRig idle;
    idle.tick(DT);
    EXPECT_FALSE(idle.is_initialized());
}

}  // namespace
}  // namespace kel
