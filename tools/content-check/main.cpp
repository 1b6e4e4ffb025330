// kelvaro-content-check: every packaged data file through the game's own loaders and checks, and
// every stage scene started headless as the game starts it. Each sentence is printed as
// "<packaged path>: <sentence>"; the exit status is 1 when any sentence was printed.
//
//   kelvaro-content-check [--data-root=DIR]
//
// What it covers, in order (content_check.h): every record file loaded and validated by its type
// (stage definitions, courses, HUD profiles, encounters, enemies, attacks, ...); every scene file
// parsed and instanced; every PNG decoded and every WAV decoded with its loop points; the four cue
// files through the sound-effect service's table, and every cue's sound; the music loops' lengths;
// every story contract through the story presenter's loading; the enemies', the spider's and the
// boss's art as play builds it; then the landing screen and the five stage scenes started in one
// headless game with its global services, up to and past their start-up checks. It runs as a
// release build plays, so every sentence is printed, and what a release build plays on past (a
// sound that does not load) is a sentence too. Development samples (folders named "samples") are
// left out.
#include <cstdio>
#include <exception>

#include "app/game_boot.h"
#include "content_check.h"
#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/os/os.h"

int main(int argc, char** argv) {
    using namespace kel;
    OS::get().set_command_line(argc, argv);
    // A release build's way with broken contracts: each is logged (and printed here) and the check
    // goes on, so one broken file never hides the next.
    set_contract_mode(ContractMode::CONTINUE);
    try {
        SceneTree tree;
        {
            // The global services read their files as they start; the check reads the same files
            // itself, with each sentence's file, so what they log here is not printed twice.
            LogCapture quiet;
            boot_game(tree);
        }
        return ContentCheck(tree).run();
    } catch (const std::exception& e) {
        std::printf("kelvaro-content-check: stopped: %s\n", e.what());
        return 1;
    }
}
