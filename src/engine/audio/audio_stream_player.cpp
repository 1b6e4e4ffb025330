/*
 * Drives one mixer voice on behalf of a scene node. Entering the tree obtains the voice and
 * leaving gives it back. In between, the volume, bus and pause setters store the value in the node
 * and push it to the mixer under the device lock, since SDL's callback thread may be mixing.
 * Starts go through _start(), which stamps the voice with a new generation; _on_stream_end()
 * compares that stamp before raising `finished`.
 */
#include "engine/audio/audio_stream_player.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream.h"
#include "engine/core/contract.h"
#include "engine/core/scene_tree.h"

namespace kel {

AudioStreamPlayer::AudioStreamPlayer(std::string name) : Node(std::move(name)) {}

AudioStreamPlayer::~AudioStreamPlayer() {
    // Leaving the tree clears _server, so this acts only on a player destroyed while still
    // registered.
    if (_server) _server->_unregister(this, _voice);
}

void AudioStreamPlayer::_on_enter_tree() {
    _server = &tree()->ext<AudioServer>();
    _voice = _server->_register(this);
    _held = false;
    AudioServer::DeviceLock lock(*_server);
    // Volume and pause set outside the tree were only stored in the node, so the voice gets them
    // here.
    _server->_mixer.set_gain(_voice, AudioMixer::gain_of_db(_volume_db));
    _server->_mixer.set_paused(_voice, _paused);
    _apply_hold();
}

void AudioStreamPlayer::_on_exit_tree() {
    // Leaving the tree stops silently: no end notice, and any queued one is dropped because the
    // play state is gone.
    _playing = false;
    if (_server) _server->_unregister(this, _voice);
    _server = nullptr;
    _voice = -1;
    _held = false;
}

void AudioStreamPlayer::on_notice(Notice n) {
    if (!_server) return;
    if (n == Notice::TREE_HELD || n == Notice::TREE_UNHELD) {
        AudioServer::DeviceLock lock(*_server);
        _apply_hold();
    } else if (n == Notice::APP_PAUSED || n == Notice::APP_RESUMED) {
        // Every player hears the notice; holding all voices is the same whoever does it first.
        _server->set_all_paused(n == Notice::APP_PAUSED);
    }
}

void AudioStreamPlayer::_apply_hold() {
    // Needs a registered voice and the device lock held by the caller. The hold is worked out
    // afresh from can_run(), so a repeated notice gives the same result.
    _held = !can_run();
    _server->_mixer.set_held(_voice, _held);
}

void AudioStreamPlayer::set_stream(std::shared_ptr<AudioStream> stream) {
    // The stop is unconditional: giving the same stream again also ends the play, and nothing here
    // restarts it.
    stop();
    _stream = std::move(stream);
}

void AudioStreamPlayer::set_bus(std::string bus) {
    _bus = std::move(bus);
    if (!_server) return;
    AudioServer::DeviceLock lock(*_server);
    _server->_mixer.set_bus(_voice, _server->_resolve_bus(_bus));
}

void AudioStreamPlayer::set_volume_db(double db) {
    _volume_db = db;
    if (!_server) return;
    AudioServer::DeviceLock lock(*_server);
    _server->_mixer.set_gain(_voice, AudioMixer::gain_of_db(db));
}

void AudioStreamPlayer::play(double from_seconds) {
    if (!contract_check(in_tree(), "AudioStreamPlayer must be in the tree to play")) return;
    if (!_stream) return;
    AudioServer::DeviceLock lock(*_server);
    const int rate = _server->_mixer.mix_rate();
    const double x =
        (std::isfinite(from_seconds) && from_seconds > 0.0) ? from_seconds * _stream->sample_rate() : 0.0;
    // The small allowance keeps a position read back from position_seconds() on its own frame.
    int64_t frame = int64_t(std::floor(x + 1e-9));
    // The remainder counts in steps of 1/rate of a source frame. At a mix rate of 48000, 1.00001 s
    // of a 44100 Hz stream is x = 44100.441, so frame 44100 and frac 21168.
    int64_t frac = std::llround((x - double(frame)) * rate);
    if (frac < 0) frac = 0;
    // Rounding can reach a whole frame, which must carry: x = 7.999995 at 48000 rounds to 48000
    // and becomes frame 8, frac 0.
    if (frac >= rate) {
        frac = 0;
        ++frame;
    }
    _start(frame, frac);
}

void AudioStreamPlayer::play_from_frame(int64_t frame) {
    if (!contract_check(in_tree(), "AudioStreamPlayer must be in the tree to play")) return;
    if (!_stream) return;
    AudioServer::DeviceLock lock(*_server);
    _start(frame < 0 ? 0 : frame, 0);
}

void AudioStreamPlayer::play_in_step_with(const AudioStreamPlayer& leader) {
    if (!contract_check(in_tree(), "AudioStreamPlayer must be in the tree to play")) return;
    if (!_stream) return;
    AudioServer::DeviceLock lock(*_server);  // the read and the start see the same mix position
    int64_t frame = 0;
    int64_t frac = 0;
    // A voice index belongs to one server's mixer, so a leader registered with another counts as
    // not playing.
    if (leader._playing && leader._server == _server) {
        const AudioMixer::VoiceState s = _server->_mixer.voice_state(leader._voice);
        // The leader's _playing stays true until its end notice is delivered, so the mixer's own
        // flag decides whether there is a position to copy.
        if (s.playing) {
            const int rate = _server->_mixer.mix_rate();
            const int own = _stream->sample_rate();
            if (s.source_rate == own) {
                frame = s.frame;
                frac = s.frac;
            } else if (s.source_rate > 0) {
                // Different rates: the same time, in this stream's frames.
                const double x = (double(s.frame) + double(s.frac) / rate) * own / s.source_rate;
                // A leader at 44100 Hz on frame 100 with frac 24000 of 48000 gives a 22050 Hz
                // follower x = 50.25, so frame 50 and frac 12000. A remainder that rounds up to a
                // full frame is capped at rate - 1 instead of carried.
                frame = int64_t(std::floor(x));
                frac = std::min<int64_t>(std::llround((x - double(frame)) * rate), rate - 1);
            }
        }
    }
    _start(frame, frac);
}

// Caller holds the device lock.
void AudioStreamPlayer::_start(int64_t frame, int64_t frac) {
    // Raised before the start, so an end notice still queued from the previous play carries an
    // older number and is dropped.
    ++_generation;
    _playing = true;
    _server->_mixer.set_gain(_voice, AudioMixer::gain_of_db(_volume_db));
    _server->_mixer.start(_voice, *_stream, frame, frac, _generation);
    // The lock is still held, so no device mix can run between the start and this flag.
    _server->_mixer.set_paused(_voice, _paused);
}

void AudioStreamPlayer::stop() {
    // Clearing the flag also makes _on_stream_end() ignore a notice that is already queued.
    _playing = false;
    if (!_server) return;
    AudioServer::DeviceLock lock(*_server);
    _server->_mixer.stop(_voice);
}

void AudioStreamPlayer::set_stream_paused(bool paused) {
    _paused = paused;
    if (!_server) return;
    AudioServer::DeviceLock lock(*_server);
    _server->_mixer.set_paused(_voice, paused);
}

double AudioStreamPlayer::position_seconds() const {
    if (!_playing || !_server) return 0.0;
    AudioServer::DeviceLock lock(*_server);
    const AudioMixer::VoiceState s = _server->_mixer.voice_state(_voice);
    if (s.source_rate <= 0) return 0.0;
    // The reverse of play(): frame 44100 with frac 21168 of 48000 at 44100 Hz reads as 1.00001 s.
    return (double(s.frame) + double(s.frac) / _server->_mixer.mix_rate()) / s.source_rate;
}

int64_t AudioStreamPlayer::position_frames() const {
    if (!_playing || !_server) return 0;
    AudioServer::DeviceLock lock(*_server);
    return _server->_mixer.voice_state(_voice).frame;
}

void AudioStreamPlayer::_on_stream_end(uint64_t generation) {
    if (!_playing || generation != _generation) return;
    // Cleared before the signal, so a handler that calls play() again keeps its new play state.
    _playing = false;
    finished.emit();
}

}  // namespace kel
