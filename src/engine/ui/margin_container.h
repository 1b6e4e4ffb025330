#pragma once
// MarginContainer: every child fills the box less four margins (theme constants "margin_left",
// "margin_top", "margin_right", "margin_bottom", or set_margins()).
#include "engine/ui/container.h"

namespace kel {

class MarginContainer : public Container {
public:
    using Container::Container;

    void set_margins(float left, float top, float right, float bottom);
    float margin(Side side) const;
    std::string_view theme_kind() const override { return "MarginContainer"; }
    Vector2 content_minimum_size() const override;
    bool set_prop(std::string_view name, const Value& value) override;

protected:
    void sort_children() override;

private:
    bool _has_margins = false;
    float _margins[4] = {0, 0, 0, 0};
};

}  // namespace kel
