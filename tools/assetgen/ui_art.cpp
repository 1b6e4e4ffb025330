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

// A coin seen turned by `turn` (0 face on .. 1 edge on), on a 48x48 cell.
Image coin_cell(double turn) {
    constexpr int S = 48;
    Image img(S, S);
    const float rx = float(18.0 * std::cos(turn * M_PI / 2.0)) + 3.0f, ry = 18.0f;
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const float dx = (float(x) + 0.5f - 24) / rx, dy = (float(y) + 0.5f - 24) / ry;
            const float d = dx * dx + dy * dy;
            if (d > 1.0f) continue;
            Color c = d > 0.72f ? GOLD_DARK : GOLD;
            // Light falls from the top left across the face.
            if (d <= 0.72f && dx + dy < -0.55f) c = GOLD_LIGHT;
            img.set(x, y, c);
        }
    // A reed sprig stamped on the face while it is turned toward the viewer.
    if (turn < 0.6) {
        const float w = float(std::cos(turn * M_PI / 2.0));
        img.fill_rect(int(std::lround(24 - 1.5f * w)), 14, std::max(1, int(std::lround(3 * w))), 20, GOLD_DARK);
        img.fill_polygon({{24, 18}, {24 - 7 * w, 13}, {24 - 7 * w, 16}, {24, 22}}, GOLD_DARK);
        img.fill_polygon({{24, 24}, {24 + 7 * w, 19}, {24 + 7 * w, 22}, {24, 28}}, GOLD_DARK);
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
    const double turns[FRAMES] = {0.0, 0.55, 0.9, 0.55};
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
