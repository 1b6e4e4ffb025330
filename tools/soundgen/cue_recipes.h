#pragma once
// The sound effects the game plays by cue id, with the cue entries the generator writes for them:
// the base and stage-01 cue manifests, and the stage-02 cue contract with its generated asset
// manifest (both carrying the SHA-256 of each stage-02 file, taken from the bytes just written).
#include <map>
#include <string>
#include <vector>

#include "sound_catalog.h"

namespace kel {

enum class CueFile { BASE, STAGE01, STAGE02 };

struct CueRecipe {
    SoundRecipe sound;  // path, description, render
    std::string cue_id;
    CueFile file = CueFile::BASE;
    double gain_db = 0.0;
    double cooldown_seconds = 0.0;
    int voice_limit = 1;
    std::string priority;
};

std::vector<CueRecipe> cue_recipes();

struct TextOutput {
    std::string path;  // packaged path
    std::string text;
};

// The four cue files; digests maps a WAV's packaged path to its SHA-256.
std::vector<TextOutput> cue_files(const std::vector<CueRecipe>& cues, const std::map<std::string, std::string>& digests);

}  // namespace kel
