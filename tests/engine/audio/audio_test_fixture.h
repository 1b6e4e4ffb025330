#pragma once
// A headless tree with its mixer and helpers to make players and count their end notices.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/scene_tree.h"

namespace kel::test {

class AudioTest : public ::testing::Test {
protected:
    static constexpr double FRAME = 1.0 / 60.0;  // 800 mix frames at 48 kHz

    SceneTree tree;
    AudioServer& audio = tree.ext<AudioServer>();
    std::map<const AudioStreamPlayer*, int> ends;

    AudioStreamPlayer* add_player(std::shared_ptr<AudioStream> stream, const std::string& bus = "Master",
                                  const std::string& name = "Player") {
        auto* p = tree.root()->add<AudioStreamPlayer>(name);
        p->set_bus(bus);
        p->set_stream(std::move(stream));
        ends[p] = 0;
        p->finished.connect(tree.root(), [this, p] { ++ends[p]; });
        return p;
    }

    void step_frames(int n) {
        for (int i = 0; i < n; ++i) tree.step_frame(FRAME);
    }

    // Output sample (left channel) at frame i of the last headless mix.
    float out_left(size_t i) const { return audio.last_output().at(2 * i); }
    float out_last() const { return audio.last_output().at(audio.last_output().size() - 2); }
};

// A constant full-scale signal: a "unit sample" for level checks.
inline std::shared_ptr<AudioStream> unit_stream(int64_t frames, int rate = 48000) {
    return AudioStream::make_virtual(frames, rate);
}

}  // namespace kel::test
