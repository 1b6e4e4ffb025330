#pragma once
// Sprite2D: draws a texture or an atlas region. centered (the default) puts the picture's centre on
// the node, else its top-left corner; offset moves the picture; mirror_x mirrors the picture only and
// leaves the offset as it is. Tints come from CanvasItem. Drawn on whole screen pixels.
#include <memory>

#include "engine/core/node2d.h"
#include "engine/render/atlas_region.h"

namespace kel {

class Sprite2D : public Node2D {
public:
    using Node2D::Node2D;

    void set_texture(std::shared_ptr<Texture> texture);  // the whole texture
    void set_region(AtlasRegion region);                 // a region of an atlas
    const std::shared_ptr<Texture>& texture() const { return _region.atlas; }
    const AtlasRegion& region() const { return _region; }

    bool centered() const { return _centered; }
    void set_centered(bool c);
    Vector2 offset() const { return _offset; }
    void set_offset(Vector2 o);
    bool mirror_x() const { return _mirror_x; }
    void set_mirror_x(bool m);

    // The picture's rectangle in local coordinates.
    Rect2 draw_rect() const { return picture_rect(_region.size(), _centered, _offset); }
    static Rect2 picture_rect(Vector2 size, bool centered, Vector2 offset);

    void on_draw(Canvas& canvas) override;
    bool set_prop(std::string_view name, const Value& value) override;

private:
    AtlasRegion _region;
    bool _centered = true;
    Vector2 _offset;
    bool _mirror_x = false;
};

}  // namespace kel
