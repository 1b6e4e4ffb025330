#pragma once
// FilledPolygon: a filled polygon, convex or not, through authored points in the widget's own
// space (the boss bar's segments, one of them notched). The points are not clipped to the box:
// the size only places the widget. Decoration only, so it ignores the pointer.
#include <vector>

#include "engine/ui/control.h"

namespace kel {

class FilledPolygon : public Control {
public:
    explicit FilledPolygon(std::string name = "", std::vector<Vector2> points = {},
                           Color color = Color::white());

    const std::vector<Vector2>& points() const { return _points; }
    void set_points(std::vector<Vector2> points);
    Color color() const { return _color; }
    void set_color(Color c);

    std::string_view theme_kind() const override { return "FilledPolygon"; }
    void on_draw(Canvas& canvas) override;
    // "points": a list of [x, y]; "color".
    bool set_prop(std::string_view name, const Value& value) override;

private:
    std::vector<Vector2> _points;
    Color _color;
};

}  // namespace kel
