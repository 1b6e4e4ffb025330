#pragma once
// Effect: a one-shot sound built from a few layers (a tone or noise, its glide and envelope, an
// optional sweeping low-pass), summed and scaled so its peak sits at a chosen level. Short effects
// for the game's cues are written as a handful of layers each.
#include <cstdint>
#include <vector>

#include "pcm_buffer.h"
#include "synth.h"

namespace kel {

struct EffectLayer {
    ToneSpec tone;
    double start = 0.0;         // seconds after the effect begins
    double gain = 1.0;          // relative level before the whole effect is scaled
    double cutoff_start = 0.0;  // low-pass cutoff in Hz at the start; 0 leaves the layer unfiltered
    double cutoff_end = 0.0;    // cutoff at the layer's end (exponential sweep); 0 keeps cutoff_start
    double high_pass = 0.0;     // one-pole high-pass cutoff in Hz after the low-pass; 0 leaves the lows
};

// -5 dBFS: effects leave headroom so a hit, its defeat and the music together stay clear of clipping.
constexpr double EFFECT_PEAK = 0.5623413251903491;

// One-pole low-pass with its cutoff swept exponentially from start to end over the signal.
void low_pass(std::vector<double>& signal, int rate, double cutoff_start, double cutoff_end);

// One-pole high-pass at a fixed cutoff: what the matching low-pass takes away.
void high_pass(std::vector<double>& signal, int rate, double cutoff);

// The layers summed into a mono buffer exactly as long as the longest layer, peak-scaled to `peak`.
PcmBuffer render_effect(const std::vector<EffectLayer>& layers, int rate, double peak = EFFECT_PEAK);

// Convenience: a layer of one waveform gliding from f0 to f1 over hold seconds.
EffectLayer layer(Waveform wave, double f0, double f1, double hold, Adsr env, double gain = 1.0, double start = 0.0);

}  // namespace kel
