/*
 * Turns a vertical swipe on a touch zone into one lane step up or down. A touch-down claims the
 * zone for one pointer, its drags are measured from that origin, and its lift frees the zone.
 * Disabling, hiding, leaving the tree, a release request or an application notice drops the
 * gesture through cancel_active_gesture().
 */
#include "ui/lane_swipe_controls.h"

#include <cmath>

#include "core/stage_bus.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input_event.h"

namespace kel {

LaneSwipeControls::LaneSwipeControls(std::string name) : Control(std::move(name)) {}

bool LaneSwipeControls::set_prop(std::string_view name, const Value& value) {
    // Whole pixels within 16..160; dominance within 1..3 on a 0.05 grid.
    if (name == "swipe_threshold" && value.is_number()) {
        // Rounded before the range test: 15.6 becomes 16 and is accepted, 15.4 becomes 15 and is
        // refused. A refusal keeps the old value.
        const double v = std::round(value.as_real());
        if (v < 16.0 || v > 160.0) return false;
        swipe_threshold = v;
        return true;
    }
    if (name == "vertical_axis_dominance" && value.is_number()) {
        // Snaps to the grid first: 1.52 * 20 = 30.4 rounds to 30 and gives 1.5.
        const double v = std::round(value.as_real() * 20.0) / 20.0;
        if (v < 1.0 || v > 3.0) return false;
        vertical_axis_dominance = v;
        return true;
    }
    return Control::set_prop(name, value);
}

void LaneSwipeControls::on_enter() {
    set_run_mode(RunMode::KEEPS_RUNNING);
    set_focus_mode(FocusMode::NONE);
    set_mouse_filter(MouseFilter::STOP);
    if (StageBus* bus = tree() ? tree()->service<StageBus>(StageBus::SERVICE_NAME) : nullptr)
        bus->release_inputs_requested.connect(this, [this] { cancel_active_gesture(); });
    // Hiding the zone or an ancestor drops the gesture.
    for (Node* n = this; n; n = n->parent())
        n->visible_changed.connect(this, [this] {
            if (!visible_in_scene()) cancel_active_gesture();
        });
}

void LaneSwipeControls::on_exit() {
    if (StageBus* bus = tree() ? tree()->service<StageBus>(StageBus::SERVICE_NAME) : nullptr)
        bus->release_inputs_requested.disconnect_all(this);
    // Walks the same parent chain as on_enter(), so no ancestor keeps a connection to this zone.
    for (Node* n = this; n; n = n->parent()) n->visible_changed.disconnect_all(this);
    cancel_active_gesture();
}

void LaneSwipeControls::set_swipe_enabled(bool enabled) {
    if (enabled == _swipe_enabled) return;
    _swipe_enabled = enabled;
    if (!enabled) cancel_active_gesture();
}

void LaneSwipeControls::set_swipe_visible(bool visible_state) {
    if (is_visible() == visible_state) {
        // A request to hide an already hidden zone still drops the gesture.
        if (!visible_state) cancel_active_gesture();
        return;
    }
    set_visible(visible_state);
    if (!visible_state) cancel_active_gesture();
}

void LaneSwipeControls::cancel_active_gesture() {
    _active_pointer = NO_POINTER;
    _gesture_origin = {0, 0};
    _gesture_emitted = false;
}

void LaneSwipeControls::on_widget_input(InputEvent& event) {
    if (event.is_pointer_like()) {
        event.consume();  // mouse-style events stop at the zone
        return;
    }
    if (_handle_touch_event(event)) event.consume();
}

bool LaneSwipeControls::_handle_touch_event(const InputEvent& event) {
    const bool live = _swipe_enabled && visible_in_scene();
    if (event.is_touch()) {
        if (event.is_pressed()) {
            // While one finger is tracked, a second one is neither claimed nor consumed.
            if (!live || _active_pointer != NO_POINTER) return false;
            _active_pointer = event.index();
            _gesture_origin = event.local_position();
            _gesture_emitted = false;
            return true;
        }
        if (event.index() != _active_pointer) return false;
        cancel_active_gesture();
        return true;
    }
    if (!event.is_drag()) return false;
    if (_active_pointer == NO_POINTER || event.index() != _active_pointer) return false;
    if (!live) {
        cancel_active_gesture();
        return false;
    }
    // One gesture gives one step. Further drags are swallowed until the finger lifts.
    if (_gesture_emitted) return true;
    const Vector2 d = event.local_position() - _gesture_origin;
    const double vertical = std::abs(double(d.y)), horizontal = std::abs(double(d.x));
    // With a threshold of 40 and a dominance of 1.5, a drag of 30 across and 50 up passes, as 50
    // is at least 45. With 40 across it would need 60, so the gesture stays open and later drags
    // may still pass.
    if (vertical < swipe_threshold || vertical < vertical_axis_dominance * horizontal) return true;
    _gesture_emitted = true;
    lane_step_requested.emit(d.y < 0 ? UP : DOWN);
    return true;
}

void LaneSwipeControls::on_input(InputEvent& event) {
    // The tracked touch's lift, wherever it lands, ends the gesture before any widget sees it.
    if (event.is_touch() && !event.is_pressed() && event.index() == _active_pointer &&
        _active_pointer != NO_POINTER) {
        cancel_active_gesture();
        event.consume();
    }
}

void LaneSwipeControls::on_notice(Notice notice) {
    switch (notice) {
        // The lift may not arrive across such a change, and a pointer still tracked would make the
        // zone refuse each new touch.
        case Notice::TREE_HELD:
        case Notice::TREE_UNHELD:
        case Notice::FOCUS_LOST:
        case Notice::FOCUS_REGAINED:
        case Notice::APP_PAUSED:
        case Notice::APP_RESUMED:
            cancel_active_gesture();
            break;
    }
}

}  // namespace kel
