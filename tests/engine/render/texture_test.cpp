// Textures by packaged path, the cache, atlas regions and text measuring, all without a window.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/atlas_region.h"
#include "engine/render/font.h"
#include "engine/render/png_decoder.h"
#include "engine/render/texture_blocks.h"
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
    auto broken = Texture::encoded(w, h, std::make_shared<const std::string>(head), "cut_short.png", true);
    EXPECT_EQ(broken->pixel(5, 5), Color::transparent());
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"Texture did not decode: cut_short.png"});
    std::remove(file.c_str());
}

// Blocks keep every non-zero word where it was, for pictures of any size and fill: tiles empty,
// full, cut by the picture's edge, a lone pixel, and see-through words that still hold a colour.
TEST(TextureBlocks, EveryWordReadsBackAsItWas) {
    struct Case {
        const char* what;
        int w, h;
        uint32_t (*word)(int x, int y);
    };
    const Case cases[] = {
        {"empty", 130, 70, [](int, int) { return 0u; }},
        {"full", 130, 70, [](int x, int y) { return Texture::pack(uint8_t(x), uint8_t(y), 7, 255); }},
        {"a lone pixel at the far corner", 129, 65, [](int x, int y) { return x == 128 && y == 64 ? 0xFF00FF00u : 0u; }},
        {"figures in cells", 200, 90,
         [](int x, int y) { return (x % 50 > 20 && x % 50 < 31 && y > 30 && y < 80) ? uint32_t(0xFF000000u | x) : 0u; }},
        {"see-through colour", 70, 20, [](int x, int) { return x == 3 ? 0x00FFFFFFu : 0u; }},
        {"smaller than a tile", 5, 3, [](int x, int y) { return uint32_t(x * 3 + y + 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> full(size_t(c.w) * size_t(c.h));
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) full[size_t(y) * size_t(c.w) + size_t(x)] = c.word(x, y);
        const TextureBlocks blocks = TextureBlocks::from_full(c.w, c.h, full.data());
        EXPECT_EQ(blocks.to_full(), full);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) ASSERT_EQ(blocks.word(x, y), c.word(x, y)) << x << "," << y;
        EXPECT_EQ(blocks.word(-1, 0), 0u);
        EXPECT_EQ(blocks.word(c.w, 0), 0u);
        // Rows in pieces that start and end inside tiles.
        std::vector<uint32_t> row(size_t(c.w));
        for (int y = 0; y < c.h; y += 7)
            for (int x0 : {0, 1, c.w / 2, c.w - 1}) {
                const int x1 = std::min(c.w, x0 + 67);
                blocks.copy_row(y, x0, x1, row.data());
                for (int x = x0; x < x1; ++x) ASSERT_EQ(row[size_t(x - x0)], c.word(x, y)) << x << "," << y;
            }
    }
    // An atlas of small figures keeps a small part of itself.
    std::vector<uint32_t> atlas(512 * 320, 0u);
    for (int y = 100; y < 160; ++y)
        for (int x = 200; x < 240; ++x) atlas[size_t(y) * 512 + size_t(x)] = 0xFF336699u;
    EXPECT_LT(TextureBlocks::from_full(512, 320, atlas.data()).stored_bytes(), atlas.size() * 4 / 20);
}

// A texture read from its PNG knows its size at once and decodes once, into blocks or whole, whoever
// asks first and however many ask at the same time.
TEST(Textures, AnEncodedTextureDecodesOnceFromAnyThread) {
    const std::string file = Textures::resolve("assets/samples/blob_strip.png");
    auto bytes = std::make_shared<const std::string>(TempFileBytes::read(file));
    const auto eager = Textures::decode_file(file);
    ASSERT_NE(eager, nullptr);
    const std::vector<uint32_t> expected(eager->pixels(), eager->pixels() + 128 * 32);
    for (bool whole : {false, true}) {
        auto tex = Texture::encoded(128, 32, bytes, "blob_strip.png", whole);
        EXPECT_EQ(tex->size(), Vector2i(128, 32));
        EXPECT_FALSE(tex->is_decoded());
        std::vector<std::thread> askers;
        for (int i = 0; i < 4; ++i) askers.emplace_back([&] { tex->decode(); });
        for (auto& t : askers) t.join();
        EXPECT_TRUE(tex->is_decoded());
        EXPECT_EQ(tex->has_blocks(), !whole);
        EXPECT_EQ(std::vector<uint32_t>(tex->pixels(), tex->pixels() + 128 * 32), expected);
        for (int y = 0; y < 32; y += 5)
            for (int x = 0; x < 128; x += 3) ASSERT_EQ(tex->pixel_word(x, y), expected[size_t(y) * 128 + size_t(x)]);
    }
    // A file that is not a PNG loads as nothing; a PNG whose body is damaged decodes transparent.
    LogCapture log;
    auto cut = std::make_shared<const std::string>(bytes->substr(0, 60));
    auto broken = Texture::encoded(128, 32, cut, "cut.png");
    EXPECT_EQ(broken->pixel_word(5, 5), 0u);
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"Texture did not decode: cut.png"});
}
