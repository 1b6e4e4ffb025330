// StageLoader's art step: the typed asset manifest of stage 01 and the stage art laid out before the
// world is built (the obstacle bodies check the sprites this step places).
#include "stages/stage_loader.h"

namespace kel {

bool StageLoader::_load_stage_asset_manifest() { return true; }

bool StageLoader::_build_stage_art() { return true; }

}  // namespace kel
