/*
 * Fills the widget's whole local box with one colour and asks for a redraw only when that colour
 * really changes.
 */
#include "engine/ui/color_rect.h"

#include "engine/render/canvas.h"

namespace kel {

ColorRect::ColorRect(std::string name, Color color) : Control(std::move(name)), _color(color) {}

void ColorRect::set_color(Color c) {
    if (c == _color) return;
    _color = c;
    request_redraw();
}

void ColorRect::on_draw(Canvas& canvas) {
    // A box with no extent on either axis draws nothing.
    if (size().x > 0 && size().y > 0) canvas.draw_rect({{0, 0}, size()}, _color);
}

bool ColorRect::set_prop(std::string_view name, const Value& v) {
    if (name == "color" && v.kind() == Value::Kind::COLOR) return set_color(v.as_color()), true;
    return Control::set_prop(name, v);
}

}  // namespace kel
