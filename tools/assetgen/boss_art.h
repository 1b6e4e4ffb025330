#pragma once
// Boss art: the Bogroot Matriarch, a hunched mound of bark and hanging moss on two root legs, with
// a bark-plated core on the front of its chest.
//   assets/enemies/bogroot_matriarch/page_0{1..4}.png   four raster pages of 512 x 256 frames
//   assets/enemies/bogroot_matriarch/production-sheet.json   which page and region each frame is
//   assets/effects/bogroot/bogroot_{root_wave,mire_marker,mire_impact}.png   effect strips, 4 cells
// Every frame has the root (feet) at (256, 232) and faces right. The core is lit GLOW only in
// "core_exposed" (and flashes in "hurt"); everywhere else it is shut behind bark plates. Tells and
// effects use the shared DANGER colour.
#include "asset_writer.h"

namespace kel::assetgen {

void generate_boss_art(AssetWriter& out);

}  // namespace kel::assetgen
