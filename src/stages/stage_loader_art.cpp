// StageLoader's art step: the typed asset manifest of stage 01 and the stage art laid out before the
// world is built (the obstacle bodies check the sprites this step places).
#include "stages/stage_art_loader.h"
#include "stages/stage_loader.h"

namespace kel {

bool StageLoader::_load_stage_asset_manifest() { return StageArtLoader(*this).load_typed_manifest(); }

bool StageLoader::_build_stage_art() { return StageArtLoader(*this).load_art(); }

}  // namespace kel
