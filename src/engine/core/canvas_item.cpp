#include "engine/core/canvas_item.h"

namespace kel {

int CanvasItem::effective_z_index() const {
    int z = _z_index;
    if (!_z_relative) return z;
    for (const Node* p = parent(); p; p = p->parent()) {
        auto* ci = dynamic_cast<const CanvasItem*>(p);
        if (!ci) break;
        z += ci->_z_index;
        if (!ci->_z_relative) break;
    }
    return z;
}

Color CanvasItem::final_tint() const {
    Color c = _tint * _self_tint;
    for (const Node* p = parent(); p; p = p->parent()) {
        auto* ci = dynamic_cast<const CanvasItem*>(p);
        if (!ci) break;
        c = c * ci->_tint;
    }
    return c;
}

Transform2D CanvasItem::canvas_transform() const {
    Transform2D t = local_transform();
    for (const Node* p = parent(); p; p = p->parent()) {
        auto* ci = dynamic_cast<const CanvasItem*>(p);
        if (!ci) break;
        t = ci->local_transform() * t;
    }
    return t;
}

}  // namespace kel
