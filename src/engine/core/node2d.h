#pragma once
// Node2D: a canvas item placed in 2D space by position, rotation (radians) and scale.
// Physics bodies, sprites and cameras are Node2Ds.
#include "engine/core/canvas_item.h"
#include "engine/math/vector2.h"

namespace kel {

class Node2D : public CanvasItem {
public:
    using CanvasItem::CanvasItem;

    Vector2 position() const { return _position; }
    virtual void set_position(Vector2 p) { _position = p; }
    float rotation() const { return _rotation; }
    void set_rotation(float radians) { _rotation = radians; }
    void set_rotation_degrees(float deg);
    float rotation_degrees() const;
    Vector2 scale() const { return _scale; }
    void set_scale(Vector2 s) { _scale = s; }

    // Position in the coordinate space of the nearest canvas layer (the world for world items).
    Vector2 global_position() const;
    void set_global_position(Vector2 p);
    Transform2D local_transform() const override { return Transform2D::make(_position, _rotation, _scale); }

    bool set_prop(std::string_view name, const Value& value) override;

private:
    Vector2 _position;
    float _rotation = 0.0f;
    Vector2 _scale{1.0f, 1.0f};
};

}  // namespace kel
