#pragma once
// AudioServer: the tree's mixer, reached with tree.ext<AudioServer>().
//
//   auto& audio = tree.ext<AudioServer>();
//   audio.open_device();                        // the app: SDL output (else headless)
//   audio.ensure_bus("Music");                  // made when missing, sent to Master
//   audio.set_bus_volume_db("Music", -8.0);     // gain 10^(dB/20); -60 dB and below is silence
//   auto s = audio.load("assets/audio/x.wav", &why);   // null when it is no sound stream
//
// Streams are cached by packaged path: one stream while anyone holds it, and the decoded samples
// while anyone holds a stream over them (a duplicate with its own loop). Short sounds (at most
// KEEP_SAMPLE_BYTES of samples: effects, stingers) keep their samples for the server's lifetime,
// so an effect played again and again is read and decoded once. A reload after release answers a
// fresh stream with the file's own loop settings. A failed load answers null and the reason, and
// logs nothing: the caller reports it under its own tag ("SFX_LOAD_FAIL %s").
//
// Two ways to run:
//  - device: SDL's callback mixes; every game-thread call takes the device lock.
//  - headless (default): the same mix runs on the game thread at AFTER_FRAME_PASS, as many frames
//    as the summed frame time asks for; tests may also advance_frames() directly and read the
//    output with last_output().
// End notices queued by the mix are delivered at AUDIO_NOTICES of the next frame.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_stream.h"
#include "engine/core/error.h"
#include "engine/core/scene_tree.h"

namespace kel {

class AudioBackend;
class AudioStreamPlayer;

class AudioServer : public TreeExtension {
public:
    static constexpr int MIX_RATE = AudioMixer::DEFAULT_MIX_RATE;
    static constexpr const char* MASTER_BUS = "Master";
    // The last advance's output kept for reading, at most this many frames (its tail).
    static constexpr int64_t OUTPUT_KEEP_FRAMES = 48000;
    // Sounds with at most this many bytes of samples stay decoded once loaded (5.4 s of mono at
    // 48 kHz); longer ones (music loops) live only while held.
    static constexpr size_t KEEP_SAMPLE_BYTES = 512 * 1024;

    // Reads a packaged file's bytes; replaceable so tests can make reads fail.
    using FileReader = std::function<Error(const std::string& packaged_path, std::vector<uint8_t>& bytes)>;

    explicit AudioServer(SceneTree& tree);
    ~AudioServer() override;
    AudioServer(const AudioServer&) = delete;
    AudioServer& operator=(const AudioServer&) = delete;

    // --- output ---
    // Opens the SDL device (48 kHz stereo float). On failure logs why, stays headless and answers
    // CANT_OPEN.
    Error open_device();
    void close_device();
    bool is_device_open() const { return _backend != nullptr; }
    int mix_rate() const;
    // Headless only: the rate the mix runs at (device rates are what the device grants).
    void set_mix_rate(int rate);
    // Headless only: whether frames mix by frame time at AFTER_FRAME_PASS (default on).
    void set_frame_mixing(bool on) { _frame_mixing = on; }
    // Headless only: when nobody reads the output, voices move on without a sample being summed
    // (last_output() stays empty); positions, loops and end notices are the mix's own.
    void set_output_discarded(bool on) { _output_discarded = on; }
    // Headless only: mixes now, and keeps the output's tail for last_output().
    void advance_frames(int64_t frames);
    void advance_seconds(double seconds);
    // Interleaved stereo of the last headless mix (its last OUTPUT_KEEP_FRAMES frames).
    const std::vector<float>& last_output() const { return _last_output; }
    // Largest absolute sample of last_output().
    float last_output_peak() const;
    // Delivers queued end notices now (the frame loop does this at AUDIO_NOTICES).
    void deliver_end_notices();

    // --- buses ---
    // The bus's index; a missing bus is appended and sent to Master.
    int ensure_bus(std::string_view name);
    bool has_bus(std::string_view name) const { return bus_index(name) >= 0; }
    int bus_index(std::string_view name) const;
    int bus_count() const;
    std::string bus_name(int index) const;
    // Answer false for a missing bus.
    bool set_bus_volume_db(std::string_view name, double db);
    bool set_bus_mute(std::string_view name, bool mute);
    double bus_volume_db(std::string_view name) const;  // 0 for a missing bus
    bool is_bus_muted(std::string_view name) const;

    // --- streams ---
    std::shared_ptr<AudioStream> load(const std::string& packaged_path, std::string* error = nullptr);
    void set_file_reader(FileReader reader);

    // --- everything at once ---
    // Holds every voice where it stands (application pause); the services decide when.
    void set_all_paused(bool paused);
    bool is_all_paused() const;

    // --- inspection (tests, debug readouts) ---
    AudioMixer::VoiceState voice_state(const AudioStreamPlayer& player) const;
    int playing_voice_count() const;

    void on_stage(FrameStage stage, double delta) override;

private:
    friend class AudioStreamPlayer;

    // Holds the device lock for its lifetime (nothing headless).
    class DeviceLock {
    public:
        explicit DeviceLock(const AudioServer& s);
        ~DeviceLock();
        DeviceLock(const DeviceLock&) = delete;
        DeviceLock& operator=(const DeviceLock&) = delete;

    private:
        AudioBackend* _backend;
    };

    int _register(AudioStreamPlayer* player);
    void _unregister(AudioStreamPlayer* player, int voice);
    int _resolve_bus(std::string_view name) const;  // Master for a missing bus
    void _refresh_holds();
    void _mix_headless(int64_t frames);

    AudioMixer _mixer;
    std::unique_ptr<AudioBackend> _backend;
    std::vector<AudioStreamPlayer*> _players;
    // What one packaged path has loaded: the stream handed out, its samples and the file's loop.
    struct CachedSound {
        std::weak_ptr<AudioStream> stream;
        std::weak_ptr<const AudioSampleData> samples;
        std::shared_ptr<const AudioSampleData> kept;  // short sounds only
        bool loop = false;
        int64_t loop_begin = 0;
        int64_t loop_end = 0;
    };
    std::unordered_map<std::string, CachedSound> _cache;
    FileReader _reader;
    std::vector<AudioMixer::EndNotice> _pending;
    std::vector<float> _last_output;
    std::vector<float> _scratch;
    bool _frame_mixing = true;
    bool _output_discarded = false;
    double _clock_seconds = 0.0;
    int64_t _clock_frames = 0;
};

}  // namespace kel
