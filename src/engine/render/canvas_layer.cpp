#include "engine/render/canvas_layer.h"

namespace kel {

bool CanvasLayer::set_prop(std::string_view name, const Value& value) {
    if (name == "layer" && value.is_int()) return set_layer(int(value.as_int())), true;
    if (name == "follows_camera" && value.is_bool()) return set_follows_camera(value.as_bool()), true;
    return Node::set_prop(name, value);
}

}  // namespace kel
