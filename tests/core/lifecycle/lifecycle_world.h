#pragma once
// A small campaign world for StageLifecycle: a temporary data root with a two-row stage catalog and
// one scene per stage, each rooted in a LifecycleStage that owns a "StageLifecycle"; a temporary
// user folder; StageBus and CampaignFlow as services. Frames are exact 1/64 s steps, so every
// countdown in the lifecycle lands on a known frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/content_types.h"
#include "core/campaign_flow.h"
#include "core/stage_bus.h"
#include "core/stage_lifecycle.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/io/packaged_data.h"
#include "engine/io/user_data_folder.h"
#include "engine/os/os.h"
#include "engine/resource/node_type_registry.h"
#include "engine/resource/resource_loader.h"
#include "engine/resource/scene_file.h"
#include "support/shell_world.h"

namespace kel::test {

constexpr double FRAME = 1.0 / 64.0;

// The root of every stage scene here: its name is the stage id; it owns the lifecycle and notes
// what reaches the unhandled input stage after the lifecycle had its turn.
class LifecycleStage : public Node {
public:
    LifecycleStage() : Node("LifecycleStage") {}
    void on_ready() override { lifecycle = add<StageLifecycle>(); }
    void on_unhandled_input(InputEvent& e) override {
        if (!e.is_consumed()) unhandled.push_back(e.is_touch() ? "touch" : e.action_name());
    }
    StageLifecycle* lifecycle = nullptr;
    std::vector<std::string> unhandled;
};

struct LifecycleWorld : ShellWorld {
    void SetUp() override {
        ShellWorld::SetUp();
        register_node_type<LifecycleStage>("LifecycleStage");
        write_campaign("LifecycleStage", "Node", "Landing");
    }

    void boot() {
        boot_services();
        tree->set_current_scene(std::make_unique<Node>("Start"));
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) tree->step_frame(frame_seconds);
    }
    double frame_seconds = FRAME;  // a test may run at 60 frames a second instead

    // A new campaign, run through its fades into stage 01; the entry is left pending unless asked.
    LifecycleStage* enter_stage01(bool acknowledge) {
        boot();
        EXPECT_EQ(flow->start_new_campaign(), Error::OK);
        step(40);
        auto* stage = dynamic_cast<LifecycleStage*>(tree->current_scene());
        EXPECT_NE(stage, nullptr);
        if (stage && acknowledge) {
            EXPECT_TRUE(stage->lifecycle->acknowledge_entry(CampaignFlow::STAGE01_ID));
        }
        return stage;
    }
};

}  // namespace kel::test
