#pragma once
// TextureBlocks: a picture kept as the parts that hold pixels. The picture is cut into square tiles
// of SIDE pixels; each tile keeps only the box around its non-zero words (fully transparent black
// is the only word left out), with its place in the picture. A hero atlas whose 512 x 320 cells
// hold a figure of a few per cent keeps about that much; a full panorama keeps all of itself.
// Every word reads back exactly as it was, so drawing from the blocks is byte for byte the same.
// Words are Texture::pack words.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

class TextureBlocks {
public:
    static constexpr int SIDE = 64;

    struct Block {
        uint16_t x = 0, y = 0;  // top-left in the picture
        uint16_t w = 0, h = 0;  // 0 x 0: the tile holds nothing
        uint32_t offset = 0;    // first word in its band's words, row by row, w words a row
    };

    TextureBlocks() = default;
    // An empty picture of this size; fill it band by band with add_band().
    TextureBlocks(int width, int height);
    // The blocks of a picture held whole.
    static TextureBlocks from_full(int width, int height, const uint32_t* words);

    int width() const { return _width; }
    int height() const { return _height; }
    int tiles_x() const { return _tiles_x; }
    const std::vector<Block>& blocks() const { return _blocks; }
    // The words of a block, row by row, b.w words a row.
    const uint32_t* words_of(size_t block_index) const {
        const Block& b = _blocks[block_index];
        return _bands[block_index / size_t(_tiles_x)].get() + b.offset;
    }
    // Memory held for the pixels and the block table.
    size_t stored_bytes() const;

    // Takes the next band of rows, band_y a multiple of SIDE and rows the band's height (SIDE, or
    // less for the last band); rows[r * width + x] is word x of row band_y + r.
    void add_band(int band_y, int rows, const uint32_t* words);

    uint32_t word(int x, int y) const;  // 0 outside the picture
    // Words x0..x1-1 of row y into out (0 where nothing is kept); x0..x1 within the picture.
    void copy_row(int y, int x0, int x1, uint32_t* out) const;
    // The whole picture, row by row.
    std::vector<uint32_t> to_full() const;

private:
    int _width = 0;
    int _height = 0;
    int _tiles_x = 0;
    std::vector<Block> _blocks;  // tiles_x a row of tiles, top row first
    // The words of each band's blocks: one allocation of the exact size a band.
    std::vector<std::unique_ptr<uint32_t[]>> _bands;
    size_t _words = 0;
};

}  // namespace kel
