#pragma once
// Gui: the tree's widget extension (tree.ext<Gui>()), the widget stage of input dispatch.
//
// - Pointer and touch events go to the topmost visible widget under the point whose filter is not
//   IGNORE (canvas layer order, then z index, then tree order) and bubble as Control describes.
// - A consumed touch-down captures its index: the drags and the lift of that index go to the
//   capturing widget wherever they land. Likewise a consumed pointer-button press captures the
//   pointer until that button is released. A capture whose widget hides, leaves or stops with a held
//   tree, or whose lift is consumed before the widget stage (say by a fade overlay in the general
//   stage), ends with on_capture_cancelled() instead of the lift.
// - Key and action events go to the focused widget.
// - The logical screen size comes from the renderer (or set_screen_size); top-level widgets follow
//   it, and screen_resized is emitted when it changes.
#include <functional>
#include <map>
#include <memory>

#include "engine/core/object.h"
#include "engine/core/scene_tree.h"
#include "engine/core/signal.h"
#include "engine/input/widget_router.h"
#include "engine/math/vector2.h"

namespace kel {

class Control;
class Theme;

class Gui : public TreeExtension, public WidgetRouter {
public:
    static constexpr int DEFAULT_SCREEN_WIDTH = 640;
    static constexpr int DEFAULT_SCREEN_HEIGHT = 360;

    explicit Gui(SceneTree& tree);

    // Registers the widget node types for scene files and the Theme resource (idempotent). Call at
    // start-up, before the first scene loads; constructing a Gui calls it too.
    static void register_types();

    Vector2 screen_size() const;
    // Fixes the screen size (tests, tools); without it the renderer's logical size is used.
    void set_screen_size(Vector2 size);
    Signal<> screen_resized;

    void set_default_theme(std::shared_ptr<const Theme> theme);
    const std::shared_ptr<const Theme>& default_theme() const { return _default_theme; }

    Control* focus_owner() const;
    Control* hovered() const;
    Control* touch_capture(int index) const;
    Control* pointer_capture() const;
    // The widget that a pointer or touch at this screen point would reach first; null when none.
    Control* control_at(Vector2 screen_point) const;
    // Screen point to a widget's local coordinates (through its canvas layer and scale).
    Vector2 to_local(const Control* control, Vector2 screen_point) const;

    // WidgetRouter
    void before_dispatch() override;
    void route(InputEvent& event) override;
    void consumed_before_widgets(const InputEvent& event) override;

    void on_stage(FrameStage stage, double delta) override;

    void _set_focus(Control* control);
    void _control_hidden(Control* control);
    void _control_left(Control* control);

private:
    Control* _bubble(Control* start, InputEvent& event);
    void _cancel(ObjectId id);
    void _set_hovered(Control* control);
    void _check_screen_size();
    bool _usable(const Control* c) const;
    void _end_captures_if(const std::function<bool(Control*)>& ends);

    SceneTree& _tree;
    Vector2 _fixed_size;
    bool _has_fixed_size = false;
    Vector2 _last_size{float(DEFAULT_SCREEN_WIDTH), float(DEFAULT_SCREEN_HEIGHT)};
    std::shared_ptr<const Theme> _default_theme;
    ObjectId _focus = 0;
    ObjectId _hover = 0;
    std::map<int, ObjectId> _touch_captures;
    ObjectId _pointer_capture = 0;
    int _pointer_button = 0;
};

}  // namespace kel
