// StageLoader's overlay step: the developer collision overlay, made once the hero and the director
// exist.
#include "stages/stage_loader.h"

namespace kel {

bool StageLoader::_setup_collision_diagnostics() { return true; }

}  // namespace kel
