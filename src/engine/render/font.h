#pragma once
// Font: DejaVu Sans at any pixel size through SDL2_ttf. Works headless (no window needed).
// Text is drawn left-aligned with its first baseline at the given point; "\n" starts a new line,
// line_height() further down.
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/vector2.h"
#include "engine/render/texture.h"

namespace kel {

class Font {
public:
    // Width of the widest line and height of all lines, in pixels.
    static Vector2 measure_text(std::string_view text, int size);
    static float line_height(int size);  // baseline-to-baseline distance
    static float ascent(int size);       // top of the line box to the baseline
    static float descent(int size);      // baseline to the bottom of the line box (positive)
    // One line of text as white pixels with coverage alpha; cached. Null for empty text.
    static std::shared_ptr<Texture> render_line(std::string_view line, int size);
    // The font file in use: data/ui/fonts/DejaVuSans.ttf, else the system copy.
    static std::string font_file();
    // False when no font file could be opened (text then measures 0 and draws nothing).
    static bool available();
};

}  // namespace kel
