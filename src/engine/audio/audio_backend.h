#pragma once
// AudioBackend: where mixed sound goes. The SDL backend runs the mixer in the device callback;
// without a backend the AudioServer mixes headless on the game thread by frame time.
#include <string>

namespace kel {

class AudioMixer;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Opens the output and starts calling mixer.mix(); answers false with the reason in error.
    // The mixer's rate is set to the rate the device grants before the first callback.
    virtual bool open(AudioMixer& mixer, int wanted_rate, std::string& error) = 0;
    virtual void close() = 0;
    // Excludes the callback while held: every game-thread access to the mixer happens inside.
    virtual void lock() = 0;
    virtual void unlock() = 0;
};

}  // namespace kel
