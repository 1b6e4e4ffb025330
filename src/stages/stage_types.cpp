#include "stages/stage_types.h"

#include "engine/resource/node_type_registry.h"
#include "stages/stage_loader.h"

namespace kel {

void register_stage_types() {
    register_node_type<StageLoader>("StageLoader");
}

}  // namespace kel
