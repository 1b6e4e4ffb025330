#include "lane_art.h"

#include <cmath>
#include <vector>

#include "image.h"
#include "swamp_palette.h"

namespace kel::assetgen {

namespace {

constexpr int RIDER_W = 192, RIDER_H = 128;
constexpr int BURST = 64;
constexpr Color CLOAK = Color::hex(0x35506a);
constexpr Color CLOAK_LIGHT = Color::hex(0x5b7c96);
constexpr Color SKIN = Color::hex(0xd7a77a);
constexpr Color SCARF = Color::hex(0xc8743a);
constexpr Color BOARD = Color::hex(0x6b4a2c);
constexpr Color BOARD_LIGHT = Color::hex(0x8d6a3e);
constexpr Color SPARK = Color::hex(0xf4e08a);

// Points rotated by `angle` (radians, clockwise on screen) about `pivot`, then shifted by `offset`.
std::vector<Vector2> posed(std::vector<Vector2> points, Vector2 pivot, double angle, Vector2 offset) {
    const float c = float(std::cos(angle)), s = float(std::sin(angle));
    for (Vector2& p : points) {
        const Vector2 d = p - pivot;
        p = pivot + Vector2(d.x * c - d.y * s, d.x * s + d.y * c) + offset;
    }
    return points;
}

// One rider cell. `bob` lifts the whole figure; `tilt` banks the board (negative: nose up); `glow`
// is the strength of the root tip's light.
Image rider_cell(float bob, double tilt, double glow) {
    Image cell(RIDER_W, RIDER_H);
    const Vector2 pivot(96, 104);
    const Vector2 up(0, -bob);
    auto shape = [&](std::vector<Vector2> pts, Color c) { cell.fill_polygon(posed(std::move(pts), pivot, tilt, up), c); };
    // Wake: two streaks of water behind the board.
    shape({{8, 106}, {52, 101}, {52, 105}, {14, 109}}, Color(swamp::FOG.r, swamp::FOG.g, swamp::FOG.b, 0.55f));
    shape({{20, 112}, {58, 107}, {58, 110}, {26, 114}}, Color(swamp::FOG.r, swamp::FOG.g, swamp::FOG.b, 0.35f));
    // The root board: a long plank curling up at the nose, with a bark stripe.
    shape({{44, 100}, {150, 100}, {166, 92}, {172, 94}, {156, 108}, {48, 110}}, BOARD);
    shape({{52, 102}, {148, 102}, {150, 105}, {54, 106}}, BOARD_LIGHT);
    // Glowing root tip at the nose.
    const std::vector<Vector2> tip = posed({{170, 93}}, pivot, tilt, up);
    cell.fill_circle(tip[0].x, tip[0].y, float(5.0 + 2.0 * glow),
                     Color(swamp::GLOW.r, swamp::GLOW.g, swamp::GLOW.b, float(0.35 + 0.3 * glow)));
    cell.fill_circle(tip[0].x, tip[0].y, 3.0f, SPARK);
    // Legs in a wide crouch, boots on the board.
    shape({{74, 100}, {84, 100}, {92, 82}, {84, 78}}, swamp::MUD_DARK);
    shape({{112, 100}, {122, 100}, {112, 80}, {104, 82}}, swamp::MUD_DARK);
    shape({{70, 97}, {88, 97}, {88, 101}, {70, 101}}, swamp::OUTLINE);
    shape({{108, 97}, {126, 97}, {126, 101}, {108, 101}}, swamp::OUTLINE);
    // Body leaning forward into the ride, cloak flaring back.
    shape({{82, 84}, {116, 84}, {122, 56}, {104, 44}, {86, 50}}, CLOAK);
    shape({{84, 60}, {60, 70}, {50, 64}, {80, 50}}, CLOAK_LIGHT);
    shape({{90, 52}, {118, 48}, {120, 54}, {92, 58}}, SCARF);
    shape({{92, 54}, {70, 46}, {66, 52}, {88, 58}}, SCARF);
    // Arms out for balance.
    shape({{112, 60}, {140, 70}, {138, 75}, {110, 66}}, CLOAK);
    shape({{90, 62}, {66, 76}, {69, 80}, {94, 68}}, CLOAK);
    // Head with hood.
    const std::vector<Vector2> head = posed({{112, 38}}, pivot, tilt, up);
    cell.fill_circle(head[0].x, head[0].y, 12.0f, CLOAK);
    cell.fill_circle(head[0].x + 4.0f, head[0].y + 2.0f, 7.0f, SKIN);
    cell.fill_circle(head[0].x + 7.0f, head[0].y + 1.0f, 1.5f, swamp::OUTLINE);
    cell.outline(swamp::OUTLINE);
    return cell;
}

Image rider_sheet() {
    Image sheet(RIDER_W * 6, RIDER_H);
    const float bobs[4] = {0.0f, 1.0f, 2.0f, 1.0f};
    const double glows[4] = {0.2, 0.6, 1.0, 0.6};
    for (int f = 0; f < 4; ++f) sheet.blit(rider_cell(bobs[f], 0.0, glows[f]), f * RIDER_W, 0);
    sheet.blit(rider_cell(2.0f, -0.16, 0.8), 4 * RIDER_W, 0);  // bank_up: nose raised
    sheet.blit(rider_cell(0.0f, 0.16, 0.8), 5 * RIDER_W, 0);   // bank_down: nose dipped
    return sheet;
}

// A ring of sparks that opens and fades, with a bright core early on.
Image burst_cell(int frame) {
    Image cell(BURST, BURST);
    const float t = float(frame) / 3.0f;
    const float radius = 8.0f + 20.0f * t;
    const float alpha = 1.0f - 0.7f * t;
    if (frame < 2) cell.fill_circle(32, 32, 10.0f - 4.0f * float(frame), Color(SPARK.r, SPARK.g, SPARK.b, 0.9f));
    for (int k = 0; k < 8; ++k) {
        const double a = k * 3.14159265358979 / 4.0 + 0.2 * frame;
        const float x = 32.0f + radius * float(std::cos(a)), y = 32.0f + radius * float(std::sin(a));
        const float size = 4.0f - 2.5f * t;
        cell.fill_circle(x, y, size, Color(swamp::GLOW.r, swamp::GLOW.g, swamp::GLOW.b, alpha));
        cell.fill_circle(x, y, size * 0.5f, Color(1.0f, 1.0f, 0.9f, alpha));
    }
    return cell;
}

Image burst_sheet() {
    Image sheet(BURST * 4, BURST);
    for (int f = 0; f < 4; ++f) sheet.blit(burst_cell(f), f * BURST, 0);
    return sheet;
}

}  // namespace

void generate_lane_art(AssetWriter& out) {
    out.write_png("assets/bonus/blackwater_bonus_run_01/rider_rootboard.png", rider_sheet());
    out.write_png("assets/bonus/blackwater_bonus_run_01/pickup_burst.png", burst_sheet());
}

}  // namespace kel::assetgen
