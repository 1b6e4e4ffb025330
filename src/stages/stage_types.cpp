#include "stages/stage_types.h"

#include "engine/resource/node_type_registry.h"
#include "stages/blackwater_bonus_run_01/bonus_track_renderer.h"
#include "stages/mire_crossing_05/mire_crossing_loader.h"
#include "stages/rootway_gauntlet_04/rootway_gauntlet_director.h"
#include "stages/stage_director.h"
#include "stages/stage_loader.h"

namespace kel {

void register_stage_types() {
    register_node_type<StageLoader>("StageLoader");
    register_node_type<MireCrossingLoader>("MireCrossingLoader");
    register_node_type<StageDirector>("StageDirector");
    register_node_type<BonusTrackRenderer>("BonusTrackRenderer");
    register_node_type<RootwayGauntletDirector>("RootwayGauntletDirector");
}

}  // namespace kel
