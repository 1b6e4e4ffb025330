#pragma once
// InputEvent: one key, touch, drag, pointer or action event on its way through the three input
// stages (general on_input, widgets, on_unhandled_input). consume() stops it wherever it is.
// Positions are logical screen pixels; local_position() is the position in the space of the widget
// that is handling the event (set by the widget stage).
#include <string>
#include <string_view>

#include "engine/input/key.h"
#include "engine/math/vector2.h"

namespace kel {

class InputMap;

enum class InputEventKind { KEY, TOUCH, DRAG, POINTER_BUTTON, POINTER_MOTION, ACTION };

class InputEvent {
public:
    static constexpr int POINTER_LEFT = 1;
    static constexpr int POINTER_MIDDLE = 2;
    static constexpr int POINTER_RIGHT = 3;

    static InputEvent key(Key code, bool pressed, bool echo = false);
    // Touch down (pressed) or lift; index stays the same from down to lift.
    static InputEvent touch(int index, bool pressed, Vector2 position);
    static InputEvent drag(int index, Vector2 position, Vector2 relative = {});
    static InputEvent pointer_button(int button, bool pressed, Vector2 position);
    static InputEvent pointer_motion(Vector2 position, Vector2 relative = {});
    static InputEvent action(std::string name, bool pressed, double strength = 1.0, bool echo = false);

    InputEventKind kind() const { return _kind; }
    bool is_key() const { return _kind == InputEventKind::KEY; }
    bool is_touch() const { return _kind == InputEventKind::TOUCH; }
    bool is_drag() const { return _kind == InputEventKind::DRAG; }
    bool is_pointer_button() const { return _kind == InputEventKind::POINTER_BUTTON; }
    bool is_pointer_motion() const { return _kind == InputEventKind::POINTER_MOTION; }
    bool is_action() const { return _kind == InputEventKind::ACTION; }
    // Touch and drag events.
    bool is_touch_like() const { return is_touch() || is_drag(); }
    // Pointer button and motion events.
    bool is_pointer_like() const { return is_pointer_button() || is_pointer_motion(); }
    // Every event that has a screen position.
    bool has_position() const { return is_touch_like() || is_pointer_like(); }

    Key key_code() const { return _key; }
    bool is_pressed() const { return _pressed; }
    bool is_echo() const { return _echo; }
    int index() const { return _index; }
    int button() const { return _button; }
    Vector2 position() const { return _position; }
    Vector2 relative() const { return _relative; }
    Vector2 local_position() const { return _local_position; }
    const std::string& action_name() const { return _action; }
    double strength() const { return _strength; }

    // A press of the action: an action event of that name, or a key press bound to it. Echoes
    // count only when allow_echo is set.
    bool is_press_of(std::string_view action, bool allow_echo = false) const;
    // A release of the action (action event or bound key).
    bool is_release_of(std::string_view action) const;
    // An action event of that name or a key event bound to it, pressed or not.
    bool is_action_event(std::string_view action) const;
    // A key press of this key that is not an echo.
    bool is_key_press(Key code) const { return is_key() && _key == code && _pressed && !_echo; }

    void consume() { _consumed = true; }
    bool is_consumed() const { return _consumed; }

    // Set by the input extension (key bindings) and the widget stage (local position).
    void _set_map(const InputMap* map) { _map = map; }
    void _set_local_position(Vector2 p) { _local_position = p; }
    void _set_injected(bool on) { _injected = on; }
    bool _is_injected() const { return _injected; }

private:
    InputEventKind _kind = InputEventKind::KEY;
    Key _key = Key::UNKNOWN;
    bool _pressed = false;
    bool _echo = false;
    bool _consumed = false;
    bool _injected = false;
    int _index = -1;
    int _button = 0;
    Vector2 _position;
    Vector2 _relative;
    Vector2 _local_position;
    std::string _action;
    double _strength = 0.0;
    const InputMap* _map = nullptr;
};

}  // namespace kel
