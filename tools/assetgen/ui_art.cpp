#include "ui_art.h"

#include <cmath>

#include "swamp_palette.h"

namespace kel::assetgen {

namespace {

constexpr Color GOLD = Color::hex(0xf5d67a);
constexpr Color GOLD_DARK = Color::hex(0xb08a34);
constexpr Color GOLD_LIGHT = Color::hex(0xfff2c2);
constexpr Color EMBER = Color::hex(0xe8742c);
constexpr Color FLASH = Color::hex(0xff5a48);
constexpr Color FLASH_LIGHT = Color::hex(0xffd0c0);
constexpr Color RESTORE = Color::hex(0x8cf0c8);
constexpr Color RESTORE_LIGHT = Color::hex(0xe4fff2);

// A rounded diamond gem: the pip shape, lit from the top left.
Image pip(Color body, Color light, Color dark, bool hollow) {
    constexpr int S = 24;
    Image img(S, S);
    const std::vector<Vector2> outer = {{12, 1}, {23, 12}, {12, 23}, {1, 12}};
    img.fill_polygon(outer, hollow ? swamp::MURK : dark);
    if (!hollow) {
        img.fill_polygon({{12, 4}, {20, 12}, {12, 20}, {4, 12}}, body);
        img.fill_polygon({{12, 5}, {16, 9}, {12, 13}, {8, 9}}, light);
    } else {
        img.fill_polygon({{12, 5}, {19, 12}, {12, 19}, {5, 12}}, swamp::DEEP_WATER);
        img.fill_rect(11, 11, 2, 2, swamp::MOSS_DARK);
    }
    img.outline(swamp::OUTLINE);
    return img;
}

// A lily-pad life token with the hero's ember scarf knot; greyed when lost.
Image life_token(bool available) {
    constexpr int S = 32;
    Image img(S, S);
    const Color pad = available ? swamp::MOSS_LIGHT : swamp::MURK;
    const Color pad_dark = available ? swamp::MOSS : swamp::MOSS_DARK;
    img.fill_circle(16, 17, 13, pad_dark);
    img.fill_circle(16, 16, 12, pad);
    img.fill_polygon({{16, 16}, {31, 9}, {31, 18}}, Color::transparent());  // the pad's notch
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            // Clear the notch wedge (fill_polygon blends, so clear by hand).
            const float dx = float(x) + 0.5f - 16, dy = float(y) + 0.5f - 16;
            if (dx > 2 && dy < 1 && dy > -dx * 0.55f) img.set(x, y, Color::transparent());
        }
    const Color knot = available ? EMBER : swamp::MUD;
    img.fill_circle(13, 16, 5, knot);
    img.fill_polygon({{13, 18}, {7, 27}, {11, 27}, {15, 20}}, knot);
    img.fill_polygon({{14, 18}, {18, 28}, {21, 26}, {16, 19}}, knot);
    if (available) img.fill_circle(11.5f, 14.5f, 1.6f, GOLD_LIGHT);
    img.outline(swamp::OUTLINE);
    return img;
}

// The prize coin, drawn in neutral metal (near-white to dark grey) so the lane stages' tier tints
// multiply it into a true bronze, silver or gold. Lit from the upper left.
constexpr Color METAL_SHINE = Color(0.98f, 0.98f, 0.98f);
constexpr Color METAL_LIGHT = Color(0.88f, 0.88f, 0.88f);
constexpr Color METAL = Color(0.76f, 0.76f, 0.76f);
constexpr Color METAL_SHADE = Color(0.62f, 0.62f, 0.62f);
constexpr Color METAL_DARK = Color(0.46f, 0.46f, 0.46f);
constexpr Color METAL_EDGE = Color(0.34f, 0.34f, 0.34f);

// The emblem on the coin's face, face on: a reed sprig (stem, two leaves, a seed head), as a mask.
Image coin_emblem() {
    Image m(48, 48);
    const Color on = Color::white();
    m.fill_rect(22, 15, 4, 21, on);
    m.fill_polygon({{24, 23}, {17, 17}, {13, 17}, {14, 21}, {23, 29}}, on);
    m.fill_polygon({{24, 28}, {31, 22}, {35, 22}, {34, 26}, {24, 34}}, on);
    m.fill_circle(24.0f, 13.0f, 3.6f, on);
    return m;
}

// A coin turned about its upright axis by `turn` degrees (face on at 0), on a 48x48 cell. The
// edge shows as a dark band on the trailing side; the face keeps its rim, its sheen and the
// emblem, squeezed to the face's width.
Image coin_cell(double turn) {
    constexpr int S = 48;
    constexpr float R = 20.0f, THICK = 5.0f;
    const float squeeze = float(std::cos(turn * M_PI / 180.0));
    const float edge = THICK * float(std::sin(turn * M_PI / 180.0));
    const float rx = R * squeeze;
    const float cx = 24.0f - edge * 0.5f;  // face and edge together stay centred
    static const Image emblem = coin_emblem();
    auto on_emblem = [&](int x, int y) {
        const float u = (float(x) + 0.5f - cx) / squeeze + 24.0f;
        return emblem.get(int(std::floor(u)), y).a > 0.5f;
    };
    Image img(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const float py = float(y) + 0.5f - 24.0f, px = float(x) + 0.5f;
            const float fu = (px - cx) / rx, fv = py / R;
            const float face = fu * fu + fv * fv;
            if (face <= 1.0f) {
                const float r = std::sqrt(face);
                // Light from the upper left: +1 where a surface faces it, -1 facing away.
                const float lit = r > 0.0f ? -(fu + fv) / (r * float(M_SQRT2)) : 0.0f;
                Color c;
                if (r > 0.84f) {
                    c = lit > 0.45f ? METAL_SHINE : lit > -0.1f ? METAL_LIGHT : lit > -0.6f ? METAL_SHADE : METAL_DARK;
                } else if (r > 0.74f) {
                    c = lit > 0.2f ? METAL_DARK : lit > -0.4f ? METAL_SHADE : METAL_LIGHT;  // the rim's inner wall
                } else {
                    const float sheen = -(fu + fv);  // brighter toward the upper left
                    c = sheen > 0.9f ? METAL_LIGHT : sheen > -0.6f ? METAL : METAL_SHADE;
                    if (std::fabs(fu - fv + 0.05f) < 0.1f && sheen > -0.2f && sheen < 0.9f) c = METAL_LIGHT;
                }
                img.set(x, y, c);
                continue;
            }
            // The edge: the same disc shifted toward the turned-away side.
            const float eu = (px - cx - edge) / rx;
            if (edge > 0.0f && px > cx && eu * eu + fv * fv <= 1.0f)
                img.set(x, y, fv < -0.5f ? METAL_DARK : METAL_EDGE);
        }
    // The raised emblem: lit where it faces the upper left, shaded on its lower right, casting a
    // one-pixel shadow onto the face.
    for (int y = 1; y < S - 1; ++y)
        for (int x = 1; x < S - 1; ++x) {
            const bool in = on_emblem(x, y);
            if (in) {
                const bool lit_edge = !on_emblem(x - 1, y) || !on_emblem(x, y - 1);
                const bool dark_edge = !on_emblem(x + 1, y) || !on_emblem(x, y + 1);
                img.set(x, y, lit_edge ? METAL_SHINE : dark_edge ? METAL_SHADE : METAL_LIGHT);
            } else if (on_emblem(x - 1, y - 1) || on_emblem(x, y - 1) || on_emblem(x - 1, y)) {
                img.set(x, y, METAL_DARK);
            }
        }
    img.outline(swamp::OUTLINE);
    return img;
}

// The touch stick's knob: a soft reed-green disc with a lighter cap, readable over any stage.
Image stick_knob() {
    constexpr int S = 52;
    Image img(S, S);
    img.fill_circle(26, 27, 24, Color(0.04f, 0.08f, 0.06f, 0.7f));
    img.fill_circle(26, 26, 22, swamp::MOSS);
    img.fill_circle(26, 26, 17, swamp::MOSS_LIGHT);
    img.fill_circle(22, 21, 7, mix(swamp::MOSS_LIGHT, swamp::FOG, 0.6));
    img.outline(swamp::OUTLINE);
    return img;
}

Image coin_sheet() {
    constexpr int CELL = 48, FRAMES = 4;
    Image sheet(CELL * FRAMES, CELL);
    // Face on, turning, at its narrowest (a little over half width), turning back: never edge-on.
    const double turns[FRAMES] = {0.0, 34.0, 56.0, 34.0};
    for (int f = 0; f < FRAMES; ++f) sheet.blit(coin_cell(turns[f]), f * CELL, 0);
    return sheet;
}

}  // namespace

void generate_ui_art(AssetWriter& out) {
    const std::string motor = "assets/ui/motor/";
    out.write_png(motor + "motor_integrity_filled.png", pip(GOLD, GOLD_LIGHT, GOLD_DARK, false));
    out.write_png(motor + "motor_integrity_empty.png", pip(swamp::MURK, swamp::MURK, swamp::MURK, true));
    out.write_png(motor + "motor_integrity_damage.png", pip(FLASH, FLASH_LIGHT, EMBER, false));
    out.write_png(motor + "motor_integrity_restored.png", pip(RESTORE, RESTORE_LIGHT, swamp::MOSS, false));
    out.write_png(motor + "motor_life_available.png", life_token(true));
    out.write_png(motor + "motor_life_lost.png", life_token(false));
    out.write_png("assets/bonus/blackwater_bonus_run_01/token.png", coin_sheet());
    out.write_png("assets/ui/touch/stick_knob.png", stick_knob());
}

}  // namespace kel::assetgen
