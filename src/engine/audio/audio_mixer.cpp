#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_stream.h"

namespace kel {

namespace {

constexpr float PCM_SCALE = 1.0f / 32768.0f;

// The hot loops below are written so they vectorize: the ramped gain is computed from the frame
// index (a running sum would be a float recurrence, which may not be reordered without
// -ffast-math), and a steady gain, the common case, gets its own loop. The build's -O2 only
// vectorizes loops of known length, so these few functions ask for the full cost model.
#if defined(__GNUC__) && !defined(__clang__)
#define KEL_MIX_LOOP __attribute__((optimize("tree-vectorize", "vect-cost-model=dynamic")))
#else
#define KEL_MIX_LOOP
#endif

// Same-rate copy of k frames into a stereo destination with a linear gain ramp from g (exclusive)
// by dg a frame; answers the gain reached.
template <int CHANNELS>
KEL_MIX_LOOP float add_frames(const int16_t* __restrict src, float* __restrict dst, int k, float g,
                              float dg) {
    if (dg == 0.0f) {
        for (int i = 0; i < k; ++i) {
            if constexpr (CHANNELS == 1) {
                const float s = float(src[i]) * g;
                dst[2 * i] += s;
                dst[2 * i + 1] += s;
            } else {
                dst[2 * i] += float(src[2 * i]) * g;
                dst[2 * i + 1] += float(src[2 * i + 1]) * g;
            }
        }
        return g;
    }
    for (int i = 0; i < k; ++i) {
        const float gain = g + dg * float(i + 1);
        if constexpr (CHANNELS == 1) {
            const float s = float(src[i]) * gain;
            dst[2 * i] += s;
            dst[2 * i + 1] += s;
        } else {
            dst[2 * i] += float(src[2 * i]) * gain;
            dst[2 * i + 1] += float(src[2 * i + 1]) * gain;
        }
    }
    return g + dg * float(k);
}

// A virtual stream's samples are all 1.0 (its level is folded into the gain).
KEL_MIX_LOOP float add_constant(float* __restrict dst, int k, float g, float dg) {
    for (int i = 0; i < k; ++i) {
        const float gain = g + dg * float(i + 1);
        dst[2 * i] += gain;
        dst[2 * i + 1] += gain;
    }
    return g + dg * float(k);
}

// dst += src * ramped gain, stereo (a bus into Master); with assign, dst = src * gain (Master out).
template <bool ASSIGN>
KEL_MIX_LOOP void send_frames(const float* __restrict src, float* __restrict dst, int n, float g, float dg) {
    for (int i = 0; i < n; ++i) {
        const float gain = g + dg * float(i + 1);
        if constexpr (ASSIGN) {
            dst[2 * i] = src[2 * i] * gain;
            dst[2 * i + 1] = src[2 * i + 1] * gain;
        } else {
            dst[2 * i] += src[2 * i] * gain;
            dst[2 * i + 1] += src[2 * i + 1] * gain;
        }
    }
}

}  // namespace

AudioMixer::AudioMixer(int mix_rate) : _rate(mix_rate > 0 ? mix_rate : DEFAULT_MIX_RATE) {
    add_bus("Master");
    _notices.reserve(256);
}

void AudioMixer::set_mix_rate(int rate) {
    if (rate <= 0 || rate == _rate) return;
    // The remainder is counted in mix-rate units; rescale it so positions stay put.
    for (Voice& v : _voices) v.frac = std::min<int64_t>(v.frac * rate / _rate, rate - 1);
    _rate = rate;
}

// --- buses ---

int AudioMixer::add_bus(std::string name) {
    Bus b;
    b.name = std::move(name);
    b.buffer.assign(size_t(BUFFER_FRAMES) * 2, 0.0f);
    _buses.push_back(std::move(b));
    return int(_buses.size()) - 1;
}

int AudioMixer::bus_index(std::string_view name) const {
    for (size_t i = 0; i < _buses.size(); ++i)
        if (_buses[i].name == name) return int(i);
    return -1;
}

void AudioMixer::set_bus_volume_db(int bus, double db) {
    Bus& b = _buses[size_t(bus)];
    b.volume_db = db;
    b.target_gain = _bus_target(b);
}

void AudioMixer::set_bus_mute(int bus, bool mute) {
    Bus& b = _buses[size_t(bus)];
    b.mute = mute;
    b.target_gain = _bus_target(b);
}

double AudioMixer::gain_of_db(double db) {
    if (std::isnan(db) || db <= SILENCE_DB) return 0.0;
    return std::pow(10.0, std::min(db, MAX_GAIN_DB) / 20.0);
}

float AudioMixer::_bus_target(const Bus& b) { return b.mute ? 0.0f : float(gain_of_db(b.volume_db)); }

// --- voices ---

int AudioMixer::add_voice(ObjectId owner) {
    int index;
    if (!_free_voices.empty()) {
        index = _free_voices.back();
        _free_voices.pop_back();
    } else {
        index = int(_voices.size());
        _voices.emplace_back();
    }
    Voice& v = _voices[size_t(index)];
    v = Voice{};
    v.used = true;
    v.owner = owner;
    return index;
}

void AudioMixer::remove_voice(int voice) {
    if (voice < 0 || size_t(voice) >= _voices.size() || !_voices[size_t(voice)].used) return;
    _voices[size_t(voice)] = Voice{};
    _free_voices.push_back(voice);
}

void AudioMixer::start(int voice, const AudioStream& stream, int64_t frame, int64_t frac,
                       uint64_t generation) {
    Voice& v = _voices[size_t(voice)];
    v.data = stream.samples();
    const AudioStream::LoopWindow w = stream.loop_window();
    v.loop = w.on;
    v.loop_begin = w.begin;
    v.loop_end = w.end;
    v.frame = frame < 0 ? 0 : frame;
    v.frac = std::clamp<int64_t>(frac, 0, _rate - 1);
    if (v.loop && v.frame >= v.loop_end)
        v.frame = v.loop_begin + (v.frame - v.loop_begin) % (v.loop_end - v.loop_begin);
    v.generation = generation;
    v.playing = true;
    v.gain = v.target_gain;
}

void AudioMixer::stop(int voice) {
    Voice& v = _voices[size_t(voice)];
    v.playing = false;
    v.frame = 0;
    v.frac = 0;
    v.data.reset();
}

void AudioMixer::set_paused(int voice, bool paused) { _voices[size_t(voice)].paused = paused; }
void AudioMixer::set_held(int voice, bool held) { _voices[size_t(voice)].held = held; }

void AudioMixer::set_gain(int voice, double linear) {
    Voice& v = _voices[size_t(voice)];
    v.target_gain = std::isfinite(linear) && linear > 0.0 ? float(linear) : 0.0f;
    if (!v.playing) v.gain = v.target_gain;
}

void AudioMixer::set_bus(int voice, int bus) {
    _voices[size_t(voice)].bus = (bus >= 0 && bus < int(_buses.size())) ? bus : MASTER_BUS;
}

AudioMixer::VoiceState AudioMixer::voice_state(int voice) const {
    VoiceState s;
    if (voice < 0 || size_t(voice) >= _voices.size()) return s;
    const Voice& v = _voices[size_t(voice)];
    s.used = v.used;
    s.playing = v.playing;
    s.paused = v.paused;
    s.held = v.held;
    s.frame = v.frame;
    s.frac = v.frac;
    s.source_rate = v.data ? v.data->rate : 0;
    s.gain = v.gain;
    s.target_gain = v.target_gain;
    s.bus = v.bus;
    s.generation = v.generation;
    return s;
}

int AudioMixer::playing_voice_count() const {
    int n = 0;
    for (const Voice& v : _voices) n += v.used && v.playing;
    return n;
}

void AudioMixer::take_end_notices(std::vector<EndNotice>& into) {
    into.insert(into.end(), _notices.begin(), _notices.end());
    _notices.clear();
}

// --- mixing ---

void AudioMixer::mix(float* out, int64_t frames) {
    while (frames > 0) {
        const int n = int(std::min<int64_t>(frames, BUFFER_FRAMES));
        _mix_chunk(out, n);
        out += size_t(n) * 2;
        frames -= n;
    }
}

void AudioMixer::advance(int64_t frames) {
    // By the same chunks as mix(), so end notices of several voices queue in the same order.
    while (frames > 0) {
        const int n = int(std::min<int64_t>(frames, BUFFER_FRAMES));
        _advance_chunk(n);
        frames -= n;
    }
}

void AudioMixer::_advance_chunk(int n) {
    for (Voice& v : _voices) {
        if (!v.used || !v.playing) continue;
        if (v.paused || v.held || _all_paused) {
            v.gain = v.target_gain;
            continue;
        }
        _advance_voice(v, n);
    }
    for (Bus& b : _buses) b.gain = b.target_gain;
}

// _mix_voice's walk through the source in whole steps: a resampled stretch moves the position by
// (frac + k × source rate) / mix rate frames for k output frames, as its per-frame loop does.
void AudioMixer::_advance_voice(Voice& v, int n) {
    const AudioSampleData& d = *v.data;
    const int64_t rate = _rate;
    const int64_t src_rate = d.rate;
    int64_t i = 0;
    for (;;) {
        const int64_t seg_end = _segment_end(v);
        if (seg_end < 0 || i >= n) break;
        if (src_rate == rate) {
            const int64_t k = std::min<int64_t>(n - i, seg_end - v.frame);
            v.frame += k;
            i += k;
            continue;
        }
        // The fewest output frames that carry the position to the segment's end.
        const int64_t need = (seg_end - v.frame) * rate - v.frac;
        const int64_t k = std::min<int64_t>(n - i, (need + src_rate - 1) / src_rate);
        const int64_t total = v.frac + k * src_rate;
        v.frame += total / rate;
        v.frac = total % rate;
        i += k;
    }
    v.gain = v.target_gain;
}

// The end of the stretch the voice plays now, once a loop that reached its end has wrapped into
// itself; -1 when a one-shot has reached its end (its end notice queued).
int64_t AudioMixer::_segment_end(Voice& v) {
    const int64_t seg_end = v.loop ? v.loop_end : v.data->frames;
    if (v.frame < seg_end) return seg_end;
    if (!v.loop) {
        _end_voice(v);
        return -1;
    }
    v.frame = v.loop_begin + (v.frame - v.loop_begin) % (v.loop_end - v.loop_begin);
    return seg_end;
}

void AudioMixer::_end_voice(Voice& v) {
    v.playing = false;
    v.frame = v.data ? v.data->frames : 0;
    v.frac = 0;
    _notices.push_back(EndNotice{v.owner, v.generation});
}

void AudioMixer::_mix_voice(Voice& v, float* dst, int n) {
    const AudioSampleData& d = *v.data;
    const float scale = d.is_virtual ? d.virtual_level : PCM_SCALE;
    float g = v.gain * scale;
    const float dg = (v.target_gain * scale - g) / float(n);
    const int64_t rate = _rate;
    const int64_t src_rate = d.rate;
    const int ch = d.channels;
    int i = 0;
    for (;;) {
        const int64_t seg_end = _segment_end(v);
        if (seg_end < 0 || i >= n) break;
        float* out = dst + size_t(i) * 2;
        if (src_rate == rate) {
            const int k = int(std::min<int64_t>(n - i, seg_end - v.frame));
            if (d.is_virtual)
                g = add_constant(out, k, g, dg);
            else if (ch == 1)
                g = add_frames<1>(d.pcm.data() + v.frame, out, k, g, dg);
            else
                g = add_frames<2>(d.pcm.data() + size_t(v.frame) * 2, out, k, g, dg);
            v.frame += k;
            i += k;
            continue;
        }
        // Linear interpolation between this frame and the next; the frame after the loop end is
        // the loop begin, the frame after the end of a one-shot is silence.
        const float inv_rate = 1.0f / float(rate);
        const int16_t* pcm = d.pcm.data();
        int k = 0;
        while (i + k < n && v.frame < seg_end) {
            g += dg;
            const float w = float(v.frac) * inv_rate;
            const int64_t f = v.frame;
            const int64_t next = f + 1 < seg_end ? f + 1 : (v.loop ? v.loop_begin : -1);
            float* o = out + size_t(k) * 2;
            if (d.is_virtual) {
                const float s1 = next >= 0 ? 1.0f : 0.0f;
                const float s = (1.0f + (s1 - 1.0f) * w) * g;
                o[0] += s;
                o[1] += s;
            } else if (ch == 1) {
                const float s0 = pcm[f];
                const float s1 = next >= 0 ? float(pcm[next]) : 0.0f;
                const float s = (s0 + (s1 - s0) * w) * g;
                o[0] += s;
                o[1] += s;
            } else {
                const float l0 = pcm[2 * f], r0 = pcm[2 * f + 1];
                const float l1 = next >= 0 ? float(pcm[2 * next]) : 0.0f;
                const float r1 = next >= 0 ? float(pcm[2 * next + 1]) : 0.0f;
                o[0] += (l0 + (l1 - l0) * w) * g;
                o[1] += (r0 + (r1 - r0) * w) * g;
            }
            v.frac += src_rate;
            while (v.frac >= rate) {
                v.frac -= rate;
                ++v.frame;
            }
            ++k;
        }
        i += k;
    }
    v.gain = v.target_gain;
}

void AudioMixer::_mix_chunk(float* out, int n) {
    const size_t samples = size_t(n) * 2;
    for (Bus& b : _buses) b.touched = false;
    for (Voice& v : _voices) {
        if (!v.used || !v.playing) continue;
        if (v.paused || v.held || _all_paused) {
            v.gain = v.target_gain;
            continue;
        }
        Bus& b = _buses[size_t(v.bus)];
        if (!b.touched) {
            std::fill_n(b.buffer.begin(), samples, 0.0f);
            b.touched = true;
        }
        _mix_voice(v, b.buffer.data(), n);
    }
    Bus& master = _buses[MASTER_BUS];
    for (size_t bi = 1; bi < _buses.size(); ++bi) {
        Bus& b = _buses[bi];
        const float target = b.target_gain;
        if (b.touched && (b.gain > 0.0f || target > 0.0f)) {
            if (!master.touched) {
                std::fill_n(master.buffer.begin(), samples, 0.0f);
                master.touched = true;
            }
            send_frames<false>(b.buffer.data(), master.buffer.data(), n, b.gain,
                               (target - b.gain) / float(n));
        }
        b.gain = target;
    }
    const float target = master.target_gain;
    if (master.touched) {
        send_frames<true>(master.buffer.data(), out, n, master.gain, (target - master.gain) / float(n));
    } else {
        std::fill_n(out, samples, 0.0f);
    }
    master.gain = target;
}

}  // namespace kel
