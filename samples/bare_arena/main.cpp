// kelvaro-bare-arena: the hero alone in a flat arena between two walls, in a window, played with the
// keyboard (arrows or A/D to run, Space/W/Up to jump, Down/S to duck, J/X to attack). Headless runs
// of the same scene go through kelvaro-headless --scene samples/bare_arena.scene.json.
#include <cstdio>

#include "app/game_boot.h"
#include "engine/app/application.h"
#include "engine/os/os.h"

int main(int argc, char** argv) {
    kel::Application app(argc, argv);
    kel::boot_game(app.tree());
    if (!app.open_window("kelvaro bare arena", kel::OS::DEFAULT_WINDOW_SIZE)) {
        std::fprintf(stderr, "kelvaro-bare-arena: no window could be opened\n");
        return 1;
    }
    kel::open_first_scene(app.tree(), "samples/bare_arena.scene.json");
    return app.run();
}
