#pragma once
// What the hero's parts share about its body: the movement body and the art's placement are the
// animation set's fixed geometry. The hero's attacks, damage intake and hurt regions live in
// player_combat.cpp; the class itself is declared in player_controller.h.
#include "actors/player/sprite_frames_builder.h"
#include "engine/math/vector2.h"

namespace kel::player_detail {

constexpr Vector2 BODY_CENTER_ROOT_RELATIVE = SpriteFramesBuilder::BODY_CENTER_ROOT_RELATIVE;
constexpr Vector2 BODY_HALF_EXTENTS = SpriteFramesBuilder::BODY_HALF_EXTENTS;

}  // namespace kel::player_detail
