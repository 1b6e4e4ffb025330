/*
 * Places visible children one after another along a main axis and reports the space they need. The
 * minimum-size pass adds up sizes and gaps along the axis and takes the largest size across it;
 * the sort pass subtracts that total from the box to find the free space, then places each child
 * at a running offset.
 */
#include "engine/ui/box_container.h"

#include <algorithm>
#include <cmath>

namespace kel {

BoxContainer::BoxContainer(std::string name, bool vertical)
    : Container(std::move(name)), _vertical(vertical) {}

void BoxContainer::set_separation(int pixels) {
    // A set value is never negative, because a negative _separation means the theme constant
    // applies.
    _separation = std::max(0, pixels);
    update_minimum_size();
    queue_sort();
}

int BoxContainer::separation() const { return _separation >= 0 ? _separation : get_constant("separation"); }

void BoxContainer::set_alignment(Alignment a) {
    _alignment = a;
    queue_sort();
}

Vector2 BoxContainer::content_minimum_size() const {
    float along = 0, across = 0;
    const auto kids = sortable_children();
    for (Control* c : kids) {
        const Vector2 s = c->minimum_size();
        along += _vertical ? s.y : s.x;
        across = std::max(across, _vertical ? s.x : s.y);
    }
    // Gaps lie only between children: three of length 20 with separation 4 need 60 + 8 = 68. The
    // test also keeps the unsigned size() - 1 from wrapping when there are none.
    if (kids.size() > 1) along += float(separation()) * float(kids.size() - 1);
    return _vertical ? Vector2(across, along) : Vector2(along, across);
}

void BoxContainer::sort_children() {
    const auto kids = sortable_children();
    const Vector2 need = content_minimum_size();
    // A length of 100 with a need of 68 leaves 32 free, so CENTER starts at 16 and END at 32. A
    // box that is too short has 0 free and its children run past the far end.
    const float free = std::max(0.0f, _vertical ? size().y - need.y : size().x - need.x);
    float at = 0;
    if (_alignment == Alignment::CENTER) at = std::floor(free * 0.5f);
    if (_alignment == Alignment::END) at = free;
    const float sep = float(separation());
    for (Control* c : kids) {
        const Vector2 m = c->minimum_size();
        if (_vertical) {
            fit_child_in_rect(c, {0, at, size().x, m.y});
            at += m.y + sep;
        } else {
            fit_child_in_rect(c, {at, 0, m.x, size().y});
            at += m.x + sep;
        }
    }
}

bool BoxContainer::set_prop(std::string_view name, const Value& v) {
    if (name == "separation" && v.is_int32()) return set_separation(int(v.as_int())), true;
    if (name == "alignment" && v.is_text()) {
        const std::string& a = v.as_text();
        if (a == "begin") return set_alignment(Alignment::BEGIN), true;
        if (a == "center") return set_alignment(Alignment::CENTER), true;
        if (a == "end") return set_alignment(Alignment::END), true;
        return false;
    }
    return Container::set_prop(name, v);
}

}  // namespace kel
