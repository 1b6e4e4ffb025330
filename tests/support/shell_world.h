#pragma once
// The common ground of the game-shell fixtures: a temporary data root and user folder, a tree with
// StageBus and CampaignFlow as its services, and the process state put back afterwards. A fixture
// either writes a small campaign of its own (write_campaign) or points at packaged data.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/content_types.h"
#include "core/campaign_flow.h"
#include "core/stage_bus.h"
#include "engine/core/scene_tree.h"
#include "engine/io/packaged_data.h"
#include "engine/io/user_data_folder.h"
#include "engine/os/os.h"
#include "engine/resource/resource_loader.h"
#include "engine/resource/scene_file.h"
#include "support/process_state.h"
#include "support/temp_folder.h"

namespace kel::test {

struct ShellWorld : ::testing::Test {
    TempFolder data;
    TempFolder user;
    std::unique_ptr<SceneTree> tree;
    StageBus* bus = nullptr;
    CampaignFlow* flow = nullptr;
    Node listener{"Listener"};

    void SetUp() override {
        register_content_types();
        UserDataFolder::set_path(user.path());
        ResourceLoader::clear_cache();
        SceneFile::clear_cache();
        OS::reset();
    }

    void TearDown() override {
        tree.reset();
        reset_process_state();
    }

    // A two-row stage catalog (stages 01 and 02) and a one-node scene at each of the five stage
    // paths, rooted in stage_type and named by the stage id, plus the landing scene; the data root
    // then points here.
    void write_campaign(const std::string& stage_type, const std::string& landing_type,
                        const std::string& landing_name) {
        data.write("production/content/catalogs/kelvaro_stage_catalog.res.json", R"({
          "type": "StageCatalog", "catalog_id": "shell_test",
          "stages": [
            {"stage_id": "swamp_walk_01", "scene_path": "stages/swamp_walk_01/swamp_walk_01.scene.json"},
            {"stage_id": "swamp_walk_02", "scene_path": "stages/swamp_walk_02/swamp_walk_02.scene.json"}
          ]})");
        for (const char* id : {CampaignFlow::STAGE01_ID, CampaignFlow::STAGE02_ID})
            write_scene(std::string("stages/") + id + "/" + id + ".scene.json", stage_type, id);
        write_scene(CampaignFlow::BONUS_STAGE_SCENE_PATH, stage_type, CampaignFlow::BONUS_STAGE_ID);
        write_scene(CampaignFlow::STAGE04_SCENE_PATH, stage_type, CampaignFlow::STAGE04_ID);
        write_scene(CampaignFlow::STAGE05_SCENE_PATH, stage_type, CampaignFlow::STAGE05_ID);
        write_scene(CampaignFlow::LANDING_SCENE_PATH, landing_type, landing_name);
        PackagedData::set_data_root(data.path());
    }

    void write_scene(const std::string& path, const std::string& type, const std::string& name) {
        data.write(path, R"({"type": ")" + type + R"(", "name": ")" + name + R"("})");
    }

    // The tree with its services, before any scene.
    void boot_services() {
        tree = std::make_unique<SceneTree>();
        install_scene_loader(*tree);
        bus = tree->add_service(std::make_unique<StageBus>());
        flow = tree->add_service(std::make_unique<CampaignFlow>());
    }

    std::string scene_name() const { return tree->current_scene() ? tree->current_scene()->name() : ""; }
};

}  // namespace kel::test
