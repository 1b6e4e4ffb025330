/*
 * Delivers input events to widgets and tracks which of them holds the focus, the hover and the
 * pointer or touch captures. route() picks a target from the focus, a capture or a hit test, and
 * _bubble() carries pointer and touch events from it up through its Control ancestors. The tracked
 * widgets are stored as object ids and looked up at each use, with null treated as gone. A capture
 * ends with its lift, or with a cancel when the lift is consumed earlier or the widget stops being
 * usable. Screen size changes are found by polling and re-place the top-level widgets.
 */
#include "engine/ui/gui.h"

#include <algorithm>
#include <functional>
#include <tuple>

#include "engine/input/input.h"
#include "engine/input/input_event.h"
#include "engine/render/canvas_layer.h"
#include "engine/render/renderer.h"
#include "engine/resource/node_type_registry.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/control.h"
#include "engine/ui/filled_polygon.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/safe_area_container.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/theme.h"
#include "engine/ui/v_box_container.h"

namespace kel {

namespace {

Control* control_of(ObjectId id) { return id ? dynamic_cast<Control*>(Object::from_id(id)) : nullptr; }

}  // namespace

void Gui::register_types() {
    // The static initializer runs the registrations once per process, however many Gui objects are
    // constructed.
    static const bool done = [] {
        register_node_type<Control>("Control");
        register_node_type<Label>("Label");
        register_node_type<Button>("Button");
        register_node_type<Panel>("Panel");
        register_node_type<ColorRect>("ColorRect");
        register_node_type<FilledPolygon>("FilledPolygon");
        register_node_type<TextureRect>("TextureRect");
        register_node_type<ProgressBar>("ProgressBar");
        register_node_type<MarginContainer>("MarginContainer");
        register_node_type<VBoxContainer>("VBoxContainer");
        register_node_type<HBoxContainer>("HBoxContainer");
        register_node_type<SafeAreaContainer>("SafeAreaContainer");
        Theme::register_class();
        return true;
    }();
    (void)done;
}

Gui::Gui(SceneTree& tree) : _tree(tree) {
    register_types();
    tree.ext<Input>().set_widget_router(this);
    // Recorded here so that the first size check reports a change only if the size really differs
    // from the one at construction.
    _last_size = screen_size();
}

// A size fixed by set_screen_size() wins over the renderer's logical size; the default constants
// serve when there is neither.
Vector2 Gui::screen_size() const {
    if (_has_fixed_size) return _fixed_size;
    if (auto* r = _tree.find_ext<Renderer>()) {
        const Vector2i s = r->logical_size();
        return {float(s.x), float(s.y)};
    }
    return {float(DEFAULT_SCREEN_WIDTH), float(DEFAULT_SCREEN_HEIGHT)};
}

void Gui::set_screen_size(Vector2 size) {
    _fixed_size = size;
    _has_fixed_size = true;
    _check_screen_size();
}

void Gui::_check_screen_size() {
    const Vector2 now = screen_size();
    if (now == _last_size) return;
    _last_size = now;
    // Top-level widgets (no Control parent) are placed in the screen.
    std::vector<Handle<Control>> tops;
    // Widgets are gathered first and updated after the walk, because a resize runs listeners that
    // may change the tree. The handles let the second loop skip a widget that such a listener
    // destroyed.
    _tree.root()->walk([&tops](Node* n) {
        if (auto* c = dynamic_cast<Control*>(n); c && !dynamic_cast<Control*>(n->parent()))
            tops.emplace_back(c);
    });
    for (auto& h : tops)
        if (Control* c = h.get()) c->_update_rect();
    screen_resized.emit();
}

void Gui::set_default_theme(std::shared_ptr<const Theme> theme) {
    _default_theme = std::move(theme);
    _tree.root()->walk([](Node* n) {
        if (auto* c = dynamic_cast<Control*>(n)) c->on_theme_changed();
    });
}

Control* Gui::focus_owner() const { return control_of(_focus); }
Control* Gui::hovered() const { return control_of(_hover); }
Control* Gui::pointer_capture() const { return control_of(_pointer_capture); }

Control* Gui::touch_capture(int index) const {
    auto it = _touch_captures.find(index);
    return it == _touch_captures.end() ? nullptr : control_of(it->second);
}

// can_run() matters as well as visibility: a widget that is shown but held gets no input.
bool Gui::_usable(const Control* c) const {
    return c && c->tree() == &_tree && c->visible_in_scene() && c->can_run();
}

// Inverts the full local-to-screen transform, with the layer's transform applied last. If the
// widget sits at (100, 50) in its layer and the layer is shifted by (0, 20), screen point (110,
// 80) becomes local (10, 10).
Vector2 Gui::to_local(const Control* control, Vector2 screen_point) const {
    Transform2D xf = control->canvas_transform();
    if (auto* r = _tree.find_ext<Renderer>())
        xf = r->layer_transform(control->find_ancestor<CanvasLayer>()) * xf;
    return xf.affine_inverse().xform(screen_point);
}

Control* Gui::control_at(Vector2 point) const {
    Control* best = nullptr;
    // Compared left to right: layer number, then effective z index, then visit order. A widget at
    // layer 1, z 0 beats one at layer 0, z 50; with equal layer and z, the later visited one wins,
    // so children beat their parents and later siblings beat earlier ones.
    std::tuple<int, int, int> best_key{0, 0, -1};
    int order = 0;
    std::function<void(Node*)> visit = [&](Node* n) {
        if (!n->is_visible()) return;  // hides the subtree
        ++order;
        // A widget rejected here is only ruled out as a target itself; its children are still
        // visited below.
        if (auto* c = dynamic_cast<Control*>(n);
            c && c->mouse_filter() != MouseFilter::IGNORE && c->can_run()) {
            if (c->has_point(to_local(c, point))) {
                // Clipping ancestors cut the hit area too.
                bool clipped = false;
                for (Node* p = c->parent(); p && !clipped; p = p->parent()) {
                    auto* pc = dynamic_cast<Control*>(p);
                    // Clipping is checked only up to the first parent that is not a Control, the
                    // same boundary at which _bubble() stops.
                    if (!pc) break;
                    if (pc->clip_contents() && !pc->has_point(to_local(pc, point))) clipped = true;
                }
                if (!clipped) {
                    auto* layer = c->find_ancestor<CanvasLayer>();
                    const std::tuple<int, int, int> key{layer ? layer->layer() : 0, c->effective_z_index(),
                                                        order};
                    if (!best || key > best_key) {
                        best = c;
                        best_key = key;
                    }
                }
            }
        }
        for (auto& child : n->children())
            if (!child->is_freeing()) visit(child.get());
    };
    visit(_tree.root());
    return best;
}

// Returns the widget at which the event was consumed, or null if nobody consumed it or the
// receiving widget was destroyed during delivery.
Control* Gui::_bubble(Control* start, InputEvent& event) {
    for (Node* n = start; n; n = n->parent()) {
        auto* c = dynamic_cast<Control*>(n);
        if (!c) break;  // a canvas layer or plain node ends the chain
        // Skipped widgets do not end the chain; their ancestors still get a turn.
        if (c->mouse_filter() == MouseFilter::IGNORE || !_usable(c)) continue;
        // Listeners may destroy the widget, so the handle is tested before c is touched again.
        const Handle<Control> keep(c);
        // Set again at each step, since every ancestor has its own local space.
        event._set_local_position(to_local(c, event.position()));
        c->_deliver_widget_input(event);
        if (!keep.alive()) return nullptr;
        if (event.is_consumed()) return c;
        if (c->mouse_filter() == MouseFilter::STOP) {
            if (event.is_pointer_like()) {
                event.consume();
                return c;
            }
            return nullptr;  // touches the widget left alone go on to the unhandled stage
        }
    }
    return nullptr;
}

void Gui::route(InputEvent& event) {
    // Keys and actions go to the focused widget alone and do not bubble.
    if (event.is_key() || event.is_action()) {
        Control* f = focus_owner();
        if (_usable(f)) f->_deliver_widget_input(event);
        return;
    }
    if (event.is_touch_like()) {
        const int index = event.index();
        if (Control* cap = touch_capture(index)) {
            // The capture is removed before delivery, so a handler that hides the widget on
            // release does not also trigger a cancel. The release still reaches the widget through
            // cap.
            if (event.is_touch() && !event.is_pressed()) _touch_captures.erase(index);
            _bubble(cap, event);
            return;
        }
        // Reached when there is no live captor; this clears an entry left under the index by a
        // widget that is gone.
        if (event.is_touch() && !event.is_pressed()) _touch_captures.erase(index);
        Control* target = control_at(event.position());
        if (!target) return;
        Control* consumer = _bubble(target, event);
        // Only a consumed press starts a capture, and it belongs to the consumer, which may be an
        // ancestor of the widget that was hit. Later events with this index start there, even
        // outside its box.
        if (consumer && event.is_touch() && event.is_pressed() && event.is_consumed())
            _touch_captures[index] = consumer->object_id();
        return;
    }
    // Hover follows the pointer even during a capture, so the hovered widget and the captor can
    // differ.
    if (event.is_pointer_motion()) _set_hovered(control_at(event.position()));
    if (Control* cap = pointer_capture()) {
        // Only the button that began the capture ends it. If the left button started it, pressing
        // and releasing the right one meanwhile goes to the captor and leaves the capture in
        // place.
        if (event.is_pointer_button() && !event.is_pressed() && event.button() == _pointer_button) {
            _pointer_capture = 0;
            _pointer_button = 0;
        }
        _bubble(cap, event);
        return;
    }
    Control* target = control_at(event.position());
    if (!target) return;
    Control* consumer = _bubble(target, event);
    if (consumer && event.is_pointer_button() && event.is_pressed()) {
        // Click focus, then the pointer belongs to this widget until the button is released.
        if (consumer->focus_mode() != FocusMode::NONE && event.button() == InputEvent::POINTER_LEFT)
            consumer->take_focus();
        if (Handle<Control>(consumer).alive()) {
            _pointer_capture = consumer->object_id();
            _pointer_button = event.button();
        }
    }
}

void Gui::_cancel(ObjectId id) {
    if (Control* c = control_of(id)) c->on_capture_cancelled();
}

// Handles a lift that route() will not see: without this the capture would outlive the touch or
// button. The entry is cleared before the hook runs, so the hook already sees the capture as
// ended.
void Gui::consumed_before_widgets(const InputEvent& event) {
    if (event.is_touch() && !event.is_pressed()) {
        auto it = _touch_captures.find(event.index());
        if (it == _touch_captures.end()) return;
        const ObjectId id = it->second;
        _touch_captures.erase(it);
        _cancel(id);
    } else if (event.is_pointer_button() && !event.is_pressed() && event.button() == _pointer_button &&
               _pointer_capture) {
        const ObjectId id = _pointer_capture;
        _pointer_capture = 0;
        _pointer_button = 0;
        _cancel(id);
    }
}

// Works in two passes: matching captures are removed first, and the cancel hooks run afterwards,
// so a hook that changes the captures cannot disturb the iteration. Captures of vanished widgets
// are dropped without a cancel.
void Gui::_end_captures_if(const std::function<bool(Control*)>& ends) {
    std::vector<ObjectId> cancelled;
    for (auto it = _touch_captures.begin(); it != _touch_captures.end();) {
        Control* c = control_of(it->second);
        if (!c || ends(c)) {
            if (c) cancelled.push_back(it->second);
            it = _touch_captures.erase(it);
        } else {
            ++it;
        }
    }
    if (_pointer_capture) {
        Control* c = control_of(_pointer_capture);
        if (!c || ends(c)) {
            if (c) cancelled.push_back(_pointer_capture);
            _pointer_capture = 0;
            _pointer_button = 0;
        }
    }
    // One cancel per widget, even when it held several touches.
    std::vector<ObjectId> done;
    for (ObjectId id : cancelled) {
        if (std::find(done.begin(), done.end(), id) != done.end()) continue;
        done.push_back(id);
        _cancel(id);
    }
}

void Gui::before_dispatch() {
    // A held tree stops the widget too: its lift would never arrive, so the capture ends now.
    _end_captures_if([this](Control* c) { return !_usable(c); });
    // Unlike captures, focus and hover survive while a widget is merely held; route() withholds
    // keys from it until it can run again.
    if (Control* f = focus_owner(); f && (f->tree() != &_tree || !f->visible_in_scene())) _set_focus(nullptr);
    if (Control* h = hovered(); h && (h->tree() != &_tree || !h->visible_in_scene())) _set_hovered(nullptr);
}

void Gui::_control_hidden(Control* control) {
    // Hiding a widget hides its subtree, so state held by any descendant is dropped too.
    // _control_left() matches only the widget it is given.
    const auto inside = [control](Control* c) { return c == control || control->is_ancestor_of(c); };
    _end_captures_if(inside);
    if (Control* f = focus_owner(); f && inside(f)) _set_focus(nullptr);
    if (Control* h = hovered(); h && inside(h)) _set_hovered(nullptr);
}

void Gui::_control_left(Control* control) {
    _end_captures_if([control](Control* c) { return c == control; });
    if (focus_owner() == control) _set_focus(nullptr);
    if (hovered() == control) _set_hovered(nullptr);
}

void Gui::_set_focus(Control* control) {
    Control* old = focus_owner();
    if (old == control) return;
    // Stored before the callbacks, so focus_owner() already names the new widget while the old one
    // is being told.
    _focus = control ? control->object_id() : 0;
    if (old) {
        old->on_focus_changed(false);
        old->focus_exited.emit();
    }
    // An exit callback may have moved the focus again; the enter callbacks run only if this widget
    // still owns it.
    if (control && focus_owner() == control) {
        control->on_focus_changed(true);
        control->focus_entered.emit();
    }
}

void Gui::_set_hovered(Control* control) {
    Control* old = hovered();
    if (old == control) return;
    _hover = control ? control->object_id() : 0;
    if (old) old->on_hover_changed(false);
    if (control) control->on_hover_changed(true);
}

void Gui::on_stage(FrameStage stage, double /*delta*/) {
    // Polled at both stages; the check returns at once when the size is unchanged.
    if (stage == FrameStage::INPUT_DISPATCH || stage == FrameStage::AFTER_FRAME_PASS) _check_screen_size();
}

}  // namespace kel
