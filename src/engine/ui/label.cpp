/*
 * Splits text into lines, measures them and paints them aligned in a box. Measuring and drawing
 * both go through split_lines and take widths and line height from Font, so the minimum size
 * reported to layout agrees with what on_draw paints. Label keeps the measured size in a
 * MeasuredText, which set_text clears before it asks for a new minimum size. Alignment changes
 * request a redraw and leave the measurement alone.
 */
#include "engine/ui/label.h"

#include <cmath>
#include <vector>

#include "engine/render/canvas.h"
#include "engine/render/font.h"

namespace kel {

namespace {

// The returned views point into text, which has to outlive them. A trailing newline yields a last
// empty line, so "a\n" counts as two lines in height.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
}

}  // namespace

Vector2 measure_lines(const std::string& text, int font_size) {
    if (text.empty()) return {0, 0};
    const auto lines = split_lines(text);
    float w = 0;
    for (auto line : lines) w = std::max(w, Font::measure_text(line, font_size).x);
    // Rounded up once for the whole block: three lines of 14.4 make 43.2 and give 44, where
    // rounding each line would give 45.
    return {std::ceil(w), std::ceil(Font::line_height(font_size) * float(lines.size()))};
}

void draw_aligned_text(Canvas& canvas, const std::string& text, int font_size, Rect2 box, HAlign h, VAlign v,
                       Color color, Color shadow, Vector2 shadow_offset) {
    if (text.empty()) return;
    const auto lines = split_lines(text);
    const float lh = Font::line_height(font_size);
    const float total = lh * float(lines.size());
    float y = box.top();
    if (v == VAlign::CENTER) y += std::floor((box.size.y - total) * 0.5f);
    if (v == VAlign::BOTTOM) y += box.size.y - total;
    const float ascent = Font::ascent(font_size);
    for (auto line : lines) {
        if (!line.empty()) {
            const float w = Font::measure_text(line, font_size).x;
            float x = box.left();
            // The offset goes negative when the line is wider than the box, so it spills out on
            // both sides: 61 wide in a box of 50 starts at floor(-5.5) = -6.
            if (h == HAlign::CENTER) x += std::floor((box.size.x - w) * 0.5f);
            if (h == HAlign::RIGHT) x += box.size.x - w;
            // Rounding the baseline while y keeps its fraction stops errors from adding up: a line
            // height of 14.4 with an ascent of 11 gives baselines 11, 25 and 40.
            const Vector2 baseline(x, std::round(y + ascent));
            if (shadow.a > 0.0f) canvas.draw_text(baseline + shadow_offset, line, font_size, shadow);
            canvas.draw_text(baseline, line, font_size, color);
        }
        y += lh;
    }
}

Label::Label(std::string name, std::string text) : Control(std::move(name)), _text(std::move(text)) {
    set_mouse_filter(MouseFilter::IGNORE);
}

void Label::set_text(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    // The cached size is checked against the font size alone, so without this the next measurement
    // would return the old text's size.
    _measured.forget();
    update_minimum_size();
    request_redraw();
}

void Label::set_h_align(HAlign a) {
    _h_align = a;
    request_redraw();
}

void Label::set_v_align(VAlign a) {
    _v_align = a;
    request_redraw();
}

Vector2 Label::shadow_offset() const {
    return {float(get_constant("shadow_offset_x")), float(get_constant("shadow_offset_y"))};
}

void Label::set_shadow_offset(Vector2 o) {
    // The casts drop fractions: 1.9 is stored as 1 and -1.9 as -1.
    set_constant_override("shadow_offset_x", int(o.x));
    set_constant_override("shadow_offset_y", int(o.y));
}

Vector2 MeasuredText::size(const std::string& text, int font_size) const {
    if (font_size != _font_size) {
        _size = measure_lines(text, font_size);
        _font_size = font_size;
    }
    return _size;
}

Vector2 Label::content_minimum_size() const { return _measured.size(_text, font_size()); }

void Label::on_draw(Canvas& canvas) {
    draw_aligned_text(canvas, _text, font_size(), {{0, 0}, size()}, _h_align, _v_align, font_color(),
                      shadow_color(), shadow_offset());
}

// A known name with the wrong kind of value falls through to Control::set_prop, but an unknown
// alignment word returns false at once and changes nothing.
bool Label::set_prop(std::string_view name, const Value& v) {
    if (name == "text" && v.is_text()) return set_text(v.as_text()), true;
    if (name == "font_size" && v.is_int32()) return set_font_size(int(v.as_int())), true;
    if (name == "font_color" && v.kind() == Value::Kind::COLOR) return set_font_color(v.as_color()), true;
    if (name == "shadow_color" && v.kind() == Value::Kind::COLOR) return set_shadow_color(v.as_color()), true;
    if (name == "h_align" && v.is_text()) {
        const std::string& a = v.as_text();
        if (a == "left") return set_h_align(HAlign::LEFT), true;
        if (a == "center") return set_h_align(HAlign::CENTER), true;
        if (a == "right") return set_h_align(HAlign::RIGHT), true;
        return false;
    }
    if (name == "v_align" && v.is_text()) {
        const std::string& a = v.as_text();
        if (a == "top") return set_v_align(VAlign::TOP), true;
        if (a == "center") return set_v_align(VAlign::CENTER), true;
        if (a == "bottom") return set_v_align(VAlign::BOTTOM), true;
        return false;
    }
    return Control::set_prop(name, v);
}

}  // namespace kel
