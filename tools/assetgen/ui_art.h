#pragma once
// Small interface art: the HUD's motor pips and life tokens, the campaign coin sheet and the touch
// stick's knob.
//   assets/ui/motor/motor_integrity_{filled,empty,damage,restored}.png   24x24 health pips
//   assets/ui/motor/motor_life_{available,lost}.png                      32x32 life tokens
//   assets/bonus/blackwater_bonus_run_01/token.png   four 48x48 cells of a turning coin; the HUD's
//                                                    coin icon is the top-left cell
//   assets/ui/touch/stick_knob.png                   52x52 knob of the touch stick
#include "asset_writer.h"

namespace kel::assetgen {

void generate_ui_art(AssetWriter& out);

}  // namespace kel::assetgen
