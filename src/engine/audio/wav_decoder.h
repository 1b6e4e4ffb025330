#pragma once
// RIFF/WAVE decoding for the mixer: 16-bit PCM (format 1, or WAVE_FORMAT_EXTENSIBLE with the PCM
// sub-format), mono or stereo, any rate. Unknown chunks are skipped; the first loop of a "smpl"
// chunk is kept, its end made exclusive (the chunk stores the last frame of the loop). A file cut
// short (a chunk running past the end, a partial sample frame) and a loop that is empty or reaches
// outside the data are refused with their reason.
#include <cstdint>
#include <span>
#include <string>

#include "engine/audio/audio_sample_data.h"

namespace kel {

struct WavContents {
    AudioSampleData samples;
    bool has_loop = false;
    int64_t loop_begin = 0;
    int64_t loop_end = 0;  // exclusive
};

// Answers false with the reason in error (never null on failure) when the bytes are not a
// supported WAV file.
bool decode_wav(std::span<const uint8_t> bytes, WavContents& out, std::string& error);

}  // namespace kel
