#pragma once
// MireSinkModel: how deep the hero has sunk into the mud of the mud crossing. A plain object that
// the mud crossing director steps once per physics tick with two facts of its own (is the hero on
// the floor, is the ground under its root mud); it holds one depth, three bands and the rule that
// full depth is reported once per sinking episode. An episode runs from one reset to the next; the
// depth only grows inside it.
//
// Bands, first match: "lethal" at 34 px, "impaired" from 14 px, else "shallow".
#include <string_view>

#include "engine/core/value.h"

namespace kel {

class MireSinkModel {
public:
    static constexpr double SINK_RATE_PX_PER_SECOND = 42.0;
    static constexpr double IMPAIRED_DEPTH_PX = 14.0;
    static constexpr double IMPAIRED_MOVE_SPEED_MULTIPLIER = 0.55;
    static constexpr double LETHAL_DEPTH_PX = 34.0;
    static constexpr std::string_view BAND_SHALLOW = "shallow";
    static constexpr std::string_view BAND_IMPAIRED = "impaired";
    static constexpr std::string_view BAND_LETHAL = "lethal";

    double depth_px = 0.0;  // always within 0 .. LETHAL_DEPTH_PX

    // One tick. delta_seconds must be finite and >= 0 (a broken contract otherwise: nothing
    // changes). A lift-off, a respawn, an airborne tick or a tick off the mud resets the episode;
    // otherwise the depth grows, and reaching full depth raises this episode's report.
    // Answers the snapshot {"depth_px", "band", "move_multiplier", "lethal_event_pending"}.
    Dict advance(double delta_seconds, bool grounded, bool on_mud, bool jump_liftoff = false,
                 bool respawned = false);
    // Depth 0, both report flags down: a new episode.
    void reset();
    // True exactly once per episode in which full depth was reached.
    bool consume_lethal_event();
    double movement_multiplier() const;
    std::string_view feedback_band() const;
    Dict snapshot() const;
    bool is_lethal_event_pending() const { return _lethal_event_pending; }

private:
    static bool _at_least(double depth, double mark);
    bool _lethal_event_pending = false;
    bool _lethal_episode_consumed = false;
};

}  // namespace kel
