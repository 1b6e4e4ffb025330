#pragma once
// Lane gauntlet art (stage 04), drawn for its three lanes 65 px apart:
//   assets/stage04/rootway_gauntlet_04/root_barrier.png        72 x 52: a root hump across the lane (jump it)
//   assets/stage04/rootway_gauntlet_04/pit_gap.png             168 x 44: a torn gap in the track (336 course units)
//   assets/stage04/rootway_gauntlet_04/spore_trap.png          64 x 64: a hanging spore pod (swipe away)
//   assets/stage04/rootway_gauntlet_04/rootway_warden.png      240 x 200: the warden, a root-woven mask with one eye
//   assets/stage04/rootway_gauntlet_04/player_seed_bolt.png    40 x 16: the rider's seed bolt
//   assets/stage04/rootway_gauntlet_04/warden_spore_shell.png  32 x 32: the warden's spore shell
// Hazards and the warden's shell carry the shared DANGER colour; the rider's bolt its own warm accent.
#include "asset_writer.h"

namespace kel::assetgen {

void generate_gauntlet_art(AssetWriter& out);

}  // namespace kel::assetgen
