#pragma once
// EnemyMotionEvent: one entry of an enemy's movement telemetry, kept as plain values so that the
// bounded motion records every move without building dictionaries; the dictionary forms are made
// only when the developer overlay asks (get_movement_telemetry).
//
// Authorities and sources are the game's fixed ids (string literals), held as views.
#include <array>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/value.h"
#include "engine/math/vector2.h"

namespace kel {

// One correction: what limited or accompanied a move, with the details its source records.
struct EnemyMotionCorrection {
    enum class Kind { AUTHORITY, CONTACT, COOLDOWN, SLOT };

    std::string_view source;
    Kind kind = Kind::AUTHORITY;
    std::string_view authority;  // every kind
    // CONTACT: the contact of the move.
    ObjectId collider_id = 0;
    Vector2 normal, travel, remainder;
    // COOLDOWN: the root at cooldown entry and the refused request.
    Vector2 entry_root, requested;
    // SLOT: the grant that was recorded.
    bool granted = false;
    int side = 0;

    // {"authority"}; contact {"authority", "collider_id", "normal", "travel", "remainder"};
    // cooldown {"authority", "entry_root", "requested_displacement"}; slot {"granted", "side"}.
    Dict details() const;
};

struct EnemyMotionEvent {
    static constexpr size_t MAX_CORRECTIONS = 2;

    std::string_view authority;
    Vector2 requested;
    Vector2 applied;
    std::array<EnemyMotionCorrection, MAX_CORRECTIONS> corrections;
    size_t correction_count = 0;

    // {"authority", "requested_displacement", "applied_displacement", "correction_displacement",
    //  "correction_sources", "corrections": [{"source", "details"}]}
    Dict to_dict() const;
};

}  // namespace kel
