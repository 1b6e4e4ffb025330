#pragma once
// Stage art of the side-scrolling stages 01 and 02: the panoramas cut into chunks, the presentation
// and hazard sprites, the JSON manifests and placement contracts that describe them, and the typed
// stage-01 asset manifest with every digest. The typed stage data (pits, obstacles, vents, story
// markers, extents) is read from the packaged catalog, so the art cannot drift from it.
//
// Stage 01 (assets/stages/...):
//   phase08_expansion/panorama_chunk_0N_xXXXX.png   four 1349 x 941 chunks, ground top on y 704
//   phase08_obstacles/<id>_phase08.png             the two retired 64 x 48 obstacles (hashed only)
//   stage01_presentation/<id>.png                   the visual cues of the nine placements
//   phase09_hazards/<asset>.png                     two obstacles, two pit rims, three story markers
//   seven JSON files (environment, art package, presentation, obstacle manifests, two contracts,
//   the Phase 09 hazard art manifest) and content/manifests/swamp_walk_01_assets.res.json
// Stage 02:
//   stage02_environment/panorama_chunk_0N_xXXXX.png four chunks 1600/1600/1600/1596 x 941 (the lane
//                                                  stages draw them as their background too)
//   stage02_hazards/<vent>_<state>.png               four 64 x 80 states per vent; three story markers
//   three JSON files (environment manifest, placement contract, hazard art manifest)
//
// Large flat-coloured pictures are written as palette PNGs.
#include "asset_writer.h"

namespace kel::assetgen {

void generate_stage_art(AssetWriter& out);

}  // namespace kel::assetgen
