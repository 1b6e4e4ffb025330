#pragma once
// NoteSequence: a tiny tracker. Each track is a row of steps written as text, one token a step:
// a note name ("C4", "F#3", "Bb2") starts a note, "-" holds the note before it one more step,
// "." is a rest. Every step lasts step_frames, so a loop of N steps is exactly N * step_frames
// frames long and its loop points fall on whole frames.
#include <cstdint>
#include <string>
#include <vector>

#include "pcm_buffer.h"
#include "synth.h"

namespace kel {

struct SequenceTrack {
    std::string steps;  // "C4 - . E4 G4 - - ."
    ToneSpec voice;     // waveform, envelope, duty and seed; frequency and hold come per note
    double gain = 0.25;
    double pan = 0.0;
    double gate = 0.85;  // share of a note's steps before its release starts
};

class NoteSequence {
public:
    NoteSequence(int rate, int64_t step_frames) : _rate(rate), _step_frames(step_frames) {}

    void add_track(SequenceTrack track) { _tracks.push_back(std::move(track)); }
    int64_t step_count() const;
    int64_t length_frames() const { return step_count() * _step_frames; }
    // With wrap_tails the releases that run past the end ring on at the start (seamless loops).
    PcmBuffer render(int channels, bool wrap_tails) const;

private:
    static std::vector<std::string> _tokens(const std::string& steps);

    int _rate;
    int64_t _step_frames;
    std::vector<SequenceTrack> _tracks;
};

}  // namespace kel
