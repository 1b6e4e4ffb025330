/*
 * Checks the folder and scene arguments and words the missing-display message. Both functions
 * return empty text when nothing is wrong, and the argument check stops at the first problem.
 */
#include "app/game_arguments.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/strf.h"
#include "engine/io/packaged_data.h"
#include "engine/os/os.h"

namespace fs = std::filesystem;

namespace kel {

bool is_game_flag(std::string_view arg) { return arg == "--mouse-as-touch" || arg == "--show-debug-hud"; }

std::string check_shared_arguments() {
    const OS& os = OS::get();
    // With an error_code the filesystem calls do not throw; a folder that cannot be examined reads
    // as not being one.
    std::error_code ec;
    if (const auto& root = os.data_root_argument(); root) {
        if (root->empty() || !fs::is_directory(*root, ec))
            return strf("--data-root: no folder at '%s'", root->c_str());
    }
    if (const auto& user = os.user_dir_argument(); user) {
        if (user->empty()) return "--user-dir needs a folder";
        // A user folder that does not exist yet is accepted; only an existing non-folder is
        // refused.
        if (fs::exists(*user, ec) && !fs::is_directory(*user, ec))
            return strf("--user-dir: '%s' is not a folder", user->c_str());
    }
    if (const auto& scene = os.scene_argument(); scene) {
        if (scene->empty()) return "--scene needs a packaged scene path";
        std::string reason;
        // Path form and extension are settled before the file is looked up, so each mistake gets
        // its own sentence.
        if (!PackagedData::is_valid_path(*scene, &reason)) return "--scene: " + reason;
        if (!PackagedData::has_kind_extension(*scene, FileKind::SCENE))
            return strf("--scene: '%s' is not a scene file (*.scene.json)", scene->c_str());
        if (!PackagedData::exists(*scene, FileKind::SCENE))
            return strf("--scene: no scene file '%s' under %s", scene->c_str(),
                        PackagedData::data_root().c_str());
    }
    return "";
}

std::string missing_display_message(std::string_view program) {
    // A variable that is set but empty counts as not set.
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    // An explicitly chosen SDL video driver passes even without a display.
    if (set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return "";
    return strf(
        "%.*s: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); kelvaro-headless runs "
        "the game without one",
        int(program.size()), program.data());
}

}  // namespace kel
