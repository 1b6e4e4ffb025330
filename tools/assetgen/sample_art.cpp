/*
 * Paints three small textures from code and hands each one to the asset writer. The noise seed and
 * the shapes are fixed, so the same code gives the same pixels on each run. The pictures do not
 * depend on one another, so their order in generate_sample_art is free.
 */
#include "sample_art.h"

#include <cmath>

#include "swamp_palette.h"
#include "value_noise.h"

namespace kel::assetgen {

namespace {

constexpr uint32_t TILE_SEED = 0x5a3f01u;

Image swamp_tile() {
    constexpr int SIZE = 32;
    const ValueNoise noise(TILE_SEED);
    Image img(SIZE, SIZE);
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            // Period 4 cells of 8 px: the tile repeats without seams.
            const double n = noise.fractal(x, y, 8.0, 3, 4);
            // Each side stretches its part of the noise to 0..1 before mixing: 0.21 lies halfway
            // from dark mud to mud, 0.71 halfway between the two mosses.
            Color c = n < 0.42 ? mix(swamp::MUD_DARK, swamp::MUD, n / 0.42)
                               : mix(swamp::MOSS_DARK, swamp::MOSS, (n - 0.42) / 0.58);
            if (n > 0.78) c = swamp::MOSS_LIGHT;
            img.set(x, y, c);
        }
    return img;
}

Image blob_strip() {
    constexpr int CELL = 32, FRAMES = 4;
    Image strip(CELL * FRAMES, CELL);
    for (int f = 0; f < FRAMES; ++f) {
        Image cell(CELL, CELL);
        // Gives 0, 2, 0, -2 over the four frames; y grows downwards, so frame 1 sinks and frame 3
        // rises. Rounding also removes the tiny remainder of sin(pi).
        const float bob = float(std::round(2.0 * std::sin(f * M_PI / 2.0)));
        const float squash = f == 2 ? 1.5f : 0.0f;
        cell.fill_polygon({{6.0f, 28.0f},
                           {8.0f - squash, 14.0f + bob},
                           {16.0f, 8.0f + bob + squash},
                           {24.0f + squash, 14.0f + bob},
                           {26.0f, 28.0f}},
                          swamp::MOSS);
        cell.fill_circle(12.0f, 16.0f + bob, 2.0f, swamp::GLOW);
        cell.fill_circle(20.0f, 16.0f + bob, 2.0f, swamp::GLOW);
        cell.fill_rect(6, 26, 20, 2, swamp::MOSS_DARK);
        // Outlined before the copy into the strip, so a neighbouring frame takes no part in it.
        cell.outline(swamp::OUTLINE);
        strip.blit(cell, f * CELL, 0);
    }
    return strip;
}

// Geometry probe for placement and mirroring tests: colours that tell left from right.
Image marker_cell() {
    Image img(16, 8);
    img.fill_rect(0, 0, 8, 8, Color(1, 0, 0, 1));
    img.fill_rect(8, 0, 8, 8, Color(0, 0, 1, 1));
    img.set(3, 6, Color(0, 1, 0, 1));
    return img;
}

}  // namespace

void generate_sample_art(AssetWriter& out) {
    out.write_png("assets/samples/swamp_tile.png", swamp_tile());
    out.write_png("assets/samples/blob_strip.png", blob_strip());
    out.write_png("assets/samples/marker_cell.png", marker_cell());
}

}  // namespace kel::assetgen
