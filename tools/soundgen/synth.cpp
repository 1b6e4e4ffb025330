/*
 * Renders a single oscillator or noise voice to samples. render_tone walks the samples once,
 * carrying a phase measured in periods, and multiplies the waveform at that phase by the level
 * Adsr::level_at gives for the same moment. note_frequency turns note text into a frequency in Hz.
 */
#include "synth.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace kel {

namespace {
constexpr double TAU = 6.28318530717958647692;
}

// The release fades linearly from whatever level the hold ended on, so a note let go mid-attack
// doesn't jump: with attack 0.01 and hold 0.005 it falls from 0.5, not from sustain.
double Adsr::level_at(double t, double hold) const {
    if (t < 0.0) return 0.0;
    auto held_level = [&](double u) {
        if (u < attack) return attack > 0.0 ? u / attack : 1.0;
        u -= attack;
        if (u < decay) return 1.0 + (sustain - 1.0) * (decay > 0.0 ? u / decay : 1.0);
        return sustain;
    };
    if (t < hold) return held_level(t);
    const double from = held_level(hold);
    const double r = t - hold;
    if (release <= 0.0 || r >= release) return 0.0;
    return from * (1.0 - r / release);
}

double NoiseSource::next() {
    // The state must stay nonzero, since xorshift maps zero to itself; the constructor replaces a
    // zero seed.
    uint32_t x = _state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    _state = x;
    return double(x) / 2147483648.0 - 1.0;
}

std::vector<double> render_tone(const ToneSpec& desc, int rate) {
    const double length = desc.hold + desc.envelope.release;
    const size_t n = size_t(std::llround(length * rate));
    std::vector<double> out(n);
    NoiseSource noise(desc.seed);
    const double f0 = desc.frequency;
    const double f1 = desc.end_frequency > 0.0 ? desc.end_frequency : f0;
    double phase = 0.0;  // in periods
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        const double glide = desc.hold > 0.0 ? std::min(t / desc.hold, 1.0) : 1.0;
        // Equal times give equal ratios: halfway from 440 to 880 Hz is about 622, not 660.
        const double f = f0 * std::pow(f1 / f0, glide);
        double s = 0.0;
        switch (desc.wave) {
            case Waveform::SINE:
                s = std::sin(TAU * phase);
                break;
            case Waveform::SQUARE:
                // Centred on zero: a pulse narrower than half its period would otherwise carry
                // a mean of 2 * duty - 1 (a DC offset that only eats headroom).
                s = (phase < desc.duty ? 1.0 : -1.0) - (2.0 * desc.duty - 1.0);
                break;
            case Waveform::TRIANGLE:
                s = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
                break;
            case Waveform::SAW:
                s = 2.0 * phase - 1.0;
                break;
            case Waveform::NOISE:
                s = noise.next();
                break;
        }
        out[i] = s * desc.envelope.level_at(t, desc.hold);
        // Adding up the current frequency keeps the wave continuous while it glides. The wrap
        // below holds phase in [0, 1), which the square, triangle and saw formulas rely on.
        phase += f / rate;
        phase -= std::floor(phase);
    }
    return out;
}

double note_frequency(const char* name) {
    static const int SEMITONE[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (!name || !*name) return 0.0;
    const char letter = char(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G') return 0.0;
    int semitone = SEMITONE[letter - 'A'];
    const char* p = name + 1;
    if (*p == '#') {
        ++semitone;
        ++p;
    } else if (*p == 'b') {
        --semitone;
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p))) return 0.0;
    const int octave = std::atoi(p);
    // C4 gives 60 and A4 gives 69, the 440 Hz reference. Accidentals may cross the octave: Cb4
    // gives 59, the same as B3.
    const int midi = (octave + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

}  // namespace kel
