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
constexpr int STONE_BASE_W = 562;
constexpr int LOG_BASE_W = 518;
constexpr int STONE_CUTS[] = {40, 50, 60, 70, 100, 122};
constexpr int LOG_CUTS[] = {40, 50, 60, 200, 240};
constexpr int ISLAND_H = 16;
// Base widths of the two footings: the stone causeway at the start and the plank walk at the far
// bank, each as wide as the safe span it covers, so safe ground never shows as mud.
static_assert(STONE_BASE_W > 122 && LOG_BASE_W > 240, "a base is wider than every cut of its kind");
constexpr int DECAL_W = 64;

// The mire's own mud: olive-black, unlike the brown of the hero's legs and of the footing, with a
// pale green sheen on its surface and on its slow ripples.
const Color MIRE_MUD = mix(mix(MUD_DARK, MOSS_DARK, 0.45), DEEP_WATER, 0.2);
const Color MIRE_DEEP = mix(MIRE_MUD, DEEP_WATER, 0.5);
const Color MIRE_RIPPLE = mix(MIRE_MUD, MOSS_LIGHT, 0.55);
const Color MIRE_SHEEN = mix(MOSS_LIGHT, FOG, 0.5);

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
    // The mud: a glossy sheen on its surface line, then olive-black mud that grows deeper, drawn
    // through with long slow ripples that catch the light, and bubbles rising in it.
    for (int y = GROUND_Y; y < BACKDROP_H; ++y)
        for (int x = 0; x < BACKDROP_W; ++x) {
            Color c;
            if (y < GROUND_Y + 2) {
                c = MIRE_SHEEN;
            } else if (y == GROUND_Y + 2) {
                c = OUTLINE;
            } else {
                const double n = noise.fractal(x, y * 2.0, 44.0, 3, BACKDROP_W / 44);
                const double depth = double(y - GROUND_Y) / double(BACKDROP_H - GROUND_Y);
                c = dither(x, y, std::clamp((n - 0.45) * 2.0 + depth * 0.9, 0.0, 1.0)) ? MIRE_DEEP : MIRE_MUD;
                // Ripples: long wavy streaks that drift along the mud, brighter near the surface.
                const double wave = std::sin(double(x) / 29.0 + double(y) * 0.37) * 2.5;
                const int row = int(std::lround(double(y) + wave)) - GROUND_Y;
                if (row % 11 == 4 && n > 0.42 && depth < 0.75) c = dither(x, y, 1.1 - depth * 1.2) ? MIRE_RIPPLE : c;
            }
            img.set(x, y, c);
        }
    for (int i = 0; i < BACKDROP_W / 18; ++i) {  // bubbles: a pale ring, a lit point, a dark underside
        const int bx = 8 + int(unit(SEED, 17, i) * (BACKDROP_W - 16));
        const int by = GROUND_Y + 8 + int(unit(SEED, 18, i) * 110);
        const int r = 2 + int(unit(SEED, 19, i) * 2.5);
        img.fill_rect(bx - r, by - r, 2 * r + 1, 1, MIRE_SHEEN);
        img.fill_rect(bx - r - 1, by - r + 1, 1, 2 * r - 1, MIRE_RIPPLE);
        img.fill_rect(bx + r + 1, by - r + 1, 1, 2 * r - 1, MIRE_RIPPLE);
        img.fill_rect(bx - r, by + r, 2 * r + 1, 1, OUTLINE);
        img.set(bx - r + 1, by - r + 1, FOG);
    }
    return img;
}

// A flat stone causeway lying in the mud, w wide: pale slabs with dark joints, a bright top edge and
// moss in the cracks, clearly lighter than the mud around it.
Image stone_island(int w) {
    Image img(w, ISLAND_H);
    const Color top = mix(FOG, Color::white(), 0.25), face = mix(FOG, REED, 0.35), low = mix(FOG, MUD, 0.45);
    int x = 0, i = 0;
    while (x < w) {
        const int slab = std::min(w - x, 18 + int(unit(SEED, 30 + unsigned(w), i) * 20));
        const int lift = int(unit(SEED, 40 + unsigned(w), i) * 2);
        for (int k = 0; k < slab; ++k)
            for (int y = 2 + lift; y < ISLAND_H - 2; ++y) {
                Color c = y < 4 + lift ? top : (y > ISLAND_H - 6 ? low : face);
                if (k == 0) c = OUTLINE;
                img.set(x + k, y, c);
            }
        if (slab > 6) img.fill_rect(x + 1, 3 + lift, 2 + int(unit(SEED, 45 + unsigned(w), i) * 3), 1, MOSS_LIGHT);
        x += slab;
        ++i;
    }
    img.fill_rect(0, ISLAND_H - 2, w, 2, MIRE_MUD);  // the mud lapping at its foot
    img.fill_rect(0, 2, 1, ISLAND_H - 4, OUTLINE);
    img.fill_rect(w - 1, 2, 1, ISLAND_H - 4, OUTLINE);
    return img;
}

// A walk of pale planks laid side by side, w wide: a lit top edge, dark gaps between planks, moss
// on a few, cut ends with rings.
Image log_island(int w) {
    Image img(w, ISLAND_H);
    const Color plank = mix(REED, FOG, 0.3), plank_low = mix(REED, MUD, 0.35), lit = mix(FOG, Color::white(), 0.3);
    for (int x = 0; x < w; ++x)
        for (int y = 2; y < ISLAND_H - 2; ++y) img.set(x, y, y == 2 ? lit : (y > ISLAND_H - 6 ? plank_low : plank));
    for (int x = 0; x < w; x += 14 + int(unit(SEED, 50 + unsigned(w), x) * 10)) {
        img.fill_rect(x, 3, 1, ISLAND_H - 5, OUTLINE);  // the gap between two planks
        if (unit(SEED, 55 + unsigned(w), x) > 0.6) img.fill_rect(x + 2, 1, 3 + int(unit(SEED, 60 + unsigned(w), x) * 4), 2, MOSS_LIGHT);
    }
    for (int end : {0, w - 4}) {  // cut ends with rings
        img.fill_rect(end, 2, 4, ISLAND_H - 4, mix(REED, FOG, 0.5));
        img.fill_rect(end + 1, 6, 2, 3, plank_low);
    }
    img.fill_rect(0, ISLAND_H - 2, w, 2, MIRE_MUD);
    img.fill_rect(0, 2, 1, ISLAND_H - 4, OUTLINE);
    img.fill_rect(w - 1, 2, 1, ISLAND_H - 4, OUTLINE);
    return img;
}

// The mud around the hero's legs, by sink band. The decal is drawn over the hero, centred on the
// ground line plus the band's offset (3, 13, 16 px): above the line only a ring of ripples shows,
// below it the picture is the mire's mud itself, so the sunk feet are under the mud. It reaches
// down past the deepest feet of its band (14, 34, 34 px): a churned ring, then a sucking whirl
// with the danger colour.
Image mud_decal(int band) {
    const int offset = band == 0 ? 3 : band == 1 ? 13 : 16;
    const int reach = band == 0 ? 14 : 36;                 // feet sink this far at most in the band
    const int h = 2 * std::max(reach + 2 - offset, offset + 4);  // room for the ring and the deepest feet
    const int surface = h / 2 - offset;                    // the ground line's row in the decal
    Image img(DECAL_W, h);
    const float rx = 20.0f + 5.0f * float(band);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < DECAL_W; ++x) {
            const float dx = (float(x) + 0.5f - 32.0f) / rx;
            const int below = y - surface;
            if (below < -3 || std::fabs(dx) > 1.0f) continue;
            // Ripple ring around the legs on the surface.
            const float ring = std::sqrt(dx * dx + (float(below) / 3.0f) * (float(below) / 3.0f));
            if (below < 0) {
                if (ring > 0.7f && ring < 1.0f) img.set(x, y, MIRE_SHEEN);
                continue;
            }
            // Below the line: mud, its edges fading into the mud of the backdrop.
            const float edge = 1.0f - std::fabs(dx);
            const float alpha = std::min(1.0f, edge * 3.0f) * std::min(1.0f, float(reach + 2 - below) / 3.0f);
            if (alpha <= 0.0f) continue;
            Color c = below < 2 ? MIRE_SHEEN : (((x + y) & 3) == 0 ? MIRE_DEEP : MIRE_MUD);
            // Churned rings spreading from the legs just under the surface.
            if (band >= 1 && (below == 4 || below == 8) && std::fabs(dx) > 0.3f) c = MIRE_RIPPLE;
            if (band == 2 && below > 3 && below < 10 && std::fabs(dx) < 0.35f && ((x + y) % 3) == 0) c = DANGER;
            img.set(x, y, c.with_alpha(std::min(1.0f, alpha)));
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
