/*
 * Renders the two bus argument types that need their full class or a caller's renderer.
 */
#include "core/bus_trace.h"

#include "core/combat_event.h"

namespace kel {

Value bus_trace_value(const BusTrace&, const CombatEvent& event) { return Value(event.to_dict()); }

Value bus_trace_value(const BusTrace& trace, const std::shared_ptr<const StageDefinition>& definition) {
    // The renderer takes a reference, so null must be answered first.
    if (!definition) return Value();
    if (trace.render_definition) return trace.render_definition(*definition);
    return Value("StageDefinition");
}

}  // namespace kel
