#include "lane_art.h"

#include <cmath>
#include <vector>

#include "hero_art.h"
#include "image.h"
#include "swamp_palette.h"

namespace kel::assetgen {

namespace {

constexpr int RIDER_W = 192, RIDER_H = 128;
constexpr int BURST = 64;
constexpr Color BOARD = Color::hex(0x6b4a2c);
constexpr Color BOARD_LIGHT = Color::hex(0x8d6a3e);
constexpr Color SPARK = Color::hex(0xf4e08a);
// Where the board's middle sits in a rider cell (the directors ride this point on the lane).
constexpr Vector2 BOARD_MID(96, 104);

// The surf stance: knees bent, feet wide on the board, arms out for balance, cloak and scarf
// streaming behind. Both soles at one height, so the board rides level.
HeroPose cruise_stance(float phase) {
    HeroPose p;
    const float sway = std::sin(phase * 3.14159265f / 180.0f);
    p.lean = 36.0f + 2.0f * sway, p.head = -26.0f;
    p.thigh_f = 72.0f, p.knee_f = 120.0f;
    p.thigh_b = -44.0f, p.knee_b = 44.0f;
    p.arm_f = 70.0f + 6.0f * sway, p.elbow_f = 24.0f, p.blade = 20.0f;
    p.arm_b = -74.0f - 6.0f * sway, p.elbow_b = -20.0f;
    p.cloak = 0.85f + 0.1f * sway, p.scarf = phase;
    return p;
}

// Banking toward the upper lane: the hero rocks back on his rear foot, front knee lifted so the
// board's nose rises, front arm thrown up.
HeroPose bank_up_stance() {
    HeroPose p;
    p.lean = -6.0f, p.head = -6.0f;
    p.thigh_f = 80.0f, p.knee_f = 125.0f;
    p.thigh_b = -30.0f, p.knee_b = 40.0f;
    p.arm_f = 128.0f, p.elbow_f = 16.0f, p.blade = 20.0f;
    p.arm_b = -40.0f, p.elbow_b = -30.0f;
    p.cloak = 0.6f, p.scarf = 60.0f;
    return p;
}

// Banking toward the lower lane: a deep forward crouch over the front foot, the nose dipping, both
// arms swept back, the cloak flying high.
HeroPose bank_down_stance() {
    HeroPose p;
    p.lean = 44.0f, p.head = -30.0f;
    p.thigh_f = 50.0f, p.knee_f = 70.0f;
    p.thigh_b = -40.0f, p.knee_b = 30.0f;
    p.arm_f = 40.0f, p.elbow_f = 40.0f, p.blade = 60.0f;
    p.arm_b = -110.0f, p.elbow_b = -10.0f;
    p.cloak = 1.0f, p.scarf = 150.0f;
    return p;
}

// One rider cell: the root board laid along the hero's two soles (so his stance banks it), the
// hero on top, lifted by `bob`; `glow` is the strength of the root tip's light. A pale rim on the
// figure's upper-left edges keeps it readable against the dark lane band.
Image rider_cell(const HeroPose& pose, float bob, double glow) {
    Image cell(RIDER_W, RIDER_H);
    const HeroFeet feet = hero_feet(pose);
    const Vector2 mid_soles = (feet.front + feet.back) * 0.5f;
    const Vector2 shift = BOARD_MID - Vector2(0.0f, bob) - mid_soles;  // hero cell -> rider cell
    Vector2 d = feet.front - feet.back;
    d = d / d.length();
    const Vector2 n(d.y, -d.x);  // the board's up
    auto at = [&](float along, float above) { return BOARD_MID - Vector2(0.0f, bob) + d * along + n * above; };
    const Color fog = swamp::FOG;
    // Wake: two streaks of water behind the board.
    cell.fill_polygon({at(-88, -2), at(-44, 2), at(-44, -2), at(-82, -5)}, fog.with_alpha(0.55f));
    cell.fill_polygon({at(-76, -8), at(-38, -3), at(-38, -6), at(-70, -10)}, fog.with_alpha(0.35f));
    // The root board: a long plank curling up at the nose, with a bark stripe along its top.
    cell.fill_polygon({at(-54, 1), at(52, 1), at(68, 9), at(74, 7), at(58, -6), at(-50, -7)}, BOARD);
    cell.fill_polygon({at(-46, -1), at(50, -1), at(52, -3), at(-44, -4)}, BOARD_LIGHT);
    // Glowing root tip at the nose.
    const Vector2 tip = at(72, 8);
    cell.fill_circle(tip.x, tip.y, float(5.0 + 2.0 * glow),
                     swamp::GLOW.with_alpha(float(0.35 + 0.3 * glow)));
    cell.fill_circle(tip.x, tip.y, 3.0f, SPARK);
    cell.outline(swamp::OUTLINE);
    // The hero himself, as his own sheets draw him.
    const Image hero = draw_hero_figure(pose);
    Image figure(RIDER_W, RIDER_H);
    figure.blit(hero, int(std::lround(shift.x)), int(std::lround(shift.y)));
    for (int y = 0; y < RIDER_H; ++y)
        for (int x = 0; x < RIDER_W; ++x) {
            const Color c = figure.get(x, y);
            if (c.a < 0.5f || c == swamp::OUTLINE) continue;
            // A pixel just inside the silhouette's upper-left edge catches the light.
            if (figure.get(x - 2, y).a < 0.5f || figure.get(x, y - 2).a < 0.5f ||
                figure.get(x - 2, y - 2).a < 0.5f)
                figure.set(x, y, mix(c, fog, 0.55));
        }
    cell.blit(figure, 0, 0);
    return cell;
}

Image rider_sheet() {
    Image sheet(RIDER_W * 6, RIDER_H);
    const float bobs[4] = {0.0f, 1.0f, 2.0f, 1.0f};
    const double glows[4] = {0.2, 0.6, 1.0, 0.6};
    for (int f = 0; f < 4; ++f) sheet.blit(rider_cell(cruise_stance(90.0f * float(f)), bobs[f], glows[f]), f * RIDER_W, 0);
    sheet.blit(rider_cell(bank_up_stance(), 0.0f, 0.8), 4 * RIDER_W, 0);
    sheet.blit(rider_cell(bank_down_stance(), 0.0f, 0.8), 5 * RIDER_W, 0);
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
