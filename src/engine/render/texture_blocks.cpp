/*
 * Cuts a picture into 64 x 64 tiles and stores only the box around each tile's non-zero words.
 * add_band() appends one block per tile and one allocation per band, and the readers find both by
 * arithmetic on the tile index alone. Bands must therefore be added from the top down without a
 * gap, as from_full() does; rows not added yet read as 0.
 */
#include "engine/render/texture_blocks.h"

#include <algorithm>
#include <cstring>

namespace kel {

namespace {

// The first non-zero word in x0..x1-1, or x1: four words a step (most tile rows of an atlas are
// empty).
int first_non_zero(const uint32_t* row, int x0, int x1) {
    // The coarse loop stops at the group that holds a non-zero word; the last loop then finds the
    // word itself, or scans the tail of under four words. memcpy lets two words be read at once
    // from a row that is not 8-byte aligned.
    int x = x0;
    for (; x + 4 <= x1; x += 4) {
        uint64_t a, b;
        std::memcpy(&a, row + x, 8);
        std::memcpy(&b, row + x + 2, 8);
        if ((a | b) != 0) break;
    }
    while (x < x1 && row[x] == 0) ++x;
    return x;
}

}  // namespace

// Tile counts round up: a width of 130 gives (130 + 63) / 64 = 3 tiles, the last one 2 words wide.
TextureBlocks::TextureBlocks(int width, int height)
    : _width(std::max(0, width)), _height(std::max(0, height)), _tiles_x((_width + SIDE - 1) / SIDE) {
    _blocks.reserve(size_t(_tiles_x) * size_t((_height + SIDE - 1) / SIDE));
    _bands.reserve(size_t((_height + SIDE - 1) / SIDE));
}

TextureBlocks TextureBlocks::from_full(int width, int height, const uint32_t* words) {
    TextureBlocks b(width, height);
    for (int y = 0; y < b._height; y += SIDE)
        b.add_band(y, std::min(SIDE, b._height - y), words + size_t(y) * size_t(b._width));
    return b;
}

void TextureBlocks::add_band(int band_y, int rows, const uint32_t* words) {
    const size_t stride = size_t(_width);
    const size_t first = _blocks.size();
    size_t total = 0;
    for (int tx = 0; tx < _tiles_x; ++tx) {
        const int x0 = tx * SIDE, x1 = std::min(_width, x0 + SIDE);
        // The box around the tile's non-zero words.
        int left = x1, right = x0 - 1, top = rows, bottom = -1;
        for (int r = 0; r < rows; ++r) {
            const uint32_t* row = words + size_t(r) * stride;
            const int lo = first_non_zero(row, x0, x1);
            if (lo == x1) continue;
            // Needs no lower bound: the word at lo is non-zero, so the scan stops there at the
            // latest.
            int hi = x1 - 1;
            while (row[hi] == 0) --hi;
            left = std::min(left, lo);
            right = std::max(right, hi);
            top = std::min(top, r);
            bottom = r;
        }
        Block block;
        if (bottom >= 0) {
            block.x = uint16_t(left);
            block.y = uint16_t(band_y + top);
            block.w = uint16_t(right - left + 1);
            block.h = uint16_t(bottom - top + 1);
            block.offset = uint32_t(total);
            total += size_t(block.w) * block.h;
        }
        // An empty tile keeps its 0 x 0 entry, since a block's place in the table is its tile
        // number.
        _blocks.push_back(block);
    }
    std::unique_ptr<uint32_t[]> band(total ? new uint32_t[total] : nullptr);  // every word written below
    for (size_t i = first; i < _blocks.size(); ++i) {
        const Block& b = _blocks[i];
        for (int r = 0; r < b.h; ++r)
            std::memcpy(band.get() + b.offset + size_t(r) * b.w, words + size_t(b.y - band_y + r) * stride + b.x,
                        size_t(b.w) * sizeof(uint32_t));
    }
    // Pushed even when null, so that block_index / _tiles_x still names the right band.
    _bands.push_back(std::move(band));
    _words += total;
}

size_t TextureBlocks::stored_bytes() const {
    return _blocks.size() * sizeof(Block) + _words * sizeof(uint32_t);
}

uint32_t TextureBlocks::word(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return 0;
    const size_t tile = size_t(y / SIDE) * size_t(_tiles_x) + size_t(x / SIDE);
    if (tile >= _blocks.size()) return 0;
    const Block& b = _blocks[tile];
    // For a 0 x 0 block this holds at every x and y, so the null words of an empty band are never
    // read.
    if (x < b.x || y < b.y || x >= b.x + b.w || y >= b.y + b.h) return 0;
    return words_of(tile)[size_t(y - b.y) * b.w + size_t(x - b.x)];
}

void TextureBlocks::copy_row(int y, int x0, int x1, uint32_t* out) const {
    std::fill(out, out + (x1 - x0), 0u);
    if (y < 0 || y >= _height) return;
    const size_t row_start = size_t(y / SIDE) * size_t(_tiles_x);
    for (int tx = std::max(0, x0) / SIDE; tx < _tiles_x && tx * SIDE < x1; ++tx) {
        const size_t tile = row_start + size_t(tx);
        if (tile >= _blocks.size()) break;
        const Block& b = _blocks[tile];
        if (y < b.y || y >= b.y + b.h) continue;
        // With x0 = 60, x1 = 75 and a block at x = 70 of width 10, from is 70 and to is 75: five
        // words land at out + 10.
        const int from = std::max<int>(b.x, x0), to = std::min<int>(b.x + b.w, x1);
        if (from >= to) continue;
        std::memcpy(out + (from - x0), words_of(tile) + size_t(y - b.y) * b.w + size_t(from - b.x),
                    size_t(to - from) * sizeof(uint32_t));
    }
}

std::vector<uint32_t> TextureBlocks::to_full() const {
    std::vector<uint32_t> full(size_t(_width) * size_t(_height), 0u);
    for (size_t i = 0; i < _blocks.size(); ++i) {
        const Block& b = _blocks[i];
        for (int r = 0; r < b.h; ++r)
            std::memcpy(full.data() + size_t(b.y + r) * size_t(_width) + b.x, words_of(i) + size_t(r) * b.w,
                        size_t(b.w) * sizeof(uint32_t));
    }
    return full;
}

}  // namespace kel
