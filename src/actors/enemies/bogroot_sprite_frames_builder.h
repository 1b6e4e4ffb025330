#pragma once
// BogrootSpriteFramesBuilder: the boss's animation set, built from its production sheet (a JSON
// file in the packaged data) and checked against its BossDefinition. Static only.
//
// Unlike the hero's strips, every boss frame names its own raster page and its own region on that
// page, so frames of several animations share a page and one animation may span pages. The sheet
// must hold exactly the definition's animation names; every check is a broken data contract, and
// a failed build answers an empty set (nothing partial).
#include <memory>
#include <string_view>

#include "engine/math/vector2.h"
#include "engine/render/animation_set.h"

namespace kel {

class BossDefinition;

class BogrootSpriteFramesBuilder {
public:
    BogrootSpriteFramesBuilder() = delete;

    static constexpr std::string_view PRODUCTION_SHEET_PATH =
        "assets/enemies/bogroot_matriarch/production-sheet.json";
    static constexpr Vector2 CELL{512.0f, 256.0f};
    // The point of a frame, from its top-left corner, drawn on the boss's root.
    static constexpr Vector2 PIVOT{256.0f, 232.0f};
    // CELL / 2 - PIVOT: the frame's centre relative to the root. The pivot lies on the frame's
    // vertical centre line, so a mirrored frame needs no other offset.
    static constexpr Vector2 ROOT_OFFSET{0.0f, -104.0f};
    static_assert(ROOT_OFFSET.x == CELL.x * 0.5f - PIVOT.x && ROOT_OFFSET.y == CELL.y * 0.5f - PIVOT.y);

    // The boss's animations from the packaged production sheet.
    static std::shared_ptr<AnimationSet> build(const BossDefinition& definition);
    // The same from a sheet at another packaged path (tools and broken-sheet checks).
    static std::shared_ptr<AnimationSet> build_from(const BossDefinition& definition, std::string_view sheet_path);
};

}  // namespace kel
