#pragma once
// Mud crossing art: the 17 textures of assets/stage05/mire_crossing_05/.
//   mire_backdrop_01.png                    1672 x 941 panel, repeated edge to edge (palette PNG)
//   mire_root_stone_island_01.png           stone footing, base width 160
//   mire_root_stone_island_01_wNNN.png      the same cut to 40, 50, 60, 70, 100, 122 px
//   mire_log_island_02.png                  log footing, base width 280
//   mire_log_island_02_wNNN.png             the same cut to 40, 50, 60, 200, 240 px
//   mud_{shallow,impaired,lethal}_surface.png   64 x 16 mud decals under the hero by sink band
// Each cut is painted at its own width (ends and joints intact), exactly that many pixels wide.
#include "asset_writer.h"

namespace kel::assetgen {

void generate_mire_art(AssetWriter& out);

}  // namespace kel::assetgen
