#pragma once
// AudioStreamPlayer: a node that plays one stream on a bus.
//
//  - play(from_seconds) starts the stream (from the given offset) and begins a new play
//    generation; stop() ends the play and never raises `finished`.
//  - `finished` is raised once per play when a stream without a loop reaches its end, on the game
//    thread at the next frame's AUDIO_NOTICES; a notice of an earlier play (the player restarted
//    meanwhile) is dropped. Until then is_playing() stays true.
//  - The pause flag is separate from the play state: set_stream_paused() holds the position;
//    play() and stop() leave the flag alone, so a paused player that is played stays silent.
//  - The player follows its node's run mode: while the tree is held it stands still unless it
//    keeps running. That hold is not its pause flag, and is_sounding() does not count it.
//  - On the application's pause notice every voice of the mixer holds where it stands, until the
//    resume notice (AudioServer::set_all_paused); the pause flags and play states stay as they are.
//    A subclass that handles notices itself passes them on to AudioStreamPlayer::on_notice.
//  - Leaving the tree stops it silently. It must be in the tree to play.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/core/signal.h"

namespace kel {

class AudioServer;
class AudioStream;

class AudioStreamPlayer : public Node {
public:
    explicit AudioStreamPlayer(std::string name = "");
    ~AudioStreamPlayer() override;

    // Giving a new stream (or none) stops a play in progress, silently.
    void set_stream(std::shared_ptr<AudioStream> stream);
    const std::shared_ptr<AudioStream>& stream() const { return _stream; }
    // A bus name; a missing bus plays through Master until a bus of that name is made.
    void set_bus(std::string bus);
    const std::string& bus() const { return _bus; }
    // Ramps to the new gain over one mix buffer when playing; -60 dB and below is silence.
    void set_volume_db(double db);
    double volume_db() const { return _volume_db; }

    void play(double from_seconds = 0.0);
    void play_from_frame(int64_t frame);
    // Starts this player's stream at the leader's exact position (frame and remainder, read and
    // applied under one device lock), so two loops of the same length run in step. A leader that
    // is not playing stands at 0.
    void play_in_step_with(const AudioStreamPlayer& leader);
    void stop();

    void set_stream_paused(bool paused);
    bool is_stream_paused() const { return _paused; }
    bool is_playing() const { return _playing; }
    // Playing and not paused.
    bool is_sounding() const { return _playing && !_paused; }
    // Position in the stream while playing, 0 otherwise; a loop reads within its window.
    double position_seconds() const;
    int64_t position_frames() const;
    uint64_t play_generation() const { return _generation; }

    Signal<> finished;

    void _on_enter_tree() override;
    void _on_exit_tree() override;
    void on_notice(Notice n) override;

private:
    friend class AudioServer;
    void _start(int64_t frame, int64_t frac);
    void _on_stream_end(uint64_t generation);
    void _apply_hold();

    std::shared_ptr<AudioStream> _stream;
    std::string _bus = "Master";
    double _volume_db = 0.0;
    bool _playing = false;
    bool _paused = false;
    bool _held = false;
    uint64_t _generation = 0;
    AudioServer* _server = nullptr;
    int _voice = -1;
};

}  // namespace kel
