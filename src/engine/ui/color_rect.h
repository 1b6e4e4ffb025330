/*
 * Holds one colour, white unless given, which code or the scene prop "color" can change; size,
 * layout and the remaining props are left to Control.
 */
#pragma once
// ColorRect: its box filled with one colour.
#include "engine/ui/control.h"

namespace kel {

class ColorRect : public Control {
public:
    explicit ColorRect(std::string name = "", Color color = Color::white());

    Color color() const { return _color; }
    void set_color(Color c);

    std::string_view theme_kind() const override { return "ColorRect"; }
    void on_draw(Canvas& canvas) override;
    bool set_prop(std::string_view name, const Value& value) override;

private:
    Color _color;
};

}  // namespace kel
