#include "stages/mire_sink_model.h"

#include <algorithm>
#include <cmath>

#include "engine/core/contract.h"
#include "engine/core/tick_time.h"

namespace kel {

Dict MireSinkModel::advance(double delta_seconds, bool grounded, bool on_mud, bool jump_liftoff, bool respawned) {
    if (!contract_check(std::isfinite(delta_seconds) && delta_seconds >= 0.0,
                        "MireSinkModel step must be a finite number of seconds >= 0"))
        return snapshot();
    if (jump_liftoff || respawned || !grounded || !on_mud) {
        reset();
        return snapshot();
    }
    const double previous = depth_px;
    // The depth grows with time: a depth that the exact sums put on the full depth is full.
    const double deeper = depth_px + SINK_RATE_PX_PER_SECOND * delta_seconds;
    depth_px = _at_least(deeper, LETHAL_DEPTH_PX) ? LETHAL_DEPTH_PX : deeper;
    if (previous < LETHAL_DEPTH_PX && depth_px >= LETHAL_DEPTH_PX && !_lethal_episode_consumed)
        _lethal_event_pending = true;
    return snapshot();
}

void MireSinkModel::reset() {
    depth_px = 0.0;
    _lethal_event_pending = false;
    _lethal_episode_consumed = false;
}

bool MireSinkModel::consume_lethal_event() {
    if (!_lethal_event_pending || _lethal_episode_consumed) return false;
    _lethal_event_pending = false;
    _lethal_episode_consumed = true;
    return true;
}

// A band begins on the tick at which the exact sums of the sinking reach its depth: 14 px at
// 42 px/s is 20 ticks of 0.7 px, which add up a hair below 14.
bool MireSinkModel::_at_least(double depth, double mark) {
    return amount_reached(depth, mark, SINK_RATE_PX_PER_SECOND);
}

double MireSinkModel::movement_multiplier() const {
    return _at_least(depth_px, IMPAIRED_DEPTH_PX) ? IMPAIRED_MOVE_SPEED_MULTIPLIER : 1.0;
}

std::string_view MireSinkModel::feedback_band() const {
    if (_at_least(depth_px, LETHAL_DEPTH_PX)) return BAND_LETHAL;
    if (_at_least(depth_px, IMPAIRED_DEPTH_PX)) return BAND_IMPAIRED;
    return BAND_SHALLOW;
}

Dict MireSinkModel::snapshot() const {
    return Dict{{"depth_px", depth_px},
                {"band", feedback_band()},
                {"move_multiplier", movement_multiplier()},
                {"lethal_event_pending", _lethal_event_pending}};
}

}  // namespace kel
