#pragma once
// MusicService: what the game shell and the interface may ask of the music service, reached by
// name ("MusicManager") without depending on the audio library that implements it. The touch
// controls speak to it only through the bus (music_mute_requested, music_volume_requested); the
// lane directors call the lane music and the replay directly.
#include <string>

namespace kel {

class SceneTree;

class MusicService {
public:
    static constexpr const char* SERVICE_NAME = "MusicManager";

    virtual ~MusicService() = default;

    // The running service, or null (a tree without music, such as most unit tests).
    static MusicService* find(const SceneTree& tree);

    virtual void toggle_muted() = 0;
    virtual void set_muted(bool muted) = 0;
    // Clamped to -40..0 dB; held at -60 dB on the bus while the application is out of focus or paused.
    virtual void set_volume_db(double volume_db) = 0;
    virtual bool is_muted() const = 0;
    virtual double get_volume_db() const = 0;
    virtual std::string get_playback_mode() const = 0;

    // The lane stages start their own music right after their stage_ready.
    virtual void play_bonus_stage_music() = 0;
    virtual void play_stage04_music() = 0;
    // Restarts the active stage's music from the top when a run restarts.
    virtual void reset_for_replay() = 0;
};

}  // namespace kel
