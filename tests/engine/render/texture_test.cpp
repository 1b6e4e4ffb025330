// Textures by packaged path, the cache, atlas regions and text measuring, all without a window.
#include <gtest/gtest.h>

#include "engine/render/atlas_region.h"
#include "engine/render/font.h"
#include "engine/render/textures.h"

using namespace kel;

TEST(Textures, OnePathIsOneSharedTextureThatRemembersItsPath) {
    auto a = Textures::load("assets/samples/blob_strip.png");
    ASSERT_NE(a, nullptr);
    auto b = Textures::load("assets/samples/blob_strip.png");
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->path(), "assets/samples/blob_strip.png");
    EXPECT_EQ(a->size(), Vector2i(128, 32));
    EXPECT_NE(Textures::load("assets/samples/swamp_tile.png").get(), a.get());
}

TEST(Textures, ATextureNobodyHoldsIsDecodedAfresh) {
    const uint64_t first = Textures::load("assets/samples/marker_cell.png")->serial();
    auto again = Textures::load("assets/samples/marker_cell.png");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->serial(), first);
    EXPECT_EQ(again->pixel(3, 6), Color(0, 1, 0, 1));
    EXPECT_EQ(again->pixel(12, 1), Color(0, 0, 1, 1));
}

TEST(Textures, MissingAndRefusedPathsAreNull) {
    for (const char* path :
         {"assets/samples/nothing.png", "", "/etc/passwd", "../data/assets/samples/swamp_tile.png",
          "assets/../assets/samples/swamp_tile.png"})
        EXPECT_EQ(Textures::load(path), nullptr) << path;
}

TEST(AtlasRegion, ARegionOrAWholeTexture) {
    auto tex = Textures::load("assets/samples/blob_strip.png");
    const AtlasRegion whole = AtlasRegion::whole(tex);
    EXPECT_EQ(whole.region, Rect2(0, 0, 128, 32));
    const AtlasRegion cell(tex, Rect2(96, 0, 32, 32));
    EXPECT_TRUE(cell.is_valid());
    EXPECT_EQ(cell.size(), Vector2(32, 32));
    EXPECT_FALSE(AtlasRegion::whole(nullptr).is_valid());
}

TEST(Font, MeasuresTextHeadless) {
    ASSERT_TRUE(Font::available());
    const Vector2 one = Font::measure_text("REQUESTED", 9);
    const Vector2 big = Font::measure_text("REQUESTED", 18);
    EXPECT_GT(one.x, 20.0f);
    EXPECT_GT(big.x, one.x * 1.6f);
    const Vector2 two = Font::measure_text("REQUESTED\nAPPLIED", 9);
    EXPECT_EQ(two.x, one.x);  // the widest line
    EXPECT_FLOAT_EQ(two.y, one.y + Font::line_height(9));
    EXPECT_EQ(Font::measure_text("", 12).x, 0.0f);
    EXPECT_GT(Font::measure_text("• ▲ ▼ ● ↕ » × ♪ ⚙", 14).x, 0.0f);
}
