#include "mire_art.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/strf.h"
#include "swamp_palette.h"
#include "value_noise.h"

namespace kel::assetgen {

namespace {

using swamp::DANGER;
using swamp::DEEP_WATER;
using swamp::FOG;
using swamp::MOSS;
using swamp::MOSS_DARK;
using swamp::MOSS_LIGHT;
using swamp::MUD;
using swamp::MUD_DARK;
using swamp::MURK;
using swamp::OUTLINE;
using swamp::REED;

constexpr const char* FOLDER = "assets/stage05/mire_crossing_05/";
constexpr int BACKDROP_W = 1672;
constexpr int BACKDROP_H = 941;
constexpr int GROUND_Y = 704;
constexpr uint32_t SEED = 0x5705u;

// Base widths, wider than every cut of their kind; the cuts the loader may ask for.
constexpr int STONE_BASE_W = 160;
constexpr int LOG_BASE_W = 280;
constexpr int STONE_CUTS[] = {40, 50, 60, 70, 100, 122};
constexpr int LOG_CUTS[] = {40, 50, 60, 200, 240};
constexpr int ISLAND_H = 16;
constexpr int DECAL_W = 64, DECAL_H = 16;

uint32_t hash(uint32_t a, uint32_t b = 0, uint32_t c = 0) {
    uint32_t h = a * 0x9e3779b1u ^ (b + 0x7f4a7c15u) * 0x85ebca6bu ^ (c + 0x165667b1u) * 0xc2b2ae35u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return h;
}
double unit(uint32_t a, uint32_t b = 0, uint32_t c = 0) { return double(hash(a, b, c) >> 8) / double(1u << 24); }

// Ordered dithering keeps gradients to a few exact colours, so the backdrop stays a palette PNG.
bool dither(int x, int y, double t) {
    static const int BAYER[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return t * 16.0 > double(BAYER[y & 3][x & 3]) + 0.5;
}

Color ramp(const std::vector<Color>& stops, double t, int x, int y) {
    const double s = std::clamp(t, 0.0, 1.0) * double(stops.size() - 1);
    const size_t i = std::min(stops.size() - 2, size_t(s));
    return dither(x, y, s - double(i)) ? stops[i + 1] : stops[i];
}

// A dead tree standing in the mist: a tapering trunk with a few crooked branches.
void dead_tree(Image& img, uint32_t seed, int x, int base, int height, int width, Color c) {
    const float top = float(base - height);
    img.fill_polygon({{float(x - width / 2), float(base)},
                      {float(x - width / 4), top + float(height) * 0.3f},
                      {float(x), top},
                      {float(x + width / 4), top + float(height) * 0.35f},
                      {float(x + width / 2), float(base)}},
                     c);
    for (int b = 0; b < 3; ++b) {
        const float y = top + float(height) * float(0.2 + 0.45 * unit(seed, 10 + b));
        const float dir = (b % 2) ? 1.0f : -1.0f;
        const float len = float(height) * float(0.12 + 0.18 * unit(seed, 20 + b));
        img.fill_polygon({{float(x), y}, {float(x) + dir * len, y - len * 0.55f}, {float(x), y + 3.0f}}, c);
    }
}

// The backdrop repeats edge to edge (panels at x 0, 1672 and 3344): its noise wraps and nothing
// is drawn across its sides. Above the ground line the misty mire, below it open mud.
Image backdrop() {
    Image img(BACKDROP_W, BACKDROP_H);
    const ValueNoise noise(SEED);
    const std::vector<Color> sky = {Color::hex(0x0e1a14), MURK, mix(MURK, FOG, 0.28), mix(MURK, REED, 0.35)};
    for (int y = 0; y < GROUND_Y; ++y)
        for (int x = 0; x < BACKDROP_W; ++x) img.set(x, y, ramp(sky, double(y) / 680.0, x, y));
    const Color far = mix(MURK, FOG, 0.14), mid = MOSS_DARK, mist = mix(MURK, FOG, 0.58);
    for (int x = 60, i = 0; x < BACKDROP_W - 60; x += 80 + int(unit(SEED, 3, i) * 120), ++i)
        dead_tree(img, hash(SEED, 4, i), x, GROUND_Y - 6, 120 + int(unit(SEED, 5, i) * 160),
                  6 + int(unit(SEED, 6, i) * 6), far);
    for (int y = 580; y < GROUND_Y; ++y)
        for (int x = 0; x < BACKDROP_W; ++x) {
            const double band = 1.0 - std::fabs(double(y) - 660.0) / 80.0;
            const double n = noise.fractal(x, y * 3.0, 88.0, 3, BACKDROP_W / 88);
            if (dither(x, y, std::clamp(band * (n - 0.25) * 1.4, 0.0, 0.85))) img.set(x, y, mist);
        }
    for (int x = 220, i = 0; x < BACKDROP_W - 120; x += 300 + int(unit(SEED, 7, i) * 260), ++i) {
        const int h = 220 + int(unit(SEED, 8, i) * 140);
        dead_tree(img, hash(SEED, 9, i), x, GROUND_Y, h, 16 + int(unit(SEED, 11, i) * 8), mid);
        for (int m = 0; m < 5; ++m)  // hanging moss
            img.fill_rect(x - 34 + int(unit(SEED, 12, i * 7 + m) * 68), GROUND_Y - h + 50 + int(unit(SEED, 13, i * 7 + m) * 60),
                          1, 8 + int(unit(SEED, 14, i * 7 + m) * 22), MOSS);
    }
    // Reed tufts along the mud's edge, tips lit.
    for (int x = 0; x < BACKDROP_W; ++x) {
        const double n = noise.at(x, 0.0, 38.0, BACKDROP_W / 38);
        if (n < 0.6 || (hash(SEED, 15, x) & 3) != 0) continue;
        const int h = 6 + int(unit(SEED, 16, x) * 26 * n);
        img.fill_rect(x, GROUND_Y - h, 1, h, MOSS_DARK);
        img.set(x, GROUND_Y - h, REED);
    }
    // The mud: a wet sheen on its surface line, then dark churned mud with slick ripples and bubbles.
    const Color sheen = mix(MUD, FOG, 0.35), body = mix(MUD_DARK, DEEP_WATER, 0.3), deep = mix(MUD_DARK, DEEP_WATER, 0.6);
    for (int y = GROUND_Y; y < BACKDROP_H; ++y)
        for (int x = 0; x < BACKDROP_W; ++x) {
            Color c;
            if (y < GROUND_Y + 2) {
                c = sheen;
            } else {
                const double n = noise.fractal(x, y * 2.0, 44.0, 3, BACKDROP_W / 44);
                const double depth = double(y - GROUND_Y) / double(BACKDROP_H - GROUND_Y);
                c = dither(x, y, std::clamp((n - 0.4) * 2.5 + depth * 0.7, 0.0, 1.0)) ? deep : body;
                if (n > 0.62 && (y % 7) == 3) c = mix(MUD, FOG, 0.15);  // slick ripples
            }
            img.set(x, y, c);
        }
    for (int i = 0; i < BACKDROP_W / 40; ++i) {  // bubbles
        const int bx = 8 + int(unit(SEED, 17, i) * (BACKDROP_W - 16));
        const int by = GROUND_Y + 6 + int(unit(SEED, 18, i) * 60);
        img.fill_rect(bx - 1, by, 3, 1, sheen);
        img.set(bx, by - 1, sheen);
        img.fill_rect(bx - 1, by + 1, 3, 1, OUTLINE);
    }
    return img;
}

// A flat stone island lying in the mud, w wide: slabs with dark joints, a lit top edge, a mud lip.
Image stone_island(int w) {
    Image img(w, ISLAND_H);
    const Color top = mix(REED, FOG, 0.35), face = mix(MUD, FOG, 0.3), joint = OUTLINE;
    int x = 0, i = 0;
    while (x < w) {
        const int slab = std::min(w - x, 18 + int(unit(SEED, 30 + unsigned(w), i) * 20));
        const int lift = int(unit(SEED, 40 + unsigned(w), i) * 2);
        for (int k = 0; k < slab; ++k)
            for (int y = 2 + lift; y < ISLAND_H - 3; ++y)
                img.set(x + k, y, y < 4 + lift ? top : (k == 0 ? joint : face));
        x += slab;
        ++i;
    }
    img.fill_rect(0, ISLAND_H - 3, w, 3, mix(MUD_DARK, MUD, 0.5));  // the mud lapping at its foot
    img.fill_rect(0, 2, 1, ISLAND_H - 5, OUTLINE);
    img.fill_rect(w - 1, 2, 1, ISLAND_H - 5, OUTLINE);
    return img;
}

// A log island, w wide: a bark-brown trunk lying flat with rings at its ends and moss on top.
Image log_island(int w) {
    Image img(w, ISLAND_H);
    const Color bark = mix(MUD, REED, 0.3), bark_dark = MUD_DARK, lit = mix(REED, FOG, 0.2);
    for (int x = 0; x < w; ++x)
        for (int y = 2; y < ISLAND_H - 2; ++y) {
            Color c = (y == 2) ? lit : ((x * 7 + y * 3) % 11 == 0 ? bark_dark : bark);
            if (y == ISLAND_H - 3) c = bark_dark;
            img.set(x, y, c);
        }
    for (int x = 0; x < w; x += 9 + int(unit(SEED, 50 + unsigned(w), x) * 14))
        img.fill_rect(x, 1, 3 + int(unit(SEED, 60 + unsigned(w), x) * 4), 2, MOSS_LIGHT);
    for (int end : {0, w - 4}) {  // cut ends with rings
        img.fill_rect(end, 2, 4, ISLAND_H - 4, mix(REED, MUD, 0.3));
        img.fill_rect(end + 1, 5, 2, 3, bark_dark);
    }
    img.fill_rect(0, ISLAND_H - 2, w, 2, mix(MUD_DARK, MUD, 0.5));
    return img;
}

// The mud around the hero's feet, by sink band: ripples, then a churned ring, then a sucking
// whirl with the danger colour.
Image mud_decal(int band) {
    Image img(DECAL_W, DECAL_H);
    const Color ring = band == 0 ? mix(MUD, FOG, 0.25) : band == 1 ? mix(MUD, REED, 0.3) : MUD_DARK;
    const float rx = 18.0f + 6.0f * float(band), ry = 3.0f + 1.5f * float(band);
    for (int y = 0; y < DECAL_H; ++y)
        for (int x = 0; x < DECAL_W; ++x) {
            const float dx = (float(x) + 0.5f - 32.0f) / rx, dy = (float(y) + 0.5f - 8.0f) / ry;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d > 1.0f) continue;
            Color c = d > 0.8f ? ring : mix(MUD_DARK, DEEP_WATER, 0.2 * band);
            if (band >= 1 && d > 0.45f && d < 0.58f) c = ring;
            if (band == 2 && d < 0.3f && ((x + y) % 3) == 0) c = DANGER;
            img.set(x, y, c.with_alpha(d > 0.9f ? 0.6f : 0.92f));
        }
    return img;
}

}  // namespace

void generate_mire_art(AssetWriter& out) {
    const std::string f = FOLDER;
    out.write_png_indexed(f + "mire_backdrop_01.png", backdrop());
    out.write_png(f + "mire_root_stone_island_01.png", stone_island(STONE_BASE_W));
    out.write_png(f + "mire_log_island_02.png", log_island(LOG_BASE_W));
    for (int w : STONE_CUTS) out.write_png(f + strf("mire_root_stone_island_01_w%03d.png", w), stone_island(w));
    for (int w : LOG_CUTS) out.write_png(f + strf("mire_log_island_02_w%03d.png", w), log_island(w));
    out.write_png(f + "mud_shallow_surface.png", mud_decal(0));
    out.write_png(f + "mud_impaired_surface.png", mud_decal(1));
    out.write_png(f + "mud_lethal_surface.png", mud_decal(2));
}

}  // namespace kel::assetgen
