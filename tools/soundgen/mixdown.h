#pragma once
// Mixdowns: the game's own audio services, driven by a short script of bus signals and calls on
// the headless mixer, recorded to a mono WAV so a person can listen to what the game mixes.
#include <string>

namespace kel {

// Writes every mixdown into `dir` (docs/audio); answers false when one failed. Prints each file's
// length, peak, clipped samples and largest step between samples.
bool write_mixdowns(const std::string& dir);

}  // namespace kel
