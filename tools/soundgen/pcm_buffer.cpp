/*
 * Sums mono signals into interleaved samples without limiting them, so a peak above 1.0 can still
 * be scaled down before to_pcm16 clamps it.
 */
#include "pcm_buffer.h"

#include <algorithm>
#include <cmath>

namespace kel {

PcmBuffer::PcmBuffer(int rate, int channels, int64_t frames)
    : _rate(rate),
      _channels(channels == 2 ? 2 : 1),
      _samples(size_t(std::max<int64_t>(frames, 0)) * _channels, 0.0) {}

void PcmBuffer::add_mono(const std::vector<double>& signal, int64_t start, double gain, double pan,
                         bool wrap) {
    const int64_t n = frames();
    // An empty buffer would make the wrap below divide by zero.
    if (n == 0) return;
    double gl = gain, gr = gain;
    if (_channels == 2) {
        // Pan -1 to 1 becomes 0 to a quarter turn; the root of two leaves centre at plain gain in
        // both channels.
        const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * 0.25 * 3.14159265358979323846;
        gl = gain * std::cos(angle) * std::sqrt(2.0);
        gr = gain * std::sin(angle) * std::sqrt(2.0);
    }
    for (size_t i = 0; i < signal.size(); ++i) {
        int64_t f = start + int64_t(i);
        // C++ remainders keep the sign, so n is added back: with n = 100, -30 becomes 70 and 250
        // becomes 50.
        if (wrap) f = ((f % n) + n) % n;
        if (f < 0 || f >= n) continue;
        if (_channels == 1) {
            at(f, 0) += signal[i] * gl;
        } else {
            at(f, 0) += signal[i] * gl;
            at(f, 1) += signal[i] * gr;
        }
    }
}

void PcmBuffer::scale(double gain) {
    for (double& s : _samples) s *= gain;
}

double PcmBuffer::peak() const {
    double p = 0.0;
    for (double s : _samples) p = std::max(p, std::fabs(s));
    return p;
}

std::vector<int16_t> PcmBuffer::to_pcm16() const {
    std::vector<int16_t> out(_samples.size());
    for (size_t i = 0; i < _samples.size(); ++i) {
        const double s = std::clamp(_samples[i], -1.0, 1.0);
        // The extremes land on 32767 and -32767, so -32768 never appears.
        out[i] = int16_t(std::round(s * 32767.0));
    }
    return out;
}

}  // namespace kel
