#pragma once
// ContactPolicy: how an attack shape meets a list of hurt region entries — by this tick's rectangle
// alone ("current_frame") or along the path swept since the previous tick ("swept").
#include <optional>
#include <string>

#include "content/attack_shape.h"
#include "engine/core/value.h"
#include "engine/resource/resource.h"

namespace kel {

class ContactPolicy : public Resource {
public:
    static constexpr const char* MODE_CURRENT_FRAME = "current_frame";
    static constexpr const char* MODE_SWEPT = "swept";

    std::string mode = MODE_CURRENT_FRAME;
    bool block_through_movement_bodies = true;  // a movement body on the broad path shields actors behind it

    // The contact of the first entry touched, in list order. Entries are hurt region entries
    // ({"id", "landmark", "rect"}); one without a rectangle with area is skipped.
    std::optional<ContactResult> resolve_contact(const AttackShape& shape, const Rect2& previous_rect,
                                                 const Rect2& current_rect, const List& hurt_regions) const;
    // The rectangle the attack can have covered since the previous tick.
    Rect2 broad_path_rect(const Rect2& previous_rect, const Rect2& current_rect) const;
    void validate() const;
};

}  // namespace kel
