/*
 * Builds the input events and matches them against action names. Each factory fills the fields its
 * kind uses and leaves the rest at their defaults; the local position starts as a copy of the
 * screen position. Action events match by name, key events through the bindings of the attached
 * map.
 */
#include "engine/input/input_event.h"

#include <algorithm>

#include "engine/input/input_map.h"

namespace kel {

InputEvent InputEvent::key(Key code, bool pressed, bool echo) {
    InputEvent e;
    e._kind = InputEventKind::KEY;
    e._key = code;
    e._pressed = pressed;
    e._echo = echo;
    return e;
}

InputEvent InputEvent::touch(int index, bool pressed, Vector2 position) {
    InputEvent e;
    e._kind = InputEventKind::TOUCH;
    e._index = index;
    e._pressed = pressed;
    e._position = e._local_position = position;
    return e;
}

InputEvent InputEvent::drag(int index, Vector2 position, Vector2 relative) {
    InputEvent e;
    e._kind = InputEventKind::DRAG;
    e._index = index;
    e._pressed = true;
    e._position = e._local_position = position;
    e._relative = relative;
    return e;
}

InputEvent InputEvent::pointer_button(int button, bool pressed, Vector2 position) {
    InputEvent e;
    e._kind = InputEventKind::POINTER_BUTTON;
    e._button = button;
    e._pressed = pressed;
    e._position = e._local_position = position;
    return e;
}

InputEvent InputEvent::pointer_motion(Vector2 position, Vector2 relative) {
    InputEvent e;
    e._kind = InputEventKind::POINTER_MOTION;
    e._position = e._local_position = position;
    e._relative = relative;
    return e;
}

InputEvent InputEvent::action(std::string name, bool pressed, double strength, bool echo) {
    InputEvent e;
    e._kind = InputEventKind::ACTION;
    e._action = std::move(name);
    e._pressed = pressed;
    // A release carries strength 0 whatever was passed in, and a press of 1.7 is stored as 1.0.
    e._strength = pressed ? std::clamp(strength, 0.0, 1.0) : 0.0;
    e._echo = echo;
    return e;
}

bool InputEvent::is_action_event(std::string_view action) const {
    if (_kind == InputEventKind::ACTION) return _action == action;
    // Without a map a key event matches no action. The map is only borrowed, so it must outlive
    // the event's use.
    if (_kind == InputEventKind::KEY) return _map && _map->is_key_bound(action, _key);
    return false;
}

bool InputEvent::is_press_of(std::string_view action, bool allow_echo) const {
    if (!_pressed || (_echo && !allow_echo)) return false;
    return is_action_event(action);
}

// _pressed is also false for pointer motion, but is_action_event() rejects that kind, so motion
// never counts as a release.
bool InputEvent::is_release_of(std::string_view action) const { return !_pressed && is_action_event(action); }

}  // namespace kel
