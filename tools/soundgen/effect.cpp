/*
 * Turns a list of layers into one mono effect. Each layer is rendered as a tone, filtered in
 * place, then mixed at its start offset into a buffer sized beforehand, and the sum is scaled
 * last, so layer gains matter only relative to each other.
 */
#include "effect.h"

#include <algorithm>
#include <cmath>

namespace kel {

void low_pass(std::vector<double>& signal, int rate, double cutoff_start, double cutoff_end) {
    if (signal.empty() || cutoff_start <= 0.0) return;
    const double c1 = cutoff_end > 0.0 ? cutoff_end : cutoff_start;
    double y = 0.0;
    const double n = double(signal.size());
    for (size_t i = 0; i < signal.size(); ++i) {
        // Equal time steps multiply the cutoff by equal ratios: 4000 Hz to 1000 Hz passes 2000 Hz
        // halfway.
        const double fc = cutoff_start * std::pow(c1 / cutoff_start, double(i) / n);
        const double a = 1.0 - std::exp(-2.0 * 3.14159265358979323846 * fc / rate);
        y += a * (signal[i] - y);
        signal[i] = y;
    }
}

void high_pass(std::vector<double>& signal, int rate, double cutoff) {
    if (cutoff <= 0.0) return;
    // Filters a copy, because low_pass overwrites its input and the subtraction still needs the
    // original samples.
    std::vector<double> low = signal;
    low_pass(low, rate, cutoff, cutoff);
    for (size_t i = 0; i < signal.size(); ++i) signal[i] -= low[i];
}

EffectLayer layer(Waveform wave, double f0, double f1, double hold, Adsr env, double gain, double start) {
    EffectLayer l;
    l.tone.wave = wave;
    l.tone.frequency = f0;
    l.tone.end_frequency = f1;
    l.tone.hold = hold;
    l.tone.envelope = env;
    l.gain = gain;
    l.start = start;
    return l;
}

PcmBuffer render_effect(const std::vector<EffectLayer>& layers, int rate, double peak) {
    std::vector<std::vector<double>> rendered;
    int64_t frames = 0;
    for (const EffectLayer& l : layers) {
        std::vector<double> s = render_tone(l.tone, rate);
        low_pass(s, rate, l.cutoff_start, l.cutoff_end);
        high_pass(s, rate, l.high_pass);
        // Must round the start as the mixing loop does, so the latest-ending layer fits exactly.
        frames = std::max<int64_t>(frames, std::llround(l.start * rate) + int64_t(s.size()));
        rendered.push_back(std::move(s));
    }
    PcmBuffer pcm(rate, 1, frames);
    for (size_t i = 0; i < layers.size(); ++i) pcm.add_mono(rendered[i], std::llround(layers[i].start * rate), layers[i].gain);
    const double p = pcm.peak();
    // A silent mix stays unscaled, avoiding division by zero.
    if (p > 0.0) pcm.scale(peak / p);
    return pcm;
}

}  // namespace kel
