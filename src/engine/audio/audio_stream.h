#pragma once
// AudioStream: a playable sound: shared immutable samples plus this stream's own loop settings.
//
//   auto s = AudioStream::from_wav_bytes(bytes, &error);   // PCM WAV, 16-bit, mono or stereo
//   auto copy = s->duplicate();                            // shares the samples, own loop
//   copy->set_loop_frames(0, 480000);                      // loop forward, frames of the stream
//
// Loop points are in the stream's own frames whatever the device rate: voices keep positions in
// source frames and resample on the way out, so a loop end never needs scaling.
// A virtual stream has a frame count and rate but no samples (every sample reads as a constant),
// which keeps long test fixtures tiny.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/audio_sample_data.h"

namespace kel {

class AudioStream {
public:
    // Kind answers "is this a WAV stream": loop points apply to WAV streams only; a stream of any
    // other kind plays once from start to end.
    enum class Kind { WAV, OTHER };

    struct VirtualFormat {
        int channels = 1;
        float level = 1.0f;  // every sample's value, full scale 1.0
        Kind kind = Kind::WAV;
    };

    // The loop as the mixer uses it: [begin, end) inside the samples, or no loop.
    struct LoopWindow {
        bool on = false;
        int64_t begin = 0;
        int64_t end = 0;
    };

    explicit AudioStream(std::shared_ptr<const AudioSampleData> data, Kind kind = Kind::WAV);

    // Decodes a RIFF/WAVE file held in memory. A "smpl" chunk's first loop becomes the stream's
    // loop. Answers null, with the reason in *error, for anything else than 16-bit PCM, 1 or 2
    // channels.
    static std::shared_ptr<AudioStream> from_wav_bytes(std::span<const uint8_t> bytes, std::string* error);
    // A WAV stream over samples made in memory (interleaved when stereo).
    static std::shared_ptr<AudioStream> from_pcm16(std::vector<int16_t> interleaved, int channels, int rate);
    static std::shared_ptr<AudioStream> make_virtual(int64_t frames, int rate, VirtualFormat desc);
    static std::shared_ptr<AudioStream> make_virtual(int64_t frames, int rate) {
        return make_virtual(frames, rate, VirtualFormat{});
    }

    // A new stream sharing these samples, with a copy of the loop settings and path.
    std::shared_ptr<AudioStream> duplicate() const;
    // The stream as a one-shot: itself when it does not loop, otherwise a copy without the
    // file's loop (the loaded sound, shared with others, keeps it). Null stays null.
    static std::shared_ptr<AudioStream> played_once(std::shared_ptr<AudioStream> stream);

    Kind kind() const { return _kind; }
    bool is_wav() const { return _kind == Kind::WAV; }
    bool is_virtual() const { return _data->is_virtual; }
    int64_t frame_count() const { return _data->frames; }
    int sample_rate() const { return _data->rate; }
    int channels() const { return _data->channels; }
    double length_seconds() const;

    // Loop settings, in frames of this stream. Loop end 0 (or past the last frame) means the end
    // of the samples; an empty window (end <= begin) plays once.
    void set_loop(bool on) { _loop = on; }
    bool loop() const { return _loop; }
    void set_loop_begin(int64_t frame) { _loop_begin = frame; }
    int64_t loop_begin() const { return _loop_begin; }
    void set_loop_end(int64_t frame) { _loop_end = frame; }
    int64_t loop_end() const { return _loop_end; }
    // Loop on, forward from begin to end.
    void set_loop_frames(int64_t begin, int64_t end);
    LoopWindow loop_window() const;

    // Packaged path the samples were loaded from; empty for streams made in memory.
    const std::string& path() const { return _path; }
    void set_path(std::string path) { _path = std::move(path); }

    const std::shared_ptr<const AudioSampleData>& samples() const { return _data; }
    bool shares_samples_with(const AudioStream& other) const { return _data == other._data; }

private:
    std::shared_ptr<const AudioSampleData> _data;
    Kind _kind;
    bool _loop = false;
    int64_t _loop_begin = 0;
    int64_t _loop_end = 0;
    std::string _path;
};

}  // namespace kel
