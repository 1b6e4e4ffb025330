// The follow camera inside the builder: set up on the spawned hero, stepped before the hero in each
// physics tick (so it follows the root the previous tick left), and reached through the builder's
// commands by the directors.
#include <cmath>

#include <gtest/gtest.h>

#include "stage_world.h"

namespace kel::test {
namespace {

class StageLoaderCameraTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { catalog = packaged_catalog(); }
    static inline std::shared_ptr<const StageCatalog> catalog;
};

TEST_F(StageLoaderCameraTest, TheBuilderSetsTheCameraUpOnTheHeroAndStepsItBeforeTheHero) {
    StageWorld w(StageSetup{catalog});
    ASSERT_TRUE(w.loader->is_started());
    const StageCameraRig& rig = w.loader->camera_rig();
    ASSERT_TRUE(rig.is_initialized());
    EXPECT_TRUE(w.loader->camera->is_current());
    EXPECT_EQ(rig.follow_x(), std::round(w.hero()->position().x));
    EXPECT_EQ(rig.lookahead_x(), 90.0);

    w.hold("move_right");
    int followed = 0;
    for (int i = 0; i < 240; ++i) {
        const double root_before = w.hero()->position().x;
        w.run(1);
        ASSERT_GT(w.hero()->position().x, root_before - 1e-3);
        if (std::round(root_before) - rig.follow_x() < 56.0) continue;
        // The camera saw the root the previous tick left, not the one the hero's tick just made.
        ASSERT_EQ(w.loader->camera->global_position().x, std::round(root_before) - 56.0 + 90.0) << "tick " << i;
        ++followed;
    }
    w.let_go("move_right");
    EXPECT_GT(followed, 100);
    EXPECT_EQ(w.loader->camera->global_position().y, 644.0f);
}

TEST_F(StageLoaderCameraTest, DirectorCommandsAndTheDeveloperCameraModeReachTheRig) {
    StageWorld w(StageSetup{catalog});
    w.run(1);
    w.dev->set_camera_mode("wide");
    EXPECT_EQ(w.loader->get_camera_coverage_factor(), 1.6);
    EXPECT_EQ(w.loader->get_camera_world_half_width(), 512.0);
    EXPECT_EQ(w.loader->get_camera_lock_clamp_half_width(), 512.0);
    EXPECT_EQ(w.loader->get_camera_center_y_for_mode(), 608.0);
    w.loader->set_camera_lock(1360, 2160);
    EXPECT_TRUE(w.loader->is_camera_lock_active());
    EXPECT_EQ(w.loader->get_camera_lock_min_x(), 1360.0);
    EXPECT_EQ(w.loader->get_camera_lock_max_x(), 2160.0);
    w.run(300);
    EXPECT_EQ(w.loader->camera->global_position().x, 1760.0f);  // pinned at the lock's midpoint
    w.loader->set_camera_target_x_for_runtime(1800.0);
    EXPECT_TRUE(w.loader->is_camera_target_x_overridden());
    EXPECT_EQ(w.loader->get_camera_target_x_override(), 1800.0);
    w.loader->apply_camera_impulse(-1.0);
    w.run(6);
    EXPECT_NEAR(w.loader->camera->offset().x, -5.94, 0.005);
    w.loader->clear_camera_target_x_for_runtime();
    w.loader->clear_camera_lock();
    EXPECT_FALSE(w.loader->is_camera_lock_active());
    EXPECT_FALSE(w.loader->is_camera_target_x_overridden());
}

}  // namespace
}  // namespace kel
