#pragma once
// Regular-enemy art: the strips of every packaged enemy kind, one PNG per animation at
// <art_directory>/<name>.png, each a row of 384 x 192 cells with the root (feet) at (128, 176).
//   leech_hound   a low, long leech-skinned hound; its tell is a crouch with the head reared back
//                 and the jaw open on the danger colour, its lunge stretches the whole body forward
//   mire_grunt    a broad bog brute with a root club; its tell lifts the club high behind its head
// The animation names, frame counts and kinds come from the packaged enemy records
// (content/enemies/<kind>.res.json), so art and data cannot drift apart. A review sheet of every
// strip goes to docs/enemies/enemy_animations.png when writing the repository's own data, else into
// <out>/preview/.
#include "asset_writer.h"

namespace kel::assetgen {

void generate_enemy_art(AssetWriter& out);

}  // namespace kel::assetgen
