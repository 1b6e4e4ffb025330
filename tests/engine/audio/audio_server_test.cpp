// The server: buses and levels, loading and its cache, headless frame mixing, separate trees.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>

#include "audio_test_fixture.h"
#include "engine/core/log.h"
#include "engine/math/math_util.h"

namespace kel::test {
namespace {

using AudioBuses = AudioTest;

// ensure_bus() returns the bus index: the first new bus gets 1, the next 2, and asking again for
// an existing name gives 1 back. The setters behave differently: on an unknown name they return
// false and create nothing, which the last check confirms.
TEST_F(AudioBuses, EnsureAppendsOnceAfterMaster) {
    EXPECT_EQ(audio.bus_count(), 1);
    EXPECT_EQ(audio.bus_name(0), "Master");
    EXPECT_EQ(audio.ensure_bus("SFX"), 1);
    EXPECT_EQ(audio.ensure_bus("Ambience"), 2);
    audio.set_bus_volume_db("SFX", -3.0);
    EXPECT_EQ(audio.ensure_bus("SFX"), 1);
    EXPECT_EQ(audio.bus_count(), 3);
    EXPECT_DOUBLE_EQ(audio.bus_volume_db("SFX"), -3.0) << "ensuring an existing bus keeps its volume";
    EXPECT_FALSE(audio.set_bus_volume_db("Music", -8.0));
    EXPECT_FALSE(audio.set_bus_mute("Music", true));
    EXPECT_FALSE(audio.has_bus("Music"));
}

// Gains are 10^(dB/20) and multiply along the path from bus to Master, so their decibels add: -8
// on Music and -6 on Master make -14 dB, or 0.199526. At -60 dB and below the gain is exactly 0,
// not the 0.001 the formula would give.
TEST_F(AudioBuses, UnitSampleComesOutAtTheBusGain) {
    struct Case {
        double bus_db;
        bool mute;
        double master_db;
        float level;
    };
    const Case cases[] = {
        {0.0, false, 0.0, 1.0f},        {-8.0, false, 0.0, 0.398107f},
        {-59.0, false, 0.0, 0.001122f},  // quiet, still heard
        {-60.0, false, 0.0, 0.0f},       // the silent end of a fade
        {-80.0, false, 0.0, 0.0f},      {-8.0, true, 0.0, 0.0f},
        {-8.0, false, -6.0, 0.199526f}, {-8.0, false, -60.0, 0.0f},
    };
    audio.ensure_bus("Music");
    // One long play runs through all the cases, so each case also shows that changed levels reach
    // a voice that is already sounding.
    auto* p = add_player(unit_stream(4800000), "Music");
    p->play();
    for (const Case& c : cases) {
        audio.set_bus_volume_db("Music", c.bus_db);
        audio.set_bus_mute("Music", c.mute);
        audio.set_bus_volume_db("Master", c.master_db);
        // A gain change ramps across a mix buffer, so the checks read the last frame, where the
        // ramp from the previous case has finished.
        audio.advance_frames(2048);
        EXPECT_NEAR(out_last(), c.level, 1e-6) << c.bus_db << (c.mute ? " muted" : "");
        EXPECT_NEAR(audio.last_output().back(), c.level, 1e-6) << "right channel";
        EXPECT_EQ(audio.is_bus_muted("Music"), c.mute);
    }
}

TEST_F(AudioBuses, PlayerAtSixtyDecibelsDownIsSilent) {
    auto* p = add_player(unit_stream(480000));
    p->set_volume_db(-60.0);
    p->play();
    audio.advance_frames(1024);
    // The comparison is exact because -60 dB is treated as silence. One decibel higher the formula
    // applies again: 10^(-59/20) is about 0.001122.
    EXPECT_EQ(audio.last_output_peak(), 0.0f);
    p->set_volume_db(-59.0);
    audio.advance_frames(2048);
    EXPECT_NEAR(out_last(), 0.001122f, 1e-6);
}

// A level no ear could want (1e308 dB would overflow into an infinite gain) plays at the ceiling,
// on a voice and on a bus alike.
TEST_F(AudioBuses, LevelsAboveTheCeilingPlayAtTheCeiling) {
    const float ceiling = float(std::pow(10.0, AudioMixer::MAX_GAIN_DB / 20.0));
    EXPECT_DOUBLE_EQ(AudioMixer::gain_of_db(1e308), AudioMixer::gain_of_db(AudioMixer::MAX_GAIN_DB));
    EXPECT_DOUBLE_EQ(AudioMixer::gain_of_db(800.0), AudioMixer::gain_of_db(AudioMixer::MAX_GAIN_DB));
    // The stream's own level of 0.001 scales the ceiling down, so the product can be compared with
    // a small absolute tolerance.
    auto* p = add_player(AudioStream::make_virtual(480000, 48000, {1, 0.001f, AudioStream::Kind::WAV}));
    p->set_volume_db(1e308);
    p->play();
    audio.advance_frames(2048);
    EXPECT_NEAR(out_last(), 0.001f * ceiling, 1e-6);
    audio.set_bus_volume_db("Master", 800.0);
    audio.advance_frames(2048);
    EXPECT_TRUE(std::isfinite(out_last()));
    // Voice and bus are each limited on their own, not their sum, so with both at the ceiling the
    // gain is the ceiling squared.
    EXPECT_NEAR(out_last(), 0.001f * ceiling * ceiling, 1e-5);
}

TEST_F(AudioBuses, PlayerOnAMissingBusPlaysThroughMasterUntilItIsMade) {
    auto* p = add_player(unit_stream(480000), "Late");
    p->play();
    audio.advance_frames(1024);
    EXPECT_FLOAT_EQ(out_last(), 1.0f);
    // The bus is made while the voice is sounding, and play() is not called again. The next mix
    // must find it by name and move the voice from Master to it, where -20 dB gives 0.1.
    audio.ensure_bus("Late");
    audio.set_bus_volume_db("Late", -20.0);
    audio.advance_frames(1024);
    EXPECT_NEAR(out_last(), 0.1f, 1e-6);
}

TEST_F(AudioBuses, VoicesOnSeveralBusesSum) {
    audio.ensure_bus("SFX");
    audio.ensure_bus("Music");
    audio.set_bus_volume_db("Music", -20.0);
    auto* a = add_player(AudioStream::make_virtual(480000, 48000, {1, 0.5f}), "SFX", "A");
    auto* b = add_player(unit_stream(480000), "Music", "B");
    auto* c = add_player(unit_stream(480000, 44100), "Music", "C");
    c->set_volume_db(-6.0);
    for (auto* p : {a, b, c}) p->play();
    audio.advance_frames(2048);
    // A contributes 0.5 through an SFX bus left at its default level. Music's gain of 0.1 applies
    // to both of its voices, and C's own -6 dB (about 0.501) multiplies on top: 0.5 + 0.1 + 0.0501
    // = 0.6501. C also runs at 44.1 kHz, which must not change the level of a constant signal.
    EXPECT_NEAR(out_last(), 0.5f + 0.1f + 0.1f * float(db_to_linear(-6.0)), 1e-5);
}

using AudioLoading = AudioTest;

// A mono 16-bit PCM WAV of `frames` silent frames at 48 kHz.
std::vector<uint8_t> silent_wav(uint32_t frames) {
    std::vector<uint8_t> out;
    // Shifting out the low byte first writes little-endian, as RIFF requires, whatever the host's
    // byte order.
    auto u32 = [&out](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i))); };
    auto u16 = [&out](uint16_t v) { out.push_back(uint8_t(v)); out.push_back(uint8_t(v >> 8)); };
    auto tag = [&out](const char* t) { out.insert(out.end(), t, t + 4); };
    // The RIFF size counts what follows its own 8-byte header: 4 bytes of "WAVE", 24 of the fmt
    // chunk, 8 of the data header, then the samples, hence 36 + frames * 2. The comma operators
    // keep the writes in left-to-right order.
    tag("RIFF"), u32(36 + frames * 2), tag("WAVE"), tag("fmt "), u32(16);
    // In order: PCM format, one channel, sample rate, bytes per second (48000 * 2), bytes per
    // frame and bits per sample. These must agree with each other when one of them is changed.
    u16(1), u16(1), u32(48000), u32(96000), u16(2), u16(16);
    tag("data"), u32(frames * 2);
    out.resize(out.size() + frames * 2, 0);
    return out;
}

class AudioCache : public AudioTest {
protected:
    // Packaged files plus a few made here; counts reads per path.
    void SetUp() override {
        audio.set_file_reader([this](const std::string& p, std::vector<uint8_t>& bytes) {
            // Counting comes before the lookup, so a failed read counts too. An unchanged count
            // after load() therefore means the reader was not called.
            ++reads[p];
            if (auto it = made.find(p); it != made.end()) {
                bytes = it->second;
                return Error::OK;
            }
            std::ifstream in(std::string(KELVARO_DEFAULT_DATA_ROOT) + "/" + p, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            // Stream buffer iterators do not touch the stream's state flags, so reading to the end
            // leaves `in` true. It is false when the file could not be opened.
            return in ? Error::OK : Error::FILE_NOT_FOUND;
        });
    }
    std::map<std::string, std::vector<uint8_t>> made;
    std::map<std::string, int> reads;
};

TEST_F(AudioCache, OneStreamPerPathWhileHeld) {
    const std::string path = "assets/audio/samples/tone_a440_1s.wav";
    std::string error;
    auto first = audio.load(path, &error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(first->path(), path);
    // `first` is still held here, so the second load must return the very same object and not
    // merely one with equal samples.
    EXPECT_EQ(audio.load(path).get(), first.get());
    EXPECT_EQ(reads[path], 1);
}

TEST_F(AudioCache, ShortSoundsStayDecodedLongOnesOnlyWhileTheirSamplesAreHeld) {
    const std::string effect = "assets/audio/samples/tone_a440_1s.wav";
    const std::string loop = "made/long_loop.wav";
    // Each frame takes 2 bytes, so this lands just above the keep limit: with a limit of 1000
    // bytes it would make 501 frames, or 1002 bytes.
    made[loop] = silent_wav(uint32_t(AudioServer::KEEP_SAMPLE_BYTES / 2 + 1));

    auto e = audio.load(effect);
    ASSERT_TRUE(e);
    // A raw pointer holds no share of the samples. Once `e` is reset, the cache itself has to keep
    // them alive for the address to match below.
    const auto samples = e->samples().get();
    e.reset();
    e = audio.load(effect);
    ASSERT_TRUE(e);
    EXPECT_EQ(reads[effect], 1) << "an effect played again is not read again";
    EXPECT_EQ(e->samples().get(), samples);
    EXPECT_EQ(e->path(), effect);

    auto music = audio.load(loop);
    ASSERT_TRUE(music);
    // The copy shares the samples, so releasing `music` does not free them and the next load can
    // build on them without reading the file. Both have to go before a long sound is forgotten.
    auto copy = music->duplicate();
    music.reset();
    music = audio.load(loop);
    ASSERT_TRUE(music);
    EXPECT_EQ(reads[loop], 1) << "a copy still holds the samples";
    EXPECT_TRUE(music->shares_samples_with(*copy));
    music.reset();
    copy.reset();
    EXPECT_TRUE(audio.load(loop));
    EXPECT_EQ(reads[loop], 2) << "a long sound nobody holds is read afresh";
}

TEST_F(AudioCache, ReloadAfterReleaseHasTheFilesLoop) {
    const std::string path = "assets/audio/samples/pulse_loop_1s.wav";
    auto s = audio.load(path);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->loop());
    const int64_t begin = s->loop_begin(), end = s->loop_end();
    // These edits belong to this stream object, not to the shared samples. After the reset, load()
    // makes a stream from the kept samples (the read count stays 1) and must take the loop points
    // from the file, not the 10..20 set here.
    s->set_loop(false);
    s->set_loop_frames(10, 20);
    s.reset();
    s = audio.load(path);
    ASSERT_TRUE(s);
    EXPECT_EQ(reads[path], 1);
    EXPECT_TRUE(s->loop());
    EXPECT_EQ(s->loop_begin(), begin);
    EXPECT_EQ(s->loop_end(), end);
}

TEST_F(AudioCache, NewReaderForgetsWhatWasLoaded) {
    const std::string path = "assets/audio/samples/tone_a440_1s.wav";
    ASSERT_TRUE(audio.load(path));
    // The earlier load succeeded, and a short sound would normally stay cached. If the cache
    // outlived the change of reader, the load below would succeed without ever calling the failing
    // one.
    audio.set_file_reader([](const std::string&, std::vector<uint8_t>&) { return Error::CANT_READ; });
    EXPECT_FALSE(audio.load(path));
}

TEST_F(AudioLoading, FailureIsReportedToTheCallerOnly) {
    LogCapture log;
    // The paths stand for different refusals: a missing file, a path that climbs out of the data
    // root, an empty path, an absolute path, and a file that is there but is no WAV. Each must
    // fill the caller's error string, and none may write to the log.
    for (const char* path : {"assets/audio/samples/missing.wav", "../outside.wav", "", "/etc/passwd",
                             "assets/audio/samples/sounds.manifest.json"}) {
        std::string error;
        EXPECT_FALSE(audio.load(path, &error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
    EXPECT_TRUE(log.errors().empty());
    EXPECT_TRUE(log.warnings().empty());
}

TEST_F(AudioLoading, FileReaderSeamCanFailReads) {
    audio.set_file_reader([](const std::string&, std::vector<uint8_t>&) { return Error::CANT_READ; });
    std::string error;
    EXPECT_FALSE(audio.load("assets/audio/samples/tone_a440_1s.wav", &error));
    EXPECT_NE(error.find("CANT_READ"), std::string::npos) << error;
}

TEST_F(AudioLoading, LoadedToneSoundsAtItsLevel) {
    auto tone = audio.load("assets/audio/samples/tone_a440_1s.wav");
    ASSERT_TRUE(tone);
    auto* p = add_player(tone);
    p->play();
    step_frames(30);
    EXPECT_NEAR(audio.last_output_peak(), 0.5f * 0.7f, 0.02f);  // gain 0.5 at the sustain level
    // The tone is 48000 frames and a step mixes 800, so the 60th step reaches its end and the 61st
    // delivers the notice.
    step_frames(31);
    EXPECT_EQ(ends[p], 1);
}

using AudioHeadless = AudioTest;

TEST_F(AudioHeadless, MixesByTheSummedFrameTime) {
    auto* p = add_player(unit_stream(4800000));
    p->play();
    for (int i = 0; i < 100; ++i) tree.step_frame(1.0 / 64.0);  // 750 frames each
    EXPECT_EQ(p->position_frames(), 75000);
    // Steps of uneven length still convert exactly: at 48 kHz, 0.01 s is 480 frames and 0.013 s is
    // 624.
    tree.step_frame(0.01);
    tree.step_frame(0.013);
    EXPECT_EQ(p->position_frames(), 75000 + 480 + 624);
    // With frame mixing off, stepping the tree no longer moves the voices, so the position must
    // stay put for ten steps.
    audio.set_frame_mixing(false);
    step_frames(10);
    EXPECT_EQ(p->position_frames(), 75000 + 480 + 624);
}

// A headless run whose output nobody reads (the driver's) moves its voices on without summing a
// sample; every position, loop, end and the order of the end notices must be the mix's own. Rates
// below, at and above the mix rate, loops and one-shots ending inside and across mix buffers, a
// start offset, a pause and a replay.
TEST(AudioDiscardedOutput, MovesEveryVoiceAsTheMixDoes) {
    // Two of these are built alike except for the discard flag and driven by the same step()
    // calls, so any difference between them comes from the discarded path. The finished handlers
    // capture `this`, so a Run must stay where it was built.
    struct Run {
        SceneTree tree;
        std::vector<AudioStreamPlayer*> players;
        std::vector<std::string> ended;  // player names, in the order their end notices came
        explicit Run(bool discard) {
            tree.ext<AudioServer>().set_output_discarded(discard);
            auto add = [this](const char* name, std::shared_ptr<AudioStream> stream) {
                auto* p = tree.root()->add<AudioStreamPlayer>(name);
                p->set_stream(std::move(stream));
                p->finished.connect(tree.root(), [this, name] { ended.push_back(name); });
                players.push_back(p);
            };
            add("short48k", unit_stream(20000, 48000));
            auto looped = unit_stream(9000, 44100);
            looped->set_loop_frames(1000, 7000);
            add("loop44k", looped);
            add("long22k", unit_stream(9000, 22050));
            auto fast = unit_stream(60000, 96000);
            fast->set_loop_frames(0, 50000);
            add("loop96k", fast);
            std::vector<int16_t> stereo(2 * 30000);
            // The values run from -1000 to 999, so the cast to 16 bits loses nothing.
            for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = int16_t((i * 37) % 2000 - 1000);
            add("stereo32k", AudioStream::from_pcm16(std::move(stereo), 2, 32000));
        }
        void step(int frame) {
            // Commands go in before the tree steps, so both runs apply them at the same mix
            // position. The indexes follow the order of the add() calls above: 0 is short48k, 1 is
            // loop44k and 4 is stereo32k.
            if (frame == 0)
                for (AudioStreamPlayer* p : players) p->play();
            if (frame == 3) players[4]->play_from_frame(12345);
            if (frame == 30) players[1]->set_stream_paused(true);
            if (frame == 50) players[1]->set_stream_paused(false);
            // The first play of 20000 frames ends after 25 steps of 800, so this is a replay of a
            // finished voice. It starts at frame 4800 and has 15200 left, which takes exactly 19
            // steps, so the end falls on the edge of a step.
            if (frame == 70) players[0]->play(0.1);
            tree.step_frame(1.0 / 60.0);
        }
    };
    Run mixed(false), discarded(true);
    for (int frame = 0; frame < 240; ++frame) {
        mixed.step(frame);
        discarded.step(frame);
        for (size_t i = 0; i < mixed.players.size(); ++i) {
            // ASSERT stops at the first step that differs; later steps would only repeat the same
            // drift.
            ASSERT_EQ(discarded.players[i]->position_frames(), mixed.players[i]->position_frames())
                << mixed.players[i]->name() << " at frame " << frame;
            ASSERT_EQ(discarded.players[i]->position_seconds(), mixed.players[i]->position_seconds())
                << mixed.players[i]->name() << " at frame " << frame;
            ASSERT_EQ(discarded.players[i]->is_playing(), mixed.players[i]->is_playing())
                << mixed.players[i]->name() << " at frame " << frame;
        }
        ASSERT_EQ(discarded.ended, mixed.ended) << "at frame " << frame;
    }
    EXPECT_EQ(mixed.ended.size(), 4u);  // the two one-shots, the replayed one and the stereo one
    EXPECT_TRUE(discarded.tree.ext<AudioServer>().last_output().empty());
}

TEST(AudioTrees, EachTreeMixesOnItsOwn) {
    SceneTree one, two;
    auto* a = one.root()->add<AudioStreamPlayer>("A");
    auto* b = two.root()->add<AudioStreamPlayer>("B");
    a->set_stream(unit_stream(480000));
    b->set_stream(unit_stream(480000));
    a->play();
    b->play();
    // Only the first tree is stepped: 30 steps of 800 frames give 24000. The other player is
    // started too, but its own server gets no frame time, so it stays at 0.
    for (int i = 0; i < 30; ++i) one.step_frame(1.0 / 60.0);
    EXPECT_EQ(a->position_frames(), 24000);
    EXPECT_EQ(b->position_frames(), 0);
    EXPECT_NE(&one.ext<AudioServer>(), &two.ext<AudioServer>());
}

}  // namespace
}  // namespace kel::test
