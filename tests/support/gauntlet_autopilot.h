#pragma once
// A simple pilot for the lane gauntlet, called once a frame: it leaves a lane with a spore trap in
// the next row, jumps the barrier or gap in its lane 200 course units ahead (high enough over a
// barrier, airborne over a whole gap) and shoots whenever it can (unless told not to). Enough to finish the packaged
// course and down the warden, so a whole campaign can be driven through the real stage.
#include <cstdlib>
#include <limits>

#include "lanes/lane_gauntlet_course_definition.h"
#include "lanes/lane_run_hazard_definition.h"
#include "stages/rootway_gauntlet_04/rootway_gauntlet_director.h"

namespace kel::test {

inline void pilot_gauntlet(RootwayGauntletDirector& d, bool shoot = true) {
    const LaneGauntletRunModel* run = d.model();
    if (!run || !d.is_running()) return;
    const double at = run->distance();
    // The next row not yet passed.
    double row = std::numeric_limits<double>::infinity();
    for (const auto& h : d.course->hazards)
        if (h && h->distance + h->longitudinal_extent >= at && !run->is_encounter_resolved(h->encounter_id))
            row = std::min(row, h->distance);
    const auto blocked = [&](int lane, const char* kind) {
        for (const auto& h : d.course->hazards)
            if (h && h->distance == row && h->lane_index == lane && h->kind == kind) return true;
        return false;
    };
    const int lane = run->target_lane_index();
    if (row - at < 900.0 && blocked(lane, "spore_trap")) {
        // Toward the nearest lane free of spores, a step a frame.
        int free = -1;
        for (int l = 0; l <= 2; ++l)
            if (!blocked(l, "spore_trap") && (free < 0 || std::abs(l - lane) < std::abs(free - lane))) free = l;
        if (free >= 0) d.request_lane_step(free < lane ? -1 : 1);
    }
    const int target = run->target_lane_index();
    if ((blocked(target, "root_barrier") || blocked(target, "pit_gap")) && row - at <= 200.0) d.request_jump();
    if (shoot) d.request_shoot();
}

}  // namespace kel::test
