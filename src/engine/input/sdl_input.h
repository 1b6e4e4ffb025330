#pragma once
// SdlInput: the SDL backend of input. Turns SDL keyboard, mouse and finger events into the input
// extension's events, in logical screen coordinates: logical = (window pixel - offset) / scale, with
// the scale and letterbox offset the app loop passes. SDL's own mouse/touch synthesis is switched
// off (configure_hints, before SDL_Init) and synthesized events are dropped, so the engine sees
// exactly what the device sent.
#include "engine/math/vector2.h"

union SDL_Event;

namespace kel {

class Input;

class SdlInput {
public:
    explicit SdlInput(Input& input) : _input(input) {}

    // Sets SDL's hints against mouse-from-touch and touch-from-mouse events.
    static void configure_hints();

    // Window size in pixels (finger positions arrive normalised to it), and the mapping to logical
    // coordinates.
    void set_view(Vector2 window_size, float scale, Vector2 offset);
    Vector2 to_logical(Vector2 window_point) const;

    // Answers true for an event it turned into input.
    bool handle(const SDL_Event& event);

private:
    Input& _input;
    Vector2 _window_size{1280.0f, 720.0f};
    float _scale = 2.0f;
    Vector2 _offset;
    Vector2 _last_pointer;
};

}  // namespace kel
