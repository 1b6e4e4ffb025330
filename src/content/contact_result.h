#pragma once
// ContactResult: what a contact test answers when an attack rectangle meets a hurt rectangle
// (std::nullopt stands for "no contact").
#include <string>

#include "engine/math/rect2.h"

namespace kel {

struct ContactResult {
    Vector2 point;           // centre of the intersection: the contact point of the hit records
    Rect2 shape_rect;        // the attack rectangle that made contact (this tick's, or a swept sample)
    double sample = 1.0;     // 1.0 for this tick's rectangle, otherwise the sweep step's fraction
    std::string hurtbox_id;  // the touched hurt region entry's id (filled by ContactPolicy)
    Rect2 hurt_rect;         // that entry's rectangle (filled by ContactPolicy)
};

}  // namespace kel
