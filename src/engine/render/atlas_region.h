#pragma once
// AtlasRegion: a rectangle of a texture, usable wherever a texture is (animation frames, sprites,
// texture boxes). A whole texture is the region covering all of it.
#include <memory>

#include "engine/math/rect2.h"
#include "engine/render/texture.h"

namespace kel {

struct AtlasRegion {
    std::shared_ptr<Texture> atlas;
    Rect2 region;

    AtlasRegion() = default;
    AtlasRegion(std::shared_ptr<Texture> tex, Rect2 r) : atlas(std::move(tex)), region(r) {}
    // The whole texture (empty region when tex is null).
    static AtlasRegion whole(std::shared_ptr<Texture> tex) {
        Rect2 r = tex ? Rect2(0, 0, float(tex->width()), float(tex->height())) : Rect2();
        return {std::move(tex), r};
    }
    bool is_valid() const { return atlas != nullptr && region.has_area(); }
    Vector2 size() const { return region.size; }
    bool operator==(const AtlasRegion& o) const { return atlas == o.atlas && region == o.region; }
};

}  // namespace kel
