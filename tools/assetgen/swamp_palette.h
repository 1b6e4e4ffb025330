#pragma once
// The swamp palette every generated asset draws from, so placeholder art reads as one world.
#include "engine/math/color.h"

namespace kel::assetgen::swamp {

inline constexpr Color DEEP_WATER = Color::hex(0x0b1a16);
inline constexpr Color MURK = Color::hex(0x1f3329);
inline constexpr Color MOSS_DARK = Color::hex(0x2f4a2a);
inline constexpr Color MOSS = Color::hex(0x4f6f35);
inline constexpr Color MOSS_LIGHT = Color::hex(0x7f9a4a);
inline constexpr Color MUD_DARK = Color::hex(0x3a2c1e);
inline constexpr Color MUD = Color::hex(0x5e4630);
inline constexpr Color REED = Color::hex(0xa89a52);
inline constexpr Color FOG = Color::hex(0x9fb5a4);
inline constexpr Color GLOW = Color::hex(0xc8d66a);
// Danger: tells, active hazards, attacks about to land. The one warm warning colour.
inline constexpr Color DANGER = Color::hex(0xd8342a);
inline constexpr Color OUTLINE = Color::hex(0x0a0f0c);

}  // namespace kel::assetgen::swamp
