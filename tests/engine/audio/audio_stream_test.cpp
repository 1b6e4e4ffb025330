// WAV decoding, loop windows and stream copies.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/audio/audio_stream.h"

namespace kel {
namespace {

// A file that cannot be opened yields an empty vector. The decoder refuses empty input with an
// error, so a missing sample fails the test that uses it and does not pass unnoticed.
std::vector<uint8_t> packaged_bytes(const std::string& path) {
    std::ifstream in(std::string(KELVARO_DEFAULT_DATA_ROOT) + "/" + path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A minimal 16-bit PCM WAV with the given fmt fields and sample count.
std::vector<uint8_t> make_wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                              uint32_t frames) {
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
    };
    // Size of the sample data in bytes: 8 stereo frames of 16 bits make 8 * 2 * 2 = 32. The RIFF
    // size and the data chunk's size both derive from it, so a file with an unsupported format is
    // still consistent in itself.
    const uint32_t data = frames * channels * (bits / 8);
    tag("RIFF");
    u32(36 + data);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(format);
    u16(channels);
    u32(rate);
    u32(rate * channels * bits / 8);
    u16(uint16_t(channels * bits / 8));
    u16(bits);
    tag("data");
    u32(data);
    // The bytes simply count up and wrap after 255; they are filler, and the tests here check
    // sizes and refusals rather than these values.
    for (uint32_t i = 0; i < data; ++i) b.push_back(uint8_t(i));
    return b;
}

// One packaged file and the properties it must decode to. `loop_end` is compared only when `loop`
// is true, so 0 is a filler for the others.
struct SampleCase {
    const char* path;
    int64_t frames;
    int rate;
    int channels;
    bool loop;
    int64_t loop_end;
};

class GeneratedSample : public ::testing::TestWithParam<SampleCase> {};

TEST_P(GeneratedSample, DecodesWithItsFormatAndLoop) {
    const SampleCase& c = GetParam();
    std::string error;
    auto s = AudioStream::from_wav_bytes(packaged_bytes(c.path), &error);
    ASSERT_TRUE(s) << c.path << ": " << error;
    EXPECT_TRUE(s->is_wav());
    EXPECT_EQ(s->frame_count(), c.frames);
    EXPECT_EQ(s->sample_rate(), c.rate);
    EXPECT_EQ(s->channels(), c.channels);
    EXPECT_EQ(s->loop(), c.loop);
    if (c.loop) {
        EXPECT_EQ(s->loop_begin(), 0);
        EXPECT_EQ(s->loop_end(), c.loop_end);  // the smpl chunk's inclusive end, made exclusive
    }
    // The buffer holds one value per channel per frame, so 12000 stereo frames must give 24000
    // values.
    EXPECT_EQ(int64_t(s->samples()->pcm.size()), c.frames * c.channels);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, GeneratedSample,
    ::testing::Values(SampleCase{"assets/audio/samples/tone_a440_1s.wav", 48000, 48000, 1, false, 0},
                      SampleCase{"assets/audio/samples/noise_burst_250ms.wav", 12000, 48000, 2, false, 0},
                      SampleCase{"assets/audio/samples/pulse_loop_1s.wav", 48000, 48000, 1, true, 48000},
                      SampleCase{"assets/audio/samples/tone_a440_44k1.wav", 11025, 44100, 1, false, 0}));

TEST(AudioStreamWav, RefusesWhatItCannotPlay) {
    struct Bad {
        const char* why;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> no_riff = make_wav(1, 1, 48000, 16, 8);
    // Only the four magic bytes change. The rest stays a valid file, so nothing but the magic can
    // cause the refusal.
    std::memcpy(no_riff.data(), "RIFX", 4);
    std::vector<uint8_t> no_data = make_wav(1, 1, 48000, 16, 8);
    // 36 bytes are the 12-byte RIFF header and the 24-byte fmt chunk, so the file stops just
    // before its data chunk begins.
    no_data.resize(36);
    const Bad cases[] = {
        {"not RIFF", no_riff},
        {"8-bit", make_wav(1, 1, 48000, 8, 8)},
        {"float", make_wav(3, 1, 48000, 32, 8)},
        {"three channels", make_wav(1, 3, 48000, 16, 8)},
        {"no data chunk", no_data},
        {"empty", {}},
    };
    for (const Bad& c : cases) {
        std::string error;
        EXPECT_FALSE(AudioStream::from_wav_bytes(c.bytes, &error)) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
    }
    std::string error;
    // The same builder with supported fields must be accepted. Without this check, a mistake in
    // make_wav() could make all the refusals above pass for the wrong reason.
    EXPECT_TRUE(AudioStream::from_wav_bytes(make_wav(1, 2, 22050, 16, 8), &error)) << error;
}

// A WAV of `frames` mono frames with a "smpl" chunk holding one loop (start, inclusive end) after
// its data, as the sound generator writes it.
std::vector<uint8_t> make_looped_wav(uint32_t frames, uint32_t start, uint32_t end) {
    std::vector<uint8_t> b = make_wav(1, 1, 48000, 16, frames);
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    b.insert(b.end(), {'s', 'm', 'p', 'l'});
    // The chunk body is nine 4-byte fields (36 bytes) followed by one loop record of six (24
    // bytes), which matches the writes below.
    u32(36 + 24);
    for (int i = 0; i < 7; ++i) u32(0);  // manufacturer .. SMPTE offset
    u32(1);                              // one loop
    u32(0);                              // sampler data
    for (uint32_t v : {0u, 0u, start, end, 0u, 0u}) u32(v);
    // The RIFF size was written before this chunk was appended, so it has to be set again to the
    // whole length minus the 8-byte header. Mono 16-bit data always has an even size, so no
    // padding byte is needed between the chunks.
    const uint32_t riff = uint32_t(b.size() - 8);
    std::memcpy(b.data() + 4, &riff, 4);
    return b;
}

// Loop points outside the data and files cut short are refused with their reason, never clamped
// into something that plays.
TEST(AudioStreamWav, RefusesLoopsOutsideTheDataAndCutFiles) {
    struct Bad {
        const char* why;
        std::vector<uint8_t> bytes;
        const char* reason;  // part of the sentence
    };
    std::vector<uint8_t> cut_data = make_wav(1, 1, 48000, 16, 100);
    // 100 mono frames are 200 bytes; cutting 50 leaves 150 while the header still declares 200,
    // and both numbers must appear in the reason.
    cut_data.resize(cut_data.size() - 50);
    std::vector<uint8_t> cut_smpl = make_looped_wav(100, 0, 99);
    cut_smpl.resize(cut_smpl.size() - 10);
    std::vector<uint8_t> half_frame = make_wav(1, 2, 48000, 16, 10);
    // Byte 40 is the low byte of the data size: 12 bytes of header, 24 of fmt and 4 of the "data"
    // tag come before it. The size drops from 40 to 38, and the next line removes the same two
    // bytes, so the chunk is complete and the partial frame is the only thing wrong.
    half_frame[40] = uint8_t(half_frame[40] - 2);  // data size 38: nine frames and a half
    half_frame.resize(half_frame.size() - 2);
    const Bad cases[] = {
        {"start past the end", make_looped_wav(100, 60, 40), "loop start 60 lies past its end 40"},
        {"end past the data", make_looped_wav(100, 0, 100), "loop end 100 lies past the data (100 frames)"},
        {"empty loop", make_looped_wav(100, 30, 30), "loop is empty"},
        {"data cut short", cut_data, "'data' chunk is cut short: 200 bytes declared, 150 present"},
        {"smpl cut short", cut_smpl, "'smpl' chunk is cut short"},
        {"a partial frame", half_frame, "'data' chunk ends in a partial sample frame"},
    };
    for (const Bad& c : cases) {
        std::string error;
        EXPECT_FALSE(AudioStream::from_wav_bytes(c.bytes, &error)) << c.why;
        // Checking for the reason, and not just for failure, shows that each file is refused for
        // the defect it was built with.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.why << ": " << error;
    }
    // The last frame may close the loop.
    std::string error;
    // The end stored in the file is inclusive, so 99 is the last of 100 frames and becomes the
    // exclusive end 100. A stored end of 100 is refused above.
    auto whole = AudioStream::from_wav_bytes(make_looped_wav(100, 0, 99), &error);
    ASSERT_TRUE(whole) << error;
    EXPECT_TRUE(whole->loop());
    EXPECT_EQ(whole->loop_end(), 100);
}

TEST(AudioStreamCopy, SharesSamplesAndKeepsItsOwnLoop) {
    auto music = AudioStream::make_virtual(2304000 + 4800, 48000);
    auto copy = music->duplicate();
    // The loop stops 4800 frames short of the stream's end. Setting it on the copy must leave the
    // original playing once to its end, though both use the same samples.
    copy->set_loop_frames(0, 2304000);
    EXPECT_TRUE(copy->shares_samples_with(*music));
    EXPECT_EQ(copy->samples().get(), music->samples().get());
    EXPECT_FALSE(music->loop());
    EXPECT_TRUE(copy->loop());
    EXPECT_EQ(copy->loop_end(), 2304000);

    // A copy of a decoded WAV shares its decoded samples too.
    auto wav = AudioStream::from_pcm16(std::vector<int16_t>(96000, 100), 2, 48000);
    auto wav_copy = wav->duplicate();
    wav_copy->set_loop(false);
    EXPECT_EQ(wav_copy->samples()->pcm.data(), wav->samples()->pcm.data());
}

// Loop points set in code are fitted to the samples, unlike those in a file, which are refused
// when they lie outside. With 500000 frames, 0..900000 becomes 0..500000. A window left empty
// turns looping off, so playback cannot get stuck on it.
TEST(AudioStreamLoop, WindowStaysInsideTheSamples) {
    struct Case {
        bool on;
        int64_t begin, end;
        AudioStream::Kind kind;
        bool want_on;
        int64_t want_begin, want_end;
    };
    const Case cases[] = {
        {true, 0, 480000, AudioStream::Kind::WAV, true, 0, 480000},
        {true, 1000, 0, AudioStream::Kind::WAV, true, 1000, 500000},  // end 0: the last frame
        {true, 0, 900000, AudioStream::Kind::WAV, true, 0, 500000},   // past the end
        {true, 480000, 480000, AudioStream::Kind::WAV, false, 0, 0},  // empty: plays once
        {false, 0, 480000, AudioStream::Kind::WAV, false, 0, 0},
        {true, 0, 480000, AudioStream::Kind::OTHER, false, 0, 0},  // no loops but on WAV
    };
    for (const Case& c : cases) {
        auto s = AudioStream::make_virtual(500000, 48000, {1, 1.0f, c.kind});
        s->set_loop(c.on);
        s->set_loop_begin(c.begin);
        s->set_loop_end(c.end);
        const auto w = s->loop_window();
        EXPECT_EQ(w.on, c.want_on) << c.begin << ".." << c.end;
        // With the window off, its bounds are not compared, so the zeros in those cases state no
        // expectation.
        if (w.on) {
            EXPECT_EQ(w.begin, c.want_begin);
            EXPECT_EQ(w.end, c.want_end);
        }
    }
}

}  // namespace
}  // namespace kel
