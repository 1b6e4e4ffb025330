// Mixing cost: 24 sound-effect voices and 3 music players into 48 kHz stereo, headless on one core.
// The "realtime" counter is seconds of audio mixed per second of wall time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/scene_tree.h"

namespace {

using namespace kel;

std::shared_ptr<AudioStream> tone(int channels, int rate, int64_t frames, double hz) {
    std::vector<int16_t> pcm(size_t(frames) * channels);
    for (int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            pcm[size_t(f * channels + c)] =
                int16_t(8000.0 * std::sin(6.283185307179586 * hz * double(f) / rate + c));
    return AudioStream::from_pcm16(std::move(pcm), channels, rate);
}

// music_rate: the music files' rate (48000 as authored; 44100 exercises the resampler).
void mix_scene(benchmark::State& state, int music_rate) {
    SceneTree tree;
    AudioServer& audio = tree.ext<AudioServer>();
    audio.set_frame_mixing(false);
    audio.ensure_bus("SFX");
    audio.ensure_bus("Music");
    audio.ensure_bus("Ambience");
    audio.set_bus_volume_db("SFX", -3.0);
    audio.set_bus_volume_db("Music", -8.0);

    auto sfx_mono = tone(1, 48000, 24000, 330.0);
    auto sfx_stereo = tone(2, 48000, 12000, 550.0);
    auto music = tone(2, music_rate, music_rate * 10, 110.0);
    for (int i = 0; i < 24; ++i) {
        auto* p = tree.root()->add<AudioStreamPlayer>("Voice" + std::to_string(i));
        auto s = (i % 3 == 0 ? sfx_stereo : sfx_mono)->duplicate();
        s->set_loop_frames(0, 0);  // keep every voice sounding for the whole run
        p->set_stream(s);
        p->set_bus("SFX");
        p->set_volume_db(-6.0 - i % 5);
        p->play(0.001 * i);
    }
    std::vector<AudioStreamPlayer*> layers;
    for (int i = 0; i < 3; ++i) {
        auto* p = tree.root()->add<AudioStreamPlayer>("Music" + std::to_string(i));
        auto s = music->duplicate();
        s->set_loop_frames(0, music->frame_count());
        p->set_stream(s);
        p->set_bus("Music");
        if (i == 0)
            p->play();
        else
            p->play_in_step_with(*layers.front());
        layers.push_back(p);
    }

    constexpr int64_t SECOND = 48000;
    int n = 0;
    for (auto _ : state) {
        // A crossfade-like volume change on the layers every second, so ramps are in the cost.
        layers[1]->set_volume_db((n++ & 1) ? -4.5 : -60.0);
        audio.advance_frames(SECOND);
        benchmark::DoNotOptimize(audio.last_output().data());
    }
    state.counters["realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Mix24VoicesAnd3Music(benchmark::State& state) { mix_scene(state, 48000); }
void BM_Mix24VoicesAnd3Music_Music44k1(benchmark::State& state) { mix_scene(state, 44100); }

}  // namespace

BENCHMARK(BM_Mix24VoicesAnd3Music)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix24VoicesAnd3Music_Music44k1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
