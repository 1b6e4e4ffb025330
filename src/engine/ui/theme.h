#pragma once
// Theme: the look of widgets, as a typed data resource. Items are keyed by widget kind ("Button",
// "Label", "Panel"...) and item name: style boxes by state ("normal", "hover", "pressed",
// "disabled", "focus", "panel", "background", "fill"), font sizes ("font_size"), colours
// ("font_color", "font_shadow_color"...) and whole-number constants ("separation", "margin_left"...).
//
// A widget looks an item up in its own overrides, then in the themes of its ancestors, nearest first,
// then in the tree's default theme (Gui), then in the built-in fallback theme.
//
// File form (ui/swamp_action_theme.res.json):
//   {"type": "Theme",
//    "styles": {"Button/normal": {"bg_color": [0.1, 0.2, 0.1, 1], "corner_radius": 6}, ...},
//    "font_sizes": {"Button/font_size": 18},
//    "colors": {"Button/font_color": [1, 1, 1, 1]},
//    "constants": {"VBoxContainer/separation": 6}}
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/value.h"
#include "engine/math/color.h"
#include "engine/resource/resource.h"
#include "engine/ui/style_box_flat.h"

namespace kel {

class Theme : public Resource {
public:
    // The theme that answers every item the widgets use (a dark swamp look).
    static std::shared_ptr<const Theme> fallback();
    // Registers "Theme" with the resource loader (idempotent).
    static void register_class();

    void set_style_box(std::string_view kind, std::string_view name, StyleBoxFlat box);
    void set_font_size(std::string_view kind, std::string_view name, int size);
    void set_color(std::string_view kind, std::string_view name, Color color);
    void set_constant(std::string_view kind, std::string_view name, int value);

    std::shared_ptr<const StyleBoxFlat> style_box(std::string_view kind, std::string_view name) const;
    std::optional<int> font_size(std::string_view kind, std::string_view name) const;
    std::optional<Color> color(std::string_view kind, std::string_view name) const;
    std::optional<int> constant(std::string_view kind, std::string_view name) const;

    // Loaded fields ("Kind/name" keys), read lazily.
    Dict styles;
    Dict font_sizes;
    Dict colors;
    Dict constants;

private:
    static std::string _key(std::string_view kind, std::string_view name);
    mutable std::map<std::string, std::shared_ptr<const StyleBoxFlat>, std::less<>> _boxes;
};

}  // namespace kel
