/*
 * Builds a small scene tree with a StageBus and a MusicManager, and lets tests drive the music
 * through bus signals and stepped frames. The order matters: make_tree() creates the tree and the
 * bus and connects the counters, then start_music() adds the service; boot() does both. File reads
 * can be made to fail or be replaced once the tree exists, and before start_music() if the
 * service's first load is to see it. The tree owns both services, so their pointers last only as
 * long as it does.
 */
#pragma once
// The music service on the packaged music, on a headless tree with StageBus, with the bus
// signals it emits counted.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/music_manager.h"
#include "content/stage_definition.h"
#include "core/stage_bus.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/scene_tree.h"
#include "engine/io/packaged_data.h"
#include "engine/os/headless_clock.h"
#include "engine/os/os.h"
#include "support/process_state.h"

namespace kel::test {

struct MusicWorld : ::testing::Test {
    static constexpr double FRAME = 1.0 / 60.0;

    std::unique_ptr<SceneTree> tree;
    StageBus* bus = nullptr;
    // Null until start_music() has run, so mode() and main() may not be called before it.
    MusicManager* music = nullptr;
    Node listener{"Listener"};
    std::vector<bool> mute_announcements;
    std::vector<double> volume_announcements;
    int releases = 0;

    void SetUp() override { reset_process_state(); }
    void TearDown() override {
        // The tree goes first, while the listener its signals are connected to is still alive.
        tree.reset();
        reset_process_state();
    }

    // The tree before the music service starts, so a test may first change how files read.
    void make_tree() {
        tree = std::make_unique<SceneTree>();
        bus = tree->add_service(std::make_unique<StageBus>());
        // The counters are connected before the music service exists, so anything it announced
        // while starting would be counted too.
        bus->music_is_muted_changed.connect(&listener, [this](bool m) { mute_announcements.push_back(m); });
        bus->music_volume_changed.connect(&listener, [this](double v) { volume_announcements.push_back(v); });
        bus->release_inputs_requested.connect(&listener, [this] { ++releases; });
    }
    void start_music() { music = tree->add_service(std::make_unique<MusicManager>()); }
    void boot() {
        make_tree();
        start_music();
    }

    // Makes every read of these packaged paths fail, as missing files would.
    void fail_reads_of(std::vector<std::string> paths) {
        // An entry without a value means the read fails. Entries add up over several calls, so a
        // path that fails stays that way until serve() gives it bytes.
        for (auto& p : paths) _served[p] = std::nullopt;
        _install_reader();
    }
    // Serves these bytes in place of the packaged file.
    void serve(const std::string& path, std::string bytes) {
        _served[path] = std::move(bytes);
        _install_reader();
    }

    void ready(const std::string& stage_id) {
        auto d = std::make_shared<StageDefinition>();
        d->stage_id = stage_id;
        bus->stage_ready.emit(d);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) tree->step_frame(FRAME);
    }
    // Rounds to the nearest whole frame: 2.2 seconds are 132 frames.
    void seconds(double s) { frames(int(std::llround(s / FRAME))); }

    AudioStreamPlayer* main() const { return music->main_player(); }

    std::map<std::string, std::optional<std::string>> _served;
    void _install_reader() {
        // The reader looks the path up at each read. A path with no entry comes from the packaged
        // data, an empty entry gives FILE_NOT_FOUND, and a filled one gives its bytes.
        tree->ext<AudioServer>().set_file_reader([this](const std::string& p, std::vector<uint8_t>& bytes) {
            const auto it = _served.find(p);
            if (it != _served.end()) {
                if (!it->second) return Error::FILE_NOT_FOUND;
                bytes.assign(it->second->begin(), it->second->end());
                return Error::OK;
            }
            TextRead read = PackagedData::read_text(p);
            bytes.assign(read.text.begin(), read.text.end());
            return read.error;
        });
    }
    double bus_db() const { return tree->ext<AudioServer>().bus_volume_db(MusicManager::MUSIC_BUS); }
    std::string mode() const { return music->get_playback_mode(); }
};

}  // namespace kel::test
