#pragma once
// BusTrace: what a tracing tool sees of StageBus. When a sink is set, every emission on the bus
// first hands the sink the signal's name and its arguments rendered as plain values (nil, bool,
// int, real, text, lists and dictionaries only, so each renders directly as JSON).
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/value.h"
#include "engine/math/vector2.h"

namespace kel {

class CombatEvent;
class StageDefinition;

struct BusTrace {
    using Sink = std::function<void(std::string_view name, const List& args)>;
    using DefinitionRenderer = std::function<Value(const StageDefinition&)>;

    Sink sink;
    // How a StageDefinition argument renders; without one it reads "StageDefinition" (nil when null).
    DefinitionRenderer render_definition;
};

// Argument rendering, one overload per argument type the bus carries.
inline Value bus_trace_value(const BusTrace&, bool v) { return Value(v); }
inline Value bus_trace_value(const BusTrace&, int v) { return Value(v); }
inline Value bus_trace_value(const BusTrace&, double v) { return Value(v); }
inline Value bus_trace_value(const BusTrace&, const std::string& v) { return Value(v); }
inline Value bus_trace_value(const BusTrace&, Vector2i v) {
    return Value(List{Value(int(v.x)), Value(int(v.y))});
}
inline Value bus_trace_value(const BusTrace&, const Dict& v) { return Value(v); }
Value bus_trace_value(const BusTrace& trace, const CombatEvent& event);
Value bus_trace_value(const BusTrace& trace, const std::shared_ptr<const StageDefinition>& definition);

}  // namespace kel
