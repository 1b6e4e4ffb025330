#pragma once
// The immutable sample block behind one or more AudioStreams. Copies of a stream share one block,
// so a stream copy with its own loop settings costs no sample memory.
#include <cstdint>
#include <vector>

namespace kel {

struct AudioSampleData {
    int64_t frames = 0;          // frames in the block (a frame holds one sample per channel)
    int rate = 48000;            // source sample rate in Hz
    int channels = 1;            // 1 (mono) or 2 (stereo, interleaved left/right)
    std::vector<int16_t> pcm;    // interleaved samples; empty for a virtual stream
    bool is_virtual = false;     // no samples: every sample reads as virtual_level
    float virtual_level = 0.0f;  // constant sample value of a virtual stream, full scale 1.0
};

}  // namespace kel
