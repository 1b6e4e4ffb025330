#pragma once
// Application: the process around a SceneTree. It reads the command line into the OS facts, owns
// the tree, and runs either the windowed loop (SDL window, audio device, SDL events) or lets a
// caller step it headless.
//
// The windowed loop, once a frame: take SDL events (quit, focus, resize, app background and
// foreground as notices; keys, mouse and fingers to the input extension), measure the frame time
// (re-based to one ordinary frame after a pause or focus regain), step the tree, present paced to
// the display (FramePacer: vsync, or a timed wait for the next display interval).
#include <memory>
#include <string>

#include "engine/core/scene_tree.h"
#include "engine/math/vector2.h"

namespace kel {

class SdlInput;

class Application {
public:
    Application(int argc, char** argv);
    ~Application();

    SceneTree& tree() { return *_tree; }

    // Opens the window and the audio device. False when no window could be had.
    bool open_window(const std::string& title, Vector2i size);
    // Runs the windowed loop until the window closes or quit is requested. Answers the exit code.
    int run();
    void request_quit() { _quit = true; }

    // Frames drawn so far in the windowed loop.
    uint64_t presented_frames() const { return _presented; }

private:
    void _update_view();

    std::unique_ptr<SceneTree> _tree;
    std::unique_ptr<SdlInput> _sdl_input;
    bool _quit = false;
    bool _rebase_clock = true;
    uint64_t _presented = 0;
};

}  // namespace kel
