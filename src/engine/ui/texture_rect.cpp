/*
 * Paints a region of a texture over the whole widget. set_texture goes through set_region, so both
 * share its check for an unchanged region and its redraw request.
 */
#include "engine/ui/texture_rect.h"

#include "engine/render/canvas.h"
#include "engine/render/textures.h"

namespace kel {

TextureRect::TextureRect(std::string name) : Control(std::move(name)) { set_mouse_filter(MouseFilter::PASS); }

void TextureRect::set_texture(std::shared_ptr<Texture> texture) {
    set_region(AtlasRegion::whole(std::move(texture)));
}

void TextureRect::set_region(AtlasRegion region) {
    if (region == _region) return;
    _region = std::move(region);
    request_redraw();
}

void TextureRect::set_flip_h(bool on) {
    _flip_h = on;
    request_redraw();
}

void TextureRect::on_draw(Canvas& canvas) {
    // The target is the full box whatever the region's proportions, so the picture may be
    // stretched.
    if (_region.is_valid() && size().x > 0 && size().y > 0)
        canvas.draw_texture_region(_region, {{0, 0}, size()}, Color::white(), _flip_h);
}

}  // namespace kel

namespace kel {

bool TextureRect::set_prop(std::string_view name, const Value& v) {
    if (name == "texture" && v.is_text()) {
        auto tex = Textures::load(v.as_text());
        // A failed load reports false and keeps the current picture.
        if (!tex) return false;
        set_texture(std::move(tex));
        return true;
    }
    // A region needs an atlas to cut from, so "texture" has to be set first; setting it later goes
    // back to the whole texture.
    if (name == "region" && v.kind() == Value::Kind::RECT2 && _region.atlas)
        return set_region(AtlasRegion(_region.atlas, v.as_rect2())), true;
    if (name == "flip_h" && v.is_bool()) return set_flip_h(v.as_bool()), true;
    return Control::set_prop(name, v);
}

}  // namespace kel
