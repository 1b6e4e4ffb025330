#pragma once
// The game's music: loops in D dorian whose loop ends sit on the frames the music service sets
// (a whole number of bars, tails folded over the seam), and the short one-shot cues.
#include <vector>

#include "sound_catalog.h"

namespace kel {

std::vector<SoundRecipe> music_recipes();

}  // namespace kel
