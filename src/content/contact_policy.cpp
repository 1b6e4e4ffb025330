/*
 * Finds the first hurt region entry an attack touches, testing either this tick's rectangle here
 * or the swept path through AttackShape::swept_contact. Both branches fill point, shape_rect and
 * sample; the id and hurt rectangle are added afterwards in one place.
 */
#include "content/contact_policy.h"

#include "content/validation.h"

namespace kel {

std::optional<ContactResult> ContactPolicy::resolve_contact(const AttackShape& shape,
                                                            const Rect2& previous_rect,
                                                            const Rect2& current_rect,
                                                            const List& hurt_regions) const {
    // validate admits two modes, so anything but current_frame is treated as swept.
    const bool current_frame = mode == MODE_CURRENT_FRAME;
    for (const Value& entry : hurt_regions) {
        if (!entry.is_dict()) continue;
        const Value* rect_value = entry.as_dict().find("rect");
        if (rect_value == nullptr || rect_value->kind() != Value::Kind::RECT2) continue;
        const Rect2 hurt = rect_value->as_rect2();
        if (!hurt.has_area()) continue;
        std::optional<ContactResult> contact;
        if (current_frame) {
            if (current_rect.overlaps(hurt)) {
                contact = ContactResult{};
                contact->point = current_rect.intersection(hurt).center();
                contact->shape_rect = current_rect;
                contact->sample = 1.0;
            }
        } else {
            contact = shape.swept_contact(previous_rect, current_rect, hurt);
        }
        if (contact) {
            const Value* id = entry.as_dict().find("id");
            contact->hurtbox_id = id != nullptr && id->is_text() ? id->as_text() : std::string();
            contact->hurt_rect = hurt;
            // List order decides, not distance: a later entry nearer the attacker is not looked
            // at.
            return contact;
        }
    }
    return std::nullopt;
}

Rect2 ContactPolicy::broad_path_rect(const Rect2& previous_rect, const Rect2& current_rect) const {
    // An empty previous rectangle could drag the merge toward a place the attack never covered.
    // Swept x ranges 100 to 140 and 130 to 170 merge to 100 to 170.
    if (mode == MODE_SWEPT && previous_rect.has_area()) return previous_rect.merge(current_rect);
    return current_rect;
}

void ContactPolicy::validate() const {
    require_rule(mode == MODE_CURRENT_FRAME || mode == MODE_SWEPT, "Unsupported contact policy mode");
}

}  // namespace kel
