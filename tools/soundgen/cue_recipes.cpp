/*
 * Builds every sound cue from layers of oscillators and noise, and writes the cue data as JSON
 * text. Small helpers make single layers or groups of them, the recipe functions combine these
 * into one rendered sound, and the cue table pairs each recipe with its path, gain, cooldown,
 * voice limit and priority. The table holds the recipes as function pointers, so building it
 * renders nothing. The JSON step takes the same table plus digests keyed by sound path, so the
 * stage 02 sounds have to be rendered and hashed before it runs.
 */
#include "cue_recipes.h"

#include <cmath>
#include <cstdio>

#include "effect.h"
#include "engine/math/math_util.h"
#include "synth.h"

namespace kel {

namespace {

// Samples per second for every render here. The ambience counts its length in frames at this rate
// (480000 / 48000 = 10 s), so a new rate needs new frame counts there too.
constexpr int RATE = 48000;
constexpr double TAU = 6.28318530717958647692;

// The empty second member means the sound has no loop points; only the ambience sets them.
GeneratedSound one_shot(const std::vector<EffectLayer>& layers) { return {render_effect(layers, RATE), std::nullopt}; }

// A one-shot peak-scaled to its own level (dBFS), so it sits in the mix beside the others rather
// than at the one level every older effect shares.
GeneratedSound one_shot_at(double peak_dbfs, const std::vector<EffectLayer>& layers) {
    // The level is converted from decibels to a linear peak: -6 dBFS comes out near 0.50 and -10
    // near 0.32.
    return {render_effect(layers, RATE, db_to_linear(peak_dbfs)), std::nullopt};
}

// Noise through a filter whose cutoff moves from cut0 to cut1 over the layer. The cutoffs sit
// between the envelope and the gain, where layer() takes its gain directly.
EffectLayer noise(uint32_t seed, double hold, Adsr env, double cut0, double cut1, double gain = 1.0, double start = 0.0) {
    EffectLayer l = layer(Waveform::NOISE, 1.0, 0.0, hold, env, gain, start);
    // The seed is a fixed number from the recipe. Each noise layer here has a different one, and
    // changing it changes the rendered samples and so the digest of the file.
    l.tone.seed = seed;
    l.cutoff_start = cut0;
    l.cutoff_end = cut1;
    return l;
}

// Duty comes before gain, so a tail of 0.5, 0.5, 0.13 means duty 0.5, gain 0.5, start 0.13 s.
EffectLayer square(double f0, double f1, double hold, Adsr env, double duty, double gain = 1.0, double start = 0.0) {
    EffectLayer l = layer(Waveform::SQUARE, f0, f1, hold, env, gain, start);
    l.tone.duty = duty;
    return l;
}

// A struck-metal partial set (inharmonic sines decaying together), for clanks and bells.
std::vector<EffectLayer> bell(double f, double hold, double release, double gain, double start = 0.0,
                              const std::vector<double>& ratios = {1.0, 2.76, 5.4}) {
    std::vector<EffectLayer> out;
    // Each further partial gets half the gain of the one before. A bell at 880 Hz with gain 0.6
    // and the default ratios gives 880, 2428.8 and 4752 Hz at 0.6, 0.3 and 0.15.
    double g = gain;
    for (double r : ratios) {
        // The decay follows the hold, 64 ms for a hold of 80 ms, so a longer bell also fades more
        // slowly before its release.
        out.push_back(layer(Waveform::SINE, f * r, 0.0, hold, Adsr{0.002, hold * 0.8, 0.2, release}, g, start));
        g *= 0.5;
    }
    return out;
}

// Flattens groups of layers into one list. It does not place them one after another: each layer
// keeps its own start time, so a later note must carry its offset already.
std::vector<EffectLayer> join(std::vector<std::vector<EffectLayer>> parts) {
    std::vector<EffectLayer> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// --- the hero ---

// A bright, quick swish: high noise whose filter opens and closes.
GeneratedSound sfx_player_dagger_swing() {
    return one_shot({noise(11, 0.07, Adsr{0.03, 0.04, 0.5, 0.06}, 2500, 7000),
                     layer(Waveform::SINE, 900, 1500, 0.06, Adsr{0.02, 0.03, 0.3, 0.04}, 0.15)});
}

// The hit that lands: a low thump under a short bright crack.
GeneratedSound sfx_attack_hit() {
    // The crack is held for 15 ms against the thump's 80 ms, so the brightness marks only the
    // moment of contact.
    return one_shot({layer(Waveform::SINE, 190, 55, 0.08, Adsr{0.001, 0.05, 0.5, 0.06}, 1.0),
                     noise(23, 0.015, Adsr{0.0005, 0.01, 0.3, 0.03}, 5000, 1500, 0.7)});
}

// The pitch climbs from 280 to 620 Hz, a little over an octave, while the noise beside it darkens.
GeneratedSound sfx_player_jump_takeoff() {
    return one_shot({layer(Waveform::TRIANGLE, 280, 620, 0.09, Adsr{0.004, 0.04, 0.6, 0.04}, 1.0),
                     noise(31, 0.03, Adsr{0.002, 0.02, 0.3, 0.03}, 3000, 1200, 0.3)});
}

// A wet squelch: low-passed noise and a dropping low tone.
GeneratedSound sfx_player_land_swamp() {
    return one_shot({noise(37, 0.05, Adsr{0.002, 0.04, 0.4, 0.08}, 900, 250, 1.0),
                     layer(Waveform::SINE, 140, 60, 0.06, Adsr{0.002, 0.04, 0.4, 0.05}, 0.8)});
}

// Hits taken: lower and duller than what the hero deals.
GeneratedSound sfx_player_hurt() {
    return one_shot({layer(Waveform::TRIANGLE, 320, 150, 0.14, Adsr{0.002, 0.06, 0.6, 0.08}, 1.0),
                     noise(41, 0.04, Adsr{0.001, 0.03, 0.3, 0.05}, 1500, 500, 0.5)});
}

// Three notes start at 0, 0.13 and 0.26 s. The first two last 0.1 s plus a 0.04 s release, so each
// overlaps the next by 10 ms and no gap is heard. The last slides down a fifth, 440 to 293.66 Hz,
// over a low triangle that runs under all three.
GeneratedSound sfx_life_loss() {
    return one_shot({square(587.33, 0.0, 0.1, Adsr{0.003, 0.05, 0.6, 0.04}, 0.5, 0.5),
                     square(523.25, 0.0, 0.1, Adsr{0.003, 0.05, 0.6, 0.04}, 0.5, 0.5, 0.13),
                     square(440.0, 293.66, 0.2, Adsr{0.003, 0.08, 0.6, 0.12}, 0.5, 0.5, 0.26),
                     layer(Waveform::TRIANGLE, 146.83, 110.0, 0.4, Adsr{0.01, 0.2, 0.6, 0.12}, 0.6)});
}

// --- the lane rider (stage 04) ---

// The rider's shot: a bright sling-bolt "thwip", a square ping dropping an octave over a hiss of
// air, quicker and more tonal than the dagger's swish so the two never sound alike.
GeneratedSound sfx_rider_shot() {
    EffectLayer hiss = noise(89, 0.02, Adsr{0.001, 0.015, 0.3, 0.03}, 9000, 5000, 0.45);
    // With the falling cutoff this leaves a band from 3000 Hz up to 9000, narrowing to 5000, above
    // the fundamentals of both tones.
    hiss.high_pass = 3000;
    return one_shot_at(-6.0, {square(1760, 880, 0.05, Adsr{0.001, 0.03, 0.5, 0.04}, 0.25, 0.55),
                              layer(Waveform::SINE, 2350, 1570, 0.06, Adsr{0.002, 0.04, 0.4, 0.05}, 0.35), hiss});
}

// --- regular enemies ---

// Each enemy kind swings with its own sound, lower and rougher than anything the hero makes.

// Leech hound: the jaw snapping shut, a bony clack and a second one, over a short rising snarl.
GeneratedSound sfx_hound_snap() {
    EffectLayer snarl = layer(Waveform::SAW, 120, 190, 0.11, Adsr{0.01, 0.05, 0.7, 0.05}, 0.6);
    snarl.cutoff_start = 700;
    snarl.cutoff_end = 1400;
    EffectLayer clack = noise(101, 0.008, Adsr{0.0005, 0.006, 0.2, 0.015}, 4500, 2500, 1.0);
    clack.high_pass = 1200;
    // Copied after the high-pass is set, so the second clack inherits it. A new seed keeps it from
    // being an exact repeat. It starts at 65 ms, well after the first has ended at 23 ms, and the
    // short square tick below starts with it.
    EffectLayer clack2 = clack;
    clack2.tone.seed = 103;
    clack2.start = 0.065;
    clack2.gain = 0.7;
    return one_shot_at(-7.0, {snarl, clack, clack2,
                              layer(Waveform::SQUARE, 540, 300, 0.02, Adsr{0.0005, 0.015, 0.3, 0.02}, 0.25, 0.065)});
}

// Mire grunt: the root club's heavy low whoosh swelling through the swing, with a grunted "hup".
GeneratedSound sfx_grunt_club() {
    // The 60 ms attack makes the whoosh swell, while the grunt starts at full speed and the low
    // sine joins 50 ms later.
    EffectLayer whoosh = noise(107, 0.2, Adsr{0.06, 0.08, 0.8, 0.08}, 900, 260, 1.0);
    EffectLayer hup = square(150, 96, 0.1, Adsr{0.005, 0.04, 0.6, 0.05}, 0.3, 0.45);
    hup.cutoff_start = 700;
    hup.cutoff_end = 500;
    return one_shot_at(-5.0, {whoosh, hup, layer(Waveform::SINE, 82, 60, 0.16, Adsr{0.04, 0.06, 0.6, 0.08}, 0.5, 0.05)});
}

// Mud spider: a dry skitter of leg ticks running out, with a faint chitter under it.
GeneratedSound sfx_spider_skitter() {
    std::vector<EffectLayer> ticks;
    // Tick k starts at 26k ms and lasts 14 ms with its release, so the ticks stay separate. The
    // gains fall from 1.0 to 0.4 at k = 5; the formula would turn negative from k = 9, so more
    // ticks need a smaller step.
    for (int k = 0; k < 6; ++k) {
        EffectLayer t = noise(uint32_t(109 + k), 0.004, Adsr{0.0005, 0.003, 0.2, 0.01}, 5000, 3000, 1.0 - 0.12 * k,
                              0.026 * k);
        t.high_pass = 1800;
        ticks.push_back(t);
    }
    // This tone ends at about 170 ms, just after the last tick dies at 144 ms.
    ticks.push_back(square(720, 640, 0.12, Adsr{0.01, 0.04, 0.5, 0.05}, 0.2, 0.12));
    return one_shot_at(-10.0, ticks);
}

GeneratedSound sfx_enemy_hurt() {
    return one_shot({square(620, 330, 0.08, Adsr{0.002, 0.04, 0.6, 0.05}, 0.3, 0.6),
                     noise(53, 0.02, Adsr{0.001, 0.015, 0.3, 0.03}, 4000, 1500, 0.5)});
}

// A falling croak and a puff of mud as an enemy gives up.
GeneratedSound sfx_enemy_defeat() {
    return one_shot({square(420, 70, 0.26, Adsr{0.003, 0.1, 0.6, 0.08}, 0.4, 0.5),
                     noise(59, 0.12, Adsr{0.005, 0.08, 0.4, 0.12}, 1200, 200, 0.7, 0.04)});
}

// --- progress and guidance: clean chimes in D ---

GeneratedSound sfx_wave_complete() {
    // Two notes a fifth apart, the second 90 ms later. The ratios 1 and 2 on the second keep it
    // free of the metallic partials the first has by default.
    return one_shot(join({bell(880.0, 0.08, 0.2, 0.6), bell(1318.5, 0.1, 0.25, 0.6, 0.09, {1.0, 2.0})}));
}

// D, F and A, 80 ms apart, with whole-number partials so the chord stays clean.
GeneratedSound sfx_encounter_clear() {
    return one_shot(join({bell(587.33, 0.06, 0.18, 0.5, 0.0, {1.0, 2.0}), bell(698.46, 0.06, 0.18, 0.5, 0.08, {1.0, 2.0}),
                          bell(880.0, 0.1, 0.25, 0.6, 0.16, {1.0, 2.0})}));
}

GeneratedSound sfx_stage_complete() {
    return one_shot(join({bell(587.33, 0.08, 0.2, 0.5, 0.0, {1.0, 2.0}), bell(880.0, 0.08, 0.2, 0.5, 0.1, {1.0, 2.0}),
                          bell(1174.66, 0.2, 0.3, 0.6, 0.2, {1.0, 2.0, 3.0})}));
}

GeneratedSound sfx_checkpoint() { return one_shot(join({bell(880.0, 0.1, 0.28, 0.7, 0.0, {1.0, 2.0, 4.1})})); }

// The first blip's release ends at 70 ms, exactly when the second one, a fourth higher, begins.
GeneratedSound ui_guidance_nudge() {
    return one_shot({layer(Waveform::SINE, 1318.5, 0.0, 0.03, Adsr{0.003, 0.02, 0.5, 0.04}, 0.8),
                     layer(Waveform::SINE, 1760.0, 0.0, 0.03, Adsr{0.003, 0.02, 0.5, 0.05}, 0.8, 0.07)});
}

// --- the boss: lowest and longest ---

// The tell the player learns: a rising, reedy call.
GeneratedSound sfx_boss_mire_mark() {
    // Both layers rise by the same ratio, so the triangle stays an octave below the square through
    // the whole sweep.
    return one_shot({square(196, 440, 0.26, Adsr{0.02, 0.05, 0.8, 0.08}, 0.35, 0.5),
                     layer(Waveform::TRIANGLE, 98, 220, 0.26, Adsr{0.02, 0.05, 0.8, 0.08}, 0.6)});
}

// The saw rises one octave while its cutoff opens from 500 to 1600 Hz, so the growl gets brighter
// as well as higher.
GeneratedSound sfx_boss_root_tell() {
    EffectLayer saw = layer(Waveform::SAW, 73.42, 146.83, 0.34, Adsr{0.03, 0.1, 0.8, 0.1}, 0.7);
    saw.cutoff_start = 500;
    saw.cutoff_end = 1600;
    return one_shot({saw, noise(61, 0.3, Adsr{0.05, 0.1, 0.6, 0.1}, 300, 900, 0.4)});
}

GeneratedSound sfx_boss_root_wave() {
    return one_shot({noise(67, 0.25, Adsr{0.01, 0.1, 0.7, 0.15}, 700, 180, 1.0),
                     layer(Waveform::SINE, 90, 45, 0.3, Adsr{0.005, 0.1, 0.6, 0.1}, 0.7)});
}

GeneratedSound sfx_boss_guard_block() {
    // Uneven ratios make this a clank instead of a chime. The noise needs its own braces because
    // join takes groups of layers, not single ones.
    return one_shot(join({bell(740.0, 0.03, 0.18, 0.7, 0.0, {1.0, 1.47, 2.93, 4.2}),
                          {noise(71, 0.01, Adsr{0.0005, 0.008, 0.2, 0.02}, 6000, 3000, 0.5)}}));
}

GeneratedSound sfx_boss_core_open() {
    // The slide climbs an octave in 0.2 s, and the bell, an octave above where it arrives, is
    // struck at that moment.
    return one_shot(join({{layer(Waveform::TRIANGLE, 293.66, 587.33, 0.2, Adsr{0.01, 0.05, 0.7, 0.06}, 0.5)},
                          bell(1174.66, 0.08, 0.22, 0.6, 0.2, {1.0, 2.0})}));
}

GeneratedSound sfx_boss_mire_impact() {
    return one_shot({layer(Waveform::SINE, 110, 38, 0.25, Adsr{0.001, 0.1, 0.6, 0.2}, 1.0),
                     noise(73, 0.15, Adsr{0.001, 0.08, 0.5, 0.2}, 1800, 150, 0.9)});
}

GeneratedSound sfx_boss_phase_shift() {
    EffectLayer growl = layer(Waveform::SAW, 55, 41.2, 0.5, Adsr{0.04, 0.2, 0.8, 0.15}, 0.8);
    growl.cutoff_start = 400;
    growl.cutoff_end = 900;
    // The square enters at 0.1 s and is held until 0.5 s, so it lets go together with the growl.
    return one_shot({growl, noise(79, 0.45, Adsr{0.08, 0.2, 0.6, 0.15}, 250, 600, 0.5),
                     square(146.83, 220, 0.4, Adsr{0.1, 0.1, 0.5, 0.1}, 0.25, 0.2, 0.1)});
}

GeneratedSound sfx_boss_defeat() {
    // Triangle and square both fall two octaves over 0.7 s, which keeps the interval between them.
    // With their releases all three layers end at 0.9 s.
    return one_shot({layer(Waveform::TRIANGLE, 220, 55, 0.7, Adsr{0.01, 0.3, 0.7, 0.2}, 0.7),
                     square(146.83, 36.7, 0.7, Adsr{0.01, 0.3, 0.6, 0.2}, 0.4, 0.35),
                     noise(83, 0.5, Adsr{0.02, 0.3, 0.5, 0.3}, 1200, 120, 0.8, 0.1)});
}

// --- the swamp ambience: ten seconds that loop on frame 480000 ---

// A murmur of wind and water (low-passed noise breathing on a five-second swell), a few frog croaks
// and drips. The bed's last half second is crossfaded into its start and the croaks ring over the
// seam, so the loop has no edge.
GeneratedSound ambience_swamp_soft_loop() {
    // N is the loop length, 10 s, and X the crossfade, 0.5 s. The cue's description in the table
    // also names frame 480000, so the two must change together.
    constexpr int64_t N = 480000;
    constexpr int64_t X = 24000;
    // The bed is X frames longer than the loop; the extra frames are the natural continuation of
    // its end, which the crossfade needs.
    std::vector<double> bed(size_t(N + X));
    NoiseSource src(0xA3B1u);
    for (double& s : bed) s = src.next();
    // The filter runs over the whole bed before the crossfade, so frames N-1 and N come from one
    // continuous signal. Filtering afterwards would put an edge at frame 0.
    low_pass(bed, RATE, 420.0, 420.0);
    // A second pass makes the roll-off above 420 Hz steeper.
    low_pass(bed, RATE, 420.0, 420.0);
    PcmBuffer pcm(RATE, 1, N);
    for (int64_t i = 0; i < N; ++i) {
        double s = bed[size_t(i)];
        if (i < X) {
            const double w = double(i) / X;
            // At i = 0 the sample is purely bed[N], which follows the loop's last sample bed[N-1];
            // by i = X it is purely bed[X]. The square roots keep the power steady, since the
            // squared weights add to 1: halfway both are 0.707. Linear weights would make the
            // noise dip there.
            s = s * std::sqrt(w) + bed[size_t(N + i)] * std::sqrt(1.0 - w);
        }
        const double t = double(i) / RATE;
        // Moves between 0.3 and 1.0. Two whole 5 s cycles fit in the 10 s loop, so the swell is at
        // the same phase on both sides of the seam; another period has to divide 10 s as well.
        const double swell = 0.65 + 0.35 * std::sin(TAU * t / 5.0);
        // The factor sets the bed's level against the croaks and drips mixed in later. It does not
        // set the final loudness, because the whole mix is scaled at the end.
        pcm.at(i, 0) = s * swell * 3.0;
    }
    // Renders an effect to the given peak, takes its first channel and mixes it into the bed at a
    // time in seconds. The last argument wraps whatever runs past the end back to the start of the
    // loop.
    auto place = [&](const std::vector<EffectLayer>& layers, double at, double gain) {
        PcmBuffer fx = render_effect(layers, RATE, gain);
        std::vector<double> mono(size_t(fx.frames()));
        for (int64_t i = 0; i < fx.frames(); ++i) mono[size_t(i)] = fx.at(i, 0);
        pcm.add_mono(mono, std::llround(at * RATE), 1.0, 0.0, true);
    };
    // Two pulses 110 ms apart, the second 3 Hz higher so that it does not sound like a copy. The
    // whole croak lasts 0.22 s.
    const std::vector<EffectLayer> croak = {square(118, 92, 0.07, Adsr{0.005, 0.03, 0.6, 0.04}, 0.3, 0.6),
                                            square(121, 95, 0.07, Adsr{0.005, 0.03, 0.6, 0.04}, 0.3, 0.6, 0.11)};
    const std::vector<EffectLayer> drip = {layer(Waveform::SINE, 1500, 700, 0.02, Adsr{0.001, 0.015, 0.4, 0.05}, 1.0)};
    place(croak, 1.3, 0.10);
    place(croak, 6.1, 0.08);
    // Starts at frame 472800, 0.15 s before the end, so the last 0.07 s of the croak falls at the
    // beginning of the loop.
    place(croak, 9.85, 0.07);  // rings over the loop seam
    place(drip, 3.4, 0.06);
    place(drip, 4.05, 0.045);
    place(drip, 7.7, 0.05);
    const double p = pcm.peak();
    // Runs after everything is mixed, so the peak includes the effects. The noise bed keeps p
    // above zero for the division.
    pcm.scale(0.35 / p);
    return {std::move(pcm), WavLoop{0, N}};
}

// Formats a value so that it always reads as a decimal number in the JSON: -2 becomes -2.0, while
// 0.05 and forms with an exponent stay as they are. %g keeps six significant digits.
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    std::string s = buf;
    if (s.find('.') == std::string::npos && s.find('e') == std::string::npos) s += ".0";
    return s;
}

// Adds the quotation marks and escapes nothing, so ids, paths and descriptions must not contain
// double quotes, backslashes or line breaks.
std::string quoted(const std::string& s) { return "\"" + s + "\""; }

std::string entry_text(const CueRecipe& c, const std::string* digest) {
    std::string t = "    {\n";
    t += "      \"cue_id\": " + quoted(c.cue_id) + ",\n";
    t += "      \"file\": " + quoted(c.sound.path) + ",\n";
    t += "      \"gain_db\": " + number(c.gain_db) + ",\n";
    t += "      \"cooldown_seconds\": " + number(c.cooldown_seconds) + ",\n";
    t += "      \"voice_limit\": " + std::to_string(c.voice_limit) + ",\n";
    t += "      \"priority\": " + quoted(c.priority) + ",\n";
    // A null digest leaves the whole line out. The description stays last and has no comma, so the
    // text is valid JSON with or without this field.
    if (digest) t += "      \"sha256\": " + quoted(*digest) + ",\n";
    t += "      \"description\": " + quoted(c.sound.description) + "\n";
    return t + "    }";
}

std::string joined(const std::vector<std::string>& items) {
    std::string t;
    // Commas go only between entries, since JSON allows none after the last. An empty list gives
    // an empty string and therefore an empty array.
    for (size_t i = 0; i < items.size(); ++i) t += items[i] + (i + 1 < items.size() ? ",\n" : "\n");
    return t;
}

}  // namespace

std::vector<CueRecipe> cue_recipes() {
    const std::string sfx = "assets/audio/sfx/";
    const std::string s01 = "assets/audio/stage01/";
    const std::string s02 = "assets/audio/stage02/";
    const std::string s04 = "assets/audio/stage04/";
    using F = CueFile;
    // For a cue whose file is not named after its id. The id is what the game asks for, the path
    // is where the sound lies, and render is stored without being called.
    auto cue_at = [](std::string path, std::string id, const char* what, GeneratedSound (*render)(), F file,
                     double gain, double cooldown, int limit, const char* priority) {
        return CueRecipe{{std::move(path), what, render}, id, file, gain, cooldown, limit, priority};
    };
    // The usual case, where the file name follows from the id: folder, id and .wav.
    auto cue = [&](std::string folder, std::string id, const char* what, GeneratedSound (*render)(), F file,
                   double gain, double cooldown, int limit, const char* priority) {
        return cue_at(folder + id + ".wav", id, what, render, file, gain, cooldown, limit, priority);
    };
    // The numbers in a row are gain in dB, cooldown in seconds and voice limit, in that order. The
    // row order is also the order of the entries in the JSON.
    return {
        cue(sfx, "sfx_player_dagger_swing", "hero attack swish", sfx_player_dagger_swing, F::BASE, -2.0, 0.05, 2, "medium"),
        // The gauntlet asks for the rider's shot by this id; the hero's attacks swing with the
        // dagger cue above.
        cue_at(s04 + "sfx_rider_shot.wav", "sfx_player_jab_swing", "lane rider's shot, sling-bolt thwip", sfx_rider_shot,
               F::BASE, -3.0, 0.05, 2, "medium"),
        cue(sfx, "sfx_attack_hit", "hit thump and crack", sfx_attack_hit, F::BASE, -1.0, 0.03, 3, "high"),
        cue(sfx, "sfx_player_jump_takeoff", "hero take-off chirp", sfx_player_jump_takeoff, F::BASE, -4.0, 0.08, 1, "low"),
        cue(sfx, "sfx_player_hurt", "hero hit taken, dull", sfx_player_hurt, F::BASE, -1.0, 0.2, 1, "high"),
        cue(sfx, "sfx_life_loss", "falling three-note life loss", sfx_life_loss, F::BASE, -2.0, 0.5, 1, "critical_state"),
        cue(sfx, "sfx_hound_snap", "leech hound's lunge, jaw snap", sfx_hound_snap, F::BASE, -2.0, 0.05, 2, "medium_high"),
        cue(sfx, "sfx_grunt_club", "mire grunt's club, low whoosh", sfx_grunt_club, F::BASE, -2.0, 0.08, 2, "medium_high"),
        cue(sfx, "sfx_spider_skitter", "mud spider's skitter", sfx_spider_skitter, F::BASE, -4.0, 0.08, 2, "low"),
        cue(sfx, "sfx_enemy_hurt", "enemy yelp", sfx_enemy_hurt, F::BASE, -3.0, 0.06, 2, "medium"),
        cue(sfx, "sfx_enemy_defeat", "enemy falling croak", sfx_enemy_defeat, F::BASE, -2.0, 0.05, 2, "high"),
        cue(sfx, "sfx_wave_complete", "two-note wave chime", sfx_wave_complete, F::BASE, -3.0, 0.5, 1, "high"),
        cue(sfx, "sfx_encounter_clear", "rising clear arpeggio", sfx_encounter_clear, F::BASE, -3.0, 0.5, 1, "high"),
        cue(sfx, "sfx_stage_complete", "stage complete chime", sfx_stage_complete, F::BASE, -3.0, 1.0, 1, "critical_state"),
        cue(sfx, "sfx_checkpoint", "checkpoint bell", sfx_checkpoint, F::BASE, -3.0, 0.5, 1, "medium_high"),
        cue(sfx, "ui_guidance_nudge", "soft guidance blip", ui_guidance_nudge, F::BASE, -6.0, 1.5, 1, "low"),
        cue(s01, "ambience_swamp_soft_loop", "swamp murmur, frogs and drips, loop 0 to 480000",
            ambience_swamp_soft_loop, F::STAGE01, -4.0, 0.0, 1, "ambient"),
        // The gauntlet plays assets/audio/stage01/sfx_player_land_swamp.wav when the rider's board
        // lands, so that path holds the board's knock and the hero's squelch lives beside it.
        cue_at(s01 + "sfx_player_land_mud.wav", "sfx_player_land_swamp", "hero landing squelch", sfx_player_land_swamp,
               F::STAGE01, -4.0, 0.1, 1, "low"),
        cue(s02, "sfx_boss_mire_mark", "rising mire tell", sfx_boss_mire_mark, F::STAGE02, -2.0, 0.12, 2, "critical_tell"),
        cue(s02, "sfx_boss_root_tell", "rising root growl tell", sfx_boss_root_tell, F::STAGE02, -2.0, 0.2, 1, "critical_tell"),
        cue(s02, "sfx_boss_root_wave", "rolling root rumble", sfx_boss_root_wave, F::STAGE02, -2.0, 0.1, 2, "critical_hazard"),
        cue(s02, "sfx_boss_guard_block", "guarded clank", sfx_boss_guard_block, F::STAGE02, -3.0, 0.08, 2, "high"),
        cue(s02, "sfx_boss_core_open", "core opening chime", sfx_boss_core_open, F::STAGE02, -2.0, 0.3, 1, "critical_opportunity"),
        cue(s02, "sfx_boss_mire_impact", "heavy mire impact", sfx_boss_mire_impact, F::STAGE02, -1.0, 0.15, 1, "critical_hazard"),
        cue(s02, "sfx_boss_phase_shift", "phase shift growl", sfx_boss_phase_shift, F::STAGE02, -1.0, 1.0, 1, "critical_state"),
        cue(s02, "sfx_boss_defeat", "boss collapse", sfx_boss_defeat, F::STAGE02, -1.0, 1.0, 1, "critical_state"),
    };
}

std::vector<TextOutput> cue_files(const std::vector<CueRecipe>& cues, const std::map<std::string, std::string>& digests) {
    std::vector<std::string> base, stage01, stage02, assets;
    for (const CueRecipe& c : cues) {
        if (c.file == CueFile::BASE) base.push_back(entry_text(c, nullptr));
        if (c.file == CueFile::STAGE01) stage01.push_back(entry_text(c, nullptr));
        // From here on only stage 02 cues are left; the other two kinds carry no digest and are
        // never looked up in the map.
        if (c.file != CueFile::STAGE02) continue;
        // Throws std::out_of_range when the map has no digest for this path, so an entry without
        // its hash cannot be written.
        const std::string& digest = digests.at(c.sound.path);
        stage02.push_back(entry_text(c, &digest));
        // The same digest goes into the asset manifest and into the cue entry above, so the two
        // files agree.
        assets.push_back("    {\n      \"cue_id\": " + quoted(c.cue_id) + ",\n      \"path\": " + quoted(c.sound.path) +
                         ",\n      \"sha256\": " + quoted(digest) + "\n    }");
    }
    auto manifest = [](const std::vector<std::string>& entries) {
        return "{\n  \"schema_version\": 1,\n  \"generator\": \"kelvaro-soundgen\",\n  \"runtime_events\": [\n" +
               joined(entries) + "  ]\n}\n";
    };
    // The mix block is fixed text and is not computed from the cues. Its four shares, 12 + 5 + 2 +
    // 1, add up to the expected peak of 20, four below the ceiling, so a change to one share means
    // changing the total by hand.
    const std::string contract =
        "{\n  \"schema_version\": 1,\n  \"stage_id\": \"swamp_walk_02\",\n"
        "  \"source_manifest\": \"assets/audio/stage02/MANIFEST.generated.json\",\n"
        "  \"generator\": \"kelvaro-soundgen\",\n  \"sfx_runtime_events\": [\n" +
        joined(stage02) +
        "  ],\n  \"mix\": {\n    \"voice_budget\": {\n      \"hard_ceiling\": 24,\n      \"expected_peak\": 20,\n"
        "      \"reserved_reused_combat_player_ui_voices\": 12,\n      \"new_package_one_shots_max\": 5,\n"
        "      \"new_package_music_during_crossfade_max\": 2,\n      \"inherited_ambience_max\": 1\n    }\n  }\n}\n";
    const std::string asset_manifest = "{\n  \"schema_version\": 1,\n  \"stage_id\": \"swamp_walk_02\",\n"
                                       "  \"generator\": \"kelvaro-soundgen\",\n  \"event_assets\": [\n" +
                                       joined(assets) + "  ]\n}\n";
    // The fourth path must stay equal to the source_manifest written in the contract, which is how
    // that file refers to it.
    return {{"content/combat_sfx.cues.v1.json", manifest(base)},
            {"content/stage01_audio.cues.v1.json", manifest(stage01)},
            {"content/stage02_audio.cues.v1.json", contract},
            {"assets/audio/stage02/MANIFEST.generated.json", asset_manifest}};
}

}  // namespace kel
