#include "ui/ui_types.h"

#include "engine/resource/node_type_registry.h"
#include "ui/landing_screen.h"
#include "ui/placeholder_stage.h"

namespace kel {

void register_ui_types() {
    register_node_type<LandingScreen>("LandingScreen");
    register_node_type<PlaceholderStage>("PlaceholderStage");
}

}  // namespace kel
