/*
 * Turns pointer, touch and accept input into press signals and draws the button in the matching
 * state. Pointer and touch go through _hold() and _let_go(), which keep the held flag and emit the
 * down and up signals; _act() flips the toggle state and emits pressed, at the end of the hold
 * that the action mode picks. Accept input calls _act() directly and never sets the held flag.
 */
#include "engine/ui/button.h"

#include "engine/input/input_event.h"
#include "engine/render/canvas.h"

namespace kel {

Button::Button(std::string name, std::string text) : Control(std::move(name)), _text(std::move(text)) {
    set_focus_mode(FocusMode::ALL);
}

void Button::set_text(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    // Drop the old measurement before update_minimum_size(), which measures the text again through
    // content_minimum_size().
    _measured.forget();
    update_minimum_size();
    request_redraw();
}

void Button::set_disabled(bool disabled) {
    if (disabled == _disabled) return;
    _disabled = disabled;
    // _disabled is already set, so button_up listeners see the disabled state; false keeps this
    // release from acting.
    if (disabled && _held) _let_go(false);
    request_redraw();
}

void Button::set_button_pressed(bool on) {
    // The early return on an equal state also stops a toggled listener that sets the same value
    // again from looping.
    if (!_toggle_mode || on == _button_pressed) return;
    _button_pressed = on;
    request_redraw();
    toggled.emit(on);
}

void Button::set_text_align(HAlign a) {
    _align = a;
    request_redraw();
}

Button::DrawState Button::draw_state() const {
    if (_disabled) return DrawState::DISABLED;
    if (_held || (_toggle_mode && _button_pressed)) return DrawState::PRESSED;
    if (is_hovered()) return DrawState::HOVER;
    return DrawState::NORMAL;
}

Vector2 Button::content_minimum_size() const {
    Vector2 m = _measured.size(_text, get_font_size("font_size"));
    // The "normal" box counts in every state, so hovering or pressing does not change the minimum
    // size.
    if (auto box = get_style_box("normal")) m += box->minimum_size();
    return m;
}

void Button::on_draw(Canvas& canvas) {
    // Both arrays are indexed by DrawState and must keep its order.
    static const char* boxes[] = {"normal", "hover", "pressed", "disabled"};
    static const char* fonts[] = {"font_color", "font_hover_color", "font_pressed_color",
                                  "font_disabled_color"};
    const int state = int(draw_state());
    const Rect2 r({0, 0}, size());
    auto box = get_style_box(boxes[state]);
    if (box) box->draw(canvas, r);
    const Rect2 content = box ? box->content_rect(r) : r;
    draw_aligned_text(canvas, _text, get_font_size("font_size"), content, _align, VAlign::CENTER,
                      get_color(fonts[state]));
    if (has_focus())
        if (auto focus = get_style_box("focus")) focus->draw(canvas, r);
}

void Button::_hold() {
    if (_held) return;
    _held = true;
    request_redraw();
    button_down.emit();
    if (_action_mode == ActionMode::PRESS) _act();
}

void Button::_let_go(bool act) {
    if (!_held) return;
    // Cleared before the signal, so a nested release or cancel from a listener returns at the
    // guard above.
    _held = false;
    request_redraw();
    button_up.emit();
    if (act && _action_mode == ActionMode::RELEASE) _act();
}

void Button::_act() {
    if (_toggle_mode) {
        _button_pressed = !_button_pressed;
        request_redraw();
        toggled.emit(_button_pressed);
    }
    pressed.emit();
}

void Button::builtin_input(InputEvent& e) {
    if (e.is_key() || e.is_action()) {
        if (!_disabled && has_focus() && e.is_press_of("ui_accept")) {
            e.consume();
            // A listener may destroy the button, so the handle is checked before each later step
            // that touches a member.
            const Handle<Button> self(this);
            button_down.emit();
            if (self.alive()) _act();
            if (self.alive()) button_up.emit();
        }
        // Key and action events end here even when they did nothing, so the pointer code below
        // never sees them.
        return;
    }
    if (_disabled) return;
    const bool primary = e.is_touch() || (e.is_pointer_button() && e.button() == InputEvent::POINTER_LEFT);
    if (primary && e.is_pressed()) {
        e.consume();
        _hold();
    } else if (primary && !e.is_pressed()) {
        e.consume();
        // A release outside the box still ends the hold with button_up, but passes false and does
        // not act.
        _let_go(has_point(e.local_position()));
    } else if (e.is_drag() && _held) {
        e.consume();
    }
}

void Button::on_capture_cancelled() { _let_go(false); }

void Button::on_hover_changed(bool) { request_redraw(); }

bool Button::set_prop(std::string_view name, const Value& v) {
    if (name == "text" && v.is_text()) return set_text(v.as_text()), true;
    if (name == "disabled" && v.is_bool()) return set_disabled(v.as_bool()), true;
    if (name == "toggle_mode" && v.is_bool()) return set_toggle_mode(v.as_bool()), true;
    if (name == "action_mode" && v.is_text()) {
        if (v.as_text() == "press") return set_action_mode(ActionMode::PRESS), true;
        if (v.as_text() == "release") return set_action_mode(ActionMode::RELEASE), true;
        return false;
    }
    if (name == "font_size" && v.is_int32())
        return set_font_size_override("font_size", int(v.as_int())), true;
    return Control::set_prop(name, v);
}

}  // namespace kel
