#include "gauntlet_art.h"

#include <cmath>
#include <string>

#include "image.h"
#include "shapes.h"
#include "swamp_palette.h"

namespace kel::assetgen {

namespace {

constexpr const char* FOLDER = "assets/stage04/rootway_gauntlet_04/";
constexpr Color BARK = swamp::MUD;
constexpr Color BARK_DARK = swamp::MUD_DARK;
constexpr Color DANGER_HOT = Color::hex(0xffb35a);
constexpr Color SEED = Color::hex(0xf4e08a);    // the rider's bolt, the lane art's spark colour
constexpr Color EMBER = Color::hex(0xc8743a);   // the rider's scarf: the player's own accent

// A gnarled root arching out of the track, moss on its back, danger-lit knots on its crest.
Image root_barrier() {
    Image img(72, 52);
    fill_capsule(img, {6, 46}, {22, 20}, 7, 9, BARK_DARK);
    fill_capsule(img, {22, 20}, {48, 16}, 9, 9, BARK);
    fill_capsule(img, {48, 16}, {66, 46}, 9, 7, BARK_DARK);
    fill_capsule(img, {20, 18}, {50, 13}, 5, 4, swamp::MOSS);
    fill_capsule(img, {26, 14}, {40, 12}, 3, 2, swamp::MOSS_LIGHT);
    for (float x : {14.0f, 36.0f, 58.0f}) img.fill_circle(x, x == 36.0f ? 10.0f : 30.0f, 3.0f, swamp::DANGER);
    fill_ellipse(img, {36, 48}, 34, 4, swamp::DEEP_WATER.with_alpha(0.6f));
    img.outline(swamp::OUTLINE);
    return img;
}

// A hole torn in the track: dark water far below, splintered edges, a danger lip at both ends.
Image pit_gap() {
    Image img(168, 44);
    img.fill_polygon({{6, 10}, {40, 4}, {128, 4}, {162, 10}, {164, 34}, {128, 40}, {40, 40}, {4, 34}}, BARK_DARK);
    img.fill_polygon({{14, 13}, {44, 8}, {124, 8}, {154, 13}, {156, 31}, {124, 36}, {44, 36}, {12, 31}},
                     swamp::DEEP_WATER);
    for (int i = 0; i < 6; ++i) {
        const float x = 30.0f + float(i) * 22.0f;
        img.fill_rect(int(x), 20 + (i % 2) * 6, 12, 2, swamp::MURK);
    }
    for (int i = 0; i < 7; ++i) {
        const float x = 12.0f + float(i) * 24.0f;
        img.fill_polygon({{x, 6}, {x + 6, 12}, {x + 12, 5}}, BARK);
        img.fill_polygon({{x + 2, 38}, {x + 8, 32}, {x + 14, 39}}, BARK);
    }
    fill_capsule(img, {8, 12}, {8, 32}, 2, 2, swamp::DANGER);
    fill_capsule(img, {160, 12}, {160, 32}, 2, 2, swamp::DANGER);
    img.outline(swamp::OUTLINE);
    return img;
}

// A spore pod hanging from a root tendril, glowing at its seams: it bursts on a rider in its lane.
Image spore_trap() {
    Image img(64, 64);
    fill_capsule(img, {32, 0}, {32, 18}, 2.5f, 2.0f, BARK_DARK);
    soft_glow(img, {32, 38}, 24, swamp::DANGER, DANGER_HOT, 0.45f);
    fill_ellipse(img, {32, 38}, 18, 16, swamp::MOSS_DARK);
    fill_ellipse(img, {28, 33}, 9, 7, swamp::MOSS);
    for (int i = 0; i < 5; ++i) {
        const float a = float(i) * 1.25f;
        img.fill_circle(32.0f + std::cos(a) * 11.0f, 40.0f + std::sin(a) * 9.0f, 2.5f, swamp::DANGER);
    }
    img.fill_circle(24, 30, 2, swamp::FOG);
    img.outline(swamp::OUTLINE);
    return img;
}

// The warden: a mask woven of roots around one danger-lit eye, with tendril arms and a spore maw.
Image rootway_warden() {
    Image img(240, 200);
    const Vector2 c(120, 96);
    for (int i = 0; i < 6; ++i) {
        const float side = i < 3 ? -1.0f : 1.0f;
        const float k = float(i % 3);
        fill_capsule(img, c + Vector2(side * 40, 20 + k * 14), c + Vector2(side * (92 + k * 12), 60 + k * 22), 7, 3,
                     i % 2 ? BARK : BARK_DARK);
    }
    fill_ellipse(img, c, 70, 78, BARK_DARK);
    fill_ellipse(img, c + Vector2(0, -6), 62, 68, BARK);
    for (int i = -2; i <= 2; ++i)
        fill_capsule(img, c + Vector2(float(i) * 22, -70), c + Vector2(float(i) * 12, 60), 4, 3, BARK_DARK);
    fill_ellipse(img, c + Vector2(0, -58), 46, 16, swamp::MOSS);
    fill_ellipse(img, c + Vector2(-10, -64), 24, 6, swamp::MOSS_LIGHT);
    // The eye.
    fill_ellipse(img, c + Vector2(0, -14), 28, 20, swamp::OUTLINE);
    soft_glow(img, c + Vector2(0, -14), 24, swamp::DANGER, DANGER_HOT, 0.9f);
    fill_ellipse(img, c + Vector2(0, -14), 9, 14, swamp::OUTLINE);
    // The maw the shells come from.
    fill_ellipse(img, c + Vector2(0, 40), 26, 14, swamp::OUTLINE);
    fill_ellipse(img, c + Vector2(0, 42), 18, 8, mix(swamp::DANGER, swamp::MUD_DARK, 0.5));
    img.outline(swamp::OUTLINE);
    return img;
}

// A bright seed with a warm trail, flying to the right.
Image player_seed_bolt() {
    Image img(40, 16);
    fill_capsule(img, {4, 8}, {26, 8}, 1.5f, 4.0f, EMBER.with_alpha(0.7f));
    fill_ellipse(img, {29, 8}, 8, 5, SEED);
    fill_ellipse(img, {31, 7}, 3, 2, Color::white());
    img.outline(swamp::OUTLINE);
    return img;
}

// A dark spore ball ringed with danger, flying at the rider.
Image warden_spore_shell() {
    Image img(32, 32);
    soft_glow(img, {16, 16}, 15, swamp::DANGER, DANGER_HOT, 0.6f);
    fill_ellipse(img, {16, 16}, 10, 10, swamp::MUD_DARK);
    for (int i = 0; i < 4; ++i) {
        const float a = float(i) * 1.57f + 0.4f;
        img.fill_circle(16.0f + std::cos(a) * 6.0f, 16.0f + std::sin(a) * 6.0f, 2.0f, swamp::DANGER);
    }
    img.outline(swamp::OUTLINE);
    return img;
}

}  // namespace

void generate_gauntlet_art(AssetWriter& out) {
    const std::string folder = FOLDER;
    out.write_png(folder + "root_barrier.png", root_barrier());
    out.write_png(folder + "pit_gap.png", pit_gap());
    out.write_png(folder + "spore_trap.png", spore_trap());
    out.write_png(folder + "rootway_warden.png", rootway_warden());
    out.write_png(folder + "player_seed_bolt.png", player_seed_bolt());
    out.write_png(folder + "warden_spore_shell.png", warden_spore_shell());
}

}  // namespace kel::assetgen
