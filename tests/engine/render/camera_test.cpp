// The camera: current camera, zoom, limits that clamp only a view that fits, offset after clamping.
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/render/camera2d.h"
#include "engine/render/renderer.h"

using namespace kel;

namespace {

struct CameraScene : ::testing::Test {
    SceneTree tree;
    Renderer& renderer = tree.ext<Renderer>();
    Node* scene = tree.set_current_scene(std::make_unique<Node2D>("Scene"));
    Camera2D* cam = scene->add<Camera2D>("Cam");
};

}  // namespace

// The stage camera's limits: x 0..5396, y 384..744 (a 360 px range).
TEST_F(CameraScene, LimitsClampAnAxisOnlyWhereTheViewFits) {
    struct Case {
        float zoom;
        Vector2 position;
        Vector2 expected_centre;
    };
    const Case cases[] = {
        {1.0f, {100, 564}, {320, 564}},    // left edge: clamped to half the view inside
        {1.0f, {5300, 564}, {5076, 564}},  // right edge
        {1.0f, {2000, 100}, {2000, 564}},  // the close view exactly fills 384..744
        {0.625f, {100, 480}, {512, 480}},  // wide: 1024 x 576; x fits, y is larger: no y clamp
        {0.8f, {2000, 529}, {2000, 529}},
        {0.8f, {2000, 900}, {2000, 900}},  // 450 px tall > 360 px range: unclamped
    };
    cam->set_limits(0, 384, 5396, 744);
    for (const Case& c : cases) {
        cam->set_zoom({c.zoom, c.zoom});
        cam->set_position(c.position);
        EXPECT_EQ(cam->clamped_position(), c.expected_centre) << "zoom " << c.zoom << " at " << c.position.x;
    }
}

TEST_F(CameraScene, OffsetIsAddedAfterClampingAndMovesTheView) {
    cam->set_limits(0, 384, 5396, 744);
    cam->set_position({0, 564});
    cam->set_offset({-5.5f, 0});
    EXPECT_EQ(cam->get_screen_center_position(), Vector2(314.5f, 564));
    EXPECT_EQ(cam->visible_rect(), Rect2(-5.5f, 384, 640, 360));
    cam->make_current();
    const Transform2D view = renderer.camera_transform();
    EXPECT_EQ(view.xform({314.5f, 564}), Vector2(320, 180));
}

TEST_F(CameraScene, ZoomWidensTheVisibleWorld) {
    cam->set_zoom({0.625f, 0.625f});
    EXPECT_EQ(cam->visible_size(), Vector2(1024, 576));
    cam->set_position({1000, 500});
    cam->make_current();
    const Transform2D view = renderer.camera_transform();
    EXPECT_EQ(view.xform({1000, 500}), Vector2(320, 180));
    EXPECT_EQ(view.xform({1512, 500}), Vector2(640, 180));
}

TEST_F(CameraScene, OneCurrentCameraPerRenderer) {
    EXPECT_FALSE(cam->is_current());
    cam->make_current();
    auto* other = scene->add<Camera2D>("Other");
    other->make_current();
    EXPECT_FALSE(cam->is_current());
    EXPECT_TRUE(other->is_current());
    other->free_later();
    tree.step_frame(1.0 / 60.0);
    EXPECT_EQ(renderer.current_camera(), nullptr);  // a freed camera leaves no view behind

    auto pending = std::make_unique<Camera2D>("Later");
    pending->make_current();  // before entering: current on entry
    Camera2D* later = scene->add_owned(std::move(pending));
    EXPECT_TRUE(later->is_current());
}

TEST_F(CameraScene, WiderHeadlessScreensWidenTheView) {
    renderer.set_headless_size(800, 360);
    EXPECT_EQ(cam->visible_size(), Vector2(800, 360));
}
