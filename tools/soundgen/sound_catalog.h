#pragma once
// The sounds the generator makes: one recipe per file, each a function that renders it.
// The game's sounds are added here as further recipes, folder by folder.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pcm_buffer.h"
#include "wav_encoder.h"

namespace kel {

struct GeneratedSound {
    PcmBuffer pcm;
    std::optional<WavLoop> loop;
};

struct SoundRecipe {
    std::string path;         // packaged path of the WAV file
    std::string description;  // one line for the manifest
    std::function<GeneratedSound()> render;
};

std::vector<SoundRecipe> sound_catalog();

}  // namespace kel
