/*
 * Mixes the game's sound in one of two ways. With an open device the backend's callback pulls from
 * the mixer; without one, the AFTER_FRAME_PASS stage turns summed frame time into a number of
 * frames and mixes them on the game thread. Both share one mixer, so game-thread changes to buses
 * and voices go through DeviceLock. Voices that reach their end leave notices in the mixer, which
 * the AUDIO_NOTICES stage hands to their players. Sounds load through a cache that prefers a live
 * stream, then surviving samples, then a fresh read.
 */
#include "engine/audio/audio_server.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_stream_player.h"
#include "engine/audio/sdl_audio_backend.h"
#include "engine/core/log.h"
#include "engine/core/strf.h"
#include "engine/io/packaged_data.h"

namespace kel {

namespace {

Error read_packaged(const std::string& path, std::vector<uint8_t>& bytes) {
    TextRead read = PackagedData::read_text(path, PACKAGED_SOUND_MAX_BYTES);
    const auto* first = reinterpret_cast<const uint8_t*>(read.text.data());
    bytes.assign(first, first + read.text.size());  // one block copy, not a loop over chars
    return read.error;
}

}  // namespace

// Without a backend there is no callback to exclude, so the lock does nothing. The pointer is
// taken once and used again for unlocking, so the backend must not be replaced while a lock is
// alive.
AudioServer::DeviceLock::DeviceLock(const AudioServer& s) : _backend(s._backend.get()) {
    if (_backend) _backend->lock();
}

AudioServer::DeviceLock::~DeviceLock() {
    if (_backend) _backend->unlock();
}

AudioServer::AudioServer(SceneTree& /*tree*/) : _mixer(MIX_RATE), _reader(read_packaged) {
    _pending.reserve(64);
}

AudioServer::~AudioServer() {
    // The device goes first because its callback works on _mixer, which is destroyed with this
    // object.
    close_device();
    // Players outliving the server (they should not: extensions go after every node) forget it.
    for (AudioStreamPlayer* p : _players) {
        p->_server = nullptr;
        p->_voice = -1;
    }
}

// --- output ---

Error AudioServer::open_device() {
    if (_backend) return Error::OK;
    auto backend = std::make_unique<SdlAudioBackend>();
    std::string why;
    if (!backend->open(_mixer, MIX_RATE, why)) {
        log_error(strf("AudioServer: could not open the audio device: %s", why.c_str()));
        return Error::CANT_OPEN;
    }
    // Stored only after a successful open, so a failure leaves _backend null and headless mixing
    // carries on.
    _backend = std::move(backend);
    return Error::OK;
}

void AudioServer::close_device() {
    if (!_backend) return;
    _backend->close();
    _backend.reset();
    // Headless again: the frame clock starts counting from here.
    _clock_frames = std::llround(_clock_seconds * _mixer.mix_rate());
}

int AudioServer::mix_rate() const {
    DeviceLock lock(*this);
    return _mixer.mix_rate();
}

void AudioServer::set_mix_rate(int rate) {
    // With a device open the rate is the one the device granted, so a request is ignored.
    if (_backend || rate <= 0) return;
    _mixer.set_mix_rate(rate);
    // The frame count must be restated at the new rate. After 2 s at 48000 it is 96000; going to
    // 44100 makes it 88200. Left at 96000, it would exceed the target and nothing would be mixed
    // until the clock caught up.
    _clock_frames = std::llround(_clock_seconds * rate);
}

void AudioServer::advance_frames(int64_t frames) {
    if (_backend || frames <= 0) return;
    _mix_headless(frames);
}

void AudioServer::advance_seconds(double seconds) {
    // Written as a negation so that NaN is refused too.
    if (!(seconds > 0.0)) return;
    advance_frames(std::llround(seconds * _mixer.mix_rate()));
}

void AudioServer::_mix_headless(int64_t frames) {
    _refresh_holds();
    if (_output_discarded) {
        _last_output.clear();
        _mixer.advance(frames);
        return;
    }
    // A block is eight of the mixer's 512-frame buffers, so block borders fall on buffer borders
    // and gain ramps and end notices keep the chunking that advance() uses.
    constexpr int64_t BLOCK = 4096;
    _scratch.resize(size_t(BLOCK) * 2);
    _last_output.clear();
    // Only the tail of the output is kept. If the limit were 5000 and 10000 frames were asked for,
    // keep_from is 5000: the first block is dropped, the second skips 904 frames and keeps 3192,
    // and the last adds 1808, 5000 in all.
    const int64_t keep_from = std::max<int64_t>(0, frames - OUTPUT_KEEP_FRAMES);
    for (int64_t done = 0; done < frames;) {
        const int64_t n = std::min(BLOCK, frames - done);
        _mixer.mix(_scratch.data(), n);
        if (done + n > keep_from) {
            const int64_t skip = std::max<int64_t>(0, keep_from - done);
            _last_output.insert(_last_output.end(), _scratch.begin() + skip * 2, _scratch.begin() + n * 2);
        }
        done += n;
    }
}

float AudioServer::last_output_peak() const {
    float peak = 0.0f;
    for (float s : _last_output) peak = std::max(peak, std::fabs(s));
    return peak;
}

void AudioServer::deliver_end_notices() {
    {
        // The lock covers only the transfer, so the callback is not held up while the handlers
        // run.
        DeviceLock lock(*this);
        _mixer.take_end_notices(_pending);
    }
    if (_pending.empty()) return;
    // A handler may play again and queue nothing new until the next mix; work on a copy so that
    // re-entrant deliveries cannot disturb the walk.
    std::vector<AudioMixer::EndNotice> notices;
    notices.swap(_pending);
    for (const AudioMixer::EndNotice& n : notices) {
        // The notice carries an object id, not a pointer; if the lookup gives no stream player,
        // the notice is dropped.
        if (auto* p = dynamic_cast<AudioStreamPlayer*>(Object::from_id(n.player)))
            p->_on_stream_end(n.generation);
    }
    notices.clear();
    if (_pending.empty()) _pending.swap(notices);  // keep the reserved capacity
}

void AudioServer::on_stage(FrameStage stage, double delta) {
    if (stage == FrameStage::AUDIO_NOTICES) {
        deliver_end_notices();
    } else if (stage == FrameStage::AFTER_FRAME_PASS) {
        if (_backend) {
            // The callback does the mixing here, but run-mode holds still have to be passed on
            // each frame. _clock_seconds stands still meanwhile.
            _refresh_holds();
            return;
        }
        if (delta > 0.0) _clock_seconds += delta;
        // Frames owed by the summed frame time, rounded, so 720 frames of 1/60 s are exactly
        // 576000 frames at 48 kHz however the deltas round.
        const int64_t target = std::llround(_clock_seconds * _mixer.mix_rate());
        // Rounding the total carries fractions over. At 48 kHz two frames of 0.01001 s give
        // targets of 480 and 961, so 480 and then 481 frames are owed.
        const int64_t owed = target - _clock_frames;
        // Moves on even when frame mixing is off, so turning it on later does not mix the whole
        // backlog at once.
        _clock_frames = target;
        if (_frame_mixing && owed > 0) _mix_headless(owed);
    }
}

// --- buses ---

int AudioServer::ensure_bus(std::string_view name) {
    DeviceLock lock(*this);
    const int found = _mixer.bus_index(name);
    if (found >= 0) return found;
    // Adding the bus and rerouting its players happen under the same lock, as add_bus may
    // reallocate the bus list the callback reads.
    const int made = _mixer.add_bus(std::string(name));
    // Players that named this bus before it existed have been playing through Master.
    for (AudioStreamPlayer* p : _players)
        if (p->_bus == name) _mixer.set_bus(p->_voice, made);
    return made;
}

int AudioServer::bus_index(std::string_view name) const {
    DeviceLock lock(*this);
    return _mixer.bus_index(name);
}

int AudioServer::bus_count() const {
    DeviceLock lock(*this);
    return _mixer.bus_count();
}

std::string AudioServer::bus_name(int index) const {
    DeviceLock lock(*this);
    if (index < 0 || index >= _mixer.bus_count()) return {};
    return _mixer.bus_name(index);
}

bool AudioServer::set_bus_volume_db(std::string_view name, double db) {
    DeviceLock lock(*this);
    const int i = _mixer.bus_index(name);
    if (i < 0) return false;
    _mixer.set_bus_volume_db(i, db);
    return true;
}

bool AudioServer::set_bus_mute(std::string_view name, bool mute) {
    DeviceLock lock(*this);
    const int i = _mixer.bus_index(name);
    if (i < 0) return false;
    _mixer.set_bus_mute(i, mute);
    return true;
}

double AudioServer::bus_volume_db(std::string_view name) const {
    DeviceLock lock(*this);
    const int i = _mixer.bus_index(name);
    // An unknown bus reads as 0 dB, the same as an untouched one; bus_index() tells them apart.
    return i < 0 ? 0.0 : _mixer.bus_volume_db(i);
}

bool AudioServer::is_bus_muted(std::string_view name) const {
    DeviceLock lock(*this);
    const int i = _mixer.bus_index(name);
    return i >= 0 && _mixer.bus_mute(i);
}

// Takes no lock itself; the caller must hold it.
int AudioServer::_resolve_bus(std::string_view name) const {
    const int i = _mixer.bus_index(name);
    return i < 0 ? AudioMixer::MASTER_BUS : i;
}

// --- streams ---

std::shared_ptr<AudioStream> AudioServer::load(const std::string& packaged_path, std::string* error) {
    if (auto it = _cache.find(packaged_path); it != _cache.end()) {
        CachedSound& c = it->second;
        // Callers share this one stream object while somebody holds it, so a loop change made
        // through it is seen by all of them.
        if (auto held = c.stream.lock()) return held;
        // The stream is gone but its samples remain, either kept here or still held elsewhere,
        // such as by a playing voice. The new stream gets the loop settings recorded at load, not
        // later changes.
        std::shared_ptr<const AudioSampleData> samples = c.kept ? c.kept : c.samples.lock();
        if (samples) {
            auto stream = std::make_shared<AudioStream>(std::move(samples), AudioStream::Kind::WAV);
            stream->set_loop(c.loop);
            stream->set_loop_begin(c.loop_begin);
            stream->set_loop_end(c.loop_end);
            stream->set_path(packaged_path);
            c.stream = stream;
            return stream;
        }
    }
    std::vector<uint8_t> bytes;
    const Error read = _reader ? _reader(packaged_path, bytes) : Error::UNAVAILABLE;
    if (read != Error::OK) {
        if (error) *error = strf("%s: %s", std::string(error_name(read)).c_str(), packaged_path.c_str());
        return nullptr;
    }
    std::string why;
    auto stream = AudioStream::from_wav_bytes(bytes, &why);
    if (!stream) {
        if (error) *error = strf("%s: %s", why.c_str(), packaged_path.c_str());
        return nullptr;
    }
    stream->set_path(packaged_path);
    // Drop entries nothing holds any more so the cache does not grow with every long sound played.
    std::erase_if(_cache, [](const auto& e) { return !e.second.kept && e.second.samples.expired(); });
    CachedSound& c = _cache[packaged_path];
    c.stream = stream;
    c.samples = stream->samples();
    // Short sounds get a strong reference and stay in memory. Longer ones are only watched, so
    // their samples are freed with the last holder.
    const bool short_sound = stream->samples()->pcm.size() * sizeof(int16_t) <= KEEP_SAMPLE_BYTES;
    c.kept = short_sound ? stream->samples() : nullptr;
    c.loop = stream->loop();
    c.loop_begin = stream->loop_begin();
    c.loop_end = stream->loop_end();
    return stream;
}

void AudioServer::set_file_reader(FileReader reader) {
    _reader = std::move(reader);
    // Cached sounds came from the previous reader. Streams already handed out stay valid through
    // their own references.
    _cache.clear();
}

// --- everything at once ---

void AudioServer::set_all_paused(bool paused) {
    DeviceLock lock(*this);
    _mixer.set_all_paused(paused);
}

bool AudioServer::is_all_paused() const {
    DeviceLock lock(*this);
    return _mixer.all_paused();
}

// --- inspection ---

AudioMixer::VoiceState AudioServer::voice_state(const AudioStreamPlayer& player) const {
    // A voice index means something only in the mixer that issued it, so a player of another
    // server gets the default state.
    if (player._server != this || player._voice < 0) return {};
    DeviceLock lock(*this);
    return _mixer.voice_state(player._voice);
}

int AudioServer::playing_voice_count() const {
    DeviceLock lock(*this);
    return _mixer.playing_voice_count();
}

// --- players ---

int AudioServer::_register(AudioStreamPlayer* player) {
    DeviceLock lock(*this);
    const int voice = _mixer.add_voice(player->object_id());
    _mixer.set_bus(voice, _resolve_bus(player->_bus));
    _players.push_back(player);
    return voice;
}

void AudioServer::_unregister(AudioStreamPlayer* player, int voice) {
    DeviceLock lock(*this);
    _mixer.remove_voice(voice);
    std::erase(_players, player);
}

void AudioServer::_refresh_holds() {
    DeviceLock lock(*this);
    for (AudioStreamPlayer* p : _players) {
        const bool held = !p->can_run();
        // The mixer is told only on a change, which relies on _held matching the voice's own flag.
        if (held != p->_held) {
            p->_held = held;
            _mixer.set_held(p->_voice, held);
        }
    }
}

}  // namespace kel
