/*
 * Turns rows of text steps into one mixed buffer: each note becomes a tone, added at the frame
 * where its step begins.
 */
#include "note_sequence.h"

#include <algorithm>
#include <sstream>

namespace kel {

std::vector<std::string> NoteSequence::_tokens(const std::string& steps) {
    std::vector<std::string> out;
    std::istringstream in(steps);
    std::string t;
    while (in >> t) out.push_back(t);
    return out;
}

// The longest track sets the length; a shorter one starts no notes in the remaining steps rather
// than repeating.
int64_t NoteSequence::step_count() const {
    int64_t n = 0;
    for (const SequenceTrack& t : _tracks) n = std::max<int64_t>(n, int64_t(_tokens(t.steps).size()));
    return n;
}

PcmBuffer NoteSequence::render(int channels, bool wrap_tails) const {
    PcmBuffer out(_rate, channels, length_frames());
    const double step_seconds = double(_step_frames) / _rate;
    for (const SequenceTrack& track : _tracks) {
        const std::vector<std::string> tokens = _tokens(track.steps);
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (tokens[i] == "." || tokens[i] == "-") continue;
            size_t held = 1;
            while (i + held < tokens.size() && tokens[i + held] == "-") ++held;
            ToneSpec tone = track.voice;
            tone.frequency = note_frequency(tokens[i].c_str());
            if (tone.frequency <= 0.0) continue;
            // Two steps of 7500 frames at 48000 Hz with gate 0.85 hold for 2 * 0.15625 * 0.85 =
            // 0.266 s.
            tone.hold = double(held) * step_seconds * track.gate;
            // Offsetting by step gives a track's noise hits different seeds, the same on every
            // render.
            tone.seed = track.voice.seed + uint32_t(i);
            out.add_mono(render_tone(tone, _rate), int64_t(i) * _step_frames, track.gain, track.pan,
                         wrap_tails);
        }
    }
    return out;
}

}  // namespace kel
