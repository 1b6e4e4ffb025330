/*
 * Stores theme items under one flat "Kind/name" key and answers them from two sources: setters
 * called by code, and the dictionaries a resource file fills. Font sizes, colours and constants
 * keep both sources in one dictionary per type, so their getters check and convert the raw value
 * on each call. Style boxes differ: code puts finished boxes in _boxes, while file entries stay
 * dictionaries in styles until style_box first needs them. A getter answers null or nullopt for an
 * absent or ill-typed item, which lets a caller go on to its next theme.
 */
#include "engine/ui/theme.h"

#include <algorithm>
#include <limits>

#include "engine/resource/resource_class.h"

namespace kel {

// "Button" and "normal" give "Button/normal", the same spelling the file form uses, so code and
// file address the same item.
std::string Theme::_key(std::string_view kind, std::string_view name) {
    std::string k(kind);
    k += '/';
    k += name;
    return k;
}

// These names are the keys of the file form. _boxes is not registered: it holds only what code
// sets or style_box has built.
void Theme::register_class() {
    register_resource_class<Theme>("Theme")
        .field("styles", &Theme::styles)
        .field("font_sizes", &Theme::font_sizes)
        .field("colors", &Theme::colors)
        .field("constants", &Theme::constants);
}

// Puts a new object in the map instead of changing the old one, so a pointer handed out earlier by
// style_box keeps its former look.
void Theme::set_style_box(std::string_view kind, std::string_view name, StyleBoxFlat box) {
    _boxes[_key(kind, name)] = std::make_shared<const StyleBoxFlat>(box);
}

void Theme::set_font_size(std::string_view kind, std::string_view name, int size) {
    font_sizes.set(_key(kind, name), Value(size));
}

void Theme::set_color(std::string_view kind, std::string_view name, Color color) {
    colors.set(_key(kind, name), Value(color));
}

void Theme::set_constant(std::string_view kind, std::string_view name, int value) {
    constants.set(_key(kind, name), Value(value));
}

// _boxes is asked first, so a box set by code wins over a file entry with the same key. A box
// built from styles is kept there too, which is why a const method writes the mutable map; after
// that, changes to the styles entry no longer show for that key.
std::shared_ptr<const StyleBoxFlat> Theme::style_box(std::string_view kind, std::string_view name) const {
    const std::string key = _key(kind, name);
    if (auto it = _boxes.find(key); it != _boxes.end()) return it->second;
    const Value* v = styles.find(key);
    if (!v || !v->is_dict()) return nullptr;
    auto box = std::make_shared<const StyleBoxFlat>(StyleBoxFlat::from_dict(v->as_dict()));
    _boxes.emplace(key, box);
    return box;
}

// Sizes are held to 1..512 and then cut to a whole number: 0 gives 1, 14.7 gives 14 and 900 gives
// 512.
std::optional<int> Theme::font_size(std::string_view kind, std::string_view name) const {
    const Value* v = font_sizes.find(_key(kind, name));
    if (!v || !v->is_number()) return std::nullopt;
    // Clamped while still a real: a converted value out of int range is undefined.
    return int(std::clamp(v->as_real(), 1.0, 512.0));
}

// Accepts both forms a colour can have here: a Color value, as set_color stores it, or a list of
// three or four numbers, as a file writes it. With three numbers alpha is 1, so [1, 1, 0.5] is
// opaque. One entry that is not a number rejects the whole list.
std::optional<Color> Theme::color(std::string_view kind, std::string_view name) const {
    const Value* v = colors.find(_key(kind, name));
    if (!v) return std::nullopt;
    if (v->kind() == Value::Kind::COLOR) return v->as_color();
    if (!v->is_list()) return std::nullopt;
    const List& l = v->as_list();
    if ((l.size() != 3 && l.size() != 4) ||
        !std::all_of(l.begin(), l.end(), [](const Value& c) { return c.is_number(); }))
        return std::nullopt;
    return Color(float(l[0].as_real()), float(l[1].as_real()), float(l[2].as_real()),
                 l.size() == 4 ? float(l[3].as_real()) : 1.0f);
}

std::optional<int> Theme::constant(std::string_view kind, std::string_view name) const {
    const Value* v = constants.find(_key(kind, name));
    if (!v || !v->is_number()) return std::nullopt;
    // Clamped as a double before the cast, as in font_size, and cut toward zero: 3.9 gives 3 and
    // -2.5 gives -2.
    return int(std::clamp(v->as_real(), double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}

// Built on the first call and shared by all later ones; it is const because every caller gets the
// same object.
std::shared_ptr<const Theme> Theme::fallback() {
    static const std::shared_ptr<const Theme> theme = [] {
        auto t = std::make_shared<Theme>();
        const Color text(0.92f, 0.95f, 0.88f);
        const Color dim(0.55f, 0.58f, 0.52f);
        const auto box = [](Color bg, Color border, float bw, float radius, float margin) {
            StyleBoxFlat b(bg);
            b.border_color = border;
            b.set_border_width_all(bw).set_corner_radius_all(radius).set_content_margin_all(margin);
            return b;
        };
        const Color edge(0.42f, 0.52f, 0.36f);
        t->set_style_box("Button", "normal", box({0.13f, 0.19f, 0.15f, 0.95f}, edge, 1, 4, 6));
        t->set_style_box("Button", "hover",
                         box({0.19f, 0.27f, 0.20f, 0.95f}, {0.62f, 0.74f, 0.48f}, 1, 4, 6));
        t->set_style_box("Button", "pressed",
                         box({0.08f, 0.12f, 0.09f, 0.95f}, {0.78f, 0.86f, 0.52f}, 2, 4, 6));
        t->set_style_box("Button", "disabled",
                         box({0.12f, 0.13f, 0.12f, 0.8f}, {0.3f, 0.32f, 0.3f}, 1, 4, 6));
        // The fill has alpha 0, so only the two-unit outline is visible.
        t->set_style_box("Button", "focus", box({0, 0, 0, 0}, {0.96f, 0.84f, 0.48f}, 2, 4, 0));
        t->set_style_box("Panel", "panel", box({0.04f, 0.07f, 0.07f, 0.88f}, edge, 1, 6, 0));
        t->set_style_box("ProgressBar", "background", box({0.05f, 0.08f, 0.07f, 0.9f}, edge, 1, 2, 0));
        t->set_style_box("ProgressBar", "fill", box({0.55f, 0.74f, 0.38f, 1.0f}, {0, 0, 0, 0}, 0, 2, 0));
        for (const char* kind : {"Label", "Button"}) t->set_font_size(kind, "font_size", 14);
        t->set_color("Label", "font_color", text);
        // The shadow colour is transparent, so the offsets set below have no visible effect until
        // another theme or override gives a shadow colour.
        t->set_color("Label", "font_shadow_color", Color::transparent());
        t->set_color("Button", "font_color", text);
        t->set_color("Button", "font_hover_color", Color(1.0f, 1.0f, 0.94f));
        t->set_color("Button", "font_pressed_color", Color(0.96f, 0.84f, 0.48f));
        t->set_color("Button", "font_disabled_color", dim);
        t->set_constant("Label", "shadow_offset_x", 1);
        t->set_constant("Label", "shadow_offset_y", 1);
        t->set_constant("BoxContainer", "separation", 4);
        for (const char* side : {"margin_left", "margin_top", "margin_right", "margin_bottom"})
            t->set_constant("MarginContainer", side, 0);
        return std::shared_ptr<const Theme>(std::move(t));
    }();
    return theme;
}

}  // namespace kel
