/*
 * Holds one atlas region with its placement and hands it to the canvas when drawn. A whole texture
 * is stored as a region too, so the last of set_texture and set_region wins. Each setter asks for
 * a redraw.
 */
#include "engine/render/sprite2d.h"

#include "engine/render/canvas.h"
#include "engine/render/textures.h"

namespace kel {

// A centred 32x16 picture with offset (0, -4) starts at (-16, -12).
Rect2 Sprite2D::picture_rect(Vector2 size, bool centered, Vector2 offset) {
    const Vector2 top_left = centered ? size * -0.5f : Vector2();
    return {top_left + offset, size};
}

void Sprite2D::set_texture(std::shared_ptr<Texture> texture) {
    _region = AtlasRegion::whole(std::move(texture));
    request_redraw();
}

void Sprite2D::set_region(AtlasRegion region) {
    _region = std::move(region);
    request_redraw();
}

void Sprite2D::set_centered(bool c) {
    _centered = c;
    request_redraw();
}

void Sprite2D::set_offset(Vector2 o) {
    _offset = o;
    request_redraw();
}

void Sprite2D::set_mirror_x(bool m) {
    _mirror_x = m;
    request_redraw();
}

void Sprite2D::on_draw(Canvas& canvas) {
    if (!_region.is_valid()) return;
    canvas.draw_texture_region(_region, draw_rect(), Color::white(), _mirror_x);
}

bool Sprite2D::set_prop(std::string_view name, const Value& value) {
    // The comma runs the setter, then returns true. A known name with the wrong kind of value
    // falls through to Node2D.
    if (name == "texture" && value.is_text()) return set_texture(Textures::load(value.as_text())), true;
    if (name == "centered" && value.is_bool()) return set_centered(value.as_bool()), true;
    if (name == "mirror_x" && value.is_bool()) return set_mirror_x(value.as_bool()), true;
    if (name == "offset" && value.kind() == Value::Kind::VECTOR2) return set_offset(value.as_vector2()), true;
    return Node2D::set_prop(name, value);
}

}  // namespace kel
