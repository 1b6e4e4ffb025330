/*
 * Finds the music service by name, then cross-casts from Node to its interface.
 */
#include "core/music_service.h"

#include "engine/core/node.h"
#include "engine/core/scene_tree.h"

namespace kel {

MusicService* MusicService::find(const SceneTree& tree) {
    return dynamic_cast<MusicService*>(tree.service<Node>(SERVICE_NAME));
}

}  // namespace kel
