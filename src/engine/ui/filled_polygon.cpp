/*
 * Draws a solid polygon from a stored point list and lets scene properties set its points and
 * colour, with changes requesting a redraw.
 */
#include "engine/ui/filled_polygon.h"

#include "engine/render/canvas.h"

namespace kel {

FilledPolygon::FilledPolygon(std::string name, std::vector<Vector2> points, Color color)
    : Control(std::move(name)), _points(std::move(points)), _color(color) {
    // The hit test skips IGNORE widgets, so the pointer reaches whatever lies beneath.
    set_mouse_filter(MouseFilter::IGNORE);
}

void FilledPolygon::set_points(std::vector<Vector2> points) {
    _points = std::move(points);
    request_redraw();
}

void FilledPolygon::set_color(Color c) {
    if (c == _color) return;
    _color = c;
    request_redraw();
}

void FilledPolygon::on_draw(Canvas& canvas) { canvas.draw_polygon(_points, _color); }

bool FilledPolygon::set_prop(std::string_view name, const Value& v) {
    if (name == "points" && v.is_list()) {
        // Collected in a local list, so one entry that is not a vector returns false and leaves
        // the current points untouched.
        std::vector<Vector2> points;
        for (const Value& p : v.as_list()) {
            if (p.kind() != Value::Kind::VECTOR2 && p.kind() != Value::Kind::VECTOR2I) return false;
            points.push_back(p.as_vector2());
        }
        return set_points(std::move(points)), true;
    }
    if (name == "color" && v.kind() == Value::Kind::COLOR) return set_color(v.as_color()), true;
    return Control::set_prop(name, v);
}

}  // namespace kel
