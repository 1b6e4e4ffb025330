/*
 * Delegates its drawing to a replaceable callback; setting one requests a redraw, and an empty one
 * draws nothing.
 */
#include "ui/touch_stick.h"

namespace kel {

TouchStick::TouchStick(std::string name) : Control(std::move(name)) {}

void TouchStick::set_draw_hook(DrawHook hook) {
    _draw_hook = std::move(hook);
    request_redraw();
}

void TouchStick::on_draw(Canvas& canvas) {
    if (_draw_hook) _draw_hook(canvas);
}

}  // namespace kel
