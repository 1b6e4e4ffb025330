#pragma once
// Hero art: the hooded reed-warrior's atlases and the two manifests the game builds its animation
// set from, with the atlas digests.
//   assets/animations/<name>.png            idle, run, jump, fall, landing, hurt, defeat (manifest.json)
//   assets/animations/{jab,tackle,duck_jab,duck}.png   attack and stance atlases (player-attacks.json)
//   assets/animations/manifest.json, player-attacks.json, character_runtime.json
// Every atlas is one row of 512 x 320 cells with the root (feet) at (190, 296). The attack frame
// counts and rates come from the packaged attack data (content/attacks/), so the art cannot drift
// from the timelines that drive it. A review sheet of every animation goes to docs/hero_animations.png
// (next to the data root) when writing the repository's own data, else into <out>/preview/.
#include "asset_writer.h"

namespace kel::assetgen {

void generate_hero_art(AssetWriter& out);

}  // namespace kel::assetgen
