/*
 * Ties three actor classes to the names scene files use for them, by entering each one in the node
 * type registry.
 */
#include "actors/actor_types.h"

#include "actors/enemies/bogroot_matriarch.h"
#include "actors/enemies/enemy_actor.h"
#include "actors/player/player_controller.h"
#include "engine/resource/node_type_registry.h"

namespace kel {

void register_actor_types() {
    register_node_type<PlayerController>("PlayerController");
    register_node_type<BogrootMatriarch>("BogrootMatriarch");
    register_node_type<EnemyActor>("EnemyActor");
}

}  // namespace kel
