/*
 * Paints the "panel" style box across the widget, if one is found.
 */
#include "engine/ui/panel.h"

namespace kel {

void Panel::on_draw(Canvas& canvas) {
    if (auto box = get_style_box("panel")) box->draw(canvas, {{0, 0}, size()});
}

}  // namespace kel
