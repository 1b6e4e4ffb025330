#pragma once
// TextureRect: a texture, or a region of one, stretched to its box. Passes the pointer on.
#include <memory>

#include "engine/render/atlas_region.h"
#include "engine/ui/control.h"

namespace kel {

class TextureRect : public Control {
public:
    explicit TextureRect(std::string name = "");

    void set_texture(std::shared_ptr<Texture> texture);  // the whole texture
    void set_region(AtlasRegion region);
    const std::shared_ptr<Texture>& texture() const { return _region.atlas; }
    const AtlasRegion& region() const { return _region; }
    bool flip_h() const { return _flip_h; }
    void set_flip_h(bool on);

    std::string_view theme_kind() const override { return "TextureRect"; }
    void on_draw(Canvas& canvas) override;
    // "texture": a packaged PNG path; "region": {"$rect2": [...]} of that texture; "flip_h".
    bool set_prop(std::string_view name, const Value& value) override;

private:
    AtlasRegion _region;
    bool _flip_h = false;
};

}  // namespace kel
