#pragma once
// CanvasLayer: a drawing layer with an integer order (higher draws later). Its canvas items either
// follow the current camera or stay in screen space (the default: HUD, touch controls, fades).
// World items under no CanvasLayer are in layer 0 and follow the camera. A hidden layer hides all
// of its items; tints and canvas transforms start afresh below a layer.
#include "engine/core/node.h"

namespace kel {

class CanvasLayer : public Node {
public:
    using Node::Node;

    int layer() const { return _layer; }
    void set_layer(int layer) { _layer = layer; }
    bool follows_camera() const { return _follows_camera; }
    void set_follows_camera(bool follow) { _follows_camera = follow; }

    bool set_prop(std::string_view name, const Value& value) override;

private:
    int _layer = 1;
    bool _follows_camera = false;
};

}  // namespace kel
