#pragma once
// LaneSwipeControls: the touch zone of the lane stages. One vertical swipe per touch becomes a lane
// step request (lane_step_requested with UP or DOWN), emitted during the drag as soon as the travel
// from the touch-down point is long and vertical enough. It follows one touch at a time, decides
// nothing about lanes, and lets go of its touch on release_inputs_requested, when disabled or
// hidden, and on every pause, focus or application notice. It keeps working while the scene is held.
// Pointer (mouse-style) events that land on it stop there.
#include "engine/core/signal.h"
#include "engine/ui/control.h"

namespace kel {

class InputEvent;

class LaneSwipeControls : public Control {
public:
    static constexpr int UP = -1;
    static constexpr int DOWN = 1;
    static constexpr int NO_POINTER = -1;
    static constexpr double DEFAULT_SWIPE_THRESHOLD = 36.0;
    static constexpr double DEFAULT_VERTICAL_AXIS_DOMINANCE = 1.25;

    explicit LaneSwipeControls(std::string name = "LaneSwipeControls");

    // Least vertical travel of a swipe (16..160 px, whole pixels) and how many times the
    // horizontal travel it must reach (1..3 in steps of 0.05); scene props of the same names.
    double swipe_threshold = DEFAULT_SWIPE_THRESHOLD;
    double vertical_axis_dominance = DEFAULT_VERTICAL_AXIS_DOMINANCE;

    Signal<int> lane_step_requested;  // UP or DOWN

    void set_swipe_enabled(bool enabled);
    bool is_swipe_enabled() const { return _swipe_enabled; }
    void set_swipe_visible(bool visible_state);
    bool is_swipe_visible() const { return is_visible(); }
    void cancel_active_gesture();

    int active_pointer() const { return _active_pointer; }

    bool set_prop(std::string_view name, const Value& value) override;
    std::string_view theme_kind() const override { return "LaneSwipeControls"; }
    void on_enter() override;
    void on_exit() override;
    void on_input(InputEvent& event) override;
    void on_notice(Notice notice) override;
    void on_widget_input(InputEvent& event) override;

private:
    bool _handle_touch_event(const InputEvent& event);

    bool _swipe_enabled = true;
    int _active_pointer = NO_POINTER;
    Vector2 _gesture_origin;
    bool _gesture_emitted = false;
};

}  // namespace kel
