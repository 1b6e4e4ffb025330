#include "stages/stage_types.h"

#include "engine/resource/node_type_registry.h"
#include "stages/mire_crossing_05/mire_crossing_loader.h"
#include "stages/stage_director.h"
#include "stages/stage_loader.h"

namespace kel {

void register_stage_types() {
    register_node_type<StageLoader>("StageLoader");
    register_node_type<MireCrossingLoader>("MireCrossingLoader");
    register_node_type<StageDirector>("StageDirector");
}

}  // namespace kel
