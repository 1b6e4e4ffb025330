// PNG decoding: the engine's own decoder must give exactly the pixels SDL_image gives, for every
// packaged picture (decoded side by side) and for every colour kind a PNG can hold, and must refuse
// broken files without harm.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "engine/io/packaged_data.h"
#include "engine/render/png_decoder.h"
#include "engine/render/textures.h"
#include "support/temp_folder.h"

namespace kel {
namespace {

// The reference: SDL_image's decode, converted to the texture word layout, one file at a time.
std::vector<uint32_t> sdl_pixels(const std::string& file, int& w, int& h) {
    std::vector<uint32_t> px;
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return px;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return px;
    w = rgba->w;
    h = rgba->h;
    SDL_LockSurface(rgba);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch);
        px.insert(px.end(), row, row + w);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return px;
}

TEST(PngDecode, EveryPackagedPictureDecodedSideBySideMatchesTheSingleThreadedDecode) {
    const std::filesystem::path root = PackagedData::data_root();
    std::vector<std::string> paths;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.path().extension() == ".png") paths.push_back(std::filesystem::relative(e.path(), root).string());
    ASSERT_GE(paths.size(), 11u);
    const auto textures = Textures::load_all(paths);
    ASSERT_EQ(textures.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        ASSERT_NE(textures[i], nullptr) << paths[i];
        int w = 0, h = 0;
        const std::vector<uint32_t> expected = sdl_pixels((root / paths[i]).string(), w, h);
        ASSERT_EQ(textures[i]->size(), Vector2i(w, h)) << paths[i];
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), textures[i]->pixels())) << paths[i];
    }
    // Asked again (and twice in one list), the cache answers the same textures.
    const auto again = Textures::load_all({paths[0], paths[0]});
    EXPECT_EQ(again[0].get(), textures[0].get());
    EXPECT_EQ(again[1].get(), textures[0].get());
}

// Writes a PNG of one colour kind with libpng, rows of seeded bytes.
struct Kind {
    const char* what;
    int colour, depth, interlace;
    bool transparency;
};

void write_png(const std::string& file, const Kind& k, int w, int h) {
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), k.depth, k.colour, k.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::mt19937 rng(uint32_t(k.colour * 100 + k.depth));
    const int entries = k.colour == PNG_COLOR_TYPE_PALETTE ? 1 << k.depth : 0;
    std::vector<png_color> palette(static_cast<size_t>(entries));
    for (auto& c : palette) c = {png_byte(rng()), png_byte(rng()), png_byte(rng())};
    if (entries) png_set_PLTE(png, info, palette.data(), entries);
    std::vector<png_byte> alphas(static_cast<size_t>(entries));
    for (auto& a : alphas) a = png_byte(rng());
    png_color_16 key{};
    key.gray = key.red = 1;
    if (k.transparency) png_set_tRNS(png, info, alphas.data(), entries, entries ? nullptr : &key);
    png_write_info(png, info);
    const int channels = k.colour == PNG_COLOR_TYPE_RGB ? 3 : k.colour == PNG_COLOR_TYPE_RGBA ? 4
                         : k.colour == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    const size_t row_bytes = (size_t(w) * size_t(channels) * size_t(k.depth) + 7) / 8;
    std::vector<std::vector<png_byte>> rows(static_cast<size_t>(h), std::vector<png_byte>(row_bytes));
    // Small values now and then, so that the transparent key (1) turns up.
    for (auto& r : rows)
        for (auto& b : r) b = rng() % 4 == 0 ? png_byte(rng() % 2) : png_byte(rng());
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

TEST(PngDecode, EveryColourKindMatchesSdlImage) {
    const Kind kinds[] = {
        {"rgba 8", PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_NONE, false},
        {"rgba 16", PNG_COLOR_TYPE_RGBA, 16, PNG_INTERLACE_NONE, false},
        {"rgba 8 interlaced", PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_ADAM7, false},
        {"rgb 8", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE, false},
        {"rgb 16", PNG_COLOR_TYPE_RGB, 16, PNG_INTERLACE_NONE, false},
        {"palette 8 with alpha", PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE, true},
        {"palette 8 interlaced", PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_ADAM7, true},
        {"palette 4", PNG_COLOR_TYPE_PALETTE, 4, PNG_INTERLACE_NONE, false},
        {"palette 2 with alpha", PNG_COLOR_TYPE_PALETTE, 2, PNG_INTERLACE_NONE, true},
        {"palette 1", PNG_COLOR_TYPE_PALETTE, 1, PNG_INTERLACE_NONE, false},
        {"rgb 8 with a transparent key", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE, true},
        {"grey 8", PNG_COLOR_TYPE_GRAY, 8, PNG_INTERLACE_NONE, false},
        // SDL_image turns this kind into false colours; it is checked against what the file holds.
        {"grey 8 with a transparent key", PNG_COLOR_TYPE_GRAY, 8, PNG_INTERLACE_NONE, true},
        {"grey 1", PNG_COLOR_TYPE_GRAY, 1, PNG_INTERLACE_NONE, false},
        {"grey 16", PNG_COLOR_TYPE_GRAY, 16, PNG_INTERLACE_NONE, false},
        {"grey and alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, PNG_INTERLACE_NONE, false},
    };
    test::TempFolder dir;
    for (const Kind& k : kinds) {
        const std::string file = dir.file("kind.png");
        write_png(file, k, 37, 11);  // odd sizes: partial bytes at row ends, uneven interlace passes
        int w = 0, h = 0;
        const std::vector<uint32_t> expected = sdl_pixels(file, w, h);
        ASSERT_EQ(w, 37) << k.what;
        DecodedImage got;
        std::string why;
        ASSERT_TRUE(PngDecoder::decode_file(file, got, &why)) << k.what << ": " << why;
        ASSERT_EQ(got.width, 37);
        ASSERT_EQ(got.height, 11);
        if (k.colour == PNG_COLOR_TYPE_GRAY && k.transparency) {
            for (uint32_t p : got.pixels) {
                const uint32_t r = p & 0xFF, g = p >> 8 & 0xFF, b = p >> 16 & 0xFF, a = p >> 24;
                ASSERT_TRUE(r == g && g == b) << k.what;
                ASSERT_EQ(a, r == 1 ? 0u : 255u) << k.what;  // the key (grey 1) is transparent
            }
            continue;
        }
        EXPECT_EQ(got.pixels, expected) << k.what;
        // Straight into blocks: the same words.
        const std::string bytes = test::TempFolder::read_file(file);
        TextureBlocks blocks;
        ASSERT_TRUE(PngDecoder::decode_blocks(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), blocks,
                                              &why))
            << k.what << ": " << why;
        EXPECT_EQ(blocks.to_full(), got.pixels) << k.what;
    }
}

// Palette pictures are expanded through a table of their own; libpng's expansion (which interlaced
// pictures still take) is the reference, indices past the palette and past the transparency
// entries included. libpng will not write such indices, so the palette is cut short afterwards.
TEST(PngDecode, APaletteTableExpandsAsLibpngDoes) {
    test::TempFolder dir;
    for (int interlace : {PNG_INTERLACE_NONE, PNG_INTERLACE_ADAM7}) {
        const Kind k{"palette", PNG_COLOR_TYPE_PALETTE, 8, interlace, false};
        write_png(dir.file("p.png"), k, 70, 9);
        std::string bytes = test::TempFolder::read_file(dir.file("p.png"));
        // PLTE (after the 8-byte signature and the 25-byte IHDR chunk) down to 5 entries, then a tRNS
        // chunk of 3 alphas after it.
        const size_t plte = 33;
        ASSERT_EQ(bytes.substr(plte + 4, 4), "PLTE");
        const uint32_t length = uint32_t(uint8_t(bytes[plte])) << 24 | uint32_t(uint8_t(bytes[plte + 1])) << 16 |
                                uint32_t(uint8_t(bytes[plte + 2])) << 8 | uint32_t(uint8_t(bytes[plte + 3]));
        auto chunk = [](const std::string& type, const std::string& data) {
            std::string c;
            for (int i = 3; i >= 0; --i) c += char(data.size() >> (8 * i));
            c += type + data;
            const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(c.data() + 4), uInt(c.size() - 4)));
            for (int i = 3; i >= 0; --i) c += char(crc >> (8 * i));
            return c;
        };
        const std::string cut = chunk("PLTE", bytes.substr(plte + 8, 15)) + chunk("tRNS", std::string("\x00\x80\xff", 3));
        bytes = bytes.substr(0, plte) + cut + bytes.substr(plte + 12 + length);
        dir.write(interlace ? "interlaced.png" : "plain.png", bytes);
    }
    DecodedImage plain, interlaced;
    ASSERT_TRUE(PngDecoder::decode_file(dir.file("plain.png"), plain));
    ASSERT_TRUE(PngDecoder::decode_file(dir.file("interlaced.png"), interlaced));
    EXPECT_EQ(plain.pixels, interlaced.pixels);
    // The cases that matter are there: see-through, half, opaque from the palette, opaque black past it.
    auto has = [&](uint32_t alpha, bool black) {
        return std::any_of(plain.pixels.begin(), plain.pixels.end(),
                           [&](uint32_t p) { return p >> 24 == alpha && (!black || (p & 0xFFFFFF) == 0); });
    };
    EXPECT_TRUE(has(0x00, false));
    EXPECT_TRUE(has(0x80, false));
    EXPECT_TRUE(has(0xFF, true));
    const std::string bytes = test::TempFolder::read_file(dir.file("plain.png"));
    TextureBlocks blocks;
    ASSERT_TRUE(PngDecoder::decode_blocks(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), blocks));
    EXPECT_EQ(blocks.to_full(), plain.pixels);
}

TEST(PngDecode, BrokenFilesAreRefusedWithAReason) {
    test::TempFolder dir;
    const Kind rgba{"rgba", PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_NONE, false};
    write_png(dir.file("good.png"), rgba, 64, 64);
    const std::string good = test::TempFolder::read_file(dir.file("good.png"));
    std::string huge = good;  // the header says 100000 × 100000 (the chunk's check fixed up to match)
    for (int at : {16, 20}) huge[at] = 0, huge[at + 1] = 1, huge[at + 2] = char(0x86), huge[at + 3] = char(0xA0);
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(huge.data() + 12), 17));
    for (int i = 0; i < 4; ++i) huge[29 + i] = char(crc >> (24 - 8 * i));
    std::string flipped = good;  // a damaged byte inside the picture data
    flipped[good.size() / 2] ^= 0x5A;
    // Loading checks the chunks alone (a damaged body is refused there, before any decoding); only
    // a header that asks too much passes them, and the size limit refuses it.
    EXPECT_TRUE(PngDecoder::check_chunks(reinterpret_cast<const uint8_t*>(good.data()), good.size()));
    const struct {
        const char* what;
        std::string bytes;
        bool chunks_whole;
    } cases[] = {
        {"empty", "", false},
        {"not a picture", "hello, this is text", false},
        {"cut short", good.substr(0, good.size() / 2), false},
        {"damaged data", flipped, false},
        {"too large", huge, true},
    };
    for (const auto& c : cases) {
        DecodedImage out;
        std::string why;
        const auto* data = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(PngDecoder::check_chunks(data, c.bytes.size(), &why), c.chunks_whole) << c.what;
        EXPECT_EQ(why.empty(), c.chunks_whole) << c.what;
        why.clear();
        EXPECT_FALSE(PngDecoder::decode(data, c.bytes.size(), out, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_TRUE(out.pixels.empty()) << c.what;
        TextureBlocks blocks;
        why.clear();
        EXPECT_FALSE(PngDecoder::decode_blocks(data, c.bytes.size(), blocks, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(blocks.width(), 0) << c.what;
    }
    DecodedImage out;
    EXPECT_FALSE(PngDecoder::decode_file(dir.file("missing.png"), out));
    const auto* data = reinterpret_cast<const uint8_t*>(good.data());
    EXPECT_FALSE(PngDecoder::check_chunks(data, good.size() - 12)) << "no IEND";
    const std::string trailing = good + "x";
    EXPECT_FALSE(PngDecoder::check_chunks(reinterpret_cast<const uint8_t*>(trailing.data()), trailing.size()))
        << "data after IEND";
}

}  // namespace
}  // namespace kel
