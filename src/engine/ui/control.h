#pragma once
// Control: the base of every widget. A canvas item placed inside its parent's rectangle by anchors
// (fractions of the parent's size) and offsets (pixels added to the anchored edges); the parent is
// the nearest Control, or the logical screen for a widget directly under a canvas layer.
//
// - size never falls below minimum_size() (the larger of custom_minimum_size and what the content
//   needs); resized is emitted on a real change, and children follow at once.
// - pivot_offset and scale scale the widget about the pivot; drawing and hit tests both use the
//   scaled box, global_rect() is the unscaled one.
// - Pointer and touch input: the widget stage (Gui) gives events to the topmost visible widget under
//   the point whose mouse filter is not IGNORE; widget_input listeners run first, then
//   on_widget_input(), then the widget's built-in behaviour, each only while unconsumed. Unconsumed
//   events bubble to ancestors while the filter is PASS; STOP consumes pointer events anyway and
//   passes unconsumed touches on to the unhandled stage.
// - Focus: take_focus() needs a focus mode other than NONE; key and action events go to the focused
//   widget. Hiding or leaving the tree drops the focus and ends touch/pointer captures with a cancel.
// - Subclasses that override _on_enter_tree()/_on_exit_tree() call Control's.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/canvas_item.h"
#include "engine/core/signal.h"
#include "engine/math/rect2.h"
#include "engine/ui/style_box_flat.h"

namespace kel {

class Gui;
class Theme;
class InputEvent;

enum class MouseFilter { STOP, PASS, IGNORE };
enum class FocusMode { NONE, CLICK, ALL };
enum class LayoutPreset {
    TOP_LEFT,
    TOP_RIGHT,
    BOTTOM_LEFT,
    BOTTOM_RIGHT,
    CENTER_LEFT,
    CENTER_TOP,
    CENTER_RIGHT,
    CENTER_BOTTOM,
    CENTER,
    LEFT_WIDE,
    TOP_WIDE,
    RIGHT_WIDE,
    BOTTOM_WIDE,
    VCENTER_WIDE,
    HCENTER_WIDE,
    FULL_RECT,
};

class Control : public CanvasItem {
public:
    explicit Control(std::string name = "");
    ~Control() override;

    // --- anchors and offsets ---
    float anchor(Side side) const { return _anchor[side]; }
    float offset(Side side) const { return _offset[side]; }
    void set_anchor(Side side, float value);
    void set_offset(Side side, float value);
    void set_anchors(float left, float top, float right, float bottom);
    void set_offsets(float left, float top, float right, float bottom);
    // Anchors only; the offsets stay.
    void set_anchors_preset(LayoutPreset preset);
    // Anchors and offsets: the widget keeps its size (wide presets span the parent) and sits at the
    // preset's place, margin pixels in from the parent's edges.
    void set_layout_preset(LayoutPreset preset, float margin = 0.0f);

    // --- rectangle ---
    Vector2 position() const { return _position; }  // in the parent's rectangle
    Vector2 size() const { return _size; }
    void set_position(Vector2 p);
    void set_size(Vector2 s);
    void set_rect(Rect2 r);
    Rect2 rect() const { return {_position, _size}; }
    // Position in the canvas layer's space, unscaled size.
    Rect2 global_rect() const;
    Vector2 global_position() const { return global_rect().position; }
    // Size of the rectangle this widget is placed in.
    Vector2 parent_area_size() const;

    Vector2 custom_minimum_size() const { return _custom_minimum_size; }
    void set_custom_minimum_size(Vector2 s);
    Vector2 minimum_size() const;
    // What the content needs (text, style margins, children of a container).
    virtual Vector2 content_minimum_size() const { return {}; }
    // Content changed its needs: re-clamps the size and tells a container parent.
    void update_minimum_size();

    Vector2 pivot_offset() const { return _pivot; }
    void set_pivot_offset(Vector2 p) { _pivot = p; }
    Vector2 scale() const { return _scale; }
    void set_scale(Vector2 s) { _scale = s; }
    Transform2D local_transform() const override;
    // A point in local coordinates inside the box (0,0)-(size).
    bool has_point(Vector2 local) const;

    bool clip_contents() const { return _clip_contents; }
    void set_clip_contents(bool on) { _clip_contents = on; }
    const std::string& tooltip() const { return _tooltip; }
    void set_tooltip(std::string text) { _tooltip = std::move(text); }

    // --- input ---
    MouseFilter mouse_filter() const { return _mouse_filter; }
    void set_mouse_filter(MouseFilter f) { _mouse_filter = f; }
    FocusMode focus_mode() const { return _focus_mode; }
    void set_focus_mode(FocusMode m);
    void take_focus();
    void drop_focus();
    bool has_focus() const;
    bool is_hovered() const;

    // --- theme ---
    void set_theme(std::shared_ptr<const Theme> theme);
    const std::shared_ptr<const Theme>& theme() const { return _theme; }
    void set_style_override(std::string_view name, StyleBoxFlat box);
    void set_color_override(std::string_view name, Color color);
    void set_font_size_override(std::string_view name, int size);
    void set_constant_override(std::string_view name, int value);
    void clear_overrides();
    // The kind used for theme lookups ("Button").
    virtual std::string_view theme_kind() const { return "Control"; }
    std::shared_ptr<const StyleBoxFlat> get_style_box(std::string_view name) const;
    Color get_color(std::string_view name) const;    // white when nothing answers
    int get_font_size(std::string_view name) const;  // 14 when nothing answers
    int get_constant(std::string_view name) const;   // 0 when nothing answers

    // --- signals ---
    Signal<> resized;
    Signal<> focus_entered;
    Signal<> focus_exited;
    Signal<InputEvent&> widget_input;

    // --- hooks ---
    // Runs after the widget_input listeners; may consume.
    virtual void on_widget_input(InputEvent& /*event*/) {}
    // A touch or pointer capture of this widget ended without its lift (hidden, gone, or the lift was
    // consumed before the widget stage).
    virtual void on_capture_cancelled() {}
    virtual void on_hover_changed(bool /*hovered*/) {}
    virtual void on_focus_changed(bool /*focused*/) { request_redraw(); }
    virtual void on_resized() {}
    virtual void on_theme_changed();

    void _on_enter_tree() override;
    void _on_exit_tree() override;
    bool set_prop(std::string_view name, const Value& value) override;

    // Widget stage delivery (Gui): listeners, hook, built-in behaviour.
    void _deliver_widget_input(InputEvent& event);
    // Recomputes position and size from anchors, offsets and the parent's size.
    void _update_rect();

protected:
    // Built-in behaviour of the widget kind, after on_widget_input.
    virtual void builtin_input(InputEvent& /*event*/) {}
    Gui* _gui() const;

private:
    void _apply_rect(Vector2 pos, Vector2 size);
    void _on_visibility_changed();
    void _notify_container_parent();
    template <class T>
    std::optional<T> _lookup(std::string_view name,
                             std::optional<T> (Theme::*get)(std::string_view, std::string_view) const) const;

    float _anchor[4] = {0, 0, 0, 0};
    float _offset[4] = {0, 0, 0, 0};
    Vector2 _position;
    Vector2 _size;
    Vector2 _custom_minimum_size;
    Vector2 _pivot;
    Vector2 _scale{1, 1};
    bool _clip_contents = false;
    bool _updating = false;
    std::string _tooltip;
    MouseFilter _mouse_filter = MouseFilter::STOP;
    FocusMode _focus_mode = FocusMode::NONE;
    std::shared_ptr<const Theme> _theme;
    std::map<std::string, std::shared_ptr<const StyleBoxFlat>, std::less<>> _style_overrides;
    std::map<std::string, Color, std::less<>> _color_overrides;
    std::map<std::string, int, std::less<>> _font_size_overrides;
    std::map<std::string, int, std::less<>> _constant_overrides;
};

}  // namespace kel
