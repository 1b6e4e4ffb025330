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
#include "support/process_state.h"
#include "support/temp_folder.h"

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

struct LifecycleWorld : ::testing::Test {
    TempFolder data;
    TempFolder user;
    std::unique_ptr<SceneTree> tree;
    StageBus* bus = nullptr;
    CampaignFlow* flow = nullptr;
    Node listener{"Listener"};

    void SetUp() override {
        register_content_types();
        register_node_type<LifecycleStage>("LifecycleStage");
        data.write("production/content/catalogs/kelvaro_stage_catalog.res.json", R"({
          "type": "StageCatalog", "catalog_id": "lifecycle_test",
          "stages": [
            {"stage_id": "swamp_walk_01", "scene_path": "stages/swamp_walk_01/swamp_walk_01.scene.json"},
            {"stage_id": "swamp_walk_02", "scene_path": "stages/swamp_walk_02/swamp_walk_02.scene.json"}
          ]})");
        for (const char* id : {CampaignFlow::STAGE01_ID, CampaignFlow::STAGE02_ID})
            write_stage(std::string("stages/") + id + "/" + id + ".scene.json", id);
        write_stage(CampaignFlow::BONUS_STAGE_SCENE_PATH, CampaignFlow::BONUS_STAGE_ID);
        write_stage(CampaignFlow::STAGE04_SCENE_PATH, CampaignFlow::STAGE04_ID);
        write_stage(CampaignFlow::STAGE05_SCENE_PATH, CampaignFlow::STAGE05_ID);
        data.write(CampaignFlow::LANDING_SCENE_PATH, R"({"type": "Node", "name": "Landing"})");
        PackagedData::set_data_root(data.path());
        UserDataFolder::set_path(user.path());
        ResourceLoader::clear_cache();
        SceneFile::clear_cache();
        OS::reset();
    }

    void TearDown() override {
        tree.reset();
        reset_process_state();
    }

    void write_stage(const std::string& path, const std::string& id) {
        data.write(path, R"({"type": "LifecycleStage", "name": ")" + id + R"("})");
    }

    void boot() {
        tree = std::make_unique<SceneTree>();
        install_scene_loader(*tree);
        bus = tree->add_service(std::make_unique<StageBus>());
        flow = tree->add_service(std::make_unique<CampaignFlow>());
        tree->set_current_scene(std::make_unique<Node>("Start"));
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) tree->step_frame(FRAME);
    }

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

    std::string scene_name() const { return tree->current_scene() ? tree->current_scene()->name() : ""; }
};

}  // namespace kel::test
