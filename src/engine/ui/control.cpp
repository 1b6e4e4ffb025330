/*
 * Keeps each widget's rectangle, focus, input hand-off and theme values. The rectangle is derived:
 * anchors, offsets, parent size and minimum size go through _update_rect() to _apply_rect(), which
 * stores it and, when the size changed, updates the child widgets. Minimum-size changes travel the
 * other way, through update_minimum_size() to a container parent, which then sorts again. Focus
 * and hover are held by the tree's Gui, so outside a tree they read false. Theme lookups go from
 * this widget's overrides through its own and its ancestors' themes to the Gui's default and the
 * fallback.
 */
#include "engine/ui/control.h"

#include <algorithm>

#include "engine/core/scene_tree.h"
#include "engine/input/input_event.h"
#include "engine/render/canvas_layer.h"
#include "engine/ui/container.h"
#include "engine/ui/gui.h"
#include "engine/ui/theme.h"

namespace kel {

namespace {

struct PresetAnchors {
    float l, t, r, b;
};

// Anchors are fractions of the parent's size. An equal pair on an axis pins the widget to an edge
// or the middle; 0 with 1 stretches it across.
PresetAnchors anchors_of(LayoutPreset p) {
    switch (p) {
        case LayoutPreset::TOP_LEFT:
            return {0, 0, 0, 0};
        case LayoutPreset::TOP_RIGHT:
            return {1, 0, 1, 0};
        case LayoutPreset::BOTTOM_LEFT:
            return {0, 1, 0, 1};
        case LayoutPreset::BOTTOM_RIGHT:
            return {1, 1, 1, 1};
        case LayoutPreset::CENTER_LEFT:
            return {0, 0.5f, 0, 0.5f};
        case LayoutPreset::CENTER_TOP:
            return {0.5f, 0, 0.5f, 0};
        case LayoutPreset::CENTER_RIGHT:
            return {1, 0.5f, 1, 0.5f};
        case LayoutPreset::CENTER_BOTTOM:
            return {0.5f, 1, 0.5f, 1};
        case LayoutPreset::CENTER:
            return {0.5f, 0.5f, 0.5f, 0.5f};
        case LayoutPreset::LEFT_WIDE:
            return {0, 0, 0, 1};
        case LayoutPreset::TOP_WIDE:
            return {0, 0, 1, 0};
        case LayoutPreset::RIGHT_WIDE:
            return {1, 0, 1, 1};
        case LayoutPreset::BOTTOM_WIDE:
            return {0, 1, 1, 1};
        case LayoutPreset::VCENTER_WIDE:
            return {0, 0.5f, 1, 0.5f};
        case LayoutPreset::HCENTER_WIDE:
            return {0.5f, 0, 0.5f, 1};
        case LayoutPreset::FULL_RECT:
            return {0, 0, 1, 1};
    }
    // A value without a case above behaves as TOP_LEFT.
    return {0, 0, 0, 0};
}

bool preset_from_name(std::string_view n, LayoutPreset& out) {
    static const std::pair<std::string_view, LayoutPreset> names[] = {
        {"top_left", LayoutPreset::TOP_LEFT},
        {"top_right", LayoutPreset::TOP_RIGHT},
        {"bottom_left", LayoutPreset::BOTTOM_LEFT},
        {"bottom_right", LayoutPreset::BOTTOM_RIGHT},
        {"center_left", LayoutPreset::CENTER_LEFT},
        {"center_top", LayoutPreset::CENTER_TOP},
        {"center_right", LayoutPreset::CENTER_RIGHT},
        {"center_bottom", LayoutPreset::CENTER_BOTTOM},
        {"center", LayoutPreset::CENTER},
        {"left_wide", LayoutPreset::LEFT_WIDE},
        {"top_wide", LayoutPreset::TOP_WIDE},
        {"right_wide", LayoutPreset::RIGHT_WIDE},
        {"bottom_wide", LayoutPreset::BOTTOM_WIDE},
        {"vcenter_wide", LayoutPreset::VCENTER_WIDE},
        {"hcenter_wide", LayoutPreset::HCENTER_WIDE},
        {"full_rect", LayoutPreset::FULL_RECT},
    };
    // The match is exact and case-sensitive; out keeps its old value when nothing matches.
    for (auto& [name, p] : names)
        if (name == n) return out = p, true;
    return false;
}

// Checks every element before writing any, so out is untouched when the answer is false. Both
// props that use it read the four as left, top, right, bottom.
bool read_four(const Value& v, float out[4]) {
    if (!v.is_list() || v.as_list().size() != 4) return false;
    for (const Value& x : v.as_list())
        if (!x.is_number()) return false;
    for (size_t i = 0; i < 4; ++i) out[i] = float(v.as_list()[i].as_real());
    return true;
}

}  // namespace

Control::Control(std::string name) : CanvasItem(std::move(name)) {
    visible_changed.connect(this, [this] { _on_visibility_changed(); });
}

Control::~Control() = default;

// Null outside a tree. Callers must test it, since scene nodes are built and given their props
// before they enter one.
Gui* Control::_gui() const { return in_tree() ? &tree()->ext<Gui>() : nullptr; }

// --- anchors and offsets ---

void Control::set_anchor(Side side, float value) {
    // The offset is kept, so the edge moves: a left anchor going from 0 to 0.5 in a parent 200
    // wide shifts the left edge by 100.
    _anchor[side] = value;
    _update_rect();
}

void Control::set_offset(Side side, float value) {
    _offset[side] = value;
    _update_rect();
}

// Stores all four sides before the single update, so resized listeners never see a half-changed
// set.
void Control::set_anchors(float l, float t, float r, float b) {
    _anchor[SIDE_LEFT] = l;
    _anchor[SIDE_TOP] = t;
    _anchor[SIDE_RIGHT] = r;
    _anchor[SIDE_BOTTOM] = b;
    _update_rect();
}

void Control::set_offsets(float l, float t, float r, float b) {
    _offset[SIDE_LEFT] = l;
    _offset[SIDE_TOP] = t;
    _offset[SIDE_RIGHT] = r;
    _offset[SIDE_BOTTOM] = b;
    _update_rect();
}

// Leaves the offsets alone, so the widget moves or stretches with its old distances;
// set_layout_preset() rewrites both.
void Control::set_anchors_preset(LayoutPreset preset) {
    const PresetAnchors a = anchors_of(preset);
    set_anchors(a.l, a.t, a.r, a.b);
}

void Control::set_layout_preset(LayoutPreset preset, float margin) {
    const PresetAnchors a = anchors_of(preset);
    // A widget that has no size yet takes its minimum size as the extent to place.
    const Vector2 size = _size.x > 0 || _size.y > 0 ? _size : minimum_size();
    // Finds both offsets of one axis. With extent 50 and margin 10, a begin of 0 gives 10 and 60,
    // a begin of 1 gives -60 and -10, and a begin of 0.5 gives -25 and 25, where the margin plays
    // no part.
    const auto axis = [margin](float begin, float end, float extent, float& ob, float& oe) {
        if (begin != end) {  // wide on this axis: span the parent
            ob = margin;
            oe = -margin;
        } else if (begin == 0.0f) {
            ob = margin;
            oe = margin + extent;
        } else if (begin == 1.0f) {
            ob = -margin - extent;
            oe = -margin;
        } else {
            // Rounding down keeps whole extents on whole offsets: 25 gives -12 and 13.
            ob = -std::floor(extent * 0.5f);
            oe = ob + extent;
        }
    };
    float o[4];
    axis(a.l, a.r, size.x, o[SIDE_LEFT], o[SIDE_RIGHT]);
    axis(a.t, a.b, size.y, o[SIDE_TOP], o[SIDE_BOTTOM]);
    // The anchors go straight into the fields so that set_offsets() makes one update with both
    // sets in place.
    _anchor[SIDE_LEFT] = a.l;
    _anchor[SIDE_TOP] = a.t;
    _anchor[SIDE_RIGHT] = a.r;
    _anchor[SIDE_BOTTOM] = a.b;
    // Passing o[0] to o[3] as left, top, right, bottom relies on the side constants having those
    // indices.
    set_offsets(o[0], o[1], o[2], o[3]);
}

// --- rectangle ---

Vector2 Control::parent_area_size() const {
    // Only a parent that is itself a widget gives the area; under any other node it is the screen,
    // and outside a tree the default screen size. _on_enter_tree() works the rectangle out again
    // once the real size is known.
    if (auto* p = dynamic_cast<const Control*>(parent())) return p->size();
    if (Gui* g = _gui()) return g->screen_size();
    return {float(Gui::DEFAULT_SCREEN_WIDTH), float(Gui::DEFAULT_SCREEN_HEIGHT)};
}

// Solves the edge formula of _update_rect() for the offsets and keeps the size. With anchor 0.5 in
// a parent 200 wide, x = 30 needs a left offset of 30 - 100 = -70.
void Control::set_position(Vector2 p) {
    const Vector2 ps = parent_area_size();
    _offset[SIDE_LEFT] = p.x - _anchor[SIDE_LEFT] * ps.x;
    _offset[SIDE_TOP] = p.y - _anchor[SIDE_TOP] * ps.y;
    _offset[SIDE_RIGHT] = p.x + _size.x - _anchor[SIDE_RIGHT] * ps.x;
    _offset[SIDE_BOTTOM] = p.y + _size.y - _anchor[SIDE_BOTTOM] * ps.y;
    _update_rect();
}

// Moves only the right and bottom offsets. A size below the minimum is raised in _update_rect(),
// while the offsets keep the size asked for.
void Control::set_size(Vector2 s) {
    const Vector2 ps = parent_area_size();
    _offset[SIDE_RIGHT] = _position.x + s.x - _anchor[SIDE_RIGHT] * ps.x;
    _offset[SIDE_BOTTOM] = _position.y + s.y - _anchor[SIDE_BOTTOM] * ps.y;
    _update_rect();
}

// Sets place and size with a single update; containers position their children through this.
void Control::set_rect(Rect2 r) {
    const Vector2 ps = parent_area_size();
    _offset[SIDE_LEFT] = r.position.x - _anchor[SIDE_LEFT] * ps.x;
    _offset[SIDE_TOP] = r.position.y - _anchor[SIDE_TOP] * ps.y;
    _offset[SIDE_RIGHT] = r.position.x + r.size.x - _anchor[SIDE_RIGHT] * ps.x;
    _offset[SIDE_BOTTOM] = r.position.y + r.size.y - _anchor[SIDE_BOTTOM] * ps.y;
    _update_rect();
}

Rect2 Control::global_rect() const {
    // The parent's canvas transform (up to the nearest canvas layer); this widget's own scale is left out.
    Transform2D xf;
    if (auto* p = dynamic_cast<const CanvasItem*>(parent())) xf = p->canvas_transform();
    return {xf.xform(_position), _size};
}

// Each edge is anchor * parent size + offset. In a parent 200 wide, anchors 0 and 1 with offsets
// 10 and -10 give edges 10 and 190, a width of 180.
void Control::_update_rect() {
    const Vector2 ps = parent_area_size();
    const Vector2 begin(_anchor[SIDE_LEFT] * ps.x + _offset[SIDE_LEFT],
                        _anchor[SIDE_TOP] * ps.y + _offset[SIDE_TOP]);
    const Vector2 end(_anchor[SIDE_RIGHT] * ps.x + _offset[SIDE_RIGHT],
                      _anchor[SIDE_BOTTOM] * ps.y + _offset[SIDE_BOTTOM]);
    const Vector2 min = minimum_size();
    // The minimum size wins over the anchors. Since begin stays fixed, the widget then grows to
    // the right and down; an end that falls before begin is raised the same way.
    _apply_rect(begin, {std::max(end.x - begin.x, min.x), std::max(end.y - begin.y, min.y)});
}

void Control::_apply_rect(Vector2 pos, Vector2 size) {
    // The position is stored even when the size is equal. A pure move stops at the next line,
    // because child rectangles depend on this widget's size and not on its place.
    _position = pos;
    if (size == _size) return;
    _size = size;
    request_redraw();
    // The new size is already stored, so the hook and then the resized listeners can read it.
    on_resized();
    resized.emit();
    // Children are anchored to this size and must be worked out again; the recursion ends at a
    // child whose own size stays the same.
    for (auto* c : children_of_type<Control>()) c->_update_rect();
}

void Control::set_custom_minimum_size(Vector2 s) {
    _custom_minimum_size = s;
    update_minimum_size();
}

Vector2 Control::minimum_size() const {
    const Vector2 c = content_minimum_size();
    // The larger value wins on each axis: content (80, 20) with custom (50, 40) gives (80, 40).
    return {std::max(c.x, _custom_minimum_size.x), std::max(c.y, _custom_minimum_size.y)};
}

void Control::update_minimum_size() {
    // Resizing below can lead back here, for example from a resized listener; the flag drops that
    // nested call instead of recursing.
    if (_updating) return;
    _updating = true;
    _update_rect();
    request_redraw();
    _notify_container_parent();
    _updating = false;
}

void Control::_notify_container_parent() {
    if (auto* c = dynamic_cast<Container*>(parent())) {
        // The container's own minimum may depend on this child, so it is updated first, which
        // carries the change up through nested containers. The sort then places the children in
        // the resulting size.
        c->update_minimum_size();
        c->queue_sort();
    }
}

Transform2D Control::local_transform() const {
    if (_scale == Vector2(1, 1)) return Transform2D::translation(_position);
    // Scale about the pivot: position + pivot - pivot * scale.
    return Transform2D::make(_position + _pivot - _pivot * _scale, 0.0f, _scale);
}

bool Control::has_point(Vector2 local) const {
    // The right and bottom edges are outside, so two widgets side by side do not both claim a
    // point on their shared edge.
    return local.x >= 0 && local.y >= 0 && local.x < _size.x && local.y < _size.y;
}

// --- focus and hover ---

void Control::set_focus_mode(FocusMode m) {
    _focus_mode = m;
    // A widget that can no longer take focus must not go on holding it.
    if (m == FocusMode::NONE) drop_focus();
}

void Control::take_focus() {
    if (_focus_mode == FocusMode::NONE) return;
    if (Gui* g = _gui()) g->_set_focus(this);
}

void Control::drop_focus() {
    // Acts only when this widget is the owner, so the call cannot take focus away from another.
    if (Gui* g = _gui(); g && g->focus_owner() == this) g->_set_focus(nullptr);
}

bool Control::has_focus() const {
    Gui* g = _gui();
    return g && g->focus_owner() == this;
}

bool Control::is_hovered() const {
    Gui* g = _gui();
    return g && g->hovered() == this;
}

void Control::_on_visibility_changed() {
    request_redraw();
    if (!is_visible()) {
        if (Gui* g = _gui()) g->_control_hidden(this);
    }
    // Needed on showing as well as hiding, because containers measure and place visible children
    // only.
    _notify_container_parent();
}

void Control::_on_enter_tree() {
    // The rectangle may have been computed against the default screen size before this, so it is
    // redone first.
    _update_rect();
    _notify_container_parent();
}

void Control::_on_exit_tree() {
    if (Gui* g = _gui()) g->_control_left(this);
    // The parent container re-arranges once this widget is gone.
    if (auto* c = dynamic_cast<Container*>(parent())) c->defer([c] { c->queue_sort(); });
}

// --- input ---

void Control::_deliver_widget_input(InputEvent& event) {
    // Listeners come first, then the on_widget_input() hook, then the built-in behaviour.
    // Consuming the event at one stage keeps it from the later ones, so a widget_input listener
    // can stop a button from reacting.
    widget_input.emit(event);
    if (event.is_consumed()) return;
    on_widget_input(event);
    if (event.is_consumed()) return;
    builtin_input(event);
}

// --- theme ---

void Control::set_theme(std::shared_ptr<const Theme> theme) {
    // Stored before the walk, because on_theme_changed() makes widgets look their values up again
    // through it.
    _theme = std::move(theme);
    walk([](Node* n) {
        if (auto* c = dynamic_cast<Control*>(n)) c->on_theme_changed();
    });
}

void Control::on_theme_changed() {
    // Font sizes and constants feed the minimum size, so it is worked out anew. The redraw request
    // after it still counts when update_minimum_size() returns early as a nested call.
    update_minimum_size();
    request_redraw();
}

void Control::set_style_override(std::string_view name, StyleBoxFlat box) {
    // Held by shared pointer, so a box already handed out by get_style_box() outlives its
    // replacement here.
    _style_overrides[std::string(name)] = std::make_shared<const StyleBoxFlat>(box);
    on_theme_changed();
}

void Control::set_color_override(std::string_view name, Color color) {
    _color_overrides[std::string(name)] = color;
    on_theme_changed();
}

void Control::set_font_size_override(std::string_view name, int size) {
    _font_size_overrides[std::string(name)] = size;
    on_theme_changed();
}

void Control::set_constant_override(std::string_view name, int value) {
    _constant_overrides[std::string(name)] = value;
    on_theme_changed();
}

void Control::clear_overrides() {
    _style_overrides.clear();
    _color_overrides.clear();
    _font_size_overrides.clear();
    _constant_overrides.clear();
    on_theme_changed();
}

// Runs one search for colours, font sizes and constants, with the Theme getter passed in as a
// member pointer. The nearest theme that has the entry wins; a theme without it is passed over and
// the search goes on upwards.
template <class T>
std::optional<T> Control::_lookup(std::string_view name,
                                  std::optional<T> (Theme::*get)(std::string_view, std::string_view)
                                      const) const {
    // The kind is that of the asking widget, not of the ancestor that holds the theme: a button
    // under a themed container still looks for "Button" entries.
    const std::string_view kind = theme_kind();
    // Climbs through every kind of node, so a plain node between two widgets does not cut off the
    // themes above it.
    for (const Node* n = this; n; n = n->parent()) {
        auto* c = dynamic_cast<const Control*>(n);
        if (c && c->_theme)
            if (auto v = ((*c->_theme).*get)(kind, name)) return v;
    }
    if (Gui* g = _gui(); g && g->default_theme())
        if (auto v = ((*g->default_theme()).*get)(kind, name)) return v;
    return ((*Theme::fallback()).*get)(kind, name);
}

// Searches in the same order as _lookup(), with a null pointer instead of an empty optional for a
// missing entry. The fallback's answer is returned as it is, so callers test for null.
std::shared_ptr<const StyleBoxFlat> Control::get_style_box(std::string_view name) const {
    if (auto it = _style_overrides.find(name); it != _style_overrides.end()) return it->second;
    const std::string_view kind = theme_kind();
    for (const Node* n = this; n; n = n->parent()) {
        auto* c = dynamic_cast<const Control*>(n);
        if (c && c->_theme)
            if (auto b = c->_theme->style_box(kind, name)) return b;
    }
    if (Gui* g = _gui(); g && g->default_theme())
        if (auto b = g->default_theme()->style_box(kind, name)) return b;
    return Theme::fallback()->style_box(kind, name);
}

Color Control::get_color(std::string_view name) const {
    if (auto it = _color_overrides.find(name); it != _color_overrides.end()) return it->second;
    // White is the last resort when even the fallback has no entry; font sizes end at 14 and
    // constants at 0 in the same way.
    return _lookup<Color>(name, &Theme::color).value_or(Color::white());
}

int Control::get_font_size(std::string_view name) const {
    if (auto it = _font_size_overrides.find(name); it != _font_size_overrides.end()) return it->second;
    return _lookup<int>(name, &Theme::font_size).value_or(14);
}

int Control::get_constant(std::string_view name) const {
    if (auto it = _constant_overrides.find(name); it != _constant_overrides.end()) return it->second;
    return _lookup<int>(name, &Theme::constant).value_or(0);
}

// --- scene-file props ---

bool Control::set_prop(std::string_view name, const Value& v) {
    // A prop is taken when its name and value kind both match; otherwise it falls through to
    // CanvasItem. A known name with an unknown word is refused here with false. Subclasses try
    // their own props first and then hand over to this method.
    float four[4];
    if (name == "layout_preset" && v.is_text()) {
        LayoutPreset p;
        if (!preset_from_name(v.as_text(), p)) return false;
        // Props arrive in file order, so this overwrites anchors and offsets given earlier, while
        // a "size" given earlier serves as the extent.
        set_layout_preset(p);
        return true;
    }
    if (name == "anchors_preset" && v.is_text()) {
        LayoutPreset p;
        if (!preset_from_name(v.as_text(), p)) return false;
        set_anchors_preset(p);
        return true;
    }
    // The comma runs the setter and then answers true.
    if (name == "anchors" && read_four(v, four)) return set_anchors(four[0], four[1], four[2], four[3]), true;
    if (name == "offsets" && read_four(v, four)) return set_offsets(four[0], four[1], four[2], four[3]), true;
    if (name == "position" && v.kind() == Value::Kind::VECTOR2) return set_position(v.as_vector2()), true;
    if (name == "size" && v.kind() == Value::Kind::VECTOR2) return set_size(v.as_vector2()), true;
    if (name == "custom_minimum_size" && v.kind() == Value::Kind::VECTOR2)
        return set_custom_minimum_size(v.as_vector2()), true;
    if (name == "pivot_offset" && v.kind() == Value::Kind::VECTOR2)
        return set_pivot_offset(v.as_vector2()), true;
    if (name == "scale" && v.kind() == Value::Kind::VECTOR2) return set_scale(v.as_vector2()), true;
    if (name == "visible" && v.is_bool()) return set_visible(v.as_bool()), true;
    if (name == "clip_contents" && v.is_bool()) return set_clip_contents(v.as_bool()), true;
    if (name == "tooltip" && v.is_text()) return set_tooltip(v.as_text()), true;
    // is_int32() is tested first so that the cast to int cannot lose digits.
    if (name == "z_index" && v.is_int32()) return set_z_index(int(v.as_int())), true;
    if (name == "self_tint" && v.kind() == Value::Kind::COLOR) return set_self_tint(v.as_color()), true;
    if (name == "tint" && v.kind() == Value::Kind::COLOR) return set_tint(v.as_color()), true;
    if (name == "theme" && v.kind() == Value::Kind::RESOURCE) {
        auto theme = std::dynamic_pointer_cast<const Theme>(v.as_resource());
        // Another type of resource casts to null; refusing it leaves the current theme in place.
        if (!theme) return false;
        set_theme(std::move(theme));
        return true;
    }
    if (name == "mouse_filter" && v.is_text()) {
        const std::string& f = v.as_text();
        if (f == "stop") return set_mouse_filter(MouseFilter::STOP), true;
        if (f == "pass") return set_mouse_filter(MouseFilter::PASS), true;
        if (f == "ignore") return set_mouse_filter(MouseFilter::IGNORE), true;
        return false;
    }
    if (name == "focus_mode" && v.is_text()) {
        const std::string& f = v.as_text();
        if (f == "none") return set_focus_mode(FocusMode::NONE), true;
        if (f == "click") return set_focus_mode(FocusMode::CLICK), true;
        if (f == "all") return set_focus_mode(FocusMode::ALL), true;
        return false;
    }
    return CanvasItem::set_prop(name, v);
}

}  // namespace kel
