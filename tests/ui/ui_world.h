#pragma once
// A tree with the game's services (StageBus, CampaignFlow) over the packaged landing and stage
// scenes, a temporary user folder, and 1/64 s frames. A test that needs to break a scene copies the
// packaged scenes, theme, catalog and content into a temporary data root first.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "content/content_types.h"
#include "core/campaign_flow.h"
#include "core/stage_bus.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/io/packaged_data.h"
#include "engine/io/user_data_folder.h"
#include "engine/os/os.h"
#include "engine/render/canvas_layer.h"
#include "engine/resource/node_type_registry.h"
#include "engine/resource/resource_loader.h"
#include "engine/resource/scene_file.h"
#include "engine/ui/gui.h"
#include "support/shell_world.h"
#include "actors/actor_types.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/camera2d.h"
#include "engine/render/sprite2d.h"
#include "lanes/lane_types.h"
#include "stages/stage_types.h"
#include "ui/ui_types.h"

namespace kel::test {

constexpr double FRAME = 1.0 / 64.0;

struct UiWorld : ShellWorld {
    void SetUp() override {
        ShellWorld::SetUp();
        Gui::register_types();
        register_node_type<CanvasLayer>("CanvasLayer");
        register_ui_types();
        // Stage 01's scene is the stage runtime's own.
        register_node_type<Camera2D>("Camera2D");
        // The bonus stage's rider.
        register_node_type<AnimatedSprite2D>("AnimatedSprite2D");
        register_actor_types();
        // The lane gauntlet's scene is the lane runs' own.
        register_node_type<Sprite2D>("Sprite2D");
        register_node_type<AnimatedSprite2D>("AnimatedSprite2D");
        register_lane_types();
        register_stage_types();
    }

    // Points the data root at a copy of the packaged scenes, theme, fonts, catalog and content.
    void use_data_copy() {
        namespace fs = std::filesystem;
        const fs::path from = PackagedData::data_root();
        for (const char* dir : {"ui", "stages", "production", "content", "actors"})
            fs::copy(from / dir, fs::path(data.path()) / dir, fs::copy_options::recursive);
        PackagedData::set_data_root(data.path());
    }

    void boot() {
        boot_services();
        tree->ext<Gui>();
    }

    // Boots and opens a scene; it is current after the first frame.
    void open(const std::string& path) {
        if (!tree) boot();
        ASSERT_EQ(tree->switch_scene(path), Error::OK) << path;
        step();
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) tree->step_frame(frame_seconds);
    }
    double frame_seconds = FRAME;  // a test may run at 60 frames a second instead
    Input& input() { return tree->ext<Input>(); }
    void press(const std::string& action) {
        input().inject(action, true);
        step();
        input().inject(action, false);
        step();
    }
};

}  // namespace kel::test
