// kelvaro-bare-arena: the hero alone in a flat arena between two walls, in a window, played with the
// keyboard (arrows or A/D to run, Space/W/Up to jump, Down/S to duck, J/X to attack).
//   kelvaro-bare-arena [--enemy leech_hound|mire_grunt]   one enemy of that kind to spar with
// Headless runs of the same scenes go through kelvaro-headless --scene samples/bare_arena.scene.json
// (or samples/bare_arena_<kind>.scene.json).
#include <cstdio>
#include <cstring>
#include <string>

#include "app/game_boot.h"
#include "engine/app/application.h"
#include "engine/os/os.h"

namespace {

// Only the packaged kinds name a scene; no other text reaches a path.
constexpr const char* KINDS[] = {"leech_hound", "mire_grunt"};

}  // namespace

int main(int argc, char** argv) {
    std::string scene = "samples/bare_arena.scene.json";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--enemy") != 0) continue;
        const char* kind = i + 1 < argc ? argv[i + 1] : "";
        bool known = false;
        for (const char* k : KINDS) known = known || std::strcmp(kind, k) == 0;
        if (!known) {
            std::fprintf(stderr, "usage: kelvaro-bare-arena [--enemy leech_hound|mire_grunt]\n");
            return 2;
        }
        scene = std::string("samples/bare_arena_") + kind + ".scene.json";
    }
    kel::Application app(argc, argv);
    kel::boot_game(app.tree());
    if (!app.open_window("kelvaro bare arena", kel::OS::DEFAULT_WINDOW_SIZE)) {
        std::fprintf(stderr, "kelvaro-bare-arena: no window could be opened\n");
        return 1;
    }
    kel::open_first_scene(app.tree(), scene);
    return app.run();
}
