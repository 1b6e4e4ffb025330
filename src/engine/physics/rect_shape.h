#pragma once
// RectShape: one axis-aligned collision rectangle of a body or area, placed by its centre offset
// from the owner's root. Bodies and areas hold a small vector of them.
#include <string>

#include "engine/math/vector2.h"

namespace kel {

struct RectShape {
    Vector2 size;           // full width and height, px
    Vector2 offset;         // centre of the rectangle relative to the owner's root, px
    bool disabled = false;  // a disabled shape is met by nothing and detects nothing
    std::string name;       // for diagnostics only ("GroundSpan_00")

    RectShape() = default;
    RectShape(Vector2 size_, Vector2 offset_, std::string name_ = {})
        : size(size_), offset(offset_), name(std::move(name_)) {}

    // Enabled, with a finite positive size and offset: only such a shape meets or detects anything.
    bool is_active() const {
        return !disabled && size.x > 0.0f && size.y > 0.0f && size.is_finite() && offset.is_finite();
    }

    // Offsets of the four edges from the owner's root.
    double left_offset() const { return double(offset.x) - double(size.x) * 0.5; }
    double right_offset() const { return double(offset.x) + double(size.x) * 0.5; }
    double top_offset() const { return double(offset.y) - double(size.y) * 0.5; }
    double bottom_offset() const { return double(offset.y) + double(size.y) * 0.5; }
};

}  // namespace kel
