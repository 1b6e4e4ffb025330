#pragma once
// Checks of the options the game and the headless driver share, made before anything runs, so a
// bad argument is a message and exit status 2 rather than a silent empty scene or an abort mid-run.
#include <string>
#include <string_view>

namespace kel {

// Exit statuses of the game's programs.
inline constexpr int EXIT_CANNOT_RUN = 1;     // bad packaged data, no display, a failed write
inline constexpr int EXIT_BAD_ARGUMENTS = 2;  // a refused command line

// The user options both programs take (flags with no value).
bool is_game_flag(std::string_view arg);

// After the command line is in OS: the problem with --data-root, --user-dir or --scene (a folder
// that is not there, a user folder that is a file, a scene path that is refused or names no scene
// file), or "" when they are fine.
std::string check_shared_arguments();

// Where there is no display (no DISPLAY, no WAYLAND_DISPLAY) and no video driver was chosen
// (SDL_VIDEODRIVER), SDL would fall back to an offscreen driver and the game would run unseen: the
// message to print instead, or "" when a window can be tried.
std::string missing_display_message(std::string_view program);

}  // namespace kel
