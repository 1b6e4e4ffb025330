/*
 * Builds one picture out of many animation strips, with a text label above each row of frames.
 * review_sheet sizes the sheet from the longest row, paints each frame into its own tile and
 * copies the tile into place. Labels go through draw_label, which asks glyph_row for one row of
 * bits at a time.
 */
#include "review_sheet.h"

#include <algorithm>
#include <array>
#include <utility>

#include "swamp_palette.h"

namespace kel::assetgen {

namespace {

// 3 x 5 glyphs, rows top to bottom, bit 2 the left column.
int glyph_row(char c, int row) {
    static const std::array<std::pair<char, std::array<int, 5>>, 26> GLYPHS = {{
        {'a', {2, 5, 7, 5, 5}}, {'b', {6, 5, 6, 5, 6}}, {'c', {3, 4, 4, 4, 3}}, {'d', {6, 5, 5, 5, 6}},
        {'e', {7, 4, 6, 4, 7}}, {'f', {7, 4, 6, 4, 4}}, {'g', {3, 4, 5, 5, 3}}, {'h', {5, 5, 7, 5, 5}},
        {'i', {7, 2, 2, 2, 7}}, {'j', {1, 1, 1, 5, 2}}, {'k', {5, 5, 6, 5, 5}}, {'l', {4, 4, 4, 4, 7}},
        {'m', {5, 7, 7, 5, 5}}, {'n', {6, 5, 5, 5, 5}}, {'o', {2, 5, 5, 5, 2}}, {'p', {6, 5, 6, 4, 4}},
        {'r', {6, 5, 6, 5, 5}}, {'s', {3, 4, 2, 1, 6}}, {'t', {7, 2, 2, 2, 2}}, {'u', {5, 5, 5, 5, 7}},
        {'w', {5, 5, 7, 7, 5}}, {'_', {0, 0, 0, 0, 7}}, {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}},
        {'/', {1, 1, 2, 4, 4}}, {' ', {0, 0, 0, 0, 0}},
    }};
    for (auto& [ch, rows] : GLYPHS)
        if (ch == c) return rows[size_t(row)];
    // A character outside the table gives an empty row, so it shows as a gap one letter wide.
    return 0;
}

}  // namespace

void draw_label(Image& img, int x, int y, const std::string& text, Color c, int scale) {
    for (size_t k = 0; k < text.size(); ++k)
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (glyph_row(text[k], row) & (4 >> col))
                    img.fill_rect(x + int(k) * 4 * scale + col * scale, y + row * scale, scale, scale, c);
}

Image review_sheet(const std::vector<ReviewRow>& rows, const ReviewLayout& l) {
    // Starts at 1 so the sheet keeps the width of one tile even when no row has a frame.
    int most = 1;
    for (auto& r : rows) most = std::max(most, r.frames);
    Image sheet(most * l.crop_w, int(rows.size()) * (l.crop_h + l.label_h), swamp::DEEP_WATER);
    for (size_t r = 0; r < rows.size(); ++r) {
        const int top = int(r) * (l.crop_h + l.label_h);
        draw_label(sheet, l.label_x, top + l.label_y, rows[r].label, swamp::FOG, l.label_scale);
        for (int f = 0; f < rows[r].frames; ++f) {
            Image tile(l.crop_w, l.crop_h);
            tile.vertical_gradient(0, l.crop_h, swamp::MURK, swamp::DEEP_WATER);
            // The root is given in cell pixels; taking off the crop corner turns it into tile
            // pixels, so root 100 with crop 20 puts the ground on row 80.
            const int ground = l.root_y - l.crop_y;
            tile.fill_rect(0, ground, l.crop_w, l.crop_h - ground, swamp::MUD_DARK);
            tile.fill_rect(0, ground, l.crop_w, 1, swamp::MOSS_DARK);
            for (int y = 0; y < l.crop_h; ++y)
                for (int x = 0; x < l.crop_w; ++x)
                    tile.blend(x, y, rows[r].strip.get(l.cell_w * f + l.crop_x + x, l.crop_y + y));
            // Drawn after the frame so the art cannot cover it, from 2 px left to 2 px right of
            // the root column.
            tile.fill_rect(l.root_x - l.crop_x - 2, ground, 5, 1, l.root_mark);  // the root
            tile.fill_rect(0, 0, l.crop_w, 1, swamp::OUTLINE);
            tile.fill_rect(0, 0, 1, l.crop_h, swamp::OUTLINE);
            sheet.blit(tile, f * l.crop_w, top + l.label_h);
        }
    }
    return sheet;
}

}  // namespace kel::assetgen
