#pragma once
// MovementTelemetry: what an actor asked to move and what it actually moved during its last physics
// tick, as motion events with their authority (who asked) and the corrections that limited them.
// Only the developer collision overlay reads it; the actor clears it at the start of every tick.
//
// A correction is {"source", "details"}; a motion event is {"authority", "requested_displacement",
// "applied_displacement", "correction_displacement", "correction_sources", "corrections"}.
#include <string>
#include <vector>

#include "engine/core/value.h"
#include "engine/math/vector2.h"

namespace kel {

class MovementTelemetry {
public:
    // Totals (0, 0), reason "none", details and every list emptied.
    void clear();
    // Joins the open corrections and becomes the last correction (details deep-copied).
    void record_correction(const std::string& source, const Dict& details);
    // Starts a motion event: the open corrections are emptied.
    void open_motion_event();
    // Ends the open motion event: applied = after - before joins the totals, the authority joins the
    // request sources, the event joins the list. Answers applied.
    Vector2 close_motion_event(const std::string& authority, Vector2 requested, Vector2 before,
                               Vector2 after);
    bool has_open_corrections() const { return !_pending_motion_corrections.empty(); }
    // A reason that is not a correction ("hit_stop", "completed_run_hold").
    void set_reason(const std::string& reason) { last_correction_reason = reason; }

    // The fresh dictionary of get_movement_telemetry(), with the caller's bounds source and pair.
    Dict to_dict(const std::string& bounds_source, Vector2 legal_root_bounds_x) const;

    Vector2 last_requested_displacement;
    Vector2 last_applied_displacement;
    std::string last_correction_reason = "none";
    Dict last_correction_details;
    std::vector<std::string> last_request_sources;
    std::vector<std::string> last_correction_sources;
    List last_motion_events;

private:
    List _pending_motion_corrections;
};

}  // namespace kel
