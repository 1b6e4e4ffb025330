#pragma once
// Registration of the actors' scene node types (PlayerController, EnemyActor), so that scene files
// can name them. The game boot calls it once; calling it again is harmless.
namespace kel {

void register_actor_types();

}  // namespace kel
