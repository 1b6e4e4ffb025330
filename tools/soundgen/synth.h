#pragma once
// Building blocks of the synthesized sounds: oscillators, a seeded noise source and ADSR
// envelopes. Everything is computed from its arguments alone (no clocks, no global random state),
// so a sound renders to the same samples on every run.
#include <cstdint>
#include <vector>

namespace kel {

enum class Waveform { SINE, SQUARE, TRIANGLE, SAW, NOISE };

// Attack, decay and release in seconds; sustain as a level 0..1. The release starts when the
// note's hold time is over; the note lasts hold + release.
struct Adsr {
    double attack = 0.005;
    double decay = 0.05;
    double sustain = 0.7;
    double release = 0.1;
    double level_at(double t, double hold) const;
};

struct ToneSpec {
    Waveform wave = Waveform::SINE;
    double frequency = 440.0;    // Hz at the start
    double end_frequency = 0.0;  // Hz at the end of the hold (exponential glide); 0 keeps frequency
    double hold = 0.5;           // seconds before the release starts
    Adsr envelope;
    double duty = 0.5;  // SQUARE only: share of the period spent high (the wave is centred on zero)
    uint32_t seed = 1;  // NOISE only
};

// Seeded xorshift noise, uniform in [-1, 1).
class NoiseSource {
public:
    explicit NoiseSource(uint32_t seed) : _state(seed ? seed : 0x9E3779B9u) {}
    double next();

private:
    uint32_t _state;
};

// A mono tone (or noise) with its envelope, hold + release seconds long at the given rate.
std::vector<double> render_tone(const ToneSpec& desc, int rate);

// Frequency of a note name such as "A4", "C#3", "Eb5" (A4 = 440 Hz); 0 for an unknown name.
double note_frequency(const char* name);

}  // namespace kel
