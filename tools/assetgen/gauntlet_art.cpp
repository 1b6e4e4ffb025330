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

// Each hazard is told apart by its outline and by the colour of its own tell caption, bright against
// the dark track: a barrier is a pale arch with warm thorns standing up (jump it), a pit a long black
// hole ringed in ice blue (jump it late), a spore pod a round pale-green pod hanging low over its own
// lane (leave the lane).
constexpr Color BARRIER_GLOW = Color::hex(0xffdb38);  // the "JUMP" caption's colour
constexpr Color PIT_RIM = Color::hex(0x9ef0ff);       // the "JUMP LATE" caption's colour
constexpr Color POD_GLOW = Color::hex(0xa8ffb3);      // the "SWIPE" caption's colour
constexpr Color PALE_BARK = Color::hex(0xd8c48a);

// A root arching out of the track with three warm thorns on its crest: a hurdle, pale on the dark.
Image root_barrier() {
    Image img(72, 52);
    // Warm light behind the crest so the arch reads before its detail does.
    soft_glow(img, {36, 22}, 26, BARRIER_GLOW.with_alpha(0.5f), BARRIER_GLOW, 0.35f);
    fill_capsule(img, {7, 48}, {20, 24}, 6, 8, BARK);
    fill_capsule(img, {20, 24}, {52, 24}, 8, 8, PALE_BARK);
    fill_capsule(img, {52, 24}, {65, 48}, 8, 6, BARK);
    fill_capsule(img, {20, 20}, {52, 20}, 4, 4, Color::hex(0xf2e6b8));
    for (float x : {22.0f, 36.0f, 50.0f}) {
        const float h = x == 36.0f ? 18.0f : 12.0f;
        img.fill_polygon({{x - 5, 20}, {x, 20 - h}, {x + 5, 20}}, BARRIER_GLOW);
        img.fill_polygon({{x - 2, 18}, {x, 22 - h}, {x + 1, 18}}, Color::hex(0xfff6c8));
    }
    fill_ellipse(img, {36, 49}, 32, 3, swamp::DEEP_WATER.with_alpha(0.8f));
    img.outline(swamp::OUTLINE);
    return img;
}

// A hole torn in the track: black water ringed by an ice-blue lip and pale splinters.
Image pit_gap() {
    Image img(168, 30);
    img.fill_polygon({{4, 8}, {38, 2}, {130, 2}, {164, 8}, {164, 22}, {130, 28}, {38, 28}, {4, 22}}, PIT_RIM);
    img.fill_polygon({{10, 10}, {40, 6}, {128, 6}, {158, 10}, {158, 20}, {128, 24}, {40, 24}, {10, 20}},
                     swamp::OUTLINE);
    for (int i = 0; i < 5; ++i) img.fill_rect(34 + i * 22, 14 + (i % 2) * 3, 12, 1, swamp::MURK);
    for (int i = 0; i < 7; ++i) {
        const float x = 14.0f + float(i) * 22.0f;
        img.fill_polygon({{x, 6}, {x + 5, 11}, {x + 10, 6}}, Color::hex(0xe8fbff));
        img.fill_polygon({{x + 2, 24}, {x + 7, 19}, {x + 12, 24}}, Color::hex(0xe8fbff));
    }
    img.outline(swamp::OUTLINE);
    return img;
}

// A spore pod on a short stalk, its round body low in the picture so it hangs inside its own lane,
// clear of the prizes of the lane above: pale green with a glow, danger spots round its seam.
Image spore_trap() {
    Image img(64, 64);
    fill_capsule(img, {32, 20}, {32, 30}, 2.0f, 2.5f, BARK);
    soft_glow(img, {32, 44}, 22, POD_GLOW.with_alpha(0.6f), POD_GLOW, 0.45f);
    fill_ellipse(img, {32, 44}, 15, 14, Color::hex(0x6fd27e));
    fill_ellipse(img, {28, 40}, 8, 6, POD_GLOW);
    for (int i = 0; i < 5; ++i) {
        const float a = 0.3f + float(i) * 0.63f;
        img.fill_circle(32.0f + std::cos(a) * 11.0f, 45.0f + std::sin(a) * 9.0f, 2.5f, swamp::DANGER);
    }
    img.fill_circle(25, 37, 2, Color::white());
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
