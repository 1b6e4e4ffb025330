/*
 * Keeps one episode per source key and turns each tick's two rectangles into at most one hit.
 * sample() counts the cooldown down, tests the overlap, then fires, disarms or re-arms; consume()
 * disarms the same episode from outside, so the next sample sees that hit as its own.
 */
#include "stages/body_contact_tracker.h"

#include <algorithm>
#include <cmath>

#include "content/contact_damage_profile.h"
#include "engine/core/contract.h"
#include "engine/core/tick_time.h"

namespace kel {

BodyContactTracker::Sample BodyContactTracker::sample(Key source_key, const Rect2& source_rect,
                                                      const Rect2& target_rect, const ContactDamageProfile* profile,
                                                      bool active, double delta) {
    Sample out;
    // Tested before the map lookup, so a call without a profile creates no episode.
    if (!contract_check(profile != nullptr, "BodyContactTracker sample requires a ContactDamageProfile")) return out;
    Episode& ep = _episodes[source_key];
    // Runs before the overlap test, so a cooldown that ends in this tick no longer holds back a
    // hit or a re-arm. A negative delta counts as 0.
    count_down(ep.cooldown_remaining, std::max(0.0, delta));
    const bool overlapping =
        source_rect.grown(float(profile->contact_slop_px)).meets(target_rect);
    if (overlapping) {
        if (active && ep.armed && time_spent(ep.cooldown_remaining)) {
            out.triggered = true;
            ep.cooldown_remaining = profile->source_cooldown_seconds;
        }
        // Disarms even when the source is inactive: one that turns active while already touching
        // the hero cannot hurt until it has moved away. Between the slop and the re-arm clearance
        // neither branch applies and armed keeps its value.
        ep.armed = false;
    } else if (gap_between(source_rect, target_rect) >= profile->rearm_clearance_px &&
               time_spent(ep.cooldown_remaining)) {
        ep.armed = true;
    }
    ep.overlapping = overlapping;

    const Vector2 c = target_rect.center();
    // The point of the source's body nearest to the hero's centre: with a source spanning x 0 to
    // 10 and a centre at 14, x is 10. It is filled in without an overlap too.
    out.contact_point = {std::clamp(c.x, source_rect.left(), source_rect.right()),
                         std::clamp(c.y, source_rect.top(), source_rect.bottom())};
    out.overlapping = overlapping;
    out.armed = ep.armed;
    out.cooldown_remaining = ep.cooldown_remaining;
    return out;
}

void BodyContactTracker::consume(Key source_key, double source_cooldown_seconds) {
    // A key first seen here starts armed, overlapping and with no cooldown, and is closed at once.
    Episode& ep = _episodes[source_key];
    ep.armed = false;
    ep.overlapping = true;
    // Taking the larger value keeps a longer cooldown that is already running.
    ep.cooldown_remaining = std::max(ep.cooldown_remaining, source_cooldown_seconds);
}

// Looks up without inserting, so asking about a key does not create an episode. The pointer holds
// until that key is forgotten or the tracker is cleared.
const BodyContactTracker::Episode* BodyContactTracker::episode(Key source_key) const {
    const auto it = _episodes.find(source_key);
    return it == _episodes.end() ? nullptr : &it->second;
}

double BodyContactTracker::gap_between(const Rect2& a, const Rect2& b) {
    // At most one of the two differences is positive, and 0 wins when the spans overlap. Gaps of 3
    // across and 4 down give a distance of 5.
    const double dx = std::max({double(a.left()) - double(b.right()), double(b.left()) - double(a.right()), 0.0});
    const double dy = std::max({double(a.top()) - double(b.bottom()), double(b.top()) - double(a.bottom()), 0.0});
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace kel
