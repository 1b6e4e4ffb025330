/*
 * Names the bus node and replaces the trace callbacks that its signals share by pointer.
 */
#include "core/stage_bus.h"

#include <utility>

namespace kel {

StageBus::StageBus(std::string name) : Node(std::move(name)) {}

void StageBus::set_trace(BusTrace::Sink sink, BusTrace::DefinitionRenderer render_definition) {
    _trace.sink = std::move(sink);
    _trace.render_definition = std::move(render_definition);
}

}  // namespace kel
