#pragma once
// AttackWindow: one interval [start_seconds, end_seconds) of an attack clock in which the attack
// can hit, with its damage, knockback and hit shapes.
#include <memory>
#include <string>
#include <vector>

#include "content/attack_shape.h"
#include "engine/resource/resource.h"

namespace kel {

class AttackWindow : public Resource {
public:
    std::string window_id;
    double start_seconds = 0.0;  // included
    double end_seconds = 0.0;    // excluded
    int damage = 1;
    Vector2 knockback{16.0f, 0.0f};  // x is applied along the attacker's facing; y is unused
    std::vector<std::shared_ptr<const AttackShape>> shapes;  // only the first takes part in play
    bool one_hit_per_target = true;

    bool contains(double elapsed) const { return start_seconds <= elapsed && elapsed < end_seconds; }
    // The first shape, or null when the window has none.
    const AttackShape* first_shape() const { return shapes.empty() ? nullptr : shapes.front().get(); }
    void validate(double total_seconds) const;
};

}  // namespace kel
