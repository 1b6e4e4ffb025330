/*
 * Compares a texture's reported size with the row of cells its user will draw. Loading ends in the
 * same check, so a misfit is reported in the same words on both paths.
 */
#include "core/texture_cells.h"

#include "engine/core/contract.h"
#include "engine/core/strf.h"
#include "engine/render/texture.h"
#include "engine/render/textures.h"

namespace kel {

bool check_cell_row(const Texture* texture, const std::string& path, Vector2i cell, int count, CellFit fit) {
    if (!contract_check(texture != nullptr, strf("Missing texture: %s", path.c_str()))) return false;
    // Widened before multiplying, because 40000 cells of 60000 pixels would overflow 32 bits.
    // Eight 64 x 64 cells need 512 x 64: a 520 x 64 texture passes AT_LEAST but fails EXACTLY.
    const int64_t width = int64_t(cell.x) * count;
    const bool fits = fit == CellFit::EXACTLY
                          ? texture->width() == width && texture->height() == cell.y
                          : texture->width() >= width && texture->height() >= cell.y;
    return contract_check(fits, strf("Texture %s measures %d x %d: it must %s %d cell%s of %d x %d in one row (%lld x %d)",
                                     path.c_str(), texture->width(), texture->height(),
                                     fit == CellFit::EXACTLY ? "be exactly" : "hold", count, count == 1 ? "" : "s",
                                     cell.x, cell.y, static_cast<long long>(width), cell.y));
}

std::shared_ptr<Texture> load_cell_row(const std::string& path, Vector2i cell, int count, CellFit fit,
                                       std::string_view missing) {
    std::shared_ptr<Texture> texture = Textures::load(path);
    // Tested before check_cell_row() so that the caller's own sentence is the one reported.
    if (!contract_check(texture != nullptr, missing.empty() ? strf("Missing texture: %s", path.c_str()) : std::string(missing)))
        return nullptr;
    return check_cell_row(texture.get(), path, cell, count, fit) ? texture : nullptr;
}

}  // namespace kel
