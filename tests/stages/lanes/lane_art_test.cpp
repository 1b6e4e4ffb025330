// The lane stages' packaged art, as the directors use it: the prize sheet is neutral metal (the tier
// tints multiply it into bronze, silver and gold) whose spin never turns edge-on, and the rider is
// the hero in his own colours whose banking poses differ from the cruise in outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/render/texture.h"
#include "engine/render/textures.h"
#include "stages/lane_stage_director.h"

namespace kel {
namespace test {
namespace {

bool opaque(const Texture& t, int x, int y) { return t.pixel(x, y).a >= 0.5f; }

// Opaque pixels of one cell, as a mask.
std::vector<bool> silhouette(const Texture& t, int cell, int w) {
    std::vector<bool> m;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < w; ++x) m.push_back(opaque(t, cell * w + x, y));
    return m;
}

// Share of the two silhouettes' union that only one of them covers.
double outline_difference(const std::vector<bool>& a, const std::vector<bool>& b) {
    int either = 0, one = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        either += a[i] || b[i];
        one += a[i] != b[i];
    }
    return either ? double(one) / either : 0.0;
}

TEST(LaneArt, PrizeSheetIsNeutralLitMetalThatNeverTurnsEdgeOn) {
    const auto sheet = Textures::load(LaneStageDirector::PRIZE_TEXTURE);
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->width(), 4 * 48);
    ASSERT_EQ(sheet->height(), 48);
    float lightest = 0.0f, darkest_inside = 1.0f;
    std::vector<int> widths;
    for (int cell = 0; cell < 4; ++cell) {
        int left = 48, right = -1;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                const Color c = sheet->pixel(cell * 48 + x, y);
                if (c.a < 0.5f) continue;
                left = std::min(left, x), right = std::max(right, x);
                // No hue of its own, so a tint comes out as the tint.
                const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
                ASSERT_LT(hi - lo, 0.03f) << "cell " << cell << " pixel " << x << "," << y;
                lightest = std::max(lightest, hi);
                if (hi > 0.1f) darkest_inside = std::min(darkest_inside, hi);
            }
        widths.push_back(right - left + 1);
    }
    EXPECT_GT(lightest, 0.93f) << "near-white highlights";
    EXPECT_LT(darkest_inside, 0.5f) << "a dark rim and edge under the highlights";
    EXPECT_GE(widths[0], 40);
    for (int cell = 1; cell < 4; ++cell) EXPECT_GE(widths[cell] * 2, widths[0]) << "cell " << cell << " too narrow";

    // Lit from the upper left: the face's upper-left quarter is brighter than its lower-right one.
    auto mean = [&](int x0, int y0) {
        double sum = 0.0;
        int n = 0;
        for (int y = y0; y < y0 + 12; ++y)
            for (int x = x0; x < x0 + 12; ++x)
                if (opaque(*sheet, x, y)) sum += sheet->pixel(x, y).r, ++n;
        return n ? sum / n : 0.0;
    };
    EXPECT_GT(mean(8, 8), mean(28, 28) + 0.05);
}

TEST(LaneArt, RiderIsTheHeroInHisColoursAndBanksInOutline) {
    const auto sheet = Textures::load(LaneStageDirector::RIDER_TEXTURE);
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->width(), 6 * 192);
    ASSERT_EQ(sheet->height(), 128);
    // Every cell shows the hero's ember scarf and moss hood; none the rider's old blue cloak.
    const uint32_t scarf = 0xe8742c, hood = 0x4f6f35, old_cloak = 0x35506a;
    for (int cell = 0; cell < 6; ++cell) {
        int scarf_px = 0, hood_px = 0, blue_px = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = cell * 192; x < cell * 192 + 192; ++x) {
                const Color c = sheet->pixel(x, y);
                if (c.a < 0.99f) continue;
                const uint32_t rgb = uint32_t(c.r * 255 + 0.5f) << 16 | uint32_t(c.g * 255 + 0.5f) << 8 |
                                     uint32_t(c.b * 255 + 0.5f);
                scarf_px += rgb == scarf, hood_px += rgb == hood, blue_px += rgb == old_cloak;
            }
        EXPECT_GT(scarf_px, 40) << "cell " << cell;
        EXPECT_GT(hood_px, 60) << "cell " << cell;
        EXPECT_EQ(blue_px, 0) << "cell " << cell;
    }
    // Banking up and down each change the outline plainly, against the cruise and each other; the
    // cruise cells only bob.
    const auto cruise = silhouette(*sheet, 0, 192), up = silhouette(*sheet, 4, 192), down = silhouette(*sheet, 5, 192);
    EXPECT_GT(outline_difference(cruise, up), 0.3);
    EXPECT_GT(outline_difference(cruise, down), 0.3);
    EXPECT_GT(outline_difference(up, down), 0.3);
    EXPECT_LT(outline_difference(cruise, silhouette(*sheet, 2, 192)), outline_difference(cruise, up));
}

}  // namespace
}  // namespace test
}  // namespace kel
