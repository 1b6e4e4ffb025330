// StageLoader's overlay step: the developer collision overlay, made once the hero and the director
// exist, under StageRoot so that it draws in world coordinates.
#include "stages/collision_diagnostics.h"
#include "stages/stage_loader.h"

namespace kel {

bool StageLoader::_setup_collision_diagnostics() {
    auto* overlay = stage_root->add_owned(std::make_unique<CollisionDiagnostics>("CollisionDiagnostics"));
    overlay->configure(this);
    collision_diagnostics = overlay;
    return true;
}

}  // namespace kel
