// PNG writing: the indexed form keeps every pixel (alpha included) and is used only up to 256 colours.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/render/png_file.h"
#include "engine/render/texture.h"
#include "engine/render/textures.h"
#include "support/temp_folder.h"

namespace kel {
namespace {

// The IHDR colour type byte: 3 palette, 6 RGBA.
int colour_type_of(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return bytes.size() > 25 ? int(uint8_t(bytes[25])) : -1;
}

TEST(PngSave, IndexedUpTo256ColoursAndRgbaBeyondBothLossless) {
    test::TempFolder dir;
    struct Case {
        int colours;
        int colour_type;
    };
    for (const Case c : {Case{3, 3}, Case{256, 3}, Case{257, 6}}) {
        const int w = 32, h = 16;
        std::vector<uint32_t> px(size_t(w * h));
        for (size_t i = 0; i < px.size(); ++i) {
            const int k = int(i) % c.colours;
            // Alpha varies too, and two entries differ only in alpha.
            px[i] = Texture::pack(uint8_t(k & 0xff), uint8_t(k >> 8), uint8_t(200), uint8_t(k % 2 ? 255 : 128));
        }
        const std::string file = dir.path() + "/indexed_" + std::to_string(c.colours) + ".png";
        ASSERT_TRUE(PngFile::save_indexed(file, w, h, px));
        EXPECT_EQ(colour_type_of(file), c.colour_type) << c.colours;
        auto back = Textures::decode_file(file);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(std::vector<uint32_t>(back->pixels(), back->pixels() + w * h), px) << c.colours;
    }
}

}  // namespace
}  // namespace kel
