#pragma once
// SoftwareBackend: rasterizes into an RGBA surface in memory (headless frames, PNG snapshots).
// Coverage is by pixel centre: a shape covers the pixels whose centres lie inside it (left and top
// edges inclusive, right and bottom exclusive), so shapes sharing an edge never blend twice.
#include <vector>

#include "engine/render/render_backend.h"

namespace kel {

class SoftwareBackend : public RenderBackend {
public:
    SoftwareBackend(int width, int height);

    Vector2i logical_size() const override { return {_w, _h}; }
    void begin_frame(Color clear) override;
    void fill_triangles(const Vector2* points, size_t count, Color color, BlendMode blend) override;
    void fill_rect(Rect2 rect, Color color, BlendMode blend) override;
    void draw_thin_line(Vector2 a, Vector2 b, Color color, BlendMode blend) override;
    void draw_texture(const Texture& tex, Rect2 source, Rect2 dest, bool flip_h, Color modulate,
                      BlendMode blend) override;
    void draw_texture_quad(const Texture& tex, Rect2 source, const Vector2 corners[4], Color modulate,
                           BlendMode blend) override;

    const std::vector<uint32_t>& pixels() const { return _px; }
    uint32_t pixel_word(int x, int y) const;

private:
    void _span(int y, int x0, int x1, uint32_t color, BlendMode blend);
    void _plot(int x, int y, uint32_t color, BlendMode blend);
    int _w, _h;
    std::vector<uint32_t> _px;
};

}  // namespace kel
