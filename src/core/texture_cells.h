#pragma once
// The art checks of textures that are drawn cell by cell: a strip or sheet whose cells lie side by
// side in one row from its top-left corner (frame i at x = i x cell width). A texture that cannot
// hold the cells its user draws would draw empty or clipped frames, so it is a broken contract at
// load, named by its path. Sizes are the textures' reported ones, so a texture whose pixels are not
// decoded yet answers too.
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/vector2.h"

namespace kel {

class Texture;

enum class CellFit {
    AT_LEAST,  // the cells fit inside the texture
    EXACTLY,   // the texture is the row of cells and nothing more
};

// Whether the texture is there and fits `count` cells of `cell` in one row; a broken contract
// naming the path and the sizes otherwise.
bool check_cell_row(const Texture* texture, const std::string& path, Vector2i cell, int count,
                    CellFit fit = CellFit::AT_LEAST);

// Loads the texture at a packaged path and checks it as above. A missing texture is a broken contract
// with the sentence `missing` ("Missing texture: <path>" when empty). Null after either broken
// contract.
std::shared_ptr<Texture> load_cell_row(const std::string& path, Vector2i cell, int count,
                                       CellFit fit = CellFit::AT_LEAST, std::string_view missing = {});

}  // namespace kel
