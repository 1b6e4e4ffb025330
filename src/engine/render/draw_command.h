#pragma once
// DrawCommand: one recorded drawing operation. A Canvas holds them in the item's local coordinates;
// the draw recorder holds them in screen coordinates with final (tinted, unclamped) colours.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/rect2.h"
#include "engine/render/texture.h"

namespace kel {

enum class DrawKind {
    LINE,          // points[0] -> points[1], width
    POLYLINE,      // points in order, closed joins the last to the first, width
    RECT,          // filled rect
    RECT_OUTLINE,  // rect outline, width
    POLYGON,       // filled simple polygon: points = outline, triangles = 3 points per triangle
    TEXT,          // text at points[0] (first baseline, left), font_size
    TEXTURE,       // source rect of texture into rect (destination), flip_h
};

struct DrawCommand {
    DrawKind kind = DrawKind::LINE;
    Color color;
    float width = 1.0f;
    bool closed = false;
    std::vector<Vector2> points;
    std::vector<Vector2> triangles;
    Rect2 rect;
    std::shared_ptr<Texture> texture;
    Rect2 source;
    bool flip_h = false;
    std::string text;
    int font_size = 0;
};

const char* draw_kind_name(DrawKind kind);  // "line", "polyline", ...

}  // namespace kel
