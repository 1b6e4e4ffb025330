/*
 * Runs a container's layout when asked and guards it against re-entry: a nested queue_sort() made
 * while children are being placed is dropped.
 */
#include "engine/ui/container.h"

namespace kel {

Container::Container(std::string name) : Control(std::move(name)) { set_mouse_filter(MouseFilter::PASS); }

void Container::_on_enter_tree() {
    Control::_on_enter_tree();
    queue_sort();
}

void Container::queue_sort() {
    if (_sorting) return;
    _sorting = true;
    sort_children();
    _sorting = false;
}

std::vector<Control*> Container::sortable_children() const {
    std::vector<Control*> out;
    for (auto* c : children_of_type<Control>())
        if (c->is_visible()) out.push_back(c);
    return out;
}

void Container::fit_child_in_rect(Control* child, Rect2 rect) {
    // With anchors at 0 the offsets are plain container coordinates, whatever the container's
    // size.
    child->set_anchors(0, 0, 0, 0);
    child->set_rect(rect);
}

}  // namespace kel
