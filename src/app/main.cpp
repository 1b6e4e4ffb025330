// kelvaro: opens a 1280x720 window showing the logical 640x360 screen, boots the game and runs the
// loop until the window closes.
#include <cstdio>

#include "app/game_boot.h"
#include "engine/app/application.h"

int main(int argc, char** argv) {
    kel::Application app(argc, argv);
    kel::boot_game(app.tree());
    if (!app.open_window("kelvaro", {1280, 720})) {
        std::fprintf(stderr, "kelvaro: no window could be opened\n");
        return 1;
    }
    kel::open_first_scene(app.tree(), kel::first_scene_path());
    return app.run();
}
