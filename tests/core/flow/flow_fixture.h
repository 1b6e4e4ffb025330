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
#include "support/process_state.h"
#include "support/temp_folder.h"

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
inline const char* const CATALOG_TEXT = R"({
  "type": "StageCatalog",
  "catalog_id": "flow_test",
  "stages": [
    {"stage_id": "swamp_walk_01", "scene_path": "stages/swamp_walk_01/swamp_walk_01.scene.json"},
    {"stage_id": "swamp_walk_02", "scene_path": "stages/swamp_walk_02/swamp_walk_02.scene.json"}
  ]
})";

struct FlowWorld : ::testing::Test {
    TempFolder data;
    TempFolder user;
    std::shared_ptr<HeadlessClock> clock = std::make_shared<HeadlessClock>(UNIX_START_MSEC);
    std::unique_ptr<SceneTree> tree;
    StageBus* bus = nullptr;
    CampaignFlow* flow = nullptr;
    Node listener{"Listener"};

    void SetUp() override {
        register_content_types();
        register_node_type<FlowProbe>("FlowProbe");
        hook_log().clear();
        data.write("production/content/catalogs/kelvaro_stage_catalog.res.json", CATALOG_TEXT);
        for (const char* id : {CampaignFlow::STAGE01_ID, CampaignFlow::STAGE02_ID})
            write_probe(std::string("stages/") + id + "/" + id + ".scene.json", id);
        write_probe(CampaignFlow::BONUS_STAGE_SCENE_PATH, CampaignFlow::BONUS_STAGE_ID);
        write_probe(CampaignFlow::STAGE04_SCENE_PATH, CampaignFlow::STAGE04_ID);
        write_probe(CampaignFlow::STAGE05_SCENE_PATH, CampaignFlow::STAGE05_ID);
        write_probe(CampaignFlow::LANDING_SCENE_PATH, "landing");
        PackagedData::set_data_root(data.path());
        UserDataFolder::set_path(user.path());
        ResourceLoader::clear_cache();
        OS::reset();
        OS::get().set_clock(clock);
    }

    void TearDown() override {
        tree.reset();
        reset_process_state();
    }

    void write_probe(const std::string& path, const std::string& name) {
        data.write(path, R"({"type": "FlowProbe", "name": ")" + name + R"("})");
    }
    void remove_file(const std::string& path) { std::filesystem::remove(data.file(path)); }

    // Builds the tree once the data is as the test wants it. The first scene is "Start".
    void boot() {
        tree = std::make_unique<SceneTree>();
        install_scene_loader(*tree);
        bus = tree->add_service(std::make_unique<StageBus>());
        flow = tree->add_service(std::make_unique<CampaignFlow>());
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
    std::string current_scene() const { return tree->current_scene() ? tree->current_scene()->name() : ""; }
};

}  // namespace kel::test
