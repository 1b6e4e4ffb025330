#pragma once
// Small interface art: the HUD's motor pips and life tokens, and the campaign coin sheet.
//   assets/ui/motor/motor_integrity_{filled,empty,damage,restored}.png   24x24 health pips
//   assets/ui/motor/motor_life_{available,lost}.png                      32x32 life tokens
//   assets/bonus/blackwater_bonus_run_01/token.png   four 48x48 cells of a turning coin; the HUD's
//                                                    coin icon is the top-left cell
#include "asset_writer.h"

namespace kel::assetgen {

void generate_ui_art(AssetWriter& out);

}  // namespace kel::assetgen
