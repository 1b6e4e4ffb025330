/*
 * Translates each SDL event into a call on the Input object it was given, and tells the caller
 * whether it did so. Key events go through a code translation; mouse and finger positions go
 * through the view mapping, so set_view has to be kept up to date with the window. The last mouse
 * position is remembered between events to work out relative motion.
 */
#include "engine/input/sdl_input.h"

#include <SDL.h>

#include "engine/input/input.h"

namespace kel {

namespace {

Key key_of(SDL_Keycode code) {
    // Works because the letters are consecutive in SDL's keycodes and in Key: SDLK_c is 2 past
    // SDLK_a, and Key::A + 2 is Key::C. The digits and F keys below depend on the same unbroken
    // order in the enum.
    if (code >= SDLK_a && code <= SDLK_z) return Key(int(Key::A) + int(code - SDLK_a));
    if (code >= SDLK_0 && code <= SDLK_9) return Key(int(Key::NUM_0) + int(code - SDLK_0));
    if (code >= SDLK_F1 && code <= SDLK_F12) return Key(int(Key::F1) + int(code - SDLK_F1));
    switch (code) {
        case SDLK_LEFT:
            return Key::LEFT;
        case SDLK_RIGHT:
            return Key::RIGHT;
        case SDLK_UP:
            return Key::UP;
        case SDLK_DOWN:
            return Key::DOWN;
        case SDLK_SPACE:
            return Key::SPACE;
        case SDLK_RETURN:
        // Keypad Enter and the main one become the same key, as do the left and right modifiers
        // below.
        case SDLK_KP_ENTER:
            return Key::ENTER;
        case SDLK_ESCAPE:
            return Key::ESCAPE;
        case SDLK_TAB:
            return Key::TAB;
        case SDLK_BACKSPACE:
            return Key::BACKSPACE;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return Key::SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return Key::CTRL;
        case SDLK_LALT:
        case SDLK_RALT:
            return Key::ALT;
        default:
            return Key::UNKNOWN;
    }
}

}  // namespace

void SdlInput::configure_hints() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

void SdlInput::set_view(Vector2 window_size, float scale, Vector2 offset) {
    _window_size = window_size;
    // to_logical divides by the scale, so zero or a negative value is replaced by 1.
    _scale = scale > 0.0f ? scale : 1.0f;
    _offset = offset;
}

// The offset is in window pixels, so it comes off before the division: with scale 2 and offset (0,
// 40), the point (200, 140) becomes (100, 50).
Vector2 SdlInput::to_logical(Vector2 window_point) const { return (window_point - _offset) / _scale; }

bool SdlInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const Key k = key_of(e.key.keysym.sym);
            if (k == Key::UNKNOWN) return false;
            // Auto-repeat presses are passed on with their flag set, not filtered out here.
            _input.push_event(InputEvent::key(k, e.type == SDL_KEYDOWN, e.key.repeat != 0));
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;
            const Vector2 p = to_logical(Vector2(float(e.button.x), float(e.button.y)));
            // Clicks also update the remembered position, so the next motion is measured from the
            // click.
            _last_pointer = p;
            _input.push_event(
                InputEvent::pointer_button(int(e.button.button), e.type == SDL_MOUSEBUTTONDOWN, p));
            return true;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            const Vector2 p = to_logical(Vector2(float(e.motion.x), float(e.motion.y)));
            // Taken from two logical positions, which puts the motion in logical units without a
            // separate scaling step.
            const Vector2 rel = p - _last_pointer;
            _last_pointer = p;
            _input.push_event(InputEvent::pointer_motion(p, rel));
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
            // SDL gives finger positions as fractions of the window: 0.5 across a width of 1280 is
            // pixel 640, which is 320 at scale 2 with no offset. Fingers leave _last_pointer
            // alone, so touches do not disturb relative mouse motion.
            const Vector2 px(e.tfinger.x * _window_size.x, e.tfinger.y * _window_size.y);
            const Vector2 p = to_logical(px);
            const int64_t finger = int64_t(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN)
                _input.finger_down(finger, p);
            else if (e.type == SDL_FINGERUP)
                _input.finger_up(finger, p);
            else
                _input.finger_move(finger, p);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace kel
