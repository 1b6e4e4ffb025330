#pragma once
// SpriteFramesBuilder: the hero's animation set, built from the packaged animation manifest and the
// attack metadata, and the fixed geometry of the hero's art and movement body. Static only.
//
//   build()                         the eleven hero animations (an empty set when the attack metadata drifts)
//   root_offset_for_facing(right)   sprite draw offset that puts PIVOT on the root, either facing
//   load_manifest()                 assets/animations/manifest.json as an object
//   load_attack_runtime()           assets/animations/player-attacks.json as an object
//   load_runtime()                  assets/animations/character_runtime.json (read by nothing in play)
//   validate_attack_runtime(m, set) the attack metadata against the fixed geometry and the base set
//
// Every hero atlas is one row of CELL-sized frames: frame i is the cell at x = CELL.x * i, y = 0.
// Checks go through contract_check with their exact sentences; atlas digests are compared with the
// files only in a development build.
#include <array>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/core/value.h"
#include "engine/math/vector2.h"
#include "engine/render/animation_set.h"

namespace kel {

class SpriteFramesBuilder {
public:
    SpriteFramesBuilder() = delete;

    static constexpr Vector2 CELL{512.0f, 320.0f};
    static constexpr Vector2 PIVOT{190.0f, 296.0f};
    // Cell centre (256, 160) minus PIVOT: where the centred sprite sits relative to the root.
    static constexpr Vector2 ROOT_OFFSET{66.0f, -136.0f};
    // The movement body: 44 x 96, bottom edge on the root's y.
    static constexpr Vector2 BODY_CENTER_ROOT_RELATIVE{0.0f, -48.0f};
    static constexpr Vector2 BODY_HALF_EXTENTS{22.0f, 48.0f};

    static constexpr std::string_view MANIFEST_PATH = "assets/animations/manifest.json";
    static constexpr std::string_view ATTACK_RUNTIME_PATH = "assets/animations/player-attacks.json";
    static constexpr std::string_view RUNTIME_PATH = "assets/animations/character_runtime.json";

    // The only names taken from the manifest, in this order.
    static constexpr std::array<std::string_view, 11> PLAYER_ANIMATIONS = {
        "idle", "run", "jump", "fall", "landing", "duck", "jab", "tackle", "duck_jab", "hurt", "defeat"};
    // Attack id -> animation name; exactly these three pairs.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> EXPECTED_ATTACK_ANIMATIONS =
        {{
            {"player_jab", "jab"},
            {"player_tackle", "tackle"},
            {"player_duck_jab", "duck_jab"},
        }};

    static std::shared_ptr<AnimationSet> build();
    static Vector2 root_offset_for_facing(bool facing_right);

    static Dict load_manifest();
    static Dict load_attack_runtime();
    static Dict load_runtime();

    static bool validate_attack_runtime(const Dict& attack_runtime, const AnimationSet& frames);

private:
    static Dict _load_object(std::string_view path, std::string_view failure_sentence);
    // Adds a stance or attack entry's animation unless the set already has one of that name.
    static void _add_runtime_animation(AnimationSet& frames, const Dict& entry, std::string_view label);
};

}  // namespace kel
