#pragma once
// ContactDamageProfile: how an enemy hurts the hero by merely touching it — damage, knockback, how
// close counts as a touch, when the touch may hurt again, and the hit-feel ids of its records.
#include <string>
#include <string_view>
#include <vector>

#include "engine/resource/resource.h"

namespace kel {

class ContactDamageProfile : public Resource {
public:
    std::string contact_id;
    int damage = 1;
    double knockback_x = 24.0;
    double contact_slop_px = 1.0;     // the enemy body grows by this before the touch test
    double rearm_clearance_px = 8.0;  // gap the bodies must reach before the touch re-arms
    double source_cooldown_seconds = 0.65;
    double hit_stop_seconds = 0.035;
    std::string camera_impulse_id = "body_contact";
    std::vector<std::string> allowed_states;  // empty: every state

    bool is_state_allowed(std::string_view state_name) const;
    void validate() const;
};

}  // namespace kel
