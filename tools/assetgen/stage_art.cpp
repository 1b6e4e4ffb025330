/*
 * Paints the backgrounds and sprites of two stages from their typed definitions, and writes them
 * as PNG files along with the JSON manifests that list their paths, digests, pivots and world
 * positions. generate_stage_art loads the catalog, then runs stage 01, stage 02 and the typed
 * manifest in that order: stage 02 refers to a picture stage 01 has written, and the manifest
 * lists what stage 01 collected in StageArtWriter. Positions and shapes that look random come from
 * hashes of fixed seeds, so the same definitions give the same pixels.
 */
#include "stage_art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/content_types.h"
#include "content/directional_pit_definition.h"
#include "content/pit_hazard_definition.h"
#include "content/spore_vent_definition.h"
#include "content/stage02_hazard_set.h"
#include "content/stage_catalog.h"
#include "content/stage_definition.h"
#include "content/traversal_obstacle_definition.h"
#include "engine/core/strf.h"
#include "engine/io/json_value.h"
#include "engine/resource/resource_loader.h"
#include "swamp_palette.h"
#include "value_noise.h"

namespace kel::assetgen {

namespace {

using swamp::DANGER;
using swamp::DEEP_WATER;
using swamp::FOG;
using swamp::GLOW;
using swamp::MOSS;
using swamp::MOSS_DARK;
using swamp::MOSS_LIGHT;
using swamp::MUD;
using swamp::MUD_DARK;
using swamp::MURK;
using swamp::OUTLINE;
using swamp::REED;

// The catalog is read; the other paths in this block are written. The catalog path is also the one
// noted as failed when loading goes wrong.
constexpr const char* CATALOG_PATH = "production/content/catalogs/kelvaro_stage_catalog.res.json";
constexpr const char* TYPED_MANIFEST_PATH = "content/manifests/swamp_walk_01_assets.res.json";
constexpr const char* REVIEW_STATUS = "runtime_candidate_art_director_review_pending";

// Several of these paths are also written inside other manifests as references, so the shared
// constant keeps a file's name and the references to it equal.
constexpr const char* S01_ENV = "assets/stages/phase08_expansion/phase08_environment_manifest.json";
constexpr const char* S01_PACKAGE = "assets/stages/phase08_expansion/phase08_art_package_manifest.json";
constexpr const char* S01_PRESENTATION = "assets/stages/stage01_presentation/stage01_presentation_manifest.json";
constexpr const char* S01_OBSTACLES = "assets/stages/phase08_obstacles/phase08_obstacle_manifest.json";
constexpr const char* S01_PLACEMENTS = "assets/stages/phase08_expansion/phase08_art_placement_contract.json";
constexpr const char* S01_HAZARDS = "assets/stages/phase09_hazards/phase09_hazard_art_manifest.json";
constexpr const char* S01_HAZARD_PLACEMENTS = "assets/stages/phase09_hazards/phase09_art_placement_contract.json";
constexpr const char* S02_ENV = "assets/stages/stage02_environment/stage02_environment_manifest.json";
constexpr const char* S02_PLACEMENTS = "assets/stages/stage02_environment/stage02_art_placement_contract.json";
constexpr const char* S02_HAZARDS = "assets/stages/stage02_hazards/stage02_hazard_art_manifest.json";

// The chunks are placed at world y 0 with scale 1, so a panorama row is also a world y. The ground
// line on row 704 therefore meets sprites placed at GROUND_Y, and 237 rows of soil remain below
// it.
constexpr int PANORAMA_HEIGHT = 941;
constexpr int GROUND_Y = 704;

// ---------------------------------------------------------------------------------------------
// Deterministic helpers

uint32_t hash32(uint32_t a, uint32_t b = 0, uint32_t c = 0) {
    // The offsets on b and c keep their default zeros from dropping out of the mix, and the shifts
    // bring high bits down into the low ones. Unsigned overflow wraps by definition, so the result
    // does not vary by platform. Any change here moves every tree, reed and root in the pictures.
    uint32_t h = a * 0x9e3779b1u ^ (b + 0x7f4a7c15u) * 0x85ebca6bu ^ (c + 0x165667b1u) * 0xc2b2ae35u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}
// Takes the top 24 bits and divides by 2^24, so the result runs from 0 up to but not including 1.
// int(unit(...) * 3) is therefore 0, 1 or 2 and cannot reach 3.
double unit(uint32_t a, uint32_t b = 0, uint32_t c = 0) { return double(hash32(a, b, c) >> 8) / double(1u << 24); }

// Holds each value from 0 to 15 once, which makes the share exact to a sixteenth. With t 0.5 the
// test is 8 > value + 0.5, true for the 8 values 0 to 7; t 0 selects no pixel and t 1 selects all
// 16.
constexpr int BAYER4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
// Ordered dithering: true on the share t of the pixels of a 4 x 4 cell.
bool dither(int x, int y, double t) { return t * 16.0 > double(BAYER4[y & 3][x & 3]) + 0.5; }

// A colour ramp painted with ordered dithering between neighbouring stops, so a gradient keeps a few
// exact colours (and the picture stays a small palette PNG).
Color ramp(const std::vector<Color>& stops, double t, int x, int y) {
    // Needs at least two stops. With four stops, t 0.5 becomes 1.5, so half the pixels take stop 1
    // and half stop 2.
    t = std::clamp(t, 0.0, 1.0) * double(stops.size() - 1);
    // The cap keeps i + 1 inside the list at t 1: with four stops i stays 2, the remainder is 1,
    // and dither picks the last stop everywhere.
    const int i = std::min(int(t), int(stops.size()) - 2);
    return dither(x, y, t - i) ? stops[size_t(i) + 1] : stops[size_t(i)];
}

// Opaque painting: a solid colour replaces pixels exactly (no blending, no new colours).
void solid_rect(Image& img, int x, int y, int w, int h, Color c) { img.fill_rect(x, y, w, h, c.with_alpha(1.0f)); }

void line(Image& img, Vector2 a, Vector2 b, Color c) {
    // One step more than the longer axis keeps neighbouring samples less than a pixel apart, so
    // the line has no holes. It also makes steps at least 1, so a line of zero length divides by
    // no zero and paints its single pixel.
    const int steps = int(std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y))) + 1;
    for (int i = 0; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        // floor rounds the same way on both sides of zero, where a plain cast would squeeze two
        // pixel columns into column 0.
        img.set(int(std::floor(a.x + (b.x - a.x) * t)), int(std::floor(a.y + (b.y - a.y) * t)), c);
    }
}

// Mirrors left to right and leaves the pivot to the caller, who can keep it only when it lies on
// the centre line.
Image flipped(const Image& src) {
    Image out(src.width(), src.height());
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) out.set(src.width() - 1 - x, y, src.get(x, y));
    return out;
}

// Copies the full height of columns x0 to x0 + w - 1; the caller keeps that range inside the
// source.
Image crop(const Image& src, int x0, int w) {
    Image out(w, src.height());
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < w; ++x) out.set(x, y, src.get(x0 + x, y));
    return out;
}

// ---------------------------------------------------------------------------------------------
// Panoramas

struct PanoramaTheme {
    // The theme functions fill this struct by position, so a field added or moved here must change
    // in both lists. The seed feeds the noise as well as the hashed choices, so a new value
    // rearranges the whole panorama.
    uint32_t seed;
    std::vector<Color> sky;  // top to the haze at the horizon
    Color far_tree, mid_tree, mist;
    Color reed_dark, reed_light;
    Color ground_lit, ground_top, ground_body, ground_dark;
    Color water, water_glint;
    bool causeway;  // stone slabs on the walkway (stage 02)
};

// The sky needs two stops or more for ramp; the four here make three blends from the top of the
// picture down to the haze.
PanoramaTheme stage01_theme() {
    return {0x5701u,
            {Color::hex(0x0d1915), MURK, mix(MURK, FOG, 0.3), mix(MURK, FOG, 0.5)},
            mix(MURK, FOG, 0.28),
            MOSS_DARK,
            mix(MURK, FOG, 0.62),
            MOSS_DARK,
            REED,
            MOSS_LIGHT,
            MOSS,
            MUD,
            MUD_DARK,
            DEEP_WATER,
            mix(DEEP_WATER, FOG, 0.35),
            false};
}

// The last value turns the causeway on, so paint_panorama lays stone slabs over the top of the
// soil; the other values keep the order of the struct.
PanoramaTheme stage02_theme() {
    return {0x5702u,
            {Color::hex(0x081310), DEEP_WATER, mix(DEEP_WATER, FOG, 0.22), mix(MURK, FOG, 0.42)},
            mix(DEEP_WATER, FOG, 0.22),
            Color::hex(0x1c3324),
            mix(DEEP_WATER, FOG, 0.55),
            MOSS_DARK,
            mix(REED, FOG, 0.3),
            mix(MOSS_LIGHT, FOG, 0.25),
            Color::hex(0x55604a),
            MUD_DARK,
            Color::hex(0x2a2118),
            Color::hex(0x07110e),
            mix(DEEP_WATER, FOG, 0.4),
            true};
}

// A bare dead tree: a tapering trunk from (x, base) up `height` px with a few crooked branches.
void dead_tree(Image& img, uint32_t seed, int x, int base, int height, int width, Color c) {
    const float top = float(base - height);
    img.fill_polygon({{float(x - width / 2), float(base)},
                      {float(x - width / 4), top + height * 0.3f},
                      {float(x), top},
                      {float(x + width / 4), top + height * 0.35f},
                      {float(x + width / 2), float(base)}},
                     c);
    // Gives 2 to 4 branches. With b at most 3, the hash indices 10 + b and 20 + b stay apart, so
    // the height of one branch is not tied to the length of another.
    const int branches = 2 + int(unit(seed, 1) * 3);
    for (int b = 0; b < branches; ++b) {
        // Branches leave the trunk between 15 and 65 percent of the way down from the top: for a
        // height of 200 that is 30 to 130 px below it.
        const float y = top + float(height) * float(0.15 + 0.5 * unit(seed, 10 + b));
        const float dir = (b % 2) ? 1.0f : -1.0f;
        const float len = float(height) * float(0.15 + 0.2 * unit(seed, 20 + b));
        const Vector2 a{float(x), y}, tip{float(x) + dir * len, y - len * 0.6f};
        // Stacks lines for thickness. The start moves down a full pixel per line and the tip only
        // half a pixel, so the branch narrows towards its end.
        for (int k = 0; k < std::max(1, width / 5); ++k) line(img, {a.x, a.y + k}, {tip.x, tip.y + k * 0.5f}, c);
        line(img, tip, {tip.x + dir * len * 0.3f, tip.y - len * 0.35f}, c);
    }
}

// A half-open range of panorama columns: x0 belongs to the gap and x1 is the first column of floor
// after it, so the width is x1 - x0.
struct Gap {
    int x0, x1;
};

bool in_gap(const std::vector<Gap>& gaps, int x) {
    return std::any_of(gaps.begin(), gaps.end(), [x](const Gap& g) { return x >= g.x0 && x < g.x1; });
}

// Paints from back to front with pixels that replace what lies below, so the order of the blocks
// is the depth order. The second argument of each hash names one choice, such as spacing or
// height; a new choice needs a number not yet used here, or it will move in step with an old one.
Image paint_panorama(int width, const PanoramaTheme& th, const std::vector<Gap>& gaps) {
    Image img(width, PANORAMA_HEIGHT);
    const ValueNoise noise(th.seed);

    // Sky: a dithered ramp to the haze just above the horizon.
    for (int y = 0; y < GROUND_Y; ++y)
        for (int x = 0; x < width; ++x) img.set(x, y, ramp(th.sky, double(y) / 660.0, x, y));

    // Far dead trees, low in contrast against the haze.
    for (int x = 40, i = 0; x < width; x += 70 + int(unit(th.seed, 3, i) * 110), ++i)
        dead_tree(img, hash32(th.seed, 4, i), x, GROUND_Y - 8, 130 + int(unit(th.seed, 5, i) * 170),
                  6 + int(unit(th.seed, 6, i) * 8), th.far_tree);

    // A mist band drifting over the far layer.
    for (int y = 560; y < GROUND_Y; ++y)
        for (int x = 0; x < width; ++x) {
            // The band is 1 on row 650 and falls to 0 at row 560; below its middle it is cut off
            // by the ground while still about 0.4.
            const double band = 1.0 - std::fabs(double(y) - 650.0) / 90.0;
            // Sampling y three times as fast flattens the noise, so patches about 96 px wide are
            // about 32 px tall and read as drifting streaks.
            const double n = noise.fractal(x, y * 3.0, 96.0, 3);
            // Noise below 0.25 gives no mist. On row 650, noise 0.65 gives 0.4 * 1.3 = 0.52, which
            // is 8 pixels of 16; the limit of 0.85 stops at 14 of 16, so the trees behind still
            // show through.
            if (dither(x, y, std::clamp(band * (n - 0.25) * 1.3, 0.0, 0.85))) img.set(x, y, th.mist);
        }

    // Nearer trees, darker, with hanging moss.
    for (int x = 160, i = 0; x < width; x += 260 + int(unit(th.seed, 7, i) * 300), ++i) {
        const int h = 230 + int(unit(th.seed, 8, i) * 150);
        dead_tree(img, hash32(th.seed, 9, i), x, GROUND_Y, h, 16 + int(unit(th.seed, 11, i) * 10), th.mid_tree);
        for (int m = 0; m < 4; ++m) {
            // Four strands per tree: i * 7 + m gives each one its own index because m stays below
            // 7. They hang within 30 px of the trunk and start 40 to 99 px below the treetop.
            const int mx = x - 30 + int(unit(th.seed, 12, i * 7 + m) * 60);
            const int my = GROUND_Y - h + 40 + int(unit(th.seed, 13, i * 7 + m) * 60);
            solid_rect(img, mx, my, 1, 8 + int(unit(th.seed, 14, i * 7 + m) * 20), th.reed_dark);
        }
    }

    // Reeds along the ground line, their tips lit.
    for (int x = 0; x < width; ++x) {
        // Reeds stand above the ground line, where the later gap painting does not reach, so a
        // reed drawn over a gap would stay hanging in the air.
        if (in_gap(gaps, x)) continue;
        const double n = noise.at(x, 0.0, 40.0);
        // The noise picks broad patches and the hash keeps about one column in four inside them,
        // so reeds stand in groups instead of an even fringe.
        if (n < 0.55 || (hash32(th.seed, 15, x) & 3) != 0) continue;
        // Reeds grow taller towards the middle of a patch: noise 0.6 allows 8 to 28 px, and noise
        // near 1 up to 41 px.
        const int h = 8 + int(unit(th.seed, 16, x) * 34 * n);
        solid_rect(img, x, GROUND_Y - h, 1, h, th.reed_dark);
        img.set(x, GROUND_Y - h, th.reed_light);
    }

    // The walkway: its lit top edge on the ground line, then soil with darker patches.
    for (int x = 0; x < width; ++x) {
        if (in_gap(gaps, x)) continue;
        for (int y = GROUND_Y; y < PANORAMA_HEIGHT; ++y) {
            Color c;
            // Rows 704 and 705 are the lit edge, 706 to 711 the top layer, and the dithered soil
            // starts on row 712.
            if (y < GROUND_Y + 2)
                c = th.ground_lit;
            else if (y < GROUND_Y + 8)
                c = th.ground_top;
            else {
                const double n = noise.fractal(x, y, 24.0, 3);
                const double depth = double(y - GROUND_Y) / double(PANORAMA_HEIGHT - GROUND_Y);
                // Dark soil grows with both noise and depth. Halfway down, noise 0.45 adds nothing
                // and depth adds 0.3, so 5 pixels of 16 are dark.
                c = dither(x, y, std::clamp((n - 0.45) * 3.0 + depth * 0.6, 0.0, 1.0)) ? th.ground_dark
                                                                                      : th.ground_body;
            }
            img.set(x, y, c);
        }
    }
    if (th.causeway) {
        // Stone slabs with dark joints on the causeway's top.
        int x = 0, i = 0;
        while (x < width) {
            // Slabs are 36 to 75 px wide. Their layout runs on across gaps and only the pixels
            // there are skipped, so a gap cuts through a slab instead of shifting the ones after
            // it.
            const int w = 36 + int(unit(th.seed, 17, i) * 40);
            for (int y = GROUND_Y + 2; y < GROUND_Y + 14; ++y)
                for (int k = 0; k < w && x + k < width; ++k)
                    if (!in_gap(gaps, x + k))
                        img.set(x + k, y, (k == 0 || y == GROUND_Y + 13) ? OUTLINE : th.ground_top);
            // The joint is the left column of each slab and the bottom row 717. The slabs start on
            // row 706, which leaves the two lit rows above them visible.
            x += w;
            ++i;
        }
    }
    // Roots threading the soil.
    for (int i = 0; i < width / 60; ++i) {
        const float rx = float(unit(th.seed, 18, i) * width), ry = float(GROUND_Y + 16 + unit(th.seed, 19, i) * 60);
        // Checking the start of the root is enough: one that begins on solid ground and runs right
        // into a gap is painted over by the shaft below.
        if (in_gap(gaps, int(rx))) continue;
        line(img, {rx, ry}, {rx + 30.0f, ry + 18.0f}, th.ground_dark);
        line(img, {rx + 30.0f, ry + 18.0f}, {rx + 44.0f, ry + 40.0f}, th.ground_dark);
    }

    // Each gap: a dark shaft with black water and crumbling walls.
    for (const Gap& g : gaps) {
        // Comes last because it replaces the full depth of the shaft, including any part of a
        // tree, slab or root that reached into it.
        for (int x = g.x0; x < g.x1; ++x)
            for (int y = GROUND_Y; y < PANORAMA_HEIGHT; ++y) {
                // The upper 30 rows are dark air, and the water starts on row 734.
                Color c = y < GROUND_Y + 30 ? OUTLINE : th.water;
                // Lights 3 columns of every 5 on the first water row alone, which gives the
                // surface a broken line.
                if (y == GROUND_Y + 30 && ((x + g.x0) % 5) < 3) c = th.water_glint;
                img.set(x, y, c);
            }
        for (int y = GROUND_Y; y < PANORAMA_HEIGHT; ++y) {
            // The index changes every four rows, so the wall crumbles in small steps and not in
            // single-row noise. It is 2 to 4 px thick and lies inside the gap, leaving the
            // walkway's own columns alone.
            const int wobble = int(unit(th.seed, 20, y / 4) * 3);
            solid_rect(img, g.x0, y, 2 + wobble, 1, th.ground_dark);
            solid_rect(img, g.x1 - 2 - wobble, y, 2 + wobble, 1, th.ground_dark);
        }
    }
    return img;
}

// ---------------------------------------------------------------------------------------------
// Sprites (pivot: the pixel that stands on the world root, usually bottom centre)

struct Sprite {
    Image image;
    // Counted in image pixels from the top left. A y equal to the image height means the edge
    // under the last row, so the bottom of the picture rests on the ground line.
    Vector2i pivot;
};

Sprite root_hump(uint32_t seed, Vector2i collision) {
    // The picture exceeds the collision box by 6 px on either side and 6 px at the top: a 52 x 42
    // box gives 64 x 48. The polygon starts a little inside the sides and top, which leaves room
    // for the outline.
    const int w = collision.x + 12, h = collision.y + 6;
    Image img(w, h);
    img.fill_polygon({{1, float(h)},
                      {4, float(h) * 0.45f},
                      {float(w) * 0.3f, 2},
                      {float(w) * 0.7f, 3},
                      {float(w) - 4, float(h) * 0.5f},
                      {float(w) - 1, float(h)}},
                     MUD);
    for (int i = 0; i < 6; ++i) {
        const float x = 6.0f + float(unit(seed, i) * (w - 12));
        line(img, {x, 8.0f}, {x + 4.0f, float(h) - 2}, MUD_DARK);
    }
    img.fill_rect(w / 4, 3, w / 2, 3, MOSS);
    img.fill_rect(w / 4 + 4, 2, w / 3, 1, MOSS_LIGHT);
    // The outline follows the finished shape, so it has to come after the last fill; the other
    // sprites keep the same order.
    img.outline(OUTLINE);
    return {img, {w / 2, h}};
}

Sprite fallen_log(uint32_t seed, Vector2i collision) {
    // Uses the same margins as root_hump, so both kinds of obstacle sit on their collision boxes
    // alike.
    const int w = collision.x + 12, h = collision.y + 6;
    Image img(w, h);
    img.fill_rect(2, 6, w - 4, h - 6, MUD);
    for (int y = 10; y < h - 2; y += 6) line(img, {4, float(y)}, {float(w) - 5, float(y + 1)}, MUD_DARK);
    // The light disc with a smaller dark one inside makes the sawn end of the log, near the right
    // side.
    img.fill_circle(float(w) - 8, float(h) * 0.55f, float(h) * 0.3f, REED);
    img.fill_circle(float(w) - 8, float(h) * 0.55f, float(h) * 0.18f, MUD);
    img.fill_rect(4, 5, w - 12, 2, MOSS);
    for (int i = 0; i < 5; ++i) img.set(6 + int(unit(seed, i) * (w - 16)), 4, MOSS_LIGHT);
    img.outline(OUTLINE);
    return {img, {w / 2, h}};
}

Sprite retired_obstacle(uint32_t seed) {
    Sprite s = root_hump(seed, {52, 42});
    // A 52 x 42 box makes a 64 x 48 picture, and this pivot is its bottom centre. generate_stage01
    // writes both sizes as plain numbers, so a change here must be made there too.
    return {s.image, {32, 48}};
}

// Crumbling lips either side of a gap, 24 px wide, the ground line on row 12.
Sprite pit_rim(uint32_t seed, int gap) {
    constexpr int LIP = 24, TOP = 12, H = 44;
    // A lip on either side of the gap: a gap of 100 gives a width of 148, with the walls at x 24
    // and 124.
    const int w = gap + 2 * LIP;
    Image img(w, H);
    for (int side = 0; side < 2; ++side) {
        const int x0 = side == 0 ? 0 : LIP + gap;
        // The left lip ends at its wall and the right lip begins at its wall, so on the right edge
        // equals x0. The signs below flip with the side to keep overhang and roots pointing into
        // the gap.
        const int edge = side == 0 ? LIP : LIP + gap;  // the x of the gap wall
        // A broken chunk of soil hanging over the wall, and roots dangling into the shaft.
        img.fill_polygon({{float(x0), float(TOP)},
                          {float(x0 + LIP), float(TOP)},
                          {float(edge + (side == 0 ? 3 : -3)), float(TOP + 5)},
                          {float(edge), float(TOP + 14)},
                          {float(x0 + (side == 0 ? LIP - 8 : 8)), float(TOP + 10)}},
                         MUD_DARK);
        solid_rect(img, x0, TOP, LIP, 2, MOSS_LIGHT);
        for (int r = 0; r < 3; ++r) {
            // Roots start 2, 5 and 8 px back from the wall inside the soil, and each hangs 7 px
            // lower than the one before; the lowest ends on row 40 of 44.
            const float rx = float(edge + (side == 0 ? -2 - r * 3 : 2 + r * 3));
            line(img, {rx, float(TOP + 6)}, {rx + (side == 0 ? 3.0f : -3.0f), float(TOP + 14 + r * 7)}, MUD);
        }
        for (int k = 0; k < 4; ++k) {
            // Keeps the blades 3 to 20 px into the 24 px lip, clear of both its ends.
            const int gx = x0 + 3 + int(unit(seed, side, k) * (LIP - 6));
            // Blades are 5 to 7 px high and end on the row just above the ground line, with one
            // more pixel as a tip. The 12 rows above the ground line leave room for them.
            solid_rect(img, gx, TOP - 5 - k % 3, 1, 5 + k % 3, MOSS);
            img.set(gx, TOP - 6 - k % 3, REED);
        }
    }
    img.outline(OUTLINE);
    // The pivot is the middle of the gap on the ground row, not the bottom of the image: (74, 12)
    // for a gap of 100. The rest of the picture hangs below the ground line.
    return {img, {LIP + gap / 2, TOP}};
}

// A post standing on the ground with a story mark on top.
Sprite story_post(const std::string& kind, int height = 56) {
    // The marks use fixed coordinates made for a width of 28 and the upper part of the post, so a
    // greater height only lengthens the post below them. A kind that matches no branch leaves a
    // bare post.
    const int w = 28, h = height;
    Image img(w, h);
    solid_rect(img, w / 2 - 2, 14, 4, h - 14, MUD_DARK);
    solid_rect(img, w / 2 - 1, 14, 1, h - 16, MUD);
    if (kind == "hook") {
        solid_rect(img, 4, 14, w - 8, 3, MUD);
        line(img, {float(w - 7), 17}, {float(w - 7), 26}, REED);
        line(img, {float(w - 7), 26}, {float(w - 10), 23}, REED);
    } else if (kind == "claw") {
        img.fill_polygon({{6, 14}, {22, 14}, {20, 32}, {14, 28}, {8, 34}}, REED);
        for (int i = 0; i < 3; ++i) line(img, {float(9 + i * 4), 16}, {float(11 + i * 4), 27}, MUD_DARK);
    } else if (kind == "glint") {
        img.fill_polygon({{14, 1}, {23, 10}, {14, 19}, {5, 10}}, GLOW);
        img.fill_polygon({{14, 5}, {19, 10}, {14, 15}, {9, 10}}, FOG);
        img.set(2, 3, GLOW);
        img.set(25, 5, GLOW);
    } else if (kind == "sign") {
        img.fill_polygon({{2, 10}, {22, 10}, {27, 16}, {22, 22}, {2, 22}}, MUD);
        solid_rect(img, 5, 14, 14, 1, REED);
        solid_rect(img, 5, 17, 10, 1, REED);
    } else if (kind == "ward") {
        img.fill_polygon({{6, 24}, {8, 6}, {14, 2}, {20, 6}, {22, 24}}, MOSS_DARK);
        img.fill_polygon({{14, 8}, {18, 13}, {14, 18}, {10, 13}}, GLOW);
    } else if (kind == "rootheart") {
        img.fill_polygon({{3, 30}, {6, 8}, {14, 1}, {22, 8}, {25, 30}}, MUD_DARK);
        img.fill_circle(14, 15, 5.5f, DANGER);
        img.fill_circle(14, 15, 3.0f, GLOW);
        // These roots run from row 30 to near the foot, so they are the one part of a mark that
        // stretches with the height.
        for (int i = 0; i < 3; ++i) line(img, {float(5 + i * 9), 30}, {float(3 + i * 11), float(h - 2)}, MUD);
    }
    img.outline(OUTLINE);
    return {img, {w / 2, h}};
}

Sprite reed_clump(uint32_t seed) {
    Image img(48, 40);
    // With 14 stems, the hash indices i, 40 + i and 80 + i do not meet, so position, height and
    // lean are chosen apart from one another.
    for (int i = 0; i < 14; ++i) {
        const float x = 4.0f + float(unit(seed, i) * 40);
        const float top = 2.0f + float(unit(seed, 40 + i) * 20);
        line(img, {x, 39}, {x + float(unit(seed, 80 + i) * 6 - 3), top}, i % 3 ? MOSS : MOSS_DARK);
        img.fill_rect(int(x) - 1, int(top), 2, 4, REED);
    }
    img.outline(OUTLINE);
    return {img, {24, 40}};
}

Sprite dead_snag(uint32_t seed) {
    Image img(72, 150);
    // The tree stands on row 149 and is 146 px high, so its top is on row 3 and the outline has
    // room above it.
    dead_tree(img, seed, 36, 149, 146, 14, MUD_DARK);
    for (int i = 0; i < 5; ++i) solid_rect(img, 30 + i * 3, 60 + (i % 2) * 9, 1, 14 + i * 3, MOSS);
    img.outline(OUTLINE);
    return {img, {36, 150}};
}

Sprite ward_lantern() {
    Image img(24, 72);
    solid_rect(img, 11, 8, 3, 64, MUD_DARK);
    solid_rect(img, 12, 8, 10, 2, MUD_DARK);
    img.fill_rect(16, 10, 6, 9, mix(GLOW, FOG, 0.3));
    img.fill_rect(17, 12, 4, 5, GLOW);
    img.outline(OUTLINE);
    // The pivot is on the post at column 12, so the post stands on the world root and the lamp
    // hangs out to its right.
    return {img, {12, 72}};
}

Sprite guide_stake() {
    Image img(40, 56);
    solid_rect(img, 18, 20, 4, 36, MUD_DARK);
    // The arrow points right, and its shaft crosses the stake, whose middle is the pivot column
    // 20.
    img.fill_polygon({{2, 6}, {26, 6}, {26, 1}, {38, 13}, {26, 25}, {26, 20}, {2, 20}}, REED);
    img.fill_polygon({{5, 10}, {24, 10}, {24, 16}, {5, 16}}, mix(REED, MUD, 0.4));
    img.outline(OUTLINE);
    return {img, {20, 56}};
}

// A spore vent: a mound with a mouth, its state shown in outline as well as colour.
Sprite spore_vent(const std::string& state) {
    // The states share one canvas and one pivot, so swapping their pictures does not move the
    // vent.
    constexpr int W = 64, H = 80;
    Image img(W, H);
    // "dormant" has no flag of its own: it is the bare mound, as is any other name that matches
    // none of the three.
    const bool tell = state == "tell", active = state == "active", recovery = state == "recovery";
    // Only the tell state lifts the mound and its mouth, by 4 px, while the foot stays on the
    // bottom row.
    const float swell = tell ? 4.0f : 0.0f;
    img.fill_polygon({{2, H}, {10, 66 - swell}, {24, 58 - swell}, {40, 58 - swell}, {54, 66 - swell}, {62, H}},
                     MOSS_DARK);
    img.fill_polygon({{22, 62 - swell}, {42, 62 - swell}, {38, 68}, {26, 68}}, OUTLINE);
    for (int i = 0; i < 5; ++i) img.fill_circle(10.0f + i * 11.0f, 72.0f - (i % 2) * 4.0f, 2.5f, MUD);
    if (tell) {
        img.fill_polygon({{25, 63 - swell}, {39, 63 - swell}, {36, 67}, {28, 67}}, DANGER);
        line(img, {14, 70}, {20, 62}, DANGER);
        line(img, {50, 70}, {44, 62}, DANGER);
        img.fill_circle(32, 46, 3.0f, mix(FOG, DANGER, 0.4));
        img.fill_circle(28, 52, 2.0f, mix(FOG, DANGER, 0.4));
    }
    if (active) {
        // The cloud widens from 12 px at the mouth to 36 px on row 4. The puffs come next and the
        // red core last, so the core stays readable in front.
        img.fill_polygon({{26, 62}, {38, 62}, {50, 4}, {14, 4}}, mix(FOG, DANGER, 0.55));
        for (int i = 0; i < 7; ++i)
            img.fill_circle(32.0f + float((i % 3) - 1) * 9.0f, 56.0f - i * 8.0f, 6.0f + i * 0.6f, mix(FOG, DANGER, 0.3));
        img.fill_polygon({{28, 62}, {36, 62}, {40, 20}, {24, 20}}, DANGER);
    }
    if (recovery) {
        // Four puffs climb 11 px at a time, from row 54 to row 21, swing between x 30 and 35 and
        // grow slightly on the way.
        for (int i = 0; i < 4; ++i)
            img.fill_circle(30.0f + float(i % 2) * 5.0f, 54.0f - i * 11.0f, 3.0f + i * 0.5f, mix(FOG, MURK, 0.4));
    }
    img.outline(OUTLINE);
    return {img, {W / 2, H}};
}

// ---------------------------------------------------------------------------------------------
// Writing

Value pair(int a, int b) { return Value(List{Value(a), Value(b)}); }
Value pair(Vector2i v) { return pair(v.x, v.y); }

class StageArtWriter {
public:
    // Keeps a reference, so the AssetWriter must outlive this object.
    explicit StageArtWriter(AssetWriter& out) : _out(out) {}

    // Writes a picture as a palette PNG when it can be one, and answers its digest.
    std::string png(const std::string& path, const Image& img) {
        // The digest is asked for only after a successful write. On failure the result is empty,
        // and the callers still put it in their rows and carry on.
        return _out.write_png_indexed(path, img) ? _out.digest_of(path) : "";
    }
    void json(const std::string& path, const Dict& d) { _out.write_text(path, print_ordered_json(Value(d))); }

    // Every digest the typed stage-01 manifest will list, in writing order.
    std::vector<std::pair<std::string, std::string>> typed_assets;

private:
    AssetWriter& _out;
};

// One manifest row for one chunk. Its world origin is the x at which it was cut, so chunks set
// side by side rebuild the panorama without an offset.
Dict chunk_row(const std::string& id, const std::string& path, const std::string& digest, int x, int w) {
    return Dict{{"id", Value(id)},
                {"runtime_texture", Value(path)},
                {"output_sha256", Value(digest)},
                {"world_origin", pair(x, 0)},
                {"world_size", pair(w, PANORAMA_HEIGHT)},
                {"runtime_scale", pair(1, 1)}};
}

// Cuts a panorama into chunks of the given widths and writes them; answers the chunk rows.
List write_chunks(StageArtWriter& w, const Image& panorama, const std::string& folder,
                  const std::vector<int>& widths, std::vector<std::pair<std::string, std::string>>* typed) {
    List rows;
    int x = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        // Numbers start at 1 and the second part is the left edge: a second chunk after one of
        // 1600 px is called panorama_chunk_02_x1600.
        const std::string id = strf("panorama_chunk_%02d_x%04d", int(i + 1), x);
        const std::string path = folder + "/" + id + ".png";
        const std::string digest = w.png(path, crop(panorama, x, widths[i]));
        // A null list means that these chunks stay out of the typed manifest, as for stage 02.
        if (typed) typed->push_back({path, digest});
        rows.push_back(Value(chunk_row(id, path, digest, x, widths[i])));
        // The next chunk starts where this one ends, so the widths must add up to the panorama's
        // width or the cuts will miss or overrun its right side.
        x += widths[i];
    }
    return rows;
}

// Pairs an asset id, which also becomes the file name, with the function that paints it; the
// painting waits until the loop in generate_stage01 calls it.
struct Cue {
    std::string asset_id;
    std::function<Sprite()> draw;
};

void generate_stage01(StageArtWriter& w, const StageDefinition& def) {
    std::vector<Gap> gaps;
    // The pits of the definition become gaps in the floor, so the painted holes follow the same
    // numbers as the hazards.
    for (const auto& p : def.pit_hazards) gaps.push_back({p->floor_gap_x.x, p->floor_gap_x.y});
    const int extent = def.camera_textures_max_x - def.camera_textures_min_x;
    const Image panorama = paint_panorama(extent, stage01_theme(), gaps);
    std::vector<int> widths(size_t(def.panel_count), extent / def.panel_count);
    // The last panel takes what the whole-number division leaves: 5000 px in 3 panels gives 1666,
    // 1666 and 1668. The panel count must be at least 1, for the division and for back().
    widths.back() += extent - widths.front() * def.panel_count;
    // The chunks go into typed_assets first, then the retired obstacles, then the hazards. That
    // order is the order of the typed manifest.
    const List chunks = write_chunks(w, panorama, "assets/stages/phase08_expansion", widths, &w.typed_assets);
    w.json(S01_ENV, Dict{{"schema_version", Value(3)},
                         {"id", Value("swamp_walk_01_phase08_expanded_continuous_panorama")},
                         {"master", Value(Dict{{"size", pair(extent, PANORAMA_HEIGHT)}})},
                         {"runtime_reconstruction_mismatch_count", Value(0)},
                         {"import_policy", Value(Dict{{"texture_filter", Value("nearest")},
                                                      {"runtime_scale", pair(1, 1)},
                                                      {"mipmaps", Value(false)},
                                                      {"repeat", Value(false)}})},
                         {"chunks", Value(chunks)}});
    // Holds nothing but references to the other manifests. The obstacle and placement files it
    // names are written further down in this function.
    w.json(S01_PACKAGE, Dict{{"schema_version", Value(1)},
                             {"id", Value("swamp_walk_01_phase08_art_package")},
                             {"shipping_status", Value(REVIEW_STATUS)},
                             {"environment_manifest", Value(S01_ENV)},
                             {"obstacle_manifest", Value(S01_OBSTACLES)},
                             {"placement_contract", Value(S01_PLACEMENTS)}});

    // Visual cues along the walk: the presentation assets and where each is placed.
    const Cue cues[] = {{"reed_clump", [] { return reed_clump(0x7101u); }},
                        {"dead_snag", [] { return dead_snag(0x7102u); }},
                        {"ward_lantern", [] { return ward_lantern(); }},
                        {"guide_stake", [] { return guide_stake(); }}};
    struct CuePlacement {
        const char* instance_id;
        const char* asset_id;
        int x;
    };
    // The order matters: the first entry of an asset supplies its world root in the presentation
    // manifest, so reed_clump gets 560 and not 3260.
    const CuePlacement cue_placements[] = {
        {"guide_stake_root_hop", "guide_stake", 860},  {"reed_clump_home", "reed_clump", 560},
        {"dead_snag_spacing", "dead_snag", 1520},      {"ward_lantern_checkpoint", "ward_lantern", 2240},
        {"reed_clump_fallen_log", "reed_clump", 3260}, {"dead_snag_mixed_roles", "dead_snag", 3880},
        {"guide_stake_washout", "guide_stake", 4420}};
    List presentation;
    for (const Cue& c : cues) {
        const Sprite s = c.draw();
        const std::string path = "assets/stages/stage01_presentation/" + c.asset_id + ".png";
        // The digest is dropped here, so the cue pictures are listed in the presentation manifest
        // but not in the typed one.
        w.png(path, s.image);
        int first_x = 0;
        for (const auto& p : cue_placements)
            if (c.asset_id == p.asset_id) {
                first_x = p.x;
                break;
            }
        presentation.push_back(Value(Dict{{"id", Value(c.asset_id)},
                                          {"runtime_texture", Value(path)},
                                          {"dimensions", pair(s.image.width(), s.image.height())},
                                          {"pivot", pair(s.pivot)},
                                          {"world_root", pair(first_x, GROUND_Y)}}));
    }
    w.json(S01_PRESENTATION, Dict{{"id", Value(def.environment_manifest_id)}, {"runtime_assets", Value(presentation)}});

    // The retired Phase 08 obstacles: still hashed and placed as "solid_obstacle", never drawn.
    List retired, placements;
    // Cues and retired obstacles share one placement list and are told apart by kind; each cue
    // instance appears here, not just the first of its asset.
    for (const auto& p : cue_placements)
        placements.push_back(Value(Dict{{"asset_id", Value(p.asset_id)},
                                        {"instance_id", Value(p.instance_id)},
                                        {"kind", Value("visual_cue")},
                                        {"world_root", pair(p.x, GROUND_Y)}}));
    // Each obstacle takes the next seed, so an obstacle inserted early in the definition changes
    // the look of those after it.
    uint32_t seed = 0x7201u;
    for (const auto& o : def.traversal_obstacles) {
        const std::string asset = "phase08_" + o->obstacle_id;
        const std::string path = "assets/stages/phase08_obstacles/" + o->obstacle_id + "_phase08.png";
        const Sprite s = retired_obstacle(seed++);
        const std::string digest = w.png(path, s.image);
        w.typed_assets.push_back({path, digest});
        // Size, pivot and collision box are fixed numbers here and do not come from the obstacle;
        // the first two match the picture of retired_obstacle.
        retired.push_back(Value(Dict{{"asset_id", Value(asset)},
                                     {"runtime_texture", Value(path)},
                                     {"sha256", Value(digest)},
                                     {"dimensions", pair(64, 48)},
                                     {"pivot", pair(32, 48)},
                                     {"runtime_scale", pair(1, 1)},
                                     {"collision_size", pair(32, 32)},
                                     {"shipping_status", Value(REVIEW_STATUS)},
                                     {"world_root", pair(o->collision_center.x, GROUND_Y)}}));
        placements.push_back(Value(Dict{{"asset_id", Value(asset)},
                                        {"instance_id", Value("retired_" + o->obstacle_id)},
                                        {"kind", Value("solid_obstacle")},
                                        {"world_root", pair(o->collision_center.x, GROUND_Y)}}));
    }
    w.json(S01_OBSTACLES, Dict{{"schema_version", Value(2)},
                               {"shipping_status", Value(REVIEW_STATUS)},
                               {"runtime_assets", Value(retired)}});
    w.json(S01_PLACEMENTS, Dict{{"schema_version", Value(2)},
                                {"stage_id", Value(def.stage_id)},
                                {"environment_manifest", Value(S01_ENV)},
                                {"obstacle_manifest", Value(S01_OBSTACLES)},
                                {"placements", Value(placements)}});

    // Phase 09: the obstacles and pit rims of the typed data, and the three story markers.
    List hazard_assets, hazard_placements;
    // Writes one picture and adds a row to both lists from the same pivot and root, so the art
    // manifest and the placement contract cannot disagree. The role holds the fields that belong
    // to one kind of hazard.
    auto add_hazard = [&](const std::string& asset_id, const std::string& kind, const Sprite& s, Vector2i root,
                          Dict role) {
        const std::string path = "assets/stages/phase09_hazards/" + asset_id + ".png";
        const std::string digest = w.png(path, s.image);
        w.typed_assets.push_back({path, digest});
        Dict a{{"asset_id", Value(asset_id)},
               {"runtime_texture", Value(path)},
               {"sha256", Value(digest)},
               {"runtime_scale", pair(1, 1)},
               {"dimensions", pair(s.image.width(), s.image.height())},
               {"pivot", pair(s.pivot)},
               {"world_root", pair(root)}};
        // The extra fields follow the common ones; the roles passed below use no key that is
        // already set above.
        for (const auto& [k, v] : role) a.set(k, v);
        hazard_assets.push_back(Value(a));
        hazard_placements.push_back(Value(Dict{{"asset_id", Value(asset_id)},
                                               {"kind", Value(kind)},
                                               {"pivot", pair(s.pivot)},
                                               {"world_root", pair(root)}}));
    };
    for (const auto& o : def.traversal_obstacles) {
        // The id alone decides the shape: one containing "log_02" becomes a log, any other a root
        // hump. Seeds are fixed per shape, so two humps with the same collision size look the
        // same.
        const bool log = o->obstacle_id.find("log_02") != std::string::npos;
        const Sprite s = log ? fallen_log(0x7301u, o->collision_size) : root_hump(0x7302u, o->collision_size);
        add_hazard(o->asset_id, "solid_obstacle", s, {o->collision_center.x, GROUND_Y},
                   Dict{{"obstacle_id", Value(o->obstacle_id)},
                        {"collision_center_world", pair(o->collision_center)},
                        {"collision_size", pair(o->collision_size)}});
    }
    for (const auto& p : def.pit_hazards)
        add_hazard(p->asset_id, "pit_rim_hazard", pit_rim(0x7303u + uint32_t(p->gap_width()), p->gap_width()),
                   p->world_root,
                   Dict{{"hazard_id", Value(p->hazard_id)},
                        {"gap_width_px", Value(p->gap_width())},
                        {"floor_gap_world_x", pair(p->floor_gap_x)}});
    const char* kinds01[] = {"hook", "claw", "glint"};
    const int marker_x01[] = {430, 2480, 5060};
    // Stops at three because the tables above hold three entries; fewer markers use just the first
    // ones. The event ids are read at the same index, so that list must be at least as long as the
    // markers used.
    for (size_t i = 0; i < def.story_marker_ids.size() && i < 3; ++i)
        add_hazard(def.story_marker_ids[i], "story_marker", story_post(kinds01[i]), {marker_x01[i], GROUND_Y},
                   Dict{{"story_event_id", Value(def.story_event_ids[i])}});
    w.json(S01_HAZARDS, Dict{{"schema_version", Value(1)},
                             {"id", Value("swamp_walk_01_phase09_hazard_story_art")},
                             {"placement_contract", Value(S01_HAZARD_PLACEMENTS)},
                             {"runtime_asset_count", Value(int(hazard_assets.size()))},
                             {"runtime_assets", Value(hazard_assets)}});
    w.json(S01_HAZARD_PLACEMENTS, Dict{{"schema_version", Value(1)},
                                       {"stage_id", Value(def.stage_id)},
                                       {"runtime_scale", pair(1, 1)},
                                       {"placements", Value(hazard_placements)}});
}

void generate_stage02(StageArtWriter& w, const StageDefinition& def, const std::string& ward_glint_path,
                      const std::string& ward_glint_digest, Vector2i ward_glint_pivot) {
    // Read without a check, because generate_stage_art has already made sure that the hazard set
    // and its pit exist.
    const auto& pit = def.stage02_hazards->causeway_pit;
    const int extent = def.camera_textures_max_x - def.camera_textures_min_x;
    const Image panorama = paint_panorama(extent, stage02_theme(), {{pit->floor_gap_x.x, pit->floor_gap_x.y}});
    std::vector<int> widths(size_t(def.panel_count), 1600);
    // Panels are 1600 px wide and the last takes the rest: 6000 px in 4 panels leaves 1200. The
    // extent must exceed the full panels together, or the last width is not positive.
    widths.back() = extent - 1600 * (def.panel_count - 1);
    const List chunks = write_chunks(w, panorama, "assets/stages/stage02_environment", widths, nullptr);
    w.json(S02_ENV, Dict{{"schema_version", Value(1)},
                         {"stage_id", Value(def.stage_id)},
                         {"runtime_reconstruction_mismatch_count", Value(0)},
                         {"master", Value(Dict{{"size", pair(extent, PANORAMA_HEIGHT)}})},
                         {"chunks", Value(chunks)}});

    List assets, placements;
    // Adds no placement, unlike add_hazard in stage 01, since a vent has four pictures but stands
    // in the world once.
    auto add_asset = [&](const std::string& asset_id, const Sprite& s) {
        const std::string path = "assets/stages/stage02_hazards/" + asset_id + ".png";
        const std::string digest = w.png(path, s.image);
        assets.push_back(Value(Dict{{"asset_id", Value(asset_id)},
                                    {"runtime_texture", Value(path)},
                                    {"sha256", Value(digest)},
                                    {"pivot", pair(s.pivot)},
                                    {"runtime_scale", pair(1, 1)}}));
    };
    bool mirror = false;
    for (const auto& vent : def.stage02_hazards->vents) {
        for (const char* state : {"dormant", "tell", "active", "recovery"}) {
            Sprite s = spore_vent(state);
            // The pivot can stay as it is: x 32 of a 64 px picture is the centre line, which
            // mirroring leaves in place.
            if (mirror) s.image = flipped(s.image);
            add_asset(vent->hazard_id + "_" + state, s);
        }
        // Switches after all four states, so one vent faces the same way in each state and the
        // next vent faces the other way.
        mirror = !mirror;
        // The placement gives the common prefix in place of one picture; adding "_" and a state
        // name, such as "_tell", yields an asset id from the list.
        placements.push_back(Value(Dict{{"instance_id", Value(vent->hazard_id)},
                                        {"asset_id_prefix", Value(vent->hazard_id)},
                                        {"world_root", pair(vent->root)}}));
    }
    const char* kinds02[] = {"sign", "ward", "rootheart"};
    const int marker_x02[] = {400, 2640, 5860};
    for (size_t i = 0; i < def.story_marker_ids.size() && i < 3; ++i) {
        // The third marker is the rootheart, whose post is 72 px high where the others have 56.
        add_asset(def.story_marker_ids[i], story_post(kinds02[i], i == 2 ? 72 : 56));
        placements.push_back(Value(Dict{{"instance_id", Value(def.story_marker_ids[i])},
                                        {"asset_id", Value(def.story_marker_ids[i])},
                                        {"world_root", pair(marker_x02[i], GROUND_Y)}}));
    }
    // The ward glint of stage 01, carried into the reach (inline art).
    placements.push_back(Value(Dict{{"instance_id", Value("stage01_ward_glint_echo")},
                                    {"runtime_texture", Value(ward_glint_path)},
                                    {"sha256", Value(ward_glint_digest)},
                                    {"pivot", pair(ward_glint_pivot)},
                                    {"runtime_scale", pair(1, 1)},
                                    {"world_root", pair(250, GROUND_Y)}}));
    w.json(S02_PLACEMENTS, Dict{{"stage_id", Value(def.stage_id)},
                                {"collapsed_causeway_gap_x", pair(pit->floor_gap_x)},
                                {"placements", Value(placements)}});
    w.json(S02_HAZARDS, Dict{{"schema_version", Value(1)}, {"runtime_assets", Value(assets)}});
}

std::string typed_manifest_json(const StageDefinition& def,
                                const std::vector<std::pair<std::string, std::string>>& assets) {
    // Two parallel lists: the digest at an index belongs to the path at the same index, so both
    // must grow together.
    List paths, digests;
    for (const auto& [p, d] : assets) {
        paths.push_back(Value(p));
        digests.push_back(Value(d));
    }
    return print_ordered_json(Value(Dict{{"type", Value("AssetManifest")},
                                         {"schema_version", Value(1)},
                                         {"manifest_id", Value(def.environment_manifest_id)},
                                         {"runtime_assets", Value(paths)},
                                         {"source_assets", Value(List{})},
                                         {"sha256", Value(digests)},
                                         {"import_policy", Value("nearest_lossless")},
                                         {"provenance", Value("Generated placeholder art of the kelvaro asset generator")},
                                         {"rights_status", Value("project_owned")},
                                         {"shipping_status", Value(REVIEW_STATUS)}}));
}

}  // namespace

void generate_stage_art(AssetWriter& out) {
    register_content_types();
    std::string message;
    const auto catalog = ResourceLoader::load_as<StageCatalog>(CATALOG_PATH, &message);
    // A catalog that failed to load leaves both definitions null, so the one check below covers a
    // missing file as well as a missing stage.
    const auto s01 = catalog ? catalog->get_stage_definition("swamp_walk_01") : nullptr;
    const auto s02 = catalog ? catalog->get_stage_definition("swamp_walk_02") : nullptr;
    if (!s01 || !s02 || !s02->stage02_hazards || !s02->stage02_hazards->causeway_pit) {
        std::fprintf(stderr, "assetgen: the stage catalog could not be read: %s\n", message.c_str());
        // Records the failure on the writer and returns before any picture or manifest of the
        // stages is written.
        out.note_failure(CATALOG_PATH);
        return;
    }
    StageArtWriter w(out);
    generate_stage01(w, *s01);
    // Rebuilds the path that add_hazard made for the last story marker, so the folder and the
    // naming must match there. The marker list must not be empty.
    const std::string glint = "assets/stages/phase09_hazards/" + s01->story_marker_ids.back() + ".png";
    // The digest is available only once stage 01 has written the picture, hence the order. (14,
    // 56) is the pivot story_post gives at its default size: half of 28, and the full height.
    generate_stage02(w, *s02, glint, out.digest_of(glint), {14, 56});
    // Comes after generate_stage01 because that call fills typed_assets; stage 02 adds nothing to
    // the list.
    out.write_text(TYPED_MANIFEST_PATH, typed_manifest_json(*s01, w.typed_assets));
}

}  // namespace kel::assetgen
