#include "engine/render/canvas_layer.h"

#include <limits>

namespace kel {

bool CanvasLayer::set_prop(std::string_view name, const Value& value) {
    if (name == "layer") {
        // A number outside int's range is refused, never wrapped into some other order.
        if (!value.is_int32()) return false;
        set_layer(int(value.as_int()));
        return true;
    }
    if (name == "follows_camera" && value.is_bool()) return set_follows_camera(value.as_bool()), true;
    return Node::set_prop(name, value);
}

}  // namespace kel
