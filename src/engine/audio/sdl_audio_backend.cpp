#include "engine/audio/sdl_audio_backend.h"

#include <SDL.h>

#include "engine/audio/audio_mixer.h"

namespace kel {

SdlAudioBackend::~SdlAudioBackend() { close(); }

bool SdlAudioBackend::open(AudioMixer& mixer, int wanted_rate, std::string& error) {
    close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    _subsystem_up = true;
    _mixer = &mixer;

    SDL_AudioSpec want{};
    want.freq = wanted_rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = DEVICE_BUFFER_FRAMES;
    want.callback = &SdlAudioBackend::_callback;
    want.userdata = this;
    SDL_AudioSpec got{};
    // SDL converts format and channel count for us; a different rate is taken as granted, since
    // the mixer resamples every voice to its own rate anyway.
    _device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (_device == 0) {
        error = SDL_GetError();
        close();
        return false;
    }
    mixer.set_mix_rate(got.freq);
    SDL_PauseAudioDevice(_device, 0);
    return true;
}

void SdlAudioBackend::close() {
    if (_device != 0) {
        SDL_CloseAudioDevice(_device);  // waits for a running callback to finish
        _device = 0;
    }
    if (_subsystem_up) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _subsystem_up = false;
    }
    _mixer = nullptr;
}

void SdlAudioBackend::lock() {
    if (_device != 0) SDL_LockAudioDevice(_device);
}

void SdlAudioBackend::unlock() {
    if (_device != 0) SDL_UnlockAudioDevice(_device);
}

void SdlAudioBackend::_callback(void* self, uint8_t* stream, int len) {
    auto* backend = static_cast<SdlAudioBackend*>(self);
    const int frames = len / int(sizeof(float) * 2);
    backend->_mixer->mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace kel
