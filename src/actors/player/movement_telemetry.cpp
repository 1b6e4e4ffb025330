/*
 * Collects an actor's moves over one tick, both as running totals and as a list of events. Each
 * move is bracketed: open_motion_event empties the pending corrections, record_correction adds to
 * them, and close_motion_event packs them into an event. The text fields describe only the latest
 * correction, while the lists keep the whole tick.
 */
#include "actors/player/movement_telemetry.h"

namespace kel {

namespace {

List text_list(const std::vector<std::string>& items) {
    List out;
    out.reserve(items.size());
    for (const auto& s : items) out.emplace_back(s);
    return out;
}

}  // namespace

void MovementTelemetry::clear() {
    last_requested_displacement = {};
    last_applied_displacement = {};
    last_correction_reason = "none";
    last_correction_details = Dict();
    last_request_sources.clear();
    last_correction_sources.clear();
    last_motion_events.clear();
    // Pending corrections go as well, so one left open cannot slip into the next tick's events.
    _pending_motion_corrections.clear();
}

void MovementTelemetry::record_correction(const std::string& source, const Dict& details) {
    // Kept twice: the pending entry belongs to the open event, while the last_ fields stay until
    // clear or a later correction.
    _pending_motion_corrections.emplace_back(Dict{{"source", source}, {"details", details}});
    last_correction_sources.push_back(source);
    last_correction_reason = source;
    last_correction_details = details;
}

void MovementTelemetry::open_motion_event() { _pending_motion_corrections.clear(); }

Vector2 MovementTelemetry::close_motion_event(const std::string& authority, Vector2 requested, Vector2 before,
                                              Vector2 after) {
    // Asked for (5, 0) and moved from x 100 to 103, the event holds applied (3, 0) and correction
    // (-2, 0).
    const Vector2 applied = after - before;
    last_requested_displacement += requested;
    last_applied_displacement += applied;
    last_request_sources.push_back(authority);
    List sources;
    for (const Value& c : _pending_motion_corrections) sources.push_back(c.as_dict().get("source", Value()));
    last_motion_events.emplace_back(Dict{
        {"authority", authority},
        {"requested_displacement", requested},
        {"applied_displacement", applied},
        {"correction_displacement", applied - requested},
        {"correction_sources", sources},
        {"corrections", _pending_motion_corrections},
    });
    // Emptied after the event has its copy, so has_open_corrections is false between moves.
    _pending_motion_corrections.clear();
    return applied;
}

Dict MovementTelemetry::to_dict(const std::string& bounds_source, Vector2 legal_root_bounds_x) const {
    // Value copies are deep, so the caller can keep or change the answer freely.
    return Dict{
        {"requested_displacement", last_requested_displacement},
        {"applied_displacement", last_applied_displacement},
        {"correction_reason", last_correction_reason},
        {"correction_details", last_correction_details},
        {"request_sources", text_list(last_request_sources)},
        {"correction_sources", text_list(last_correction_sources)},
        {"motion_events", last_motion_events},
        {"bounds_source", bounds_source},
        {"legal_root_bounds_x", legal_root_bounds_x},
    };
}

}  // namespace kel
