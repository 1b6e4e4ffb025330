// The mud crossing's art, measured as the art direction asks: the mud has a hue of its own (olive,
// not the brown of the hero's legs and of the planks), both footings are clearly lighter than the
// mud beside them, and the spider's mean value stands at least a tenth of the full range apart from
// the mud it crawls in and from both footings. The committed pictures are read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/png_decoder.h"

namespace kel {
namespace {

const std::string ART = std::string(KELVARO_DEFAULT_DATA_ROOT) + "/assets/stage05/";

struct Mean {
    double r = 0.0, g = 0.0, b = 0.0;
    double value() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
};

// Mean colour (0..1) of the opaque pixels of a picture's rows y0 .. y1 (exclusive).
Mean mean_of(const std::string& file, int y0 = 0, int y1 = 1 << 30) {
    DecodedImage img;
    EXPECT_TRUE(PngDecoder::decode_file(file, img)) << file;
    Mean m;
    long count = 0;
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint32_t p = img.pixels[size_t(y) * size_t(img.width) + size_t(x)];
            if ((p >> 24) < 128) continue;
            m.r += double(p & 0xff) / 255.0, m.g += double((p >> 8) & 0xff) / 255.0;
            m.b += double((p >> 16) & 0xff) / 255.0;
            ++count;
        }
    EXPECT_GT(count, 0) << file;
    if (count) m.r /= double(count), m.g /= double(count), m.b /= double(count);
    return m;
}

TEST(MireArt, MudHasItsOwnHueAndSpidersAndFootingStandApartFromIt) {
    // The mud: the backdrop below its sheen line, as deep as the camera shows it (120 px).
    const Mean mud = mean_of(ART + "mire_crossing_05/mire_backdrop_01.png", 704 + 3, 704 + 120);
    const Mean stone = mean_of(ART + "mire_crossing_05/mire_root_stone_island_01.png");
    const Mean planks = mean_of(ART + "mire_crossing_05/mire_log_island_02.png");
    const Mean spider = mean_of(ART + "mud_spider/walk.png");
    EXPECT_GE(mud.g, mud.r) << "olive mud, not brown";
    EXPECT_LT(planks.g, planks.r) << "the planks stay wood";
    EXPECT_GE(stone.value() - mud.value(), 0.25);
    EXPECT_GE(planks.value() - mud.value(), 0.25);
    EXPECT_GE(spider.value() - mud.value(), 0.1);
    EXPECT_GE(std::fabs(spider.value() - stone.value()), 0.1);
    EXPECT_GE(std::fabs(spider.value() - planks.value()), 0.1);
}

}  // namespace
}  // namespace kel
