/*
 * Registers the stage loaders, directors and related nodes under the type names by which scenes
 * refer to them. Its single function first registers the lane types, then the stage types one by
 * one, and it must run before a scene that uses these names is loaded.
 */
#include "stages/stage_types.h"

#include "actors/enemies/mud_spider.h"
#include "engine/resource/node_type_registry.h"
#include "lanes/lane_types.h"
#include "stages/blackwater_bonus_run_01/bonus_lane_stage_director.h"
#include "stages/blackwater_bonus_run_01/bonus_track_renderer.h"
#include "stages/mire_crossing_05/mire_crossing_director.h"
#include "stages/mire_crossing_05/mire_crossing_loader.h"
#include "stages/rootway_gauntlet_04/rootway_gauntlet_director.h"
#include "stages/stage_director.h"
#include "stages/stage_loader.h"
#include "stages/swamp_walk_02/stage02_director.h"
#include "stages/swamp_walk_02/transition_stage02_director.h"

namespace kel {

void register_stage_types() {
    // The lane stages read lane courses.
    register_lane_types();
    // Each string repeats its class name and has to match the scenes' spelling; renaming a class
    // here means updating the scenes that name it.
    register_node_type<StageLoader>("StageLoader");
    register_node_type<MireCrossingLoader>("MireCrossingLoader");
    register_node_type<StageDirector>("StageDirector");
    register_node_type<MireCrossingDirector>("MireCrossingDirector");
    // The mud crossing's spider scene names it; the actors register the hero and the regular enemy.
    register_node_type<MudSpider>("MudSpider");
    register_node_type<Stage02Director>("Stage02Director");
    register_node_type<TransitionStage02Director>("TransitionStage02Director");
    register_node_type<BonusTrackRenderer>("BonusTrackRenderer");
    register_node_type<RootwayGauntletDirector>("RootwayGauntletDirector");
    register_node_type<BonusLaneStageDirector>("BonusLaneStageDirector");
}

}  // namespace kel
