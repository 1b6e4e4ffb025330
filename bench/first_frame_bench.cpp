// first_frame_bench: one scene's start-up to its first drawn frame, in a process of its own, as the
// game does it: boot (types, the global services), open the scene, and the first frame drawn into
// pixels (a 640 x 360 software surface). Prints this process's CPU time (user and system, every
// thread) and peak resident memory at that frame, then again once the art left waiting has been
// decoded ahead by the background workers.
//
//   first_frame_bench SCENE [--whole] [--first-only] [--user-dir=DIR]
//
// --whole keeps every texture whole (the plain decode) instead of as its blocks; --first-only ends
// the process at the first frame (for profiling it).
// bench/first_frames.py runs it for the landing screen and every packaged stage side by side.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "engine/app/application.h"
#include "engine/core/scene_tree.h"
#include "engine/render/renderer.h"
#include "engine/render/textures.h"

namespace {

void report(const char* what) {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const double cpu_ms = (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3 +
                          (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) * 1e-3;
    const double sys_ms = double(u.ru_stime.tv_sec) * 1e3 + double(u.ru_stime.tv_usec) * 1e-3;
    std::printf("%s cpu_ms=%.2f sys_ms=%.2f faults=%ld peak_mib=%.2f\n", what, cpu_ms, sys_ms, u.ru_minflt,
                double(u.ru_maxrss) / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: first_frame_bench SCENE [--whole] [--user-dir DIR]\n");
        return 2;
    }
    std::vector<std::string> args{"first_frame_bench", "--headless"};
    bool whole = false, first_only = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--whole") == 0) whole = true;
        else if (std::strcmp(argv[i], "--first-only") == 0) first_only = true;
        else args.emplace_back(argv[i]);
    }
    std::vector<char*> app_argv;
    for (auto& a : args) app_argv.push_back(a.data());
    kel::Application app(int(app_argv.size()), app_argv.data());
    kel::Textures::set_whole_decoding(whole);
    kel::SceneTree& tree = app.tree();
    tree.ext<kel::Renderer>().use_software_surface();
    kel::boot_game(tree);
    if (kel::open_first_scene(tree, argv[1]) != kel::Error::OK) return 1;
    // The scene comes in at the end of this frame and is drawn in it: the first frame.
    tree.step_frame(0.0);
    if (tree.ext<kel::Renderer>().frames_drawn() != 1) return 1;
    report("first_frame");
    if (first_only) {
        std::fflush(stdout);
        std::_Exit(0);
    }
    kel::Textures::wait_for_decode_ahead();
    report("all_art_decoded");
    return 0;
}
