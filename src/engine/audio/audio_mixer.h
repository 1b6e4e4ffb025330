#pragma once
// AudioMixer: the mixing state shared by the game thread and the audio callback, and the mix
// itself. It knows no threads: the owner (AudioServer) holds the device lock around every call,
// so the callback never sees a half-made change.
//
// Voices keep their position in source frames (a whole frame plus a remainder counted in mix-rate
// units), so resampling to the device rate is exact rational stepping: loop points never need
// scaling, two voices started at the same position stay on the same frame, and a 44.1 kHz loop
// wraps at exactly its loop end.
// Gain changes (voice volume, bus volume, mute) ramp linearly over one buffer of BUFFER_FRAMES;
// a voice starts at its gain at once.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_sample_data.h"
#include "engine/core/object.h"

namespace kel {

class AudioStream;

class AudioMixer {
public:
    static constexpr int DEFAULT_MIX_RATE = 48000;
    static constexpr int BUFFER_FRAMES = 512;  // one mix buffer, about 10.7 ms at 48 kHz
    static constexpr int MASTER_BUS = 0;
    // The game's silence: the silent end of every fade and the level of a held music bus. A level
    // at or below it mixes as 0 rather than as 10^(-60/20) = 0.001, which is still heard on
    // headphones at the end of a fade.
    static constexpr double SILENCE_DB = -60.0;
    // The loudest level a voice or bus plays at: beyond it a sound only clips, and a level of
    // hundreds of dB would overflow the gain. Higher levels play at this one.
    static constexpr double MAX_GAIN_DB = 24.0;

    // Linear gain of a level in dB: 0 at or below SILENCE_DB (and for NaN), the gain of MAX_GAIN_DB
    // at or above it (+inf included).
    static double gain_of_db(double db);

    // Queued by the mix when a voice that does not loop reaches its end.
    struct EndNotice {
        ObjectId player = 0;
        uint64_t generation = 0;
    };

    struct VoiceState {
        bool used = false;
        bool playing = false;  // started, not stopped, end not reached
        bool paused = false;   // the player's own pause flag
        bool held = false;     // held by the tree's run mode
        int64_t frame = 0;     // position: whole source frames ...
        int64_t frac = 0;      // ... plus frac / mix_rate of a frame
        int source_rate = 0;
        double gain = 0.0;         // linear gain now
        double target_gain = 0.0;  // linear gain the ramp is heading to
        int bus = MASTER_BUS;
        uint64_t generation = 0;
    };

    explicit AudioMixer(int mix_rate = DEFAULT_MIX_RATE);

    void set_mix_rate(int rate);
    int mix_rate() const { return _rate; }

    // --- buses: Master is bus 0; others are appended and sent to Master ---
    int add_bus(std::string name);
    int bus_index(std::string_view name) const;
    int bus_count() const { return int(_buses.size()); }
    const std::string& bus_name(int bus) const { return _buses[size_t(bus)].name; }
    void set_bus_volume_db(int bus, double db);
    double bus_volume_db(int bus) const { return _buses[size_t(bus)].volume_db; }
    void set_bus_mute(int bus, bool mute);
    bool bus_mute(int bus) const { return _buses[size_t(bus)].mute; }

    // --- voices: one per stream player, made when it enters the tree ---
    int add_voice(ObjectId owner);
    void remove_voice(int voice);
    // Starts the stream at a source position; the position is wrapped into the loop, or, past the
    // end of a stream that does not loop, ends at the next mix.
    void start(int voice, const AudioStream& stream, int64_t frame, int64_t frac, uint64_t generation);
    void stop(int voice);
    void set_paused(int voice, bool paused);
    void set_held(int voice, bool held);
    void set_gain(int voice, double linear);
    void set_bus(int voice, int bus);
    VoiceState voice_state(int voice) const;
    int playing_voice_count() const;

    // Holds every voice where it stands (application pause).
    void set_all_paused(bool paused) { _all_paused = paused; }
    bool all_paused() const { return _all_paused; }

    // Mixes frames of interleaved stereo float into out (overwriting it).
    void mix(float* out, int64_t frames);
    // Moves everything on exactly as mix() would (positions, loops, ends and their notices in the
    // same order, gains at their targets) without summing a sample: for output nobody hears.
    void advance(int64_t frames);
    // Moves the queued end notices into `into` (appending).
    void take_end_notices(std::vector<EndNotice>& into);

private:
    struct Voice {
        bool used = false;
        ObjectId owner = 0;
        bool playing = false;
        bool paused = false;
        bool held = false;
        std::shared_ptr<const AudioSampleData> data;
        bool loop = false;
        int64_t loop_begin = 0;
        int64_t loop_end = 0;
        int64_t frame = 0;
        int64_t frac = 0;
        float gain = 1.0f;
        float target_gain = 1.0f;
        int bus = MASTER_BUS;
        uint64_t generation = 0;
    };
    struct Bus {
        std::string name;
        double volume_db = 0.0;
        bool mute = false;
        float gain = 1.0f;
        float target_gain = 1.0f;
        bool touched = false;
        std::vector<float> buffer;  // BUFFER_FRAMES stereo frames
    };

    void _mix_chunk(float* out, int frames);
    void _mix_voice(Voice& v, float* dst, int frames);
    void _advance_chunk(int frames);
    void _advance_voice(Voice& v, int frames);
    int64_t _segment_end(Voice& v);
    void _end_voice(Voice& v);
    static float _bus_target(const Bus& b);

    int _rate;
    bool _all_paused = false;
    std::vector<Voice> _voices;
    std::vector<int> _free_voices;
    std::vector<Bus> _buses;
    std::vector<EndNotice> _notices;
};

}  // namespace kel
