#pragma once
// Lane-run art shared by both lane stages:
//   assets/bonus/blackwater_bonus_run_01/rider_rootboard.png   six 192x128 cells: the hero (his own
//       figure, from the hero art) in a surf stance on a root board laid along his soles;
//       cruise 0-3 (a bob and a flicker of the board's glow), bank_up 4, bank_down 5
//   assets/bonus/blackwater_bonus_run_01/pickup_burst.png      four 64x64 cells of a spark ring that
//       opens and fades
#include "asset_writer.h"

namespace kel::assetgen {

void generate_lane_art(AssetWriter& out);

}  // namespace kel::assetgen
