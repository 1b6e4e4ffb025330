#pragma once
// AttackShape: a hit rectangle that moves and changes size along an attack's clock, relative to the
// attacker's root and mirrored by the attacker's facing.
#include <optional>
#include <string>
#include <vector>

#include "content/contact_result.h"
#include "engine/math/rect2.h"
#include "engine/resource/resource.h"

namespace kel {

// One authored sample: x is the time on the attack clock, y and z the sampled pair
// (centre x and y, or half width and half height).
struct AttackShapeSample {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    constexpr bool operator==(const AttackShapeSample&) const = default;
};

class AttackShape : public Resource {
public:
    // A sweep samples at most this many rectangles (about one per pixel of travel).
    static constexpr int MAX_SWEEP_STEPS = 256;

    std::string shape_id;
    std::string socket_id;
    std::string visual_contact_landmark;
    std::vector<AttackShapeSample> center_samples;        // (time, centre x, centre y), facing right
    std::vector<AttackShapeSample> half_extents_samples;  // (time, half width, half height)

    Vector2 sample_center(double elapsed) const;
    Vector2 sample_half_extents(double elapsed) const;
    Rect2 world_rect(Vector2 root, bool facing_right, double elapsed) const;
    // First rectangle along the path from previous_rect to current_rect that overlaps hurt_rect
    // (previous_rect itself is never tested). Fills point, shape_rect and sample.
    std::optional<ContactResult> swept_contact(const Rect2& previous_rect, const Rect2& current_rect,
                                               const Rect2& hurt_rect) const;
    void validate() const;

private:
    static Vector2 _sample(const std::vector<AttackShapeSample>& samples, double elapsed);
};

}  // namespace kel
