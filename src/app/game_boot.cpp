/*
 * Turns an empty SceneTree into a running game in two steps. boot_game loads the project settings,
 * registers the node and data types, installs the scene loader and adds the global services;
 * open_first_scene then asks the tree for a scene, falling back to an empty node. Booting has to
 * come first, since scenes are opened through that loader.
 */
#include "app/game_boot.h"

#include <memory>

#include "actors/actor_types.h"
#include "audio/combat_sfx_manager.h"
#include "audio/music_manager.h"
#include "content/content_types.h"
#include "core/campaign_flow.h"
#include "core/dev_settings.h"
#include "core/stage_bus.h"
#include "engine/app/engine_types.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/io/project_settings.h"
#include "engine/os/os.h"
#include "engine/resource/scene_file.h"
#include "lanes/lane_types.h"
#include "stages/stage_types.h"
#include "ui/ui_types.h"

namespace kel {

std::string first_scene_path() {
    const auto& scene = OS::get().scene_argument();
    // An argument that is present but empty counts as not given, so the landing screen opens.
    if (scene && !scene->empty()) return *scene;
    return "ui/landing_screen.scene.json";
}

void boot_game(SceneTree& tree) {
    load_project_settings("project.json");
    register_engine_types();
    register_content_types();
    register_ui_types();
    register_actor_types();
    register_stage_types();
    register_lane_types();
    install_scene_loader(tree);
    // The global services, each entered and readied before the next: the bus first, since the
    // others connect to it as they start.
    tree.add_service(std::make_unique<StageBus>());
    tree.add_service(std::make_unique<DevSettings>());
    tree.add_service(std::make_unique<CampaignFlow>());
    // Both sound managers look up StageBus in on_ready and skip their connections without a
    // message when it is absent, so placed ahead of the bus they would never hear a signal.
    tree.add_service(std::make_unique<MusicManager>());
    tree.add_service(std::make_unique<CombatSFXManager>());
}

Error open_first_scene(SceneTree& tree, const std::string& path) {
    const Error e = tree.switch_scene(path);
    if (e != Error::OK) {
        log_warning(strf("kelvaro: scene '%s' could not be opened (%s); showing an empty scene", path.c_str(),
                         std::string(error_name(e)).c_str()));
        tree.switch_scene_to(std::make_unique<Node>("EmptyScene"));
    }
    // The error is returned even though the empty scene was put in place, so the caller decides
    // whether to go on.
    return e;
}

}  // namespace kel
