#pragma once
// A small world for CampaignFlow: a temporary data root holding a two-row stage catalog and one
// probe scene per stage (and the landing screen), a temporary user folder, a headless clock, and a
// tree with StageBus and CampaignFlow as its services. Frames are exact 1/64 s steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/content_types.h"
#include "core/campaign_flow.h"
#include "core/stage_bus.h"
#include "core/stage_transition.h"
#include "engine/core/scene_tree.h"
#include "engine/io/packaged_data.h"
#include "engine/io/user_data_folder.h"
#include "engine/os/headless_clock.h"
#include "engine/os/os.h"
#include "engine/resource/node_type_registry.h"
#include "engine/resource/resource_loader.h"
#include "engine/resource/scene_file.h"
#include "support/shell_world.h"

namespace kel::test {

constexpr double FRAME = 1.0 / 64.0;
// One fade: 0.25 s.
constexpr int FADE_FRAMES = 16;
constexpr int64_t UNIX_START_MSEC = 1767225600000;

// Hook order of the scenes, shared by every probe; outlives the trees.
inline std::vector<std::string>& hook_log() {
    static std::vector<std::string> log;
    return log;
}

// The root of every fixture scene. Its name is the stage id; at ready it notes whether CampaignFlow
// holds its entry open.
class FlowProbe : public Node {
public:
    FlowProbe() : Node("FlowProbe") {}
    ~FlowProbe() override { hook_log().push_back("freed " + name()); }
    void on_ready() override {
        const CampaignFlow* flow = CampaignFlow::find(*tree());
        const bool pending = flow && flow->is_stage_entry_pending(name());
        hook_log().push_back("ready " + name() + (pending ? " pending" : ""));
    }
    void on_exit() override { hook_log().push_back("exit " + name()); }
};

inline const char* const STAGE01_SCENE = "stages/swamp_walk_01/swamp_walk_01.scene.json";
inline const char* const STAGE02_SCENE = "stages/swamp_walk_02/swamp_walk_02.scene.json";
struct FlowWorld : ShellWorld {
    std::shared_ptr<HeadlessClock> clock = std::make_shared<HeadlessClock>(UNIX_START_MSEC);

    void SetUp() override {
        ShellWorld::SetUp();
        register_node_type<FlowProbe>("FlowProbe");
        hook_log().clear();
        write_campaign("FlowProbe", "FlowProbe", "landing");
        OS::get().set_clock(clock);
    }

    void remove_file(const std::string& path) { std::filesystem::remove(data.file(path)); }

    // Builds the tree once the data is as the test wants it. The first scene is "Start".
    void boot() {
        boot_services();
        tree->set_current_scene(std::make_unique<Node>("Start"));
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock->advance_seconds(FRAME);
            tree->step_frame(FRAME);
        }
    }
    // Runs an accepted change through both fades (the deferred start, out, in).
    void finish_fades() { step(1 + 2 * FADE_FRAMES); }
    // Runs a change into a stage to its end: both fades and the stage's acknowledgement.
    void enter(const std::string& stage_id) {
        finish_fades();
        ASSERT_TRUE(flow->acknowledge_stage_entry(stage_id)) << stage_id;
        ASSERT_FALSE(flow->is_scene_transition_busy());
    }
    void complete(const std::string& stage_id, int score, double seconds = 10.0) {
        bus->stage_completed.emit(stage_id, score, seconds);
    }
};

}  // namespace kel::test
