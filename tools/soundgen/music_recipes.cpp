#include "music_recipes.h"

#include <string>
#include <utility>
#include <vector>

#include "note_sequence.h"
#include "synth.h"

namespace kel {

namespace {

constexpr int RATE = 48000;
// Sixteenth notes: 96 beats a minute is 7500 frames a step, 120 is 6000, 128 is 5625.
constexpr int64_t STEP_96 = 7500;
constexpr int64_t STEP_120 = 6000;
constexpr int64_t STEP_128 = 5625;

std::string times(const std::string& bar, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += bar + " ";
    return out;
}

SequenceTrack track(std::string steps, Waveform wave, Adsr env, double gain, double duty = 0.5, uint32_t seed = 1) {
    SequenceTrack t;
    t.steps = std::move(steps);
    t.voice.wave = wave;
    t.voice.envelope = env;
    t.voice.duty = duty;
    t.voice.seed = seed;
    t.gain = gain;
    return t;
}

// A sustained line written as (note, steps) pairs. Each note is held until the next begins and a
// repeated note is tied rather than struck again, so two copies of one pitch never overlap (and
// cancel) while one releases under the other's attack.
std::string legato(const std::vector<std::pair<const char*, int>>& notes) {
    std::string out;
    std::string last;
    for (const auto& [note, steps] : notes) {
        out += note == last ? "- " : std::string(note) + " ";
        for (int i = 1; i < steps; ++i) out += "- ";
        last = note;
    }
    return out;
}

// A pad voice that plays legato: the gate is the whole note, so its release crosses into the next
// note's attack (and, in a loop, the last note's tail rings over the seam into the start).
SequenceTrack pad(const std::vector<std::pair<const char*, int>>& notes, Adsr env, double gain) {
    SequenceTrack t = track(legato(notes), Waveform::TRIANGLE, env, gain);
    t.gate = 1.0;
    return t;
}

// A kick: a sine falling to 42 Hz, on whatever note the steps give.
SequenceTrack kick(std::string steps, double gain) {
    SequenceTrack t = track(std::move(steps), Waveform::SINE, Adsr{0.001, 0.09, 0.0, 0.03}, gain);
    t.voice.end_frequency = 42.0;
    t.gate = 0.6;
    return t;
}

SequenceTrack noise_hit(std::string steps, Adsr env, double gain, uint32_t seed) {
    SequenceTrack t = track(std::move(steps), Waveform::NOISE, env, gain, 0.5, seed);
    t.gate = 0.3;
    return t;
}

GeneratedSound loop_of(const NoteSequence& seq, double peak) {
    PcmBuffer pcm = seq.render(1, true);
    const double p = pcm.peak();
    if (p > 0.0) pcm.scale(peak / p);
    return {std::move(pcm), WavLoop{0, seq.length_frames()}};
}

GeneratedSound one_shot_of(const NoteSequence& seq, double peak) {
    PcmBuffer pcm = seq.render(1, false);
    const double p = pcm.peak();
    if (p > 0.0) pcm.scale(peak / p);
    return {std::move(pcm), std::nullopt};
}

// Peaks: loops at -4 dBFS, the pressure layer lower, so layer and loop together stay clear.
constexpr double LOOP_PEAK = 0.63;
constexpr double LAYER_PEAK = 0.5;

const Adsr BASS{0.004, 0.08, 0.7, 0.06};
const Adsr LEAD{0.006, 0.06, 0.55, 0.08};
const Adsr PAD{0.2, 0.3, 0.7, 0.4};
const Adsr SNARE{0.001, 0.05, 0.0, 0.06};
const Adsr HAT{0.0005, 0.015, 0.0, 0.02};

// The walk through the swamp: four bars of Dm F C G at 96 BPM, 480000 frames.
GeneratedSound traverse_base_loop() {
    NoteSequence seq(RATE, STEP_96);
    seq.add_track(track("D2 - . D2 . . A2 . D2 - . D2 . . C3 . "
                        "F2 - . F2 . . C3 . F2 - . F2 . . A2 . "
                        "C2 - . C2 . . G2 . C2 - . C2 . . E2 . "
                        "G2 - . G2 . . D3 . G2 - . B2 . . A2 .",
                        Waveform::TRIANGLE, BASS, 0.42));
    seq.add_track(track("A4 - - . F4 . D4 . E4 - F4 . G4 - . . "
                        "A4 - - . C5 . A4 . G4 - F4 . E4 - . . "
                        "G4 - - . E4 . C4 . D4 - E4 . G4 - . . "
                        "B4 - - . A4 . G4 . A4 - - - . . . .",
                        Waveform::SQUARE, LEAD, 0.11, 0.25));
    seq.add_track(pad({{"D4", 16}, {"C4", 16}, {"C4", 16}, {"B3", 16}}, PAD, 0.12));
    seq.add_track(pad({{"F4", 16}, {"F4", 16}, {"E4", 16}, {"D4", 16}}, PAD, 0.1));
    seq.add_track(kick(times("C3 . . . . . . . C3 . . . . . . .", 4), 0.5));
    seq.add_track(noise_hit(times(". . . . C4 . . . . . . . C4 . . .", 4), SNARE, 0.16, 101));
    seq.add_track(noise_hit(times("C8 . C8 . C8 . C8 . C8 . C8 . C8 . C8 .", 4), HAT, 0.05, 211));
    return loop_of(seq, LOOP_PEAK);
}

// Stage 02's crossing of the blackwater reach: twelve bars at 96 BPM, 1440000 frames, darker than
// the walk (Dm Am C Dm twice, then Bb-less dorian turn F G Am Dm).
const char* S02_BASS_A = "D2 - . D2 . . A2 . D2 - . F2 . . A2 . "
                         "A1 - . A1 . . E2 . A1 - . C2 . . E2 . "
                         "C2 - . C2 . . G2 . C2 - . E2 . . G2 . "
                         "D2 - . D2 . . A2 . D2 - . C2 . . A1 . ";
const char* S02_BASS_B = "F2 - . F2 . . C3 . F2 - . A2 . . C3 . "
                         "G2 - . G2 . . D3 . G2 - . B2 . . D3 . "
                         "A1 - . A1 . . E2 . A1 - . C2 . . E2 . "
                         "D2 - . D2 . . A2 . D2 - - - . . . . ";

GeneratedSound music_stage02_traversal_loop() {
    NoteSequence seq(RATE, STEP_96);
    seq.add_track(track(std::string(S02_BASS_A) + S02_BASS_A + S02_BASS_B, Waveform::TRIANGLE, BASS, 0.42));
    const std::string lead_a = "D5 - - . A4 . F4 . E4 - - . F4 . . . "
                               "E4 - - . C4 . E4 . A4 - - - . . . . "
                               "G4 - - . E4 . C4 . E4 - G4 . C5 - . . "
                               "A4 - - - F4 - E4 - D4 - - - . . . . ";
    const std::string lead_a2 = "F5 - - . D5 . A4 . G4 - - . A4 . . . "
                                "E5 - - . C5 . A4 . C5 - - - . . . . "
                                "G5 - - . E5 . C5 . E5 - D5 . C5 - . . "
                                "D5 - - - A4 - - - . . . . . . . . ";
    const std::string lead_b = "A4 - C5 . F5 - - . E5 - D5 . C5 - . . "
                               "B4 - D5 . G5 - - . F5 - E5 . D5 - . . "
                               "C5 - - . E5 . A4 . C5 - B4 . A4 - . . "
                               "D5 - - - - - - - . . . . . . . . ";
    seq.add_track(track(lead_a + lead_a2 + lead_b, Waveform::SQUARE, LEAD, 0.1, 0.25));
    seq.add_track(pad({{"D4", 16}, {"A3", 16}, {"C4", 16}, {"D4", 16}, {"D4", 16}, {"A3", 16}, {"C4", 16},
                       {"D4", 16}, {"F4", 16}, {"G4", 16}, {"E4", 16}, {"F4", 16}},
                      PAD, 0.12));
    seq.add_track(kick(times("C3 . . . . . . . C3 . . . . . C3 .", 12), 0.5));
    seq.add_track(noise_hit(times(". . . . C4 . . . . . . . C4 . . .", 12), SNARE, 0.15, 301));
    seq.add_track(noise_hit(times("C8 . C8 . C8 . C8 C8 C8 . C8 . C8 . C8 .", 12), HAT, 0.05, 401));
    return loop_of(seq, LOOP_PEAK);
}

// The pressure layer: the same twelve bars, on the same grid, as a driving eighth-note ostinato, a
// high tremolo arpeggio and toms, so it can rise over the traversal at any point in step.
GeneratedSound music_stage02_pressure_layer() {
    NoteSequence seq(RATE, STEP_96);
    const std::string ost_a = "D3 . D3 . D3 . D3 . D3 . D3 . F3 . E3 . "
                              "A2 . A2 . A2 . A2 . A2 . A2 . C3 . B2 . "
                              "C3 . C3 . C3 . C3 . C3 . C3 . E3 . D3 . "
                              "D3 . D3 . D3 . D3 . D3 . D3 . C3 . A2 . ";
    const std::string ost_b = "F3 . F3 . F3 . F3 . F3 . F3 . A3 . G3 . "
                              "G3 . G3 . G3 . G3 . G3 . G3 . B3 . A3 . "
                              "A2 . A2 . A2 . A2 . A2 . A2 . C3 . E3 . "
                              "D3 . D3 . D3 . D3 . D3 . D3 . D3 . . . ";
    seq.add_track(track(ost_a + ost_a + ost_b, Waveform::SQUARE, Adsr{0.002, 0.05, 0.4, 0.04}, 0.16, 0.5));
    const std::string arp_a = times("A5 F5 D5 F5 ", 4) + times("E5 C5 A4 C5 ", 4) + times("G5 E5 C5 E5 ", 4) +
                              times("A5 F5 D5 F5 ", 4);
    const std::string arp_b = times("C6 A5 F5 A5 ", 4) + times("D6 B5 G5 B5 ", 4) + times("E6 C6 A5 C6 ", 4) +
                              times("D6 A5 F5 A5 ", 4);
    seq.add_track(track(arp_a + arp_a + arp_b, Waveform::TRIANGLE, Adsr{0.002, 0.04, 0.3, 0.03}, 0.09));
    SequenceTrack tom = kick(times(". . . . . . C4 . . . C4 . . . A3 .", 12), 0.22);
    tom.voice.end_frequency = 90.0;
    seq.add_track(tom);
    seq.add_track(noise_hit(times(". . C8 . . . C8 . . . C8 . . C8 C8 .", 12), HAT, 0.06, 501));
    return loop_of(seq, LAYER_PEAK);
}

// The matriarch: sixteen bars at 128 BPM (1440000 frames), a low saw riff over kicks on every
// beat and a heavy backbeat, held together by a low drone on D that darkens to Bb with the riff.
GeneratedSound music_bogroot_boss_loop() {
    NoteSequence seq(RATE, STEP_128);
    const std::string riff = "D2 D2 . D2 F2 . D2 . G2 . F2 . E2 . C2 . ";
    const std::string riff2 = "D2 D2 . D2 F2 . D2 . A2 . G2 . F2 . E2 . ";
    const std::string riff3 = "Bb1 Bb1 . Bb1 D2 . Bb1 . C2 . D2 . E2 . C2 . ";
    SequenceTrack bass = track(times(riff + riff + riff + riff2, 3) + times(riff3, 2) + riff + riff2, Waveform::SAW,
                               Adsr{0.003, 0.06, 0.6, 0.04}, 0.22);
    seq.add_track(bass);
    const std::string stab_a = "D4 - . . . . . . . . . . F4 - . . "
                               "D4 - . . . . . . . . . . G4 - E4 . ";
    const std::string stab_b = "A4 - . . . . . . . . . . G4 - . . "
                               "F4 - . . . . . . E4 - . . D4 - . . ";
    seq.add_track(track(times(stab_a, 2) + stab_b + stab_a + times(stab_a, 2) + stab_b + stab_b, Waveform::SQUARE,
                        Adsr{0.003, 0.05, 0.5, 0.06}, 0.12, 0.3));
    // Bars 1-12 and 15-16 are the D riffs, 13-14 the Bb one; a bar is 16 steps.
    const Adsr drone{0.3, 0.4, 0.75, 0.5};
    seq.add_track(pad({{"D3", 192}, {"Bb2", 32}, {"D3", 16}, {"A2", 16}}, drone, 0.1));
    seq.add_track(pad({{"A3", 32}, {"Bb3", 16}, {"A3", 48}, {"Bb3", 16}, {"A3", 48}, {"Bb3", 16}, {"A3", 16},
                       {"F3", 32}, {"A3", 16}, {"C4", 16}},
                      drone, 0.07));
    seq.add_track(kick(times("C3 . . . C3 . . . C3 . . . C3 . C3 .", 16), 0.55));
    seq.add_track(noise_hit(times(". . . . C4 . . . . . . . C4 . . C4", 16), SNARE, 0.2, 601));
    seq.add_track(noise_hit(times("C8 C8 C8 C8 C8 C8 C8 C8 C8 C8 C8 C8 C8 C8 C8 C8", 16), HAT, 0.045, 701));
    return loop_of(seq, LOOP_PEAK);
}

// The lane runs: twenty-four bars at 120 BPM (2304000 frames, the loop end the service sets),
// brighter and quicker than the walk. Six four-bar phrases: the theme, its answer an octave up,
// a turn to A minor and C, its answer, a soaring bridge over Am Em F G with half-time drums, and
// the theme again, whose last bar climbs back into the first.
GeneratedSound music_blackwater_bonus_loop() {
    NoteSequence seq(RATE, STEP_120);
    const std::string bass_a = "D2 . D3 . D2 . D3 . C2 . C3 . C2 . C3 . "
                               "F2 . F3 . F2 . F3 . G2 . G3 . G2 . G3 . ";
    const std::string bass_b = "A1 . A2 . A1 . A2 . C2 . C3 . C2 . C3 . "
                               "D2 . D3 . D2 . D3 . E2 . E3 . A1 . A2 . ";
    const std::string bass_c = "A1 . A2 . A1 . A2 . A1 . A2 . C2 . E2 . "
                               "E2 . E3 . E2 . E3 . E2 . E3 . G2 . B2 . "
                               "F2 . F3 . F2 . F3 . F2 . F3 . A2 . C3 . "
                               "G2 . G3 . G2 . G3 . A2 . A3 . B2 . C3 . ";
    seq.add_track(track(times(bass_a, 4) + times(bass_b, 4) + bass_c + times(bass_a, 2), Waveform::TRIANGLE,
                        BASS, 0.4));
    const std::string lead_a = "D5 - F5 . A5 - G5 . E5 - - . C5 . E5 . "
                               "F5 - E5 . D5 - C5 . D5 - - - . . . . "
                               "D5 - F5 . A5 - C6 . B5 - A5 . G5 . E5 . "
                               "F5 - - . E5 . D5 . E5 - - - . . . . ";
    const std::string lead_a2 = "A5 - F5 . D5 - F5 . G5 - - . E5 . C5 . "
                                "F5 - G5 . A5 - C6 . D6 - - - . . . . "
                                "D6 - C6 . A5 - F5 . G5 - A5 . B5 . G5 . "
                                "A5 - - . G5 . F5 . E5 - D5 - . . . . ";
    const std::string lead_b = "E5 - - . C5 . E5 . G5 - - . E5 . C5 . "
                               "D5 - F5 . A5 - F5 . B5 - - - A5 . . . "
                               "C6 - - . A5 . E5 . G5 - - . E5 . C5 . "
                               "D5 - F5 . A5 - - . E5 - - - . . . . ";
    const std::string lead_b2 = "G5 - - . E5 . C5 . E5 - - . G5 . C6 . "
                                "A5 - F5 . D5 - F5 . G5 - - - B5 . . . "
                                "C6 - - . E6 . C6 . B5 - - . G5 . E5 . "
                                "F5 - E5 . D5 - C5 . D5 - - - - - - . ";
    const std::string lead_c = "E5 - - - - - C5 - A4 - - - C5 - E5 - "
                               "G5 - - - - - E5 - B4 - - - D5 - E5 - "
                               "F5 - - - - - A5 - C6 - - - A5 - F5 - "
                               "G5 - - - F5 - E5 - D5 - E5 - F5 - G5 - ";
    const std::string lead_end = "D5 - F5 . A5 - G5 . E5 - - . C5 . E5 . "
                                 "F5 - E5 . D5 - C5 . D5 - - - . . . . "
                                 "D5 - F5 . A5 - C6 . B5 - A5 . G5 . E5 . "
                                 "F5 - - . E5 . D5 . C5 - - . A4 . C5 . ";
    seq.add_track(track(lead_a + lead_a2 + lead_b + lead_b2 + lead_c + lead_end, Waveform::SQUARE, LEAD, 0.1, 0.25));
    // A bright arpeggio on the chords of each phrase.
    const std::string arp_a = "A5 . D6 . A5 . F5 . G5 . C6 . G5 . E5 . A5 . F5 . C6 . F5 . B5 . G5 . D6 . G5 . ";
    const std::string arp_b = "A5 . E5 . C6 . E5 . G5 . E5 . C6 . G5 . A5 . F5 . D6 . F5 . B5 . G5 . C6 . A5 . ";
    const std::string arp_c = "A5 . E6 . C6 . A5 . E6 . C6 . A5 . E5 . B5 . E6 . G5 . B5 . E6 . G5 . B5 . E5 . "
                              "C6 . F6 . A5 . C6 . F6 . A5 . C6 . F5 . D6 . G6 . B5 . D6 . G6 . B5 . D6 . G5 . ";
    seq.add_track(track(times(arp_a, 4) + times(arp_b, 4) + arp_c + times(arp_a, 2), Waveform::TRIANGLE,
                        Adsr{0.002, 0.03, 0.3, 0.03}, 0.05));
    // A soft pad in thirds under it all, one chord a half bar (8 steps), so the eighth-note
    // bass and arpeggio keep their bounce without the loop falling silent between them.
    using Chords = std::vector<std::pair<const char*, int>>;
    auto repeat = [](const Chords& c, int n) {
        Chords out;
        for (int i = 0; i < n; ++i) out.insert(out.end(), c.begin(), c.end());
        return out;
    };
    auto section = [](std::initializer_list<Chords> parts) {
        Chords out;
        for (const Chords& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // Dm C F G | Am C Dm E A | Am Em F G.
    const Chords top_a = {{"A4", 8}, {"G4", 8}, {"A4", 8}, {"B4", 8}};
    const Chords low_a = {{"F4", 8}, {"E4", 8}, {"F4", 8}, {"G4", 8}};
    const Chords top_b = {{"A4", 8}, {"G4", 8}, {"A4", 8}, {"G4", 4}, {"A4", 4}};
    const Chords low_b = {{"E4", 16}, {"F4", 8}, {"E4", 8}};
    const Chords top_c = {{"A4", 16}, {"G4", 16}, {"A4", 16}, {"B4", 16}};
    const Chords low_c = {{"E4", 32}, {"F4", 16}, {"G4", 16}};
    const Adsr soft{0.06, 0.2, 0.75, 0.25};
    seq.add_track(pad(section({repeat(top_a, 4), repeat(top_b, 4), top_c, repeat(top_a, 2)}), soft, 0.07));
    seq.add_track(pad(section({repeat(low_a, 4), repeat(low_b, 4), low_c, repeat(low_a, 2)}), soft, 0.06));
    const std::string beat = "C3 . . . C3 . . . C3 . . . C3 . . C3 ";
    const std::string half = "C3 . . . . . . . C3 . . . . . C3 . ";
    seq.add_track(kick(times(beat, 16) + times(half, 4) + times(beat, 4), 0.5));
    const std::string back = ". . . . C4 . . . . . . . C4 . . . ";
    const std::string fill = ". . . . C4 . . . . . . . C4 . C4 C4 ";
    const std::string roll = ". . . . C4 . . . C4 . C4 . C4 C4 C4 C4 ";
    const std::string phrase = times(back, 3) + fill;
    seq.add_track(noise_hit(times(phrase, 3) + times(back, 3) + roll + times(". . . . . . . . C4 . . . . . . . ", 3) +
                                roll + times(back, 3) + roll,
                            SNARE, 0.15, 801));
    seq.add_track(noise_hit(times("C8 . C8 C8 C8 . C8 C8 C8 . C8 C8 C8 . C8 C8 ", 16) +
                                times("C8 . C8 . C8 . C8 . C8 . C8 . C8 . C8 . ", 4) +
                                times("C8 . C8 C8 C8 . C8 C8 C8 . C8 C8 C8 . C8 C8 ", 4),
                            HAT, 0.05, 901));
    return loop_of(seq, LOOP_PEAK);
}

// A completed stage: three seconds of a rising D-major-to-dorian flourish that rings out.
GeneratedSound music_achievement_fanfare() {
    NoteSequence seq(RATE, STEP_120);
    seq.add_track(track("D4 F#4 A4 D5 - - C5 - D5 - - - - - - - - - - - . . . .", Waveform::SQUARE,
                        Adsr{0.004, 0.08, 0.6, 0.2}, 0.14, 0.3));
    seq.add_track(track("A3 D4 F#4 A4 - - G4 - A4 - - - - - - - - - - - . . . .", Waveform::SQUARE,
                        Adsr{0.004, 0.08, 0.6, 0.2}, 0.1, 0.5));
    seq.add_track(track("D3 - - - - - C3 - D3 - - - - - - - - - - - . . . .", Waveform::TRIANGLE,
                        Adsr{0.01, 0.2, 0.7, 0.3}, 0.35));
    seq.add_track(noise_hit("C4 . . . . . C4 . C4 . . . . . . . . . . . . . . .", SNARE, 0.12, 1001));
    return one_shot_of(seq, LOOP_PEAK);
}

}  // namespace

std::vector<SoundRecipe> music_recipes() {
    return {
        {"assets/audio/music/traverse_base_loop.wav", "swamp walk, 4 bars at 96 BPM, loop 0 to 480000",
         traverse_base_loop},
        {"assets/audio/bonus/music_blackwater_bonus_loop.wav", "lane runs, 24 bars at 120 BPM, loop 0 to 2304000",
         music_blackwater_bonus_loop},
        {"assets/audio/stage02/music_stage02_traversal_loop.wav",
         "stage 02 traversal, 12 bars at 96 BPM, loop 0 to 1440000", music_stage02_traversal_loop},
        {"assets/audio/stage02/music_stage02_pressure_layer.wav",
         "stage 02 pressure layer on the traversal's grid, loop 0 to 1440000", music_stage02_pressure_layer},
        {"assets/audio/stage02/music_bogroot_boss_loop.wav", "boss fight, 16 bars at 128 BPM, loop 0 to 1440000",
         music_bogroot_boss_loop},
        {"assets/audio/music/music_achievement_fanfare.wav", "stage complete fanfare, 3.0 s one-shot",
         music_achievement_fanfare},
    };
}

}  // namespace kel
