/*
 * Builds streams from WAV bytes, in-memory samples or a bare frame count, and turns raw loop
 * settings into a window that fits the samples. The factories fill a sample block first and then
 * share it as const, so duplicates can hold the same block while each keeps its own loop fields.
 * The loop setters store what they are given unchecked; loop_window() clamps on each call.
 */
#include "engine/audio/audio_stream.h"

#include "engine/audio/wav_decoder.h"

namespace kel {

AudioStream::AudioStream(std::shared_ptr<const AudioSampleData> data, Kind kind)
    : _data(std::move(data)), _kind(kind) {
    // The accessors dereference _data without a check, so a null argument is replaced by a default
    // block.
    if (!_data) _data = std::make_shared<AudioSampleData>();
}

std::shared_ptr<AudioStream> AudioStream::from_wav_bytes(std::span<const uint8_t> bytes, std::string* error) {
    WavContents wav;
    std::string why;
    if (!decode_wav(bytes, wav, why)) {
        if (error) *error = why;
        return nullptr;
    }
    auto stream =
        std::make_shared<AudioStream>(std::make_shared<AudioSampleData>(std::move(wav.samples)), Kind::WAV);
    if (wav.has_loop) stream->set_loop_frames(wav.loop_begin, wav.loop_end);
    return stream;
}

std::shared_ptr<AudioStream> AudioStream::from_pcm16(std::vector<int16_t> interleaved, int channels,
                                                     int rate) {
    auto data = std::make_shared<AudioSampleData>();
    data->channels = channels == 2 ? 2 : 1;
    data->rate = rate > 0 ? rate : 48000;
    data->frames = int64_t(interleaved.size()) / data->channels;
    // Drops a trailing half frame: 5 values in stereo make 2 frames, and the vector shrinks to 4.
    interleaved.resize(size_t(data->frames) * data->channels);
    data->pcm = std::move(interleaved);
    return std::make_shared<AudioStream>(std::move(data), Kind::WAV);
}

std::shared_ptr<AudioStream> AudioStream::make_virtual(int64_t frames, int rate, VirtualFormat desc) {
    auto data = std::make_shared<AudioSampleData>();
    data->frames = frames > 0 ? frames : 0;
    data->rate = rate > 0 ? rate : 48000;
    data->channels = desc.channels == 2 ? 2 : 1;
    data->is_virtual = true;
    data->virtual_level = desc.level;
    return std::make_shared<AudioStream>(std::move(data), desc.kind);
}

std::shared_ptr<AudioStream> AudioStream::duplicate() const { return std::make_shared<AudioStream>(*this); }

std::shared_ptr<AudioStream> AudioStream::played_once(std::shared_ptr<AudioStream> stream) {
    if (!stream || !stream->loop()) return stream;
    std::shared_ptr<AudioStream> copy = stream->duplicate();
    copy->set_loop(false);
    return copy;
}

double AudioStream::length_seconds() const { return double(_data->frames) / double(_data->rate); }

void AudioStream::set_loop_frames(int64_t begin, int64_t end) {
    _loop = true;
    _loop_begin = begin;
    _loop_end = end;
}

AudioStream::LoopWindow AudioStream::loop_window() const {
    LoopWindow w;
    if (!_loop || _kind != Kind::WAV) return w;
    const int64_t frames = _data->frames;
    // For 1000 frames, a stored begin of -5 and end of 0 give [0, 1000). A begin of 1000 with end
    // 0 leaves nothing between them, so the window stays off.
    w.begin = _loop_begin < 0 ? 0 : _loop_begin;
    w.end = (_loop_end <= 0 || _loop_end > frames) ? frames : _loop_end;
    w.on = w.end > w.begin;
    return w;
}

}  // namespace kel
