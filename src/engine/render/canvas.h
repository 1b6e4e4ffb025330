#pragma once
// Canvas: the drawing commands of one canvas item, in its local coordinates. An item's on_draw()
// fills it at the first drawing pass after request_redraw(); the renderer replays it every frame
// until the next request. Angles are radians, positive clockwise on the y-down screen. Lines are
// unsmoothed; width <= 1 draws one-pixel lines, wider ones are quads.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/rect2.h"
#include "engine/render/atlas_region.h"
#include "engine/render/draw_command.h"

namespace kel {

class Canvas {
public:
    void draw_line(Vector2 from, Vector2 to, Color color, float width = 1.0f);
    void draw_polyline(const std::vector<Vector2>& points, Color color, float width = 1.0f,
                       bool closed = false);
    // point_count points spread evenly from start_angle to end_angle, both ends included.
    void draw_arc(Vector2 center, float radius, float start_angle, float end_angle, int point_count,
                  Color color, float width = 1.0f);
    // Closed outline through point_count points around the centre, the first at angle 0.
    void draw_circle_outline(Vector2 center, float radius, int point_count, Color color, float width = 1.0f);
    void draw_rect(Rect2 rect, Color color, bool filled = true, float width = 1.0f);
    // Filled simple polygon, convex or not, either winding (ear clipping). Fewer than three points,
    // or a polygon that cannot be triangulated, draws nothing.
    void draw_polygon(const std::vector<Vector2>& points, Color color);
    // Text with its first baseline's left end at position.
    void draw_text(Vector2 position, std::string_view text, int font_size, Color color);
    // Whole texture with its top-left at position, at its own size.
    void draw_texture(const std::shared_ptr<Texture>& texture, Vector2 position,
                      Color modulate = Color::white());
    // Whole texture stretched to dest; flip_h mirrors the picture inside dest.
    void draw_texture_rect(const std::shared_ptr<Texture>& texture, Rect2 dest,
                           Color modulate = Color::white(), bool flip_h = false);
    // Region of an atlas stretched to dest.
    void draw_texture_region(const AtlasRegion& region, Rect2 dest, Color modulate = Color::white(),
                             bool flip_h = false);

    const std::vector<DrawCommand>& commands() const { return _commands; }
    bool is_empty() const { return _commands.empty(); }
    void clear() {
        _commands.clear();
        ++_version;
    }
    // Counts the clearings: the same version, the same commands.
    uint64_t version() const { return _version; }

    // Ear clipping: indices into points, three per triangle; empty when it fails.
    static std::vector<int> triangulate(const std::vector<Vector2>& points);

private:
    std::vector<DrawCommand> _commands;
    uint64_t _version = 0;
};

}  // namespace kel
