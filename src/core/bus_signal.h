#pragma once
// BusSignal: a Signal of StageBus that also reports each emission to the bus trace, before any
// listener runs, so a trace lists emissions in the order they began (nested ones after their cause).
//
// Decision: a derived signal rather than a tracing listener, because a listener would count as a
// connection and would only hear what listeners connected before it had already done.
#include <string_view>

#include "core/bus_trace.h"
#include "engine/core/signal.h"

namespace kel {

template <class... Args>
class BusSignal : public Signal<Args...> {
public:
    BusSignal(const char* name, const BusTrace* trace) : _name(name), _trace(trace) {}

    std::string_view name() const { return _name; }

    void emit(Args... args) {
        if (_trace && _trace->sink) {
            List rendered;
            rendered.reserve(sizeof...(Args));
            (rendered.push_back(bus_trace_value(*_trace, args)), ...);
            _trace->sink(_name, rendered);
        }
        Signal<Args...>::emit(args...);
    }

private:
    const char* _name;
    const BusTrace* _trace;
};

}  // namespace kel
