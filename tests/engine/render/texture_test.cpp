// Textures by packaged path, the cache, atlas regions and text measuring, all without a window.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/atlas_region.h"
#include "engine/render/font.h"
#include "engine/render/png_decoder.h"
#include "engine/render/textures.h"

using namespace kel;

namespace {
struct TempFileBytes {
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
};
}  // namespace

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

// Deferred decoding: the size comes from the header, the pixels on the first read, and they are
// those of an eager decode; a body that does not decode reads as transparent, with the warning.
TEST(Textures, ADeferredTextureDecodesOnItsFirstPixelReadAsAnEagerOneDoes) {
    Textures::set_deferred_decoding(true);
    auto lazy = Textures::load("assets/samples/blob_strip.png");
    Textures::set_deferred_decoding(false);
    ASSERT_NE(lazy, nullptr);
    auto eager = Textures::decode_file(Textures::resolve("assets/samples/blob_strip.png"));
    ASSERT_NE(eager, nullptr);
    EXPECT_FALSE(lazy->is_decoded());
    EXPECT_EQ(lazy->size(), eager->size());
    EXPECT_EQ(std::vector<uint32_t>(lazy->pixels(), lazy->pixels() + 128 * 32),
              std::vector<uint32_t>(eager->pixels(), eager->pixels() + 128 * 32));
    EXPECT_TRUE(lazy->is_decoded());

    const std::string file = ::testing::TempDir() + "/kelvaro_cut_short.png";
    std::string head = TempFileBytes::read(Textures::resolve("assets/samples/blob_strip.png")).substr(0, 40);
    TempFileBytes::write(file, head);
    int w = 0, h = 0;
    ASSERT_TRUE(PngDecoder::read_size(file, w, h));
    EXPECT_EQ(Vector2i(w, h), Vector2i(128, 32));
    LogCapture log;
    auto broken = Texture::deferred(w, h, file, "cut_short.png");
    EXPECT_EQ(broken->pixel(5, 5), Color::transparent());
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"Texture did not decode: cut_short.png"});
    std::remove(file.c_str());
}
