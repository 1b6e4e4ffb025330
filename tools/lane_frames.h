#pragma once
// What the lane stages' review frame tools share: a headless 640x360 session on a packaged lane
// scene with the campaign services it needs, frames stepped until a condition holds, PNG shots,
// and the one-time set-up of a tool (types, a throw-away user folder).
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "actors/actor_types.h"
#include "content/content_types.h"
#include "core/campaign_flow.h"
#include "core/stage_bus.h"
#include "engine/app/engine_types.h"
#include "engine/core/contract.h"
#include "engine/core/scene_tree.h"
#include "engine/io/user_data_folder.h"
#include "engine/render/renderer.h"
#include "engine/resource/scene_file.h"
#include "lanes/lane_types.h"
#include "stages/stage_types.h"
#include "ui/ui_types.h"

namespace kel::lane_frames {

constexpr double FRAME = 1.0 / 60.0;

// Registers every type the lane scenes use and points the user folder at a fresh temporary one;
// answers that folder, for the tool to remove at the end.
inline std::string prepare(const char* tool) {
    const std::string user = (std::filesystem::temp_directory_path() / tool).string();
    std::filesystem::create_directories(user);
    UserDataFolder::set_path(user);
    set_contract_mode(ContractMode::THROW);
    register_engine_types();
    register_content_types();
    register_ui_types();
    register_actor_types();
    register_lane_types();
    register_stage_types();
    return user;
}

template <class Director>
struct Session {
    const char* tool = "";
    std::unique_ptr<SceneTree> tree;
    Director* director = nullptr;

    // Opens the scene with three lives and runs its first frame.
    bool start(const char* tool_name, const char* scene_path) {
        tool = tool_name;
        tree = std::make_unique<SceneTree>();
        install_scene_loader(*tree);
        tree->ext<Renderer>().use_software_surface(640, 360);
        tree->add_service(std::make_unique<StageBus>());
        tree->add_service(std::make_unique<CampaignFlow>())->current_lives_or_default(3);
        const SceneFile::LoadResult scene = SceneFile::load(scene_path);
        if (!scene.ok()) {
            std::fprintf(stderr, "%s: %s\n", tool, scene.message.c_str());
            return false;
        }
        director = dynamic_cast<Director*>(tree->set_current_scene(scene.scene->instantiate()));
        if (!director) std::fprintf(stderr, "%s: the scene root is not the stage's director\n", tool);
        tree->step_frame(FRAME);
        return director != nullptr;
    }
    // Frames until done holds, with pilot (if any) called before each; false when it never does.
    bool run_until(const std::function<bool()>& done, const std::function<void()>& pilot = {},
                   int limit = 60 * 120) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            if (pilot) pilot();
            tree->step_frame(FRAME);
        }
        return done();
    }
    void run_frames(int frames) {
        run_until([] { return false; }, {}, frames);
    }
    bool save(const std::string& dir, const char* name) {
        tree->step_frame(0.0);
        const std::string path = dir + "/" + name;
        if (!tree->ext<Renderer>().save_png(path)) {
            std::fprintf(stderr, "%s: could not write %s\n", tool, path.c_str());
            return false;
        }
        std::printf("%s\n", path.c_str());
        return true;
    }
};

}  // namespace kel::lane_frames
