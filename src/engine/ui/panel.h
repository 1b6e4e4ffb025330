#pragma once
// Panel: a box drawn with the "panel" style box of its theme (or an override).
#include "engine/ui/control.h"

namespace kel {

class Panel : public Control {
public:
    using Control::Control;
    std::string_view theme_kind() const override { return "Panel"; }
    void on_draw(Canvas& canvas) override;
};

}  // namespace kel
