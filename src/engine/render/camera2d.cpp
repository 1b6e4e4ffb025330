/*
 * Computes which part of the world a camera shows and the transform from world to screen. Position
 * is clamped to the limits first, then the offset is added; visible_rect() and view_transform()
 * both follow that order. Which camera is current is held by the tree's Renderer, so the camera
 * asks it and tells it when leaving the tree or being destroyed.
 */
#include "engine/render/camera2d.h"

#include "engine/core/scene_tree.h"
#include "engine/math/math_util.h"
#include "engine/render/renderer.h"

namespace kel {

Camera2D::~Camera2D() {
    if (SceneTree* t = tree())
        if (Renderer* r = t->find_ext<Renderer>()) r->_camera_left(this);
}

void Camera2D::make_current() {
    if (SceneTree* t = tree())
        t->ext<Renderer>()._set_current_camera(this);
    else
        _current_on_enter = true;
}

bool Camera2D::is_current() const {
    SceneTree* t = tree();
    if (!t) return false;
    Renderer* r = t->find_ext<Renderer>();
    return r && r->current_camera() == this;
}

void Camera2D::_on_enter_tree() {
    if (_current_on_enter) {
        // Used once: leaving and entering again does not take the view back by itself.
        _current_on_enter = false;
        tree()->ext<Renderer>()._set_current_camera(this);
    }
}

void Camera2D::_on_exit_tree() {
    if (Renderer* r = tree()->find_ext<Renderer>()) r->_camera_left(this);
}

void Camera2D::set_limits(float left, float top, float right, float bottom) {
    _limit_left = left;
    _limit_top = top;
    _limit_right = right;
    _limit_bottom = bottom;
}

Vector2 Camera2D::screen_size() const {
    if (SceneTree* t = tree())
        if (Renderer* r = t->find_ext<Renderer>()) return r->logical_size().to_float();
    return {float(Renderer::LOGICAL_WIDTH), float(Renderer::LOGICAL_HEIGHT)};
}

Vector2 Camera2D::visible_size() const {
    const Vector2 s = screen_size();
    // A zoom of 0 counts as 1 to avoid dividing by zero. At zoom 2 a 640x360 screen shows 320x180.
    const float zx = _zoom.x != 0.0f ? _zoom.x : 1.0f;
    const float zy = _zoom.y != 0.0f ? _zoom.y : 1.0f;
    return {s.x / zx, s.y / zy};
}

Vector2 Camera2D::_clamped(Vector2 visible) const {
    // Only the global position is read, so the node's rotation and scale do not affect the view.
    Vector2 p = global_position();
    const Vector2 half = visible * 0.5f;
    // Clamp only an axis on which the whole view fits between the limits.
    if (_limit_right - _limit_left >= visible.x)
        p.x = clamp(p.x, _limit_left + half.x, _limit_right - half.x);
    if (_limit_bottom - _limit_top >= visible.y)
        p.y = clamp(p.y, _limit_top + half.y, _limit_bottom - half.y);
    return p;
}

Vector2 Camera2D::clamped_position() const { return _clamped(visible_size()); }

// The offset can push the view past a limit: a centre clamped to 840 plus 10 shows up to 1010 in
// the case above.
Vector2 Camera2D::get_screen_center_position() const { return clamped_position() + _offset; }

Rect2 Camera2D::visible_rect() const {
    const Vector2 v = visible_size();
    return Rect2::from_center(get_screen_center_position(), v * 0.5f);
}

Transform2D Camera2D::view_transform(Vector2 screen) const {
    const float zx = _zoom.x != 0.0f ? _zoom.x : 1.0f;
    const float zy = _zoom.y != 0.0f ? _zoom.y : 1.0f;
    // Worked out from the given screen, not screen_size(), so the caller may render at another
    // size.
    const Vector2 visible{screen.x / zx, screen.y / zy};
    const Vector2 center = _clamped(visible) + _offset;
    // screen = (world - center) * zoom + screen / 2
    Transform2D t{{zx, 0.0f}, {0.0f, zy}, {}};
    // For a 640x360 screen, zoom 2 and centre (500, 300) the origin is (-680, -420), which sends
    // the centre to (320, 180).
    t.origin = screen * 0.5f - Vector2(center.x * zx, center.y * zy);
    return t;
}

bool Camera2D::set_prop(std::string_view name, const Value& value) {
    if (name == "zoom" && value.kind() == Value::Kind::VECTOR2) return set_zoom(value.as_vector2()), true;
    if (name == "offset" && value.kind() == Value::Kind::VECTOR2) return set_offset(value.as_vector2()), true;
    if (name == "limit_left" && value.is_number()) return set_limit_left(float(value.as_real())), true;
    if (name == "limit_top" && value.is_number()) return set_limit_top(float(value.as_real())), true;
    if (name == "limit_right" && value.is_number()) return set_limit_right(float(value.as_real())), true;
    if (name == "limit_bottom" && value.is_number()) return set_limit_bottom(float(value.as_real())), true;
    if (name == "enabled" && value.is_bool()) return set_enabled(value.as_bool()), true;
    if (name == "current" && value.is_bool()) {
        if (value.as_bool()) make_current();
        return true;
    }
    return Node2D::set_prop(name, value);
}

}  // namespace kel
