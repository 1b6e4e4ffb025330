#pragma once
// AttackDefinition: the authored timeline of one attack of the hero or of an enemy — phases, root
// motion, frame selection, hit windows, contact policy and hit-feel ids. Definitions hold no
// run-time state: the attacker keeps its own attack clock ("elapsed") and queries them every tick.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/attack_window.h"
#include "content/contact_policy.h"
#include "engine/math/vector2.h"
#include "engine/resource/resource.h"

namespace kel {

class AttackDefinition : public Resource {
public:
    static constexpr std::string_view PHASE_STARTUP = "startup";
    static constexpr std::string_view PHASE_ACTIVE = "active";
    static constexpr std::string_view PHASE_FOLLOW_THROUGH = "follow_through";
    static constexpr std::string_view PHASE_RECOVERY = "recovery";
    static constexpr std::string_view PHASE_COMPLETE = "complete";
    static constexpr const char* INPUT_KIND_ENEMY = "enemy";
    // A frame-curve point is shown from this long before its authored time on (clock rounding).
    static constexpr double FRAME_TIME_EPSILON = 0.000001;

    virtual ~AttackDefinition() = default;

    std::string attack_id;
    std::string input_kind = "neutral";  // "neutral", "running", "duck" or "enemy"
    double total_seconds = 0.0;
    double startup_end_seconds = 0.0;
    double active_end_seconds = 0.0;
    double follow_through_end_seconds = 0.0;  // no follow-through unless after active_end_seconds
    std::vector<std::string> animation_names;
    double animation_fps = 10.0;                 // frame rate when there is no frame curve
    int animation_start_frame = 0;               // first frame when there is no frame curve
    std::vector<Vector2> animation_frame_curve;  // (time, frame index): from each time on, that frame
    int authored_animation_frame_count = 0;
    std::vector<Vector2> root_motion_curve;  // (time, forward distance from the attack's start)
    double forward_displacement = 0.0;
    double facing_lock_until_seconds = 0.0;
    std::string reversal_policy = "reject";
    std::string hurtbox_profile_id = "default";
    std::shared_ptr<const ContactPolicy> contact_policy;
    std::vector<std::shared_ptr<const AttackWindow>> active_windows;
    double buffer_open_seconds = 0.0;
    int interrupt_priority = 40;
    double hit_stop_seconds = 0.045;
    std::string camera_impulse_id;
    std::string swing_sfx_id = "sfx_player_jab_swing";
    std::string hit_sfx_id = "sfx_attack_hit";
    std::string contact_marker_id = "contact_default";
    bool per_target_hit_dedupe = true;
    bool whiff_confirms = false;

    // "startup", "active", "follow_through", "recovery" or "complete"; half-open intervals.
    std::string_view phase_at(double elapsed) const;
    // The first window, in list order, open at elapsed; null when none is.
    const AttackWindow* active_window_at(double elapsed) const;
    // Forward distance of the root along the attack's facing, interpolated on the root-motion curve.
    double sample_root_distance(double elapsed) const;
    std::string preferred_animation() const;
    // Frame index to show for a runtime animation of frame_count frames, or -1.
    int animation_frame_at(double elapsed, int frame_count) const;
    // Whether a runtime animation of frame_count frames fits the authored frame curve.
    bool assert_animation_frame_count(int frame_count) const;
    // Fails hard at the first broken rule; a contact-only attack answers with its own rules.
    virtual void validate() const;

protected:
    void _validate_root_curve_times() const;
};

}  // namespace kel
