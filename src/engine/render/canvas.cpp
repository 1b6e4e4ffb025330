/*
 * Records drawing calls as DrawCommand values instead of painting them. Each draw method fills the
 * fields its kind needs and appends to _commands, so call order is kept. Arcs and circles become
 * polylines, the texture calls funnel into draw_texture_region(), and polygons are cut into
 * triangles here by triangulate(). Input that gives nothing to draw, such as a null texture, empty
 * text or too few points, adds no command.
 */
#include "engine/render/canvas.h"

#include <cmath>

namespace kel {

const char* draw_kind_name(DrawKind kind) {
    switch (kind) {
        case DrawKind::LINE:
            return "line";
        case DrawKind::POLYLINE:
            return "polyline";
        case DrawKind::RECT:
            return "rect";
        case DrawKind::RECT_OUTLINE:
            return "rect_outline";
        case DrawKind::POLYGON:
            return "polygon";
        case DrawKind::TEXT:
            return "text";
        case DrawKind::TEXTURE:
            return "texture";
    }
    // Reached only by a value outside the enumerators. Having no default case lets compilers warn
    // when a new kind is left out.
    return "?";
}

void Canvas::draw_line(Vector2 from, Vector2 to, Color color, float width) {
    DrawCommand c;
    c.kind = DrawKind::LINE;
    c.color = color;
    c.width = width;
    c.points = {from, to};
    _commands.push_back(std::move(c));
}

void Canvas::draw_polyline(const std::vector<Vector2>& points, Color color, float width, bool closed) {
    if (points.size() < 2) return;
    DrawCommand c;
    c.kind = DrawKind::POLYLINE;
    c.color = color;
    c.width = width;
    c.closed = closed;
    c.points = points;
    _commands.push_back(std::move(c));
}

void Canvas::draw_arc(Vector2 center, float radius, float start_angle, float end_angle, int point_count,
                      Color color, float width) {
    if (point_count < 2) return;
    std::vector<Vector2> pts(static_cast<size_t>(point_count));
    // Dividing by point_count - 1 puts points on both ends: 5 points from 0 to pi are pi/4 apart
    // and the last lies on pi. This is also why fewer than 2 are refused.
    const double step = (double(end_angle) - double(start_angle)) / double(point_count - 1);
    for (int i = 0; i < point_count; ++i) {
        const double a = double(start_angle) + step * i;
        pts[size_t(i)] = center + Vector2(float(std::cos(a)), float(std::sin(a))) * radius;
    }
    draw_polyline(pts, color, width, false);
}

void Canvas::draw_circle_outline(Vector2 center, float radius, int point_count, Color color, float width) {
    if (point_count < 3) return;
    std::vector<Vector2> pts(static_cast<size_t>(point_count));
    for (int i = 0; i < point_count; ++i) {
        // Dividing by point_count leaves out the repeated first point: 8 points end at 7/4 pi, and
        // the closed flag joins the last to the first.
        const double a = 2.0 * M_PI * i / point_count;
        pts[size_t(i)] = center + Vector2(float(std::cos(a)), float(std::sin(a))) * radius;
    }
    draw_polyline(pts, color, width, true);
}

void Canvas::draw_rect(Rect2 rect, Color color, bool filled, float width) {
    DrawCommand c;
    c.kind = filled ? DrawKind::RECT : DrawKind::RECT_OUTLINE;
    c.color = color;
    c.width = width;
    c.rect = rect;
    _commands.push_back(std::move(c));
}

void Canvas::draw_polygon(const std::vector<Vector2>& points, Color color) {
    const std::vector<int> idx = triangulate(points);
    // No triangles means fewer than three points, zero area or an outline that could not be cut,
    // so nothing is recorded.
    if (idx.empty()) return;
    DrawCommand c;
    c.kind = DrawKind::POLYGON;
    c.color = color;
    c.points = points;
    c.triangles.reserve(idx.size());
    // Indices are expanded to positions, three per triangle: a square stores 4 points and 6
    // triangle vertices.
    for (int i : idx) c.triangles.push_back(points[size_t(i)]);
    _commands.push_back(std::move(c));
}

void Canvas::draw_text(Vector2 position, std::string_view text, int font_size, Color color) {
    if (text.empty()) return;
    DrawCommand c;
    c.kind = DrawKind::TEXT;
    c.color = color;
    c.points = {position};
    c.text = std::string(text);
    c.font_size = font_size;
    _commands.push_back(std::move(c));
}

void Canvas::draw_texture(const std::shared_ptr<Texture>& texture, Vector2 position, Color modulate) {
    if (!texture) return;
    draw_texture_rect(texture, Rect2(position, texture->size().to_float()), modulate, false);
}

void Canvas::draw_texture_rect(const std::shared_ptr<Texture>& texture, Rect2 dest, Color modulate,
                               bool flip_h) {
    if (!texture) return;
    draw_texture_region(AtlasRegion::whole(texture), dest, modulate, flip_h);
}

void Canvas::draw_texture_region(const AtlasRegion& region, Rect2 dest, Color modulate, bool flip_h) {
    // Refuses a region without area as well as one without a texture.
    if (!region.is_valid()) return;
    DrawCommand c;
    c.kind = DrawKind::TEXTURE;
    c.color = modulate;
    c.rect = dest;
    c.texture = region.atlas;
    c.source = region.region;
    c.flip_h = flip_h;
    _commands.push_back(std::move(c));
}

namespace {

// Twice the signed area of triangle o, a, b: its sign tells which way the path turns at a, and 0
// means the three are in line. Coordinates are widened to double before subtracting to limit
// rounding.
double cross(Vector2 o, Vector2 a, Vector2 b) {
    return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

// p inside or on triangle abc of the given orientation (sign 1 or -1).
bool in_triangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c, double sign) {
    return cross(a, b, p) * sign >= 0 && cross(b, c, p) * sign >= 0 && cross(c, a, p) * sign >= 0;
}

}  // namespace

// Answers indices into points, three per triangle, for either winding. For the square (0,0),
// (1,0), (1,1), (0,1) the first ear is 3, 0, 1 and the remaining three give 1, 2, 3.
std::vector<int> Canvas::triangulate(const std::vector<Vector2>& points) {
    const int n = int(points.size());
    std::vector<int> out;
    if (n < 3) return out;
    double area2 = 0.0;
    for (int i = 0; i < n; ++i) {
        const Vector2 a = points[size_t(i)], b = points[size_t((i + 1) % n)];
        // The shoelace sum, twice the signed area; the square above gives 2. Its sign is the
        // winding, and multiplying by it makes convex corners positive in both directions.
        area2 += double(a.x) * b.y - double(b.x) * a.y;
    }
    if (area2 == 0.0) return out;
    const double sign = area2 > 0 ? 1.0 : -1.0;
    std::vector<int> poly(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) poly[size_t(i)] = i;
    // Ear clipping: cut a convex corner whose triangle holds no other vertex, until three remain.
    // Collinear corners (zero-area ears) are dropped without a triangle.
    int guard = 0;
    // Each pass removes one vertex from poly and starts over, because removing it changes the
    // corners of its neighbours.
    while (poly.size() > 3) {
        const int m = int(poly.size());
        bool cut = false;
        for (int i = 0; i < m; ++i) {
            const int ip = poly[size_t((i + m - 1) % m)], ic = poly[size_t(i)],
                      in = poly[size_t((i + 1) % m)];
            const Vector2 a = points[size_t(ip)], b = points[size_t(ic)], c = points[size_t(in)];
            const double turn = cross(a, b, c) * sign;
            // A reflex corner points into the polygon, so its triangle would lie outside.
            if (turn < 0) continue;
            if (turn == 0) {
                poly.erase(poly.begin() + i);
                cut = true;
                break;
            }
            bool empty = true;
            for (int j = 0; j < m && empty; ++j) {
                const int k = poly[size_t(j)];
                if (k == ip || k == ic || k == in) continue;
                const Vector2 p = points[size_t(k)];
                // A vertex at the same position as a corner would count as on the triangle's edge
                // and block the ear, so it is passed over.
                if (p == a || p == b || p == c) continue;
                if (in_triangle(p, a, b, c, sign)) empty = false;
            }
            if (!empty) continue;
            // Previous, current, next: the triangle keeps the winding of the outline.
            out.insert(out.end(), {ip, ic, in});
            poly.erase(poly.begin() + i);
            cut = true;
            break;
        }
        // When no corner can be cut, the triangles found so far are dropped too, so a partly
        // filled polygon is not returned.
        if (!cut || ++guard > 4 * n) return {};  // self-intersecting: nothing sensible to fill
    }
    // The last three may be in line, in which case they add no triangle.
    if (cross(points[size_t(poly[0])], points[size_t(poly[1])], points[size_t(poly[2])]) != 0.0)
        out.insert(out.end(), {poly[0], poly[1], poly[2]});
    return out;
}

}  // namespace kel
