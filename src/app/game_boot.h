#pragma once
// Boot of the game: what the game and the headless driver share. It registers the data and node
// types, installs the scene loader, creates the global services under the root in their order and
// opens the first scene.
#include <string>

#include "engine/core/error.h"

namespace kel {

class SceneTree;

// The scene the game opens first: --scene=<path> in development, else the landing screen.
std::string first_scene_path();

// Registers types, installs the scene loader and adds the global services.
void boot_game(SceneTree& tree);

// Opens a scene by packaged path as the current scene (at the end of the frame). Until a scene
// of that path exists the tree shows an empty scene and the answer says why.
Error open_first_scene(SceneTree& tree, const std::string& path);

}  // namespace kel
