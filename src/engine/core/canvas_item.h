#pragma once
// CanvasItem: a node that draws. Node2D (world items) and Control (widgets) derive from it.
// Drawing order within a canvas layer: z index (relative to the parent unless z_relative is off),
// then tree order. Hidden items hide their subtree. tint multiplies down the tree; self_tint is the
// item's own and does not reach its children.
#include "engine/core/node.h"
#include "engine/math/color.h"
#include "engine/math/transform2d.h"

namespace kel {

class Canvas;

class CanvasItem : public Node {
public:
    using Node::Node;

    int z_index() const { return _z_index; }
    void set_z_index(int z) { _z_index = z; }
    bool z_relative() const { return _z_relative; }
    void set_z_relative(bool r) { _z_relative = r; }
    // z index after adding the relative parents' indices.
    int effective_z_index() const;

    const Color& tint() const { return _tint; }
    void set_tint(Color c) { _tint = c; }
    const Color& self_tint() const { return _self_tint; }
    void set_self_tint(Color c) { _self_tint = c; }
    // Product of the tints from the nearest canvas layer down to this item, times self_tint.
    Color final_tint() const;

    // Transform from this item's local space to its canvas layer's space.
    virtual Transform2D canvas_transform() const;
    // This item's own contribution (its position); children compose on top of it.
    virtual Transform2D local_transform() const { return {}; }

    // Custom drawing, in local coordinates. Runs at the first drawing pass after request_redraw();
    // its commands are replayed until the next request. Items that draw every frame (sprites) may
    // call request_redraw() from their frame update.
    virtual void on_draw(Canvas& /*canvas*/) {}
    void request_redraw() { _redraw_requested = true; }
    bool redraw_requested() const { return _redraw_requested; }
    void _clear_redraw_request() { _redraw_requested = false; }

private:
    int _z_index = 0;
    bool _z_relative = true;
    Color _tint = Color::white();
    Color _self_tint = Color::white();
    bool _redraw_requested = true;
};

}  // namespace kel
