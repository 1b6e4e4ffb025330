#pragma once
// Input: the tree's input extension (tree.ext<Input>()): action states, the event queue and the
// three-stage dispatch.
//
// Actions. Each named action of the map has one state that keys, injected actions and device action
// events all write: the last event wins. pressed()/strength() are the state now;
// just_pressed_frame() holds from a press until the end of the next frame pass;
// pressed_since_tick() latches a press for the next fixed tick: a press and release between two
// ticks is seen once, and of several catch-up ticks in one frame only the first sees the press.
//
// Dispatch (FrameStage::INPUT_DISPATCH, before the ticks). Each queued event goes, in order:
//   1. general stage: on_input() of every node that can run, in reverse pre-order (the current
//      scene, the root's last child, before the services under the root);
//   2. widget stage: the WidgetRouter (pointer and touch to the widget under the point, keys and
//      actions to the focused widget);
//   3. unhandled stage: on_unhandled_input(), reverse pre-order.
// consume() ends the journey at any stage. Key and device action events change the action state
// when they are dispatched; inject() changes it at once and queues its event right after the event
// being dispatched (or at the end of the queue outside dispatch), so handlers never re-enter.
//
// Touch: device fingers map to the lowest free touch index, stable from touch-down to lift. With
// mouse-as-touch on, pointer button 1 becomes a touch (index 0 on a desktop) and its motion drags.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/input/input_event.h"
#include "engine/input/input_map.h"

namespace kel {

class WidgetRouter;

class Input : public TreeExtension {
public:
    explicit Input(SceneTree& tree);

    InputMap& map() { return _map; }
    const InputMap& map() const { return _map; }
    bool defines(std::string_view action) const { return _map.defines(action); }

    // --- polling ---
    bool pressed(std::string_view action) const;
    double strength(std::string_view action) const;  // 0..1
    bool just_pressed_frame(std::string_view action) const;
    bool pressed_since_tick(std::string_view action) const;

    // --- feeding ---
    // Changes the action's state now and queues its action event (strength 0 when released).
    void inject(std::string_view action, bool pressed, double strength = 1.0);
    // Releases every pressed action as inject(action, false) would (the app calls it when the window
    // loses focus, since held keys then never report their release).
    void release_all();
    // Device input, dispatched at the next INPUT_DISPATCH. Pointer button 1 and its motion turn
    // into touches here when mouse-as-touch is on.
    void push_event(InputEvent event);
    void finger_down(int64_t finger, Vector2 position);
    void finger_move(int64_t finger, Vector2 position);
    void finger_up(int64_t finger, Vector2 position);
    // Touch index of a finger that is down, or -1.
    int touch_index_of(int64_t finger) const;
    void set_mouse_as_touch(bool on) { _mouse_as_touch = on; }
    bool mouse_as_touch() const { return _mouse_as_touch; }

    // --- dispatch ---
    void set_widget_router(WidgetRouter* router) { _router = router; }
    WidgetRouter* widget_router() const { return _router; }
    // Dispatches everything queued now (what INPUT_DISPATCH does).
    void dispatch_queued();
    bool is_dispatching() const { return _dispatching; }
    size_t queued_count() const { return _queue.size(); }

    void on_stage(FrameStage stage, double delta) override;

    // A finger id that stands for the mouse in mouse-as-touch mode.
    static constexpr int64_t MOUSE_FINGER = INT64_MIN;

private:
    struct ActionState {
        bool pressed = false;
        double strength = 0.0;
        uint64_t presses = 0;     // number of not-pressed -> pressed transitions
        uint64_t tick_mark = 0;   // presses seen by the last tick
        uint64_t frame_mark = 0;  // presses seen by the last frame pass
        bool tick_pressed = false;
    };
    const ActionState* _state(std::string_view action) const;
    void _set_action(std::string_view action, bool pressed, double strength);
    void _apply_device_state(const InputEvent& event);
    void _dispatch(InputEvent& event);
    void _queue_event(InputEvent event);
    std::vector<std::pair<Node*, ObjectId>> _reverse_preorder() const;

    SceneTree& _tree;
    InputMap _map;
    std::map<std::string, ActionState, std::less<>> _states;
    std::deque<InputEvent> _queue;
    std::vector<InputEvent> _injected_during_event;
    bool _dispatching = false;
    WidgetRouter* _router = nullptr;
    bool _mouse_as_touch = false;
    struct Finger {
        int64_t id = 0;
        bool down = false;
        Vector2 position;
    };
    std::vector<Finger> _fingers;  // slot = touch index
};

}  // namespace kel
