#pragma once
// Sample art: small textures the engine's own tests and benchmarks draw.
//   assets/samples/swamp_tile.png      32x32 seamless swamp ground tile
//   assets/samples/blob_strip.png      a 4-frame strip of 32x32 cells (a bobbing mire blob)
//   assets/samples/marker_cell.png     16x8: left half red, right half blue, one green pixel at (3, 6)
#include "asset_writer.h"

namespace kel::assetgen {

void generate_sample_art(AssetWriter& out);

}  // namespace kel::assetgen
