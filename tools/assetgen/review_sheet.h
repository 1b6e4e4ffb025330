#pragma once
// The review sheets of the animation strips (docs/*_animations.png): each animation on one row,
// every frame cropped around the root over a swamp backdrop with the ground line and a root mark,
// and the row's name in a tiny pixel font.
#include <string>
#include <vector>

#include "image.h"

namespace kel::assetgen {

struct ReviewLayout {
    int cell_w;                              // width of one strip cell
    int crop_x, crop_y, crop_w, crop_h;      // the part of a cell shown
    int root_x, root_y;                      // the root in the cell
    int label_h, label_x, label_y, label_scale;
    Color root_mark;
};

struct ReviewRow {
    std::string label;
    int frames;
    Image strip;
};

Image review_sheet(const std::vector<ReviewRow>& rows, const ReviewLayout& layout);

// Lower-case letters, digits 0 and 1, '_', '/' and space; other characters draw nothing.
void draw_label(Image& img, int x, int y, const std::string& text, Color c, int scale);

}  // namespace kel::assetgen
