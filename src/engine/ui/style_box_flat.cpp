/*
 * Reads a box style from a dictionary and paints it as a background with a border. draw() has two
 * paths: plain rectangles when every corner is square, and polygons built from two matching
 * outlines when a corner is rounded. In both, the background covers just the area inside the
 * border widths. Content margins play no part in drawing; they serve minimum_size() and
 * content_rect().
 */
#include "engine/ui/style_box_flat.h"

#include <algorithm>
#include <cmath>

#include "engine/render/canvas.h"

namespace kel {

namespace {

// All or nothing: out is written only once the whole value has proved usable, so a failed read
// keeps the caller's default. Three numbers mean an opaque colour.
bool read_color(const Value& v, Color& out) {
    if (v.kind() == Value::Kind::COLOR) return out = v.as_color(), true;
    if (!v.is_list()) return false;
    const List& l = v.as_list();
    if (l.size() != 3 && l.size() != 4) return false;
    for (const Value& c : l)
        if (!c.is_number()) return false;
    out = Color(float(l[0].as_real()), float(l[1].as_real()), float(l[2].as_real()),
                l.size() == 4 ? float(l[3].as_real()) : 1.0f);
    return true;
}

// One number sets all four entries. In a list of four, an entry that is not a number keeps its
// current value while the others are still read. Negative numbers become 0.
void read_four(const Value& v, std::array<float, 4>& out) {
    if (v.is_number()) {
        out.fill(std::max(0.0f, float(v.as_real())));
        return;
    }
    if (!v.is_list() || v.as_list().size() != 4) return;
    for (size_t i = 0; i < 4; ++i)
        if (v.as_list()[i].is_number()) out[i] = std::max(0.0f, float(v.as_list()[i].as_real()));
}

}  // namespace

StyleBoxFlat StyleBoxFlat::from_dict(const Dict& d) {
    // Starts from the member defaults, which the readers leave in place for missing or unusable
    // entries; that is why their results need no check here.
    StyleBoxFlat s;
    if (const Value* v = d.find("bg_color")) read_color(*v, s.bg_color);
    if (const Value* v = d.find("border_color")) read_color(*v, s.border_color);
    if (const Value* v = d.find("border_width")) read_four(*v, s.border_width);
    if (const Value* v = d.find("corner_radius")) read_four(*v, s.corner_radius);
    if (const Value* v = d.find("content_margin")) read_four(*v, s.content_margin);
    return s;
}

StyleBoxFlat& StyleBoxFlat::set_border_width_all(float w) {
    border_width.fill(std::max(0.0f, w));
    return *this;
}
StyleBoxFlat& StyleBoxFlat::set_corner_radius_all(float r) {
    corner_radius.fill(std::max(0.0f, r));
    return *this;
}
StyleBoxFlat& StyleBoxFlat::set_content_margin_all(float m) {
    content_margin.fill(std::max(0.0f, m));
    return *this;
}

Vector2 StyleBoxFlat::minimum_size() const {
    return {content_margin[SIDE_LEFT] + content_margin[SIDE_RIGHT],
            content_margin[SIDE_TOP] + content_margin[SIDE_BOTTOM]};
}

Rect2 StyleBoxFlat::content_rect(Rect2 r) const {
    const Vector2 pos = r.position + Vector2(content_margin[SIDE_LEFT], content_margin[SIDE_TOP]);
    const Vector2 size = r.size - minimum_size();
    // Margins wider than the box give an empty size rather than a negative one: 10 wide with 6 on
    // each side yields 0, not -2.
    return {pos, {std::max(0.0f, size.x), std::max(0.0f, size.y)}};
}

// Outline clockwise from the top-left corner, CORNER_DETAIL points per corner (a corner of radius 0
// repeats its point, so outer and inner outlines always pair up point for point).
std::vector<Vector2> StyleBoxFlat::_outline(Rect2 r, const std::array<float, 4>& radius) const {
    std::vector<Vector2> pts;
    pts.reserve(4 * CORNER_DETAIL);
    // Limiting each radius to half the shorter side keeps neighbouring arcs from crossing: a
    // 100x20 box with radius 30 uses 10.
    const float half = std::min(r.size.x, r.size.y) * 0.5f;
    const Vector2 centres[4] = {
        {r.left(), r.top()}, {r.right(), r.top()}, {r.right(), r.bottom()}, {r.left(), r.bottom()}};
    const Vector2 inward[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    constexpr float PI = 3.14159265358979f;
    for (int c = 0; c < 4; ++c) {
        const float rad = std::clamp(radius[size_t(c)], 0.0f, half);
        const Vector2 centre = centres[c] + inward[c] * rad;
        const float start = PI + float(c) * PI * 0.5f;  // top-left arc runs from 180 to 270 degrees
        for (int i = 0; i < CORNER_DETAIL; ++i) {
            // Dividing by CORNER_DETAIL - 1 makes the arc include both of its ends: six points lie
            // 18 degrees apart, from 0 to 90. With y pointing down, growing angles run clockwise
            // on screen.
            const float a = start + (PI * 0.5f) * float(i) / float(CORNER_DETAIL - 1);
            pts.push_back(centre + Vector2(std::cos(a), std::sin(a)) * rad);
        }
    }
    return pts;
}

void StyleBoxFlat::draw(Canvas& canvas, Rect2 rect) const {
    if (!rect.has_area()) return;
    const bool rounded =
        std::any_of(corner_radius.begin(), corner_radius.end(), [](float r) { return r > 0.0f; });
    const bool bordered =
        std::any_of(border_width.begin(), border_width.end(), [](float w) { return w > 0.0f; });
    const float bl = border_width[SIDE_LEFT], bt = border_width[SIDE_TOP], br = border_width[SIDE_RIGHT],
                bb = border_width[SIDE_BOTTOM];
    Rect2 inner(rect.position + Vector2(bl, bt), rect.size - Vector2(bl + br, bt + bb));
    // Borders thicker than the box would make this negative, and _outline would then pass
    // std::clamp an upper limit below its lower one.
    inner.size = {std::max(0.0f, inner.size.x), std::max(0.0f, inner.size.y)};

    if (!rounded) {
        // Filling only the inner part keeps the background from showing through a translucent
        // border. A fully transparent border still takes up its width.
        if (bg_color.a > 0.0f && inner.has_area()) canvas.draw_rect(inner, bg_color);
        if (!bordered || border_color.a <= 0.0f) return;
        if (bt > 0)
            canvas.draw_rect({rect.left(), rect.top(), rect.size.x, std::min(bt, rect.size.y)}, border_color);
        if (bb > 0)
            canvas.draw_rect({rect.left(), std::max(rect.top(), rect.bottom() - bb), rect.size.x,
                              std::min(bb, rect.size.y)},
                             border_color);
        // Top and bottom strips own the corners, so the side strips span just the height between
        // them and a translucent border is not painted twice there: 40 high with borders of 2
        // leaves 36.
        const float mid_h = rect.size.y - bt - bb;
        if (mid_h > 0) {
            if (bl > 0)
                canvas.draw_rect({rect.left(), rect.top() + bt, std::min(bl, rect.size.x), mid_h},
                                 border_color);
            if (br > 0)
                canvas.draw_rect({std::max(rect.left(), rect.right() - br), rect.top() + bt,
                                  std::min(br, rect.size.x), mid_h},
                                 border_color);
        }
        return;
    }

    // Inner corners shrink by the wider of their two borders.
    const std::array<float, 4> inner_radius{std::max(0.0f, corner_radius[0] - std::max(bl, bt)),
                                            std::max(0.0f, corner_radius[1] - std::max(br, bt)),
                                            std::max(0.0f, corner_radius[2] - std::max(br, bb)),
                                            std::max(0.0f, corner_radius[3] - std::max(bl, bb))};
    const std::vector<Vector2> in = _outline(inner, inner_radius);
    if (bg_color.a > 0.0f && inner.has_area()) canvas.draw_polygon(in, bg_color);
    if (!bordered || border_color.a <= 0.0f) return;
    // The border ring as quads between matching outer and inner points, each split in two triangles
    // (so a corner of radius 0 on the inside still fills).
    const std::vector<Vector2> out = _outline(rect, corner_radius);
    // area2 is twice the signed area. Triangles collapse to nothing at square corners, where
    // points repeat, and along sides without a border, where both outlines coincide; these are
    // skipped, and fabs accepts either winding.
    const auto tri = [&canvas, this](Vector2 a, Vector2 b, Vector2 c) {
        const float area2 = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (std::fabs(area2) > 1e-4f) canvas.draw_polygon({a, b, c}, border_color);
    };
    const size_t n = out.size();
    for (size_t i = 0; i < n; ++i) {
        // Wraps from the last point to the first, closing the ring.
        const size_t j = (i + 1) % n;
        tri(out[i], out[j], in[j]);
        tri(out[i], in[j], in[i]);
    }
}

}  // namespace kel
