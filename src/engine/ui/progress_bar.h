#pragma once
// ProgressBar: a value between min and max (0..100 by default) drawn as the "fill" style box over
// the "background" one, filling from the left.
#include "engine/ui/control.h"

namespace kel {

class ProgressBar : public Control {
public:
    explicit ProgressBar(std::string name = "");

    double value() const { return _value; }
    void set_value(double v);  // clamped into min..max
    double min_value() const { return _min; }
    double max_value() const { return _max; }
    void set_range(double min, double max);
    // 0..1 share of the range that is filled.
    double ratio() const;

    std::string_view theme_kind() const override { return "ProgressBar"; }
    void on_draw(Canvas& canvas) override;
    bool set_prop(std::string_view name, const Value& value) override;

private:
    double _min = 0.0;
    double _max = 100.0;
    double _value = 0.0;
};

}  // namespace kel
