#pragma once
// EnemySpriteFramesBuilder: a regular enemy's animation set from the strips its definition names,
// and the fixed geometry of regular-enemy art. Static only.
//
// Each animation is one PNG, <art_directory>/<name>.png, a single row of CELL-sized frames: frame i
// is the cell at x = CELL.x * i, y = 0. The sprite draws a frame centred on its position plus the
// draw offset; ROOT_OFFSET puts PIVOT on the root facing right, and its mirror puts the mirrored
// pivot there facing left.
#include <memory>
#include <string>

#include "engine/math/vector2.h"
#include "engine/render/animation_set.h"

namespace kel {

class EnemyDefinition;

class EnemySpriteFramesBuilder {
public:
    EnemySpriteFramesBuilder() = delete;

    static constexpr Vector2 CELL{384.0f, 192.0f};
    static constexpr Vector2 PIVOT{128.0f, 176.0f};
    // Cell centre (192, 96) minus PIVOT.
    static constexpr Vector2 ROOT_OFFSET{64.0f, -80.0f};

    static Vector2 root_offset_for_facing(bool facing_right);
    // Validates the definition, then one animation per listed name, in order. A new set every call;
    // a missing strip asserts "Missing enemy atlas: <path>" and leaves that animation without frames.
    static std::shared_ptr<AnimationSet> build(const EnemyDefinition& definition);
    // <art_directory>/<name>.png
    static std::string strip_path(const EnemyDefinition& definition, const std::string& name);
};

}  // namespace kel
