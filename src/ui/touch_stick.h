#pragma once
// TouchStick: the plain widget that is the touch controls' stick base. It takes touches like any
// widget; what it draws (its ring) is handed in by the touch layer as a draw callback.
#include <functional>

#include "engine/ui/control.h"

namespace kel {

class TouchStick : public Control {
public:
    using DrawHook = std::function<void(Canvas&)>;
    explicit TouchStick(std::string name = "MoveStick");

    void set_draw_hook(DrawHook hook);
    std::string_view theme_kind() const override { return "TouchStick"; }
    void on_draw(Canvas& canvas) override;

private:
    DrawHook _draw_hook;
};

}  // namespace kel
