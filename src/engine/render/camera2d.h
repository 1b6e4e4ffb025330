#pragma once
// Camera2D: the view of the world layers. One camera is current per renderer (make_current()).
// The camera's global position is the centre of the view; zoom > 1 magnifies (visible size =
// screen size / zoom). No smoothing: the view is exactly where the camera says.
// Limits: on an axis where the view fits between the limits, the centre is clamped so the view
// stays inside; where the view is larger than the limits, that axis is not clamped. The offset
// (fractional allowed) is added after clamping.
#include "engine/core/node2d.h"
#include "engine/math/rect2.h"

namespace kel {

class Camera2D : public Node2D {
public:
    static constexpr float NO_LIMIT = 10000000.0f;

    using Node2D::Node2D;
    ~Camera2D() override;

    // Current in its tree's renderer; before entering a tree it becomes current on entry.
    void make_current();
    bool is_current() const;
    bool is_enabled() const { return _enabled; }
    void set_enabled(bool e) { _enabled = e; }

    Vector2 zoom() const { return _zoom; }
    void set_zoom(Vector2 z) { _zoom = z; }
    Vector2 offset() const { return _offset; }
    void set_offset(Vector2 o) { _offset = o; }

    float limit_left() const { return _limit_left; }
    float limit_top() const { return _limit_top; }
    float limit_right() const { return _limit_right; }
    float limit_bottom() const { return _limit_bottom; }
    void set_limit_left(float v) { _limit_left = v; }
    void set_limit_top(float v) { _limit_top = v; }
    void set_limit_right(float v) { _limit_right = v; }
    void set_limit_bottom(float v) { _limit_bottom = v; }
    void set_limits(float left, float top, float right, float bottom);

    // The logical screen size of the renderer (640x360 outside a tree with a renderer).
    Vector2 screen_size() const;
    // Screen size divided by the zoom.
    Vector2 visible_size() const;
    // The camera position after the limit clamp, before the offset.
    Vector2 clamped_position() const;
    // Where the screen's centre looks in the world: clamped position + offset.
    Vector2 get_screen_center_position() const;
    // The world rectangle on screen.
    Rect2 visible_rect() const;
    // World to screen pixels for a screen of the given size.
    Transform2D view_transform(Vector2 screen) const;

    void _on_enter_tree() override;
    void _on_exit_tree() override;
    bool set_prop(std::string_view name, const Value& value) override;

private:
    Vector2 _clamped(Vector2 visible) const;
    Vector2 _zoom{1.0f, 1.0f};
    Vector2 _offset;
    float _limit_left = -NO_LIMIT;
    float _limit_top = -NO_LIMIT;
    float _limit_right = NO_LIMIT;
    float _limit_bottom = NO_LIMIT;
    bool _enabled = true;
    bool _current_on_enter = false;
};

}  // namespace kel
