#pragma once
// Button: a text button with a style box per state ("normal", "hover", "pressed", "disabled", plus
// "focus" drawn over the focused button).
//
// - Pointer button 1 or a touch-down holds it down (button_down); the release or lift of that touch
//   or button lets go (button_up). It acts (pressed, and toggled in toggle mode) on the press or on
//   a release inside the button, by its action mode.
// - A focused, enabled button acts on a ui_accept press (not an echo) and consumes it.
// - A capture that ends with a cancel (hidden, removed, its lift consumed before the widget stage)
//   lets go with button_up but does not act. Disabling a held button lets go the same way.
#include <string>

#include "engine/ui/control.h"
#include "engine/ui/label.h"

namespace kel {

class Button : public Control {
public:
    enum class ActionMode { PRESS, RELEASE };
    enum class DrawState { NORMAL, HOVER, PRESSED, DISABLED };

    explicit Button(std::string name = "", std::string text = "");

    const std::string& text() const { return _text; }
    void set_text(std::string text);
    bool is_disabled() const { return _disabled; }
    void set_disabled(bool disabled);
    bool is_toggle_mode() const { return _toggle_mode; }
    void set_toggle_mode(bool on) { _toggle_mode = on; }
    // Toggle state (toggle mode only).
    bool is_button_pressed() const { return _button_pressed; }
    void set_button_pressed(bool on);
    ActionMode action_mode() const { return _action_mode; }
    void set_action_mode(ActionMode m) { _action_mode = m; }
    HAlign text_align() const { return _align; }
    void set_text_align(HAlign a);
    // Held down by a pointer or touch now.
    bool is_held_down() const { return _held; }
    DrawState draw_state() const;

    Signal<> button_down;
    Signal<> button_up;
    Signal<> pressed;
    Signal<bool> toggled;

    std::string_view theme_kind() const override { return "Button"; }
    Vector2 content_minimum_size() const override;
    void on_draw(Canvas& canvas) override;
    void on_capture_cancelled() override;
    void on_hover_changed(bool hovered) override;
    bool set_prop(std::string_view name, const Value& value) override;

protected:
    void builtin_input(InputEvent& event) override;

private:
    void _hold();
    void _let_go(bool act);
    void _act();

    std::string _text;
    MeasuredText _measured;
    bool _disabled = false;
    bool _toggle_mode = false;
    bool _button_pressed = false;
    bool _held = false;
    ActionMode _action_mode = ActionMode::RELEASE;
    HAlign _align = HAlign::CENTER;
};

}  // namespace kel
