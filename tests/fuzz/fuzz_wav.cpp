// WAV files: any bytes decode or are refused with a sentence; what decodes is consistent (a loop
// lies inside the samples, the samples fill the frames).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/audio/wav_decoder.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kel;
    fuzz::init_once();
    fuzz::QuietInput quiet;
    WavContents wav;
    std::string why;
    if (!decode_wav(std::span<const uint8_t>(data, size), wav, why)) {
        fuzz::QuietInput::refused(why);
        return 0;
    }
    if (wav.has_loop && (wav.loop_begin < 0 || wav.loop_end <= wav.loop_begin || wav.loop_end > wav.samples.frames))
        fuzz::fault("a decoded loop lies outside the samples");
    if (wav.samples.pcm.size() != size_t(wav.samples.frames) * size_t(wav.samples.channels))
        fuzz::fault("decoded samples and frames disagree");
    return 0;
}
