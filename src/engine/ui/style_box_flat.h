#pragma once
// StyleBoxFlat: a flat box drawn behind a widget: background colour, a border with a width per side
// and one colour, a radius per corner, and content margins that keep the widget's content clear of
// the edges.
#include <array>
#include <vector>

#include "engine/core/value.h"
#include "engine/math/color.h"
#include "engine/math/rect2.h"

namespace kel {

class Canvas;

enum Side { SIDE_LEFT = 0, SIDE_TOP = 1, SIDE_RIGHT = 2, SIDE_BOTTOM = 3 };
enum Corner { CORNER_TOP_LEFT = 0, CORNER_TOP_RIGHT = 1, CORNER_BOTTOM_RIGHT = 2, CORNER_BOTTOM_LEFT = 3 };

class StyleBoxFlat {
public:
    // Points per rounded corner.
    static constexpr int CORNER_DETAIL = 6;

    StyleBoxFlat() = default;
    explicit StyleBoxFlat(Color bg) : bg_color(bg) {}

    // From a theme entry: {"bg_color": [r,g,b,a], "border_width": 2 or [l,t,r,b], "border_color":
    // [...], "corner_radius": 4 or [tl,tr,br,bl], "content_margin": 6 or [l,t,r,b]}. Unknown keys and
    // values of the wrong kind are ignored.
    static StyleBoxFlat from_dict(const Dict& d);

    Color bg_color{0.6f, 0.6f, 0.6f, 1.0f};
    Color border_color{0.8f, 0.8f, 0.8f, 1.0f};
    std::array<float, 4> border_width{0, 0, 0, 0};    // by Side
    std::array<float, 4> corner_radius{0, 0, 0, 0};   // by Corner
    std::array<float, 4> content_margin{0, 0, 0, 0};  // by Side

    StyleBoxFlat& set_border_width_all(float w);
    StyleBoxFlat& set_corner_radius_all(float r);
    StyleBoxFlat& set_content_margin_all(float m);

    // Content margins summed per axis: the least size of a widget drawn with this box.
    Vector2 minimum_size() const;
    // The rectangle inside the content margins.
    Rect2 content_rect(Rect2 rect) const;
    void draw(Canvas& canvas, Rect2 rect) const;

private:
    std::vector<Vector2> _outline(Rect2 rect, const std::array<float, 4>& radius) const;
};

}  // namespace kel
