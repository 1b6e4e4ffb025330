#pragma once
// Label: UTF-8 text, "\n" starting a new line, aligned horizontally and vertically in its box, at a
// font size with a colour and an optional shadow (theme items "font_size", "font_color",
// "font_shadow_color", "shadow_offset_x/_y" of "Label", or the setters). Ignores the pointer.
#include <optional>
#include <string>

#include "engine/ui/control.h"

namespace kel {

enum class HAlign { LEFT, CENTER, RIGHT };
enum class VAlign { TOP, CENTER, BOTTOM };

// A text's measured size, kept until the text changes (forget()) or the font size does: a label
// or button that is only moved or tinted is not shaped again.
class MeasuredText {
public:
    Vector2 size(const std::string& text, int font_size) const;
    void forget() { _font_size = -1; }

private:
    mutable int _font_size = -1;
    mutable Vector2 _size;
};

class Label : public Control {
public:
    explicit Label(std::string name = "", std::string text = "");

    const std::string& text() const { return _text; }
    void set_text(std::string text);
    HAlign h_align() const { return _h_align; }
    void set_h_align(HAlign a);
    VAlign v_align() const { return _v_align; }
    void set_v_align(VAlign a);

    int font_size() const { return get_font_size("font_size"); }
    void set_font_size(int size) { set_font_size_override("font_size", size); }
    Color font_color() const { return get_color("font_color"); }
    void set_font_color(Color c) { set_color_override("font_color", c); }
    Color shadow_color() const { return get_color("font_shadow_color"); }
    void set_shadow_color(Color c) { set_color_override("font_shadow_color", c); }
    Vector2 shadow_offset() const;
    void set_shadow_offset(Vector2 o);

    std::string_view theme_kind() const override { return "Label"; }
    Vector2 content_minimum_size() const override;
    void on_draw(Canvas& canvas) override;
    bool set_prop(std::string_view name, const Value& value) override;

private:
    std::string _text;
    HAlign _h_align = HAlign::LEFT;
    VAlign _v_align = VAlign::TOP;
    MeasuredText _measured;
};

// Draws text lines aligned in a box (labels and buttons share it).
void draw_aligned_text(Canvas& canvas, const std::string& text, int font_size, Rect2 box, HAlign h, VAlign v,
                       Color color, Color shadow = Color::transparent(), Vector2 shadow_offset = {});
Vector2 measure_lines(const std::string& text, int font_size);


}  // namespace kel
