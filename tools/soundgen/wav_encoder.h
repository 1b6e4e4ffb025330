#pragma once
// Writes 16-bit PCM RIFF/WAVE bytes. A loop is stored as the first loop of a "smpl" chunk
// (forward, its end the last frame of the loop, as the chunk defines it). The bytes depend on the
// samples alone: no dates, no tool version.
#include <cstdint>
#include <vector>

#include "pcm_buffer.h"

namespace kel {

struct WavLoop {
    int64_t begin = 0;
    int64_t end = 0;  // exclusive
};

std::vector<uint8_t> encode_wav(const PcmBuffer& pcm, const WavLoop* loop);

}  // namespace kel
