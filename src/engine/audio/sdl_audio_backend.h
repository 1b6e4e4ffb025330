#pragma once
// SdlAudioBackend: SDL2 audio device, 48 kHz stereo float, mixing in SDL's callback thread.
// SDL stays inside the .cpp.
#include <cstdint>

#include "engine/audio/audio_backend.h"

namespace kel {

class SdlAudioBackend : public AudioBackend {
public:
    static constexpr int DEVICE_BUFFER_FRAMES = 512;

    SdlAudioBackend() = default;
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    bool open(AudioMixer& mixer, int wanted_rate, std::string& error) override;
    void close() override;
    void lock() override;
    void unlock() override;

private:
    static void _callback(void* self, uint8_t* stream, int len);

    uint32_t _device = 0;  // SDL_AudioDeviceID, 0 when closed
    bool _subsystem_up = false;
    AudioMixer* _mixer = nullptr;
};

}  // namespace kel
