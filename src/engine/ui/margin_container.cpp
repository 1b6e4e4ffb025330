/*
 * Gives every sortable child the same inner rectangle, so children overlap instead of being placed
 * side by side. Both the minimum size and the sorting read the margins through margin(), which
 * picks explicit or theme values.
 */
#include "engine/ui/margin_container.h"

#include <algorithm>

namespace kel {

void MarginContainer::set_margins(float l, float t, float r, float b) {
    // From here on all four explicit values replace the theme constants, zeros included.
    _has_margins = true;
    _margins[SIDE_LEFT] = l;
    _margins[SIDE_TOP] = t;
    _margins[SIDE_RIGHT] = r;
    _margins[SIDE_BOTTOM] = b;
    update_minimum_size();
    // Needed besides the minimum size update: moving a margin of 4 from left to right leaves the
    // minimum unchanged but shifts the children.
    queue_sort();
}

float MarginContainer::margin(Side side) const {
    if (_has_margins) return _margins[side];
    // Indexed by Side, so the names must keep the order of that enum.
    static const char* names[4] = {"margin_left", "margin_top", "margin_right", "margin_bottom"};
    return float(get_constant(names[side]));
}

Vector2 MarginContainer::content_minimum_size() const {
    Vector2 m;
    for (Control* c : sortable_children()) {
        const Vector2 s = c->minimum_size();
        // Largest per axis, not a sum: children of 40x10 and 20x30 need 40x30 plus margins.
        m = {std::max(m.x, s.x), std::max(m.y, s.y)};
    }
    return m + Vector2(margin(SIDE_LEFT) + margin(SIDE_RIGHT), margin(SIDE_TOP) + margin(SIDE_BOTTOM));
}

void MarginContainer::sort_children() {
    const Rect2 inner(margin(SIDE_LEFT), margin(SIDE_TOP), size().x - margin(SIDE_LEFT) - margin(SIDE_RIGHT),
                      size().y - margin(SIDE_TOP) - margin(SIDE_BOTTOM));
    for (Control* c : sortable_children()) fit_child_in_rect(c, inner);
}

bool MarginContainer::set_prop(std::string_view name, const Value& v) {
    if (name == "margins" && v.is_list() && v.as_list().size() == 4) {
        const List& l = v.as_list();
        set_margins(float(l[0].as_real()), float(l[1].as_real()), float(l[2].as_real()),
                    float(l[3].as_real()));
        return true;
    }
    return Container::set_prop(name, v);
}

}  // namespace kel
