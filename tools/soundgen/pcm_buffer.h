#pragma once
// PcmBuffer: a sound being made, as real-valued samples (full scale 1.0), interleaved when stereo.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kel {

class PcmBuffer {
public:
    PcmBuffer(int rate, int channels, int64_t frames);

    int rate() const { return _rate; }
    int channels() const { return _channels; }
    int64_t frames() const { return int64_t(_samples.size()) / _channels; }
    double& at(int64_t frame, int channel) { return _samples[size_t(frame * _channels + channel)]; }
    double at(int64_t frame, int channel) const { return _samples[size_t(frame * _channels + channel)]; }

    // Adds a mono signal at `start` (frames) into every channel, with a left/right pan
    // (-1 left, 0 centre, 1 right; equal-power). With wrap, frames past the end come back in at
    // the start, so a loop's note tails ring over its seam.
    void add_mono(const std::vector<double>& signal, int64_t start, double gain, double pan = 0.0,
                  bool wrap = false);
    void scale(double gain);
    double peak() const;
    // 16-bit samples, clamped to full scale and rounded half away from zero.
    std::vector<int16_t> to_pcm16() const;

private:
    int _rate;
    int _channels;
    std::vector<double> _samples;
};

}  // namespace kel
