// Strips and sheets drawn cell by cell: a texture that cannot hold the cells drawn from it is a
// broken contract naming its path, checked from its size alone.
#include <gtest/gtest.h>

#include <vector>

#include "core/texture_cells.h"
#include "engine/core/contract.h"
#include "engine/render/png_file.h"
#include "engine/render/texture.h"
#include "engine/render/textures.h"
#include "support/process_state.h"
#include "support/temp_folder.h"

namespace kel::test {
namespace {

struct TextureCells : ::testing::Test {
    TempFolder data;
    void SetUp() override { PackagedData::set_data_root(data.path()); }
    void TearDown() override { reset_process_state(); }

    void png(const std::string& name, int w, int h) {
        data.write(name, "");
        ASSERT_TRUE(PngFile::save(data.file(name), w, h, std::vector<uint32_t>(size_t(w) * size_t(h), 0xFF00FF00u)));
    }
    static std::string sentence_of(const std::function<void()>& f) {
        try {
            f();
        } catch (const ContractViolation& e) {
            return e.sentence();
        }
        return "";
    }
};

TEST_F(TextureCells, ATextureMustHoldItsCells) {
    struct Case {
        const char* name;
        int w, h;
        CellFit fit;
        std::string sentence;
    };
    const Case cases[] = {
        {"the row itself", 192, 48, CellFit::EXACTLY, ""},
        {"room to spare", 256, 64, CellFit::AT_LEAST, ""},
        {"1 x 1", 1, 1, CellFit::AT_LEAST,
         "Texture t.png measures 1 x 1: it must hold 4 cells of 48 x 48 in one row (192 x 48)"},
        {"one cell short", 144, 48, CellFit::AT_LEAST,
         "Texture t.png measures 144 x 48: it must hold 4 cells of 48 x 48 in one row (192 x 48)"},
        {"one row too short", 192, 47, CellFit::AT_LEAST,
         "Texture t.png measures 192 x 47: it must hold 4 cells of 48 x 48 in one row (192 x 48)"},
        {"wider than the row", 240, 48, CellFit::EXACTLY,
         "Texture t.png measures 240 x 48: it must be exactly 4 cells of 48 x 48 in one row (192 x 48)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        png("t.png", c.w, c.h);
        EXPECT_EQ(sentence_of([&] { load_cell_row("t.png", {48, 48}, 4, c.fit); }), c.sentence);
    }
    EXPECT_EQ(sentence_of([] { load_cell_row("gone.png", {48, 48}, 4); }), "Missing texture: gone.png");
    EXPECT_EQ(sentence_of([] { load_cell_row("gone.png", {48, 48}, 4, CellFit::AT_LEAST, "Coin atlas missing"); }),
              "Coin atlas missing");
}

// Outside a development build the broken texture is not used, and the size comes from the file's
// header: a texture whose pixels are not decoded yet is checked too.
TEST_F(TextureCells, ABrokenTextureIsLeftOutAndSizesNeedNoPixels) {
    png("small.png", 10, 10);
    png("sheet.png", 192, 48);
    ContractModeScope release(ContractMode::CONTINUE);
    Textures::set_deferred_decoding(true);
    EXPECT_EQ(load_cell_row("small.png", {48, 48}, 4), nullptr);
    const auto sheet = load_cell_row("sheet.png", {48, 48}, 4);
    Textures::set_deferred_decoding(false);
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->is_decoded());
}

}  // namespace
}  // namespace kel::test
