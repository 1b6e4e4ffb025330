#include "engine/app/application.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/app/frame_pacer.h"
#include "engine/audio/audio_server.h"
#include "engine/input/input.h"
#include "engine/input/sdl_input.h"
#include "engine/io/packaged_data.h"
#include "engine/os/os.h"
#include "engine/render/renderer.h"

namespace kel {

namespace {
constexpr size_t MAX_FRAME_TIMES = 60 * 60 * 60;
}

Application::Application(int argc, char** argv) {
    OS::get().set_command_line(argc, argv);
    _tree = std::make_unique<SceneTree>();
    _tree->ext<Input>().set_mouse_as_touch(OS::get().mouse_as_touch_argument());
}

Application::~Application() {
    _tree.reset();
    if (SDL_WasInit(0)) SDL_Quit();
}

bool Application::open_window(const std::string& title, Vector2i size) {
    SdlInput::configure_hints();
    Renderer& renderer = _tree->ext<Renderer>();
    if (!renderer.open_window(title, size.x, size.y)) return false;
    OS::get().set_window_size(size);
    _tree->ext<AudioServer>().open_device();
    _sdl_input = std::make_unique<SdlInput>(_tree->ext<Input>());
    _update_view();
    return true;
}

void Application::_update_view() {
    Renderer& renderer = _tree->ext<Renderer>();
    const Vector2i ws = OS::get().window_size();
    // Recover the letterbox mapping logical = (window - offset) / scale from the renderer.
    const Vector2 l0 = renderer.window_to_logical({0, 0});
    const Vector2 l1 = renderer.window_to_logical({1, 1});
    const float scale = (l1.x - l0.x) != 0.0f ? 1.0f / (l1.x - l0.x) : 1.0f;
    _sdl_input->set_view(ws.to_float(), scale, -l0 * scale);
}

int Application::run() {
    Renderer& renderer = _tree->ext<Renderer>();
    const double freq = double(SDL_GetPerformanceFrequency());
    uint64_t last = SDL_GetPerformanceCounter();
    FramePacer pacer(renderer.display_refresh_hz(), renderer.presents_with_vsync());
    // KELVARO_FRAME_TIMES=<file>: the time of every present (microseconds), written at the end (for
    // measuring the pacing; an hour's worth at most).
    const char* frame_times = std::getenv("KELVARO_FRAME_TIMES");
    std::vector<int64_t> presents;
    SDL_Event e;
    while (!_quit) {
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    _quit = true;
                    break;
                case SDL_APP_WILLENTERBACKGROUND:
                    _tree->send_notice(Notice::APP_PAUSED);
                    break;
                case SDL_APP_DIDENTERFOREGROUND:
                    _tree->send_notice(Notice::APP_RESUMED);
                    _rebase_clock = true;
                    break;
                case SDL_RENDER_TARGETS_RESET:
                case SDL_RENDER_DEVICE_RESET:
                    renderer.forget_drawn_frame();  // the frame it held is gone
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                        // SDL does not always send the key-up of a key held while focus leaves.
                        _tree->ext<Input>().release_all();
                        _tree->send_notice(Notice::FOCUS_LOST);
                    } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                        _tree->send_notice(Notice::FOCUS_REGAINED);
                        _rebase_clock = true;
                    } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        OS::get().set_window_size({e.window.data1, e.window.data2});
                        renderer.set_window_size(e.window.data1, e.window.data2);
                        _update_view();
                    }
                    break;
                default:
                    _sdl_input->handle(e);
                    break;
            }
        }
        const uint64_t now = SDL_GetPerformanceCounter();
        double delta = double(now - last) / freq;
        last = now;
        // After a pause or a focus change the first frame gets one ordinary frame time, so
        // timers do not jump by the time spent away.
        if (_rebase_clock) {
            delta = SceneTree::TICK_SECONDS;
            _rebase_clock = false;
            pacer.restart();
        }
        _tree->step_frame(delta);
        // Paced to the display: vsync holds the present back, or the pacer waits for the next
        // display interval first.
        pacer.before_present();
        renderer.present();
        pacer.after_present();
        ++_presented;
        if (frame_times && presents.size() < MAX_FRAME_TIMES) presents.push_back(pacer.last_present_usec());
    }
    if (frame_times) {
        if (std::FILE* f = std::fopen(frame_times, "w")) {
            std::fprintf(f, "# %s, %.3f Hz\n", pacer.timed() ? "timed" : "vsync", 1e6 / double(pacer.interval_usec()));
            for (int64_t t : presents) std::fprintf(f, "%lld\n", static_cast<long long>(t));
            std::fclose(f);
        }
    }
    return 0;
}

}  // namespace kel
