// kelvaro: opens a 1280x720 window showing the logical 640x360 screen, boots the game and runs the
// loop until the window closes.
//
//   kelvaro [--scene=PATH] [--data-root=DIR] [--user-dir=DIR] [--mouse-as-touch] [--show-debug-hud]
//
// Every argument is checked before anything runs: a bad one is a message and exit status 2. With
// no display the game says so and exits 1; so does bad packaged data, after its sentence.
#include <cstdio>
#include <exception>
#include <string>

#include "app/game_arguments.h"
#include "app/game_boot.h"
#include "engine/app/application.h"
#include "engine/core/contract.h"

namespace {

constexpr const char* USAGE =
    "usage: kelvaro [--scene=PATH] [--data-root=DIR] [--user-dir=DIR] [--mouse-as-touch] "
    "[--show-debug-hud]\n";

int refuse(const std::string& why) {
    std::fprintf(stderr, "kelvaro: %s\n%s", why.c_str(), USAGE);
    return kel::EXIT_BAD_ARGUMENTS;
}

// The problem with the command line, or "" (and help set for --help).
std::string check_options(int argc, char** argv, bool& help) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") break;  // what follows is the game's own
        if (a == "--help" || a == "-h") {
            help = true;
            return "";
        }
        if (kel::is_game_flag(a)) continue;
        bool valued = false;
        for (const char* name : {"--scene", "--data-root", "--user-dir"}) {
            if (a == name) {
                if (i + 1 >= argc) return a + " needs a value";
                ++i;
                valued = true;
            } else if (a.rfind(std::string(name) + "=", 0) == 0) {
                valued = true;
            }
        }
        if (!valued) return "unknown option '" + a + "'";
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    bool help = false;
    if (std::string why = check_options(argc, argv, help); !why.empty()) return refuse(why);
    if (help) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    kel::Application app(argc, argv);
    if (std::string why = kel::check_shared_arguments(); !why.empty()) return refuse(why);
    if (std::string why = kel::missing_display_message("kelvaro"); !why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return kel::EXIT_CANNOT_RUN;
    }
    try {
        kel::boot_game(app.tree());
        if (!app.open_window("kelvaro", {1280, 720})) {
            std::fprintf(stderr, "kelvaro: no window could be opened\n");
            return 1;
        }
        kel::open_first_scene(app.tree(), kel::first_scene_path());
        return app.run();
    } catch (const kel::ContractViolation& e) {
        // The sentence names what is wrong with the packaged data; the game cannot go on without it.
        std::fprintf(stderr, "kelvaro: stopped by bad packaged data: %s\n", e.what());
        return kel::EXIT_CANNOT_RUN;
    }
}
