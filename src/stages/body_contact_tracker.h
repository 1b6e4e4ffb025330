#pragma once
// BodyContactTracker: decides when an enemy's body touching the hero counts as a hit. A touch hurts
// once per approach: an episode opens when the bodies overlap, fires at most once, and closes only
// when the source has moved clearly away (the profile's re-arm clearance) and its cooldown has run.
//
// A plain object, one per stage director, sampled every tick by the combat pass. It knows only
// rectangles, a ContactDamageProfile and an opaque key per source (the director uses the enemy's
// object id, which is never reused).
#include <cstdint>
#include <unordered_map>

#include "engine/math/rect2.h"

namespace kel {

class ContactDamageProfile;

class BodyContactTracker {
public:
    using Key = uint64_t;

    struct Episode {
        bool armed = true;  // the next qualifying overlap may trigger
        double cooldown_remaining = 0.0;
        bool overlapping = false;  // what the last sample found
    };

    struct Sample {
        bool triggered = false;
        bool overlapping = false;
        Vector2 contact_point;
        bool armed = false;  // after this sample
        double cooldown_remaining = 0.0;
    };

    // Advances one source's episode by one tick. source_rect is the source's body, target_rect the
    // hero's; active is whether the source may hurt at all now. The profile must be given.
    Sample sample(Key source_key, const Rect2& source_rect, const Rect2& target_rect,
                  const ContactDamageProfile* profile, bool active, double delta);
    // Closes the episode from outside (the same source has just hit with an attack): disarmed,
    // overlapping, cooldown raised to at least the given seconds, never lowered.
    void consume(Key source_key, double source_cooldown_seconds);
    void forget(Key source_key) { _episodes.erase(source_key); }
    void clear() { _episodes.clear(); }

    // The episode of a key, or null when it has none.
    const Episode* episode(Key source_key) const;
    size_t size() const { return _episodes.size(); }

    // Distance between two rectangles; 0 when they overlap or touch.
    static double gap_between(const Rect2& a, const Rect2& b);

private:
    std::unordered_map<Key, Episode> _episodes;
};

}  // namespace kel
