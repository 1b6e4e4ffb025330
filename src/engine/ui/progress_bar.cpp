/*
 * Keeps a value inside a range and paints its share as a bar whose width comes from ratio().
 */
#include "engine/ui/progress_bar.h"

#include <algorithm>
#include <cmath>

namespace kel {

ProgressBar::ProgressBar(std::string name) : Control(std::move(name)) {}

void ProgressBar::set_value(double v) {
    // Must come before the clamp, which would let NaN through into _value.
    if (std::isnan(v)) v = _min;
    v = std::clamp(v, _min, _max);
    if (v == _value) return;
    _value = v;
    request_redraw();
}

void ProgressBar::set_range(double min, double max) {
    _min = min;
    // std::clamp needs its lower limit not above the upper one, so a range of 10 to 5 becomes 10
    // to 10.
    _max = std::max(min, max);
    _value = std::clamp(_value, _min, _max);
    request_redraw();
}

// An empty range counts as unfilled, which also avoids dividing by zero.
double ProgressBar::ratio() const { return _max > _min ? (_value - _min) / (_max - _min) : 0.0; }

void ProgressBar::on_draw(Canvas& canvas) {
    const Rect2 r({0, 0}, size());
    if (auto bg = get_style_box("background")) bg->draw(canvas, r);
    // Whole-pixel width: a quarter of 90 is 22.5 and fills 23.
    const float w = float(std::round(double(r.size.x) * ratio()));
    if (w > 0)
        if (auto fill = get_style_box("fill")) fill->draw(canvas, {{0, 0}, {w, r.size.y}});
}

bool ProgressBar::set_prop(std::string_view name, const Value& v) {
    if (name == "value" && v.is_number()) return set_value(v.as_real()), true;
    // The other limit is kept and the value is clamped at once, so the range should be set before
    // the value: 150 is cut to 100 while the maximum is still 100.
    if (name == "max_value" && v.is_number()) return set_range(_min, v.as_real()), true;
    if (name == "min_value" && v.is_number()) return set_range(v.as_real(), _max), true;
    return Control::set_prop(name, v);
}

}  // namespace kel
