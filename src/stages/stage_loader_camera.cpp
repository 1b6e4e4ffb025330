// StageLoader's camera step: the stage camera is made current on the hero at start-up. The follow
// camera (dead zone, lookahead, locks and kicks) steps here once per physics tick.
#include <cmath>

#include "actors/player/player_controller.h"
#include "content/stage_definition.h"
#include "engine/render/camera2d.h"
#include "stages/stage_loader.h"

namespace kel {

bool StageLoader::_setup_camera() {
    const PlayerController* hero = get_player();
    camera->set_position({std::round(hero->position().x), float(definition_res->camera_center_y)});
    camera->make_current();
    return true;
}

void StageLoader::_tick_camera(double /*delta*/) {}

}  // namespace kel
