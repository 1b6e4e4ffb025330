#pragma once
// WidgetRouter: the widget stage of input dispatch, supplied by the widget module so that input
// does not depend on widgets. The input extension calls it between the general and the unhandled
// stage.
namespace kel {

class InputEvent;

class WidgetRouter {
public:
    virtual ~WidgetRouter() = default;
    // Once per dispatch round, before the first event (captures of hidden widgets end here).
    virtual void before_dispatch() {}
    // The widget stage for an event nobody consumed in the general stage.
    virtual void route(InputEvent& event) = 0;
    // The general stage consumed this event: a capture it would have ended ends with a cancel.
    virtual void consumed_before_widgets(const InputEvent& /*event*/) {}
};

}  // namespace kel
