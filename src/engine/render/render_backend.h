#pragma once
// RenderBackend: what the renderer's commands become once they are in screen pixels. The renderer
// turns every command into these few primitives; colours arrive clamped to 0..1, and brightening
// tints arrive as a second, additive primitive with the excess.
#include <vector>

#include "engine/math/color.h"
#include "engine/math/rect2.h"
#include "engine/render/texture.h"

namespace kel {

enum class BlendMode { MIX, ADD };

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual Vector2i logical_size() const = 0;
    virtual void begin_frame(Color clear) = 0;
    virtual void end_frame() {}
    // Solid triangles, three points each.
    virtual void fill_triangles(const Vector2* points, size_t count, Color color, BlendMode blend) = 0;
    virtual void fill_rect(Rect2 rect, Color color, BlendMode blend) = 0;
    // One-pixel line.
    virtual void draw_thin_line(Vector2 a, Vector2 b, Color color, BlendMode blend) = 0;
    // Axis-aligned texture copy with nearest sampling; flip_h mirrors the source in dest.
    virtual void draw_texture(const Texture& tex, Rect2 source, Rect2 dest, bool flip_h, Color modulate,
                              BlendMode blend) = 0;
    // Texture on an arbitrary parallelogram: corners[0..3] are the images of the source's top-left,
    // top-right, bottom-right and bottom-left.
    virtual void draw_texture_quad(const Texture& tex, Rect2 source, const Vector2 corners[4], Color modulate,
                                   BlendMode blend) = 0;
};

}  // namespace kel
