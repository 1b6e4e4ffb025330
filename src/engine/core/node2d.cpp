#include "engine/core/node2d.h"

#include "engine/math/math_util.h"

namespace kel {

void Node2D::set_rotation_degrees(float deg) { _rotation = float(double(deg) * PI / 180.0); }
float Node2D::rotation_degrees() const { return float(double(_rotation) * 180.0 / PI); }

Vector2 Node2D::global_position() const {
    // Fast path for the common case: parents that only translate.
    Vector2 p = _position;
    for (const Node* n = parent(); n; n = n->parent()) {
        auto* ci = dynamic_cast<const CanvasItem*>(n);
        if (!ci) break;
        const Transform2D t = ci->local_transform();
        p = t.is_translation_only() ? p + t.origin : t.xform(p);
    }
    return p;
}

void Node2D::set_global_position(Vector2 p) {
    auto* pc = dynamic_cast<const CanvasItem*>(parent());
    if (!pc) {
        set_position(p);
        return;
    }
    set_position(pc->canvas_transform().affine_inverse().xform(p));
}

bool Node2D::set_prop(std::string_view name, const Value& value) {
    if (name == "position" &&
        (value.kind() == Value::Kind::VECTOR2 || value.kind() == Value::Kind::VECTOR2I)) {
        set_position(value.as_vector2());
        return true;
    }
    if (name == "rotation_degrees" && value.is_number()) {
        set_rotation_degrees(float(value.as_real()));
        return true;
    }
    if (name == "scale" && value.kind() == Value::Kind::VECTOR2) {
        set_scale(value.as_vector2());
        return true;
    }
    if (name == "z_index" && value.is_int32()) {
        set_z_index(int(value.as_int()));
        return true;
    }
    if (name == "visible" && value.is_bool()) {
        set_visible(value.as_bool());
        return true;
    }
    return Node::set_prop(name, value);
}

}  // namespace kel
