#include "sound_catalog.h"

#include "effect.h"
#include "engine/math/math_util.h"
#include "music_recipes.h"
#include "note_sequence.h"
#include "synth.h"

namespace kel {

namespace {

constexpr int RATE = 48000;

PcmBuffer mono_of(const std::vector<double>& signal, int rate, int64_t frames, double gain) {
    PcmBuffer pcm(rate, 1, frames);
    pcm.add_mono(signal, 0, gain);
    return pcm;
}

// --- samples used by the engine's audio tests ---

// 1.0 s of A4 (exactly 48000 frames), a plain one-shot.
GeneratedSound tone_a440_1s() {
    ToneSpec t;
    t.frequency = 440.0;
    t.hold = 0.88;
    t.envelope = Adsr{0.005, 0.05, 0.7, 0.12};
    return {mono_of(render_tone(t, RATE), RATE, RATE, 0.5), std::nullopt};
}

// A quarter-second stereo noise hit with a fast decay, panned slightly left.
GeneratedSound noise_burst_250ms() {
    ToneSpec t;
    t.wave = Waveform::NOISE;
    t.seed = 0x51u;
    t.hold = 0.05;
    t.envelope = Adsr{0.002, 0.04, 0.3, 0.2};
    PcmBuffer pcm(RATE, 2, RATE / 4);
    pcm.add_mono(render_tone(t, RATE), 0, 0.4, -0.3);
    return {std::move(pcm), std::nullopt};
}

// One bar at 120 beats a minute, sixteen steps of 3000 frames: a 48000-frame loop, 0 to 48000.
GeneratedSound pulse_loop_1s() {
    NoteSequence seq(RATE, 3000);
    SequenceTrack bass;
    bass.steps = "A2 - . A2 . . C3 - A2 - . A2 . . E2 -";
    bass.voice.wave = Waveform::TRIANGLE;
    bass.voice.envelope = Adsr{0.004, 0.06, 0.6, 0.05};
    bass.gain = 0.35;
    seq.add_track(bass);
    SequenceTrack lead;
    lead.steps = "E4 . A4 . C5 . A4 . E4 . G4 . A4 - - .";
    lead.voice.wave = Waveform::SQUARE;
    lead.voice.duty = 0.25;
    lead.voice.envelope = Adsr{0.002, 0.03, 0.4, 0.04};
    lead.gain = 0.12;
    seq.add_track(lead);
    SequenceTrack tick;
    tick.steps = "C8 . C8 . C8 . C8 . C8 . C8 . C8 . C8 .";
    tick.voice.wave = Waveform::NOISE;
    tick.voice.seed = 7;
    tick.voice.envelope = Adsr{0.001, 0.01, 0.0, 0.01};
    tick.gain = 0.08;
    seq.add_track(tick);
    PcmBuffer pcm = seq.render(1, true);
    const int64_t frames = pcm.frames();
    return {std::move(pcm), WavLoop{0, frames}};
}

// The same A4 at 44.1 kHz, a quarter second, for the loader's and mixer's resampling.
GeneratedSound tone_a440_44k1() {
    constexpr int rate = 44100;
    ToneSpec t;
    t.frequency = 440.0;
    t.hold = 0.2;
    t.envelope = Adsr{0.005, 0.02, 0.8, 0.05};
    return {mono_of(render_tone(t, rate), rate, rate / 4, 0.5), std::nullopt};
}

// --- music cues ---

// A two-second phrase that settles on the tonic: a soft triangle line over a held bass, sixteen
// steps of 6000 frames. The last steps are rests so the release dies out inside the file.
GeneratedSound music_stage01_homeward_coda() {
    NoteSequence seq(RATE, 6000);
    SequenceTrack bass;
    bass.steps = "D3 - - - A2 - - - G2 - - - D3 - - .";
    bass.voice.wave = Waveform::TRIANGLE;
    bass.voice.envelope = Adsr{0.01, 0.2, 0.6, 0.12};
    bass.gain = 0.3;
    seq.add_track(bass);
    SequenceTrack lead;
    lead.steps = "F#4 - A4 - E4 - G4 - F#4 - E4 - D4 - - .";
    lead.voice.wave = Waveform::TRIANGLE;
    lead.voice.envelope = Adsr{0.01, 0.08, 0.55, 0.1};
    lead.gain = 0.22;
    seq.add_track(lead);
    return {seq.render(1, false), std::nullopt};
}

// The boss fight's close: a rising square-wave fanfare over a marching bass, two seconds.
GeneratedSound music_stage02_victory_reprise() {
    NoteSequence seq(RATE, 6000);
    SequenceTrack bass;
    bass.steps = "C3 . C3 . F3 . G3 . C3 - - - C3 - - .";
    bass.voice.wave = Waveform::TRIANGLE;
    bass.voice.envelope = Adsr{0.005, 0.1, 0.6, 0.1};
    bass.gain = 0.3;
    seq.add_track(bass);
    SequenceTrack lead;
    lead.steps = "G4 C5 E5 - D5 E5 G5 - - - E5 - C5 - - .";
    lead.voice.wave = Waveform::SQUARE;
    lead.voice.duty = 0.25;
    lead.voice.envelope = Adsr{0.004, 0.06, 0.5, 0.1};
    lead.gain = 0.12;
    seq.add_track(lead);
    return {seq.render(1, false), std::nullopt};
}

// --- lane runs ---

// A prize taken: two bright bell notes a fourth apart (B5, then E6) over a short sparkle of noise.
GeneratedSound sfx_bonus_token_collect() {
    ToneSpec sparkle;
    sparkle.wave = Waveform::NOISE;
    sparkle.seed = 0x7a11u;
    sparkle.hold = 0.02;
    sparkle.envelope = Adsr{0.001, 0.03, 0.2, 0.05};
    EffectLayer noise_layer{sparkle, 0.0, 0.25, 9000.0, 4000.0};
    return {render_effect({layer(Waveform::TRIANGLE, 987.77, 987.77, 0.05, Adsr{0.002, 0.04, 0.5, 0.08}, 0.9),
                           layer(Waveform::SINE, 1975.5, 1975.5, 0.04, Adsr{0.002, 0.03, 0.4, 0.06}, 0.3),
                           layer(Waveform::TRIANGLE, 1318.5, 1318.5, 0.1, Adsr{0.002, 0.06, 0.5, 0.18}, 1.0, 0.07),
                           layer(Waveform::SINE, 2637.0, 2637.0, 0.06, Adsr{0.002, 0.04, 0.4, 0.12}, 0.25, 0.07),
                           noise_layer},
                          RATE),
            std::nullopt};
}

// The runner's board leaving the track: a springy rising chirp over a short wooden knock and a
// puff of air, brighter and quicker than the hero's stage-01 hop so it cuts through the lane music.
GeneratedSound sfx_runner_jump_takeoff() {
    ToneSpec puff;
    puff.wave = Waveform::NOISE;
    puff.seed = 0x1b0du;
    puff.hold = 0.03;
    puff.envelope = Adsr{0.002, 0.03, 0.3, 0.04};
    EffectLayer air{puff, 0.0, 0.35, 4200.0, 1500.0};
    return {render_effect({layer(Waveform::TRIANGLE, 330, 760, 0.08, Adsr{0.003, 0.04, 0.6, 0.05}, 1.0),
                           layer(Waveform::SINE, 180, 90, 0.025, Adsr{0.001, 0.02, 0.3, 0.03}, 0.6),
                           layer(Waveform::SINE, 660, 1520, 0.06, Adsr{0.003, 0.03, 0.4, 0.04}, 0.18, 0.01),
                           air},
                          RATE),
            std::nullopt};
}

// The runner's board back on the rootway: a short wooden knock with a scuff, no mud in it (the
// hero's stage-01 squelch is its own file), peak-scaled to -7 dBFS to sit under the shots.
GeneratedSound sfx_runner_board_land() {
    ToneSpec scuff;
    scuff.wave = Waveform::NOISE;
    scuff.seed = 97u;
    scuff.hold = 0.02;
    scuff.envelope = Adsr{0.001, 0.012, 0.3, 0.03};
    EffectLayer grit{scuff, 0.0, 0.35, 2400.0, 900.0, 600.0};
    return {render_effect({layer(Waveform::SINE, 170, 95, 0.05, Adsr{0.001, 0.03, 0.4, 0.05}, 1.0),
                           layer(Waveform::TRIANGLE, 430, 360, 0.025, Adsr{0.001, 0.015, 0.3, 0.03}, 0.4), grit},
                          RATE, db_to_linear(-7.0)),
            std::nullopt};
}

}  // namespace

std::vector<SoundRecipe> sound_catalog() {
    std::vector<SoundRecipe> out = {
        {"assets/audio/samples/tone_a440_1s.wav", "A4 sine, 1.0 s one-shot", tone_a440_1s},
        {"assets/audio/samples/noise_burst_250ms.wav", "stereo noise burst, 0.25 s", noise_burst_250ms},
        {"assets/audio/samples/pulse_loop_1s.wav", "sequenced bar, loop 0 to 48000", pulse_loop_1s},
        {"assets/audio/samples/tone_a440_44k1.wav", "A4 sine at 44.1 kHz, 0.25 s", tone_a440_44k1},
        {"assets/audio/music/music_stage01_homeward_coda.wav", "stage 01 homeward coda, 2.0 s one-shot",
         music_stage01_homeward_coda},
        {"assets/audio/stage02/music_stage02_victory_reprise.wav", "stage 02 victory reprise, 2.0 s one-shot",
         music_stage02_victory_reprise},
        {"assets/audio/bonus/sfx_bonus_token_collect.wav", "lane prize taken, two bell notes, 0.35 s",
         sfx_bonus_token_collect},
        {"assets/audio/stage01/sfx_player_jump_takeoff.wav", "lane runner board take-off chirp, 0.13 s",
         sfx_runner_jump_takeoff},
        {"assets/audio/stage01/sfx_player_land_swamp.wav", "lane runner board landing knock", sfx_runner_board_land},
    };
    for (SoundRecipe& r : music_recipes()) out.push_back(std::move(r));
    return out;
}

}  // namespace kel
