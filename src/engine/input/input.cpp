/*
 * Collects device input and injected actions in one queue, sends each event through the nodes and
 * the widget router, and keeps action states for polling. on_stage drives it: INPUT_DISPATCH
 * drains the queue, while BEFORE_TICK and AFTER_FRAME_PASS move the marks that press counts are
 * compared with. Device events change the action state as they are dispatched, before handlers
 * run; injected ones have already done so and carry a flag.
 */
#include "engine/input/input.h"

#include <algorithm>

#include "engine/core/contract.h"
#include "engine/core/strf.h"
#include "engine/input/widget_router.h"
#include "engine/os/os.h"

namespace kel {

Input::Input(SceneTree& tree) : _tree(tree), _map(InputMap::default_map()) {
    // The project file may rebind actions; the defaults cover what it leaves out.
    if (const Value* actions = OS::get().find_setting("input/actions"); actions && actions->is_dict())
        _map.load(actions->as_dict());
    _mouse_as_touch = OS::get().mouse_as_touch_argument();
}

const Input::ActionState* Input::_state(std::string_view action) const {
    auto it = _states.find(action);
    return it == _states.end() ? nullptr : &it->second;
}

bool Input::pressed(std::string_view action) const {
    const ActionState* s = _state(action);
    return s && s->pressed;
}

double Input::strength(std::string_view action) const {
    const ActionState* s = _state(action);
    return s ? s->strength : 0.0;
}

// Comparing counts keeps a short press visible: if presses goes from 4 to 5 while frame_mark is 4,
// this stays true even after the release, until the mark becomes 5.
bool Input::just_pressed_frame(std::string_view action) const {
    const ActionState* s = _state(action);
    return s && s->presses != s->frame_mark;
}

bool Input::pressed_since_tick(std::string_view action) const {
    const ActionState* s = _state(action);
    return s && s->tick_pressed;
}

// Both device events and inject() write action states through here. Names the map doesn't define
// are ignored and get no state.
void Input::_set_action(std::string_view action, bool pressed, double strength) {
    const InputMap::Action* def = _map.find(action);
    if (!def) return;
    strength = std::clamp(strength, 0.0, 1.0);
    // With a deadzone of 0.5, a press of strength 0.2 counts as released and its strength is
    // stored as 0. A deadzone of 0 turns the test off.
    if (pressed && def->deadzone > 0.0 && strength < def->deadzone) pressed = false;
    auto it = _states.find(action);
    if (it == _states.end()) it = _states.emplace(std::string(action), ActionState{}).first;
    ActionState& s = it->second;
    // Only the change from released to pressed counts, so repeated presses that just vary the
    // strength don't look like new ones.
    if (pressed && !s.pressed) ++s.presses;
    s.pressed = pressed;
    s.strength = pressed ? strength : 0.0;
}

void Input::inject(std::string_view action, bool pressed, double strength) {
    if (!contract_check(_map.defines(action),
                        strf("Input action is not defined: %.*s", int(action.size()), action.data())))
        return;
    // The state changes here and the event is flagged below, so dispatch won't apply it again.
    // Otherwise, after a press and a release injected in a row, the queued press would set the
    // action once more.
    _set_action(action, pressed, pressed ? strength : 0.0);
    InputEvent ev = InputEvent::action(std::string(action), pressed, pressed ? strength : 0.0);
    ev._set_injected(true);
    if (_dispatching)
        _injected_during_event.push_back(std::move(ev));
    else
        _queue.push_back(std::move(ev));
}

void Input::release_all() {
    // Names are copied out first, so the walk over _states is finished before inject() starts
    // writing to it.
    std::vector<std::string> held;
    for (const auto& [name, s] : _states)
        if (s.pressed) held.push_back(name);
    for (const std::string& a : held) inject(a, false);
}

void Input::_queue_event(InputEvent event) { _queue.push_back(std::move(event)); }

void Input::push_event(InputEvent event) {
    if (_mouse_as_touch) {
        if (event.is_pointer_button() && event.button() == InputEvent::POINTER_LEFT) {
            if (event.is_pressed())
                finger_down(MOUSE_FINGER, event.position());
            else
                finger_up(MOUSE_FINGER, event.position());
            return;
        }
        // Motion becomes a drag only while the mouse finger is down; hovering stays an ordinary
        // pointer event, as do the other buttons.
        if (event.is_pointer_motion() && touch_index_of(MOUSE_FINGER) >= 0) {
            finger_move(MOUSE_FINGER, event.position());
            return;
        }
    }
    _queue_event(std::move(event));
}

// A lifted finger leaves its old id in the slot, so down must be tested as well.
int Input::touch_index_of(int64_t finger) const {
    for (size_t i = 0; i < _fingers.size(); ++i)
        if (_fingers[i].down && _fingers[i].id == finger) return int(i);
    return -1;
}

// A finger already down keeps its slot. Otherwise, if fingers 7 and 8 hold slots 0 and 1 and 7
// lifts, finger 9 takes slot 0 and 8 stays at 1.
void Input::finger_down(int64_t finger, Vector2 position) {
    int index = touch_index_of(finger);
    if (index < 0) {
        for (size_t i = 0; i < _fingers.size() && index < 0; ++i)
            if (!_fingers[i].down) index = int(i);
        if (index < 0) {
            index = int(_fingers.size());
            _fingers.emplace_back();
        }
    }
    _fingers[size_t(index)] = Finger{finger, true, position};
    _queue_event(InputEvent::touch(index, true, position));
}

void Input::finger_move(int64_t finger, Vector2 position) {
    const int index = touch_index_of(finger);
    if (index < 0) return;
    Finger& f = _fingers[size_t(index)];
    // Must be computed before the stored position is overwritten: moving from (10, 10) to (14, 10)
    // gives (4, 0).
    const Vector2 rel = position - f.position;
    f.position = position;
    _queue_event(InputEvent::drag(index, position, rel));
}

void Input::finger_up(int64_t finger, Vector2 position) {
    const int index = touch_index_of(finger);
    if (index < 0) return;
    // The slot is freed but not erased, since erasing would shift the touch indices of fingers
    // still down.
    _fingers[size_t(index)].down = false;
    _queue_event(InputEvent::touch(index, false, position));
}

void Input::_apply_device_state(const InputEvent& event) {
    if (event._is_injected()) return;  // applied when injected
    if (event.is_key()) {
        if (event.is_echo()) return;
        for (const std::string& a : _map.actions_of_key(event.key_code()))
            _set_action(a, event.is_pressed(), event.is_pressed() ? 1.0 : 0.0);
    } else if (event.is_action() && !event.is_echo()) {
        _set_action(event.action_name(), event.is_pressed(), event.strength());
    }
}

// Each pointer is paired with its id because a handler may free nodes later in the list; the id
// lookup tells without dereferencing the pointer.
std::vector<std::pair<Node*, ObjectId>> Input::_reverse_preorder() const {
    std::vector<std::pair<Node*, ObjectId>> order;
    if (Node* root = _tree.root()) root->walk([&order](Node* n) { order.emplace_back(n, n->object_id()); });
    std::reverse(order.begin(), order.end());
    return order;
}

void Input::_dispatch(InputEvent& event) {
    // Key events need the map to answer is_press_of() and similar queries in handlers.
    event._set_map(&_map);
    _apply_device_state(event);

    const auto visit = [this, &event](bool unhandled) {
        // Each stage takes its own snapshot: a node added by an on_input() handler is missed by
        // that stage but can be reached by the unhandled one.
        for (auto& [node, id] : _reverse_preorder()) {
            if (event.is_consumed()) return;
            if (Object::from_id(id) != node) continue;  // freed by an earlier handler
            // Tested for each node just before its call, because an earlier handler may have
            // removed it from the tree or stopped its input.
            if (node->tree() != &_tree || !node->is_input_processing() || !node->can_run()) continue;
            if (unhandled)
                node->on_unhandled_input(event);
            else
                node->on_input(event);
        }
    };

    visit(false);
    if (event.is_consumed()) {
        if (_router) _router->consumed_before_widgets(event);
        return;
    }
    if (_router) _router->route(event);
    if (event.is_consumed()) return;
    visit(true);
}

void Input::dispatch_queued() {
    // A nested call from a handler returns at once; the outer loop delivers whatever was queued.
    if (_dispatching) return;
    _dispatching = true;
    // Clears the flag on every way out, exceptions included. Left set, it would make all later
    // dispatches return immediately.
    struct Guard {
        Input* in;
        ~Guard() { in->_dispatching = false; }
    } guard{this};
    if (_router) _router->before_dispatch();
    while (!_queue.empty()) {
        // Moved out and popped before dispatch, since handlers may add to the queue meanwhile.
        InputEvent ev = std::move(_queue.front());
        _queue.pop_front();
        _injected_during_event.clear();
        _dispatch(ev);
        // Injected events follow the event that caused them, before any later device input.
        for (auto it = _injected_during_event.rbegin(); it != _injected_during_event.rend(); ++it)
            _queue.push_front(std::move(*it));
        // Walking backwards with push_front kept the order: injected 1 and 2, with 3 already
        // waiting, are dispatched as 1, 2, 3.
        _injected_during_event.clear();
    }
}

void Input::on_stage(FrameStage stage, double /*delta*/) {
    switch (stage) {
        case FrameStage::INPUT_DISPATCH:
            dispatch_queued();
            break;
        case FrameStage::BEFORE_TICK:
            // If presses went from 2 to 3 since the last tick, this tick gets true and the mark
            // becomes 3, so a second tick in the same frame gets false.
            for (auto& [name, s] : _states) {
                s.tick_pressed = s.presses != s.tick_mark;
                s.tick_mark = s.presses;
            }
            break;
        case FrameStage::AFTER_FRAME_PASS:
            for (auto& [name, s] : _states) s.frame_mark = s.presses;
            break;
        default:
            break;
    }
}

}  // namespace kel
