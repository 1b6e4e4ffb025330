// The sound generator writes the same bytes every run, the committed samples are its output, and
// what it writes is clean: centred, starting and ending at silence unless it loops, and no loop
// falling silent between its notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

#include "engine/audio/wav_decoder.h"
#include "support/temp_folder.h"

namespace kel {
namespace {

namespace fs = std::filesystem;

const std::string TOOL = std::string(KELVARO_BIN_DIR) + "/kelvaro-soundgen";

std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int run(const std::string& args) { return std::system((TOOL + " " + args + " > /dev/null 2>&1").c_str()); }

TEST(SoundGenerator, TwoRunsWriteTheSameBytes) {
    if (!fs::exists(TOOL)) GTEST_SKIP() << "kelvaro-soundgen not built";
    test::TempFolder a, b;
    ASSERT_EQ(run("--out " + a.path()), 0);
    ASSERT_EQ(run("--out " + b.path()), 0);
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(a.path())) {
        if (!e.is_regular_file()) continue;
        ++files;
        const fs::path other = fs::path(b.path()) / fs::relative(e.path(), a.path());
        EXPECT_EQ(bytes_of(e.path()), bytes_of(other)) << e.path();
    }
    EXPECT_GT(files, 0);
}

TEST(SoundGenerator, CommittedSamplesMatchTheRecipes) {
    if (!fs::exists(TOOL)) GTEST_SKIP() << "kelvaro-soundgen not built";
    EXPECT_EQ(run("--check --out " + std::string(KELVARO_DEFAULT_DATA_ROOT)), 0);
    test::TempFolder empty;
    EXPECT_NE(run("--check --out " + empty.path()), 0) << "a missing file is drift";
}

TEST(SoundGenerator, AFileThatCannotBeWrittenFailsTheRun) {
    if (!fs::exists(TOOL)) GTEST_SKIP() << "kelvaro-soundgen not built";
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    test::TempFolder out;
    ASSERT_EQ(run("--out " + out.path()), 0);
    // A full disk under one small file (a manifest): its bytes only fail to land at the close.
    fs::path manifest;
    for (const auto& e : fs::recursive_directory_iterator(out.path()))
        if (e.path().filename() == "sounds.manifest.json") manifest = e.path();
    ASSERT_FALSE(manifest.empty());
    fs::remove(manifest);
    fs::create_symlink("/dev/full", manifest);
    EXPECT_NE(run("--out " + out.path()), 0);
}

// Mean of all samples as a share of full scale.
double dc_of(const std::vector<int16_t>& pcm) {
    double sum = 0.0;
    for (int16_t v : pcm) sum += v;
    return pcm.empty() ? 0.0 : sum / double(pcm.size()) / 32768.0;
}

// Longest run of frames at or below -60 dBFS; in a loop a run may cross the seam.
int64_t longest_silence(const WavContents& w) {
    const auto quiet = [&](int64_t f) {
        for (int c = 0; c < w.samples.channels; ++c)
            if (std::abs(int(w.samples.pcm[size_t(f * w.samples.channels + c)])) > 32) return false;
        return true;
    };
    const int64_t n = w.samples.frames;
    int64_t longest = 0, run = 0, leading = -1;
    for (int64_t f = 0; f < n; ++f) {
        if (quiet(f)) {
            ++run;
            continue;
        }
        if (leading < 0) leading = run;
        longest = std::max(longest, run);
        run = 0;
    }
    if (leading < 0) return n;  // silent throughout
    return std::max(longest, w.has_loop ? run + leading : run);
}

TEST(SoundGenerator, EveryFileIsCentredStartsAndEndsAtSilenceOrLoopsWithoutAGap) {
    if (!fs::exists(TOOL)) GTEST_SKIP() << "kelvaro-soundgen not built";
    test::TempFolder out;
    ASSERT_EQ(run("--out " + out.path()), 0);
    // The docs mixes, recorded from the packaged sounds in mid-scene.
    ASSERT_EQ(run("--mixdown " + out.file("mixdown")), 0);
    int files = 0, loops = 0;
    for (const auto& e : fs::recursive_directory_iterator(out.path())) {
        if (e.path().extension() != ".wav") continue;
        SCOPED_TRACE(fs::relative(e.path(), out.path()).string());
        const std::string bytes = bytes_of(e.path());
        WavContents w;
        std::string error;
        ASSERT_TRUE(decode_wav(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), w, error))
            << error;
        ASSERT_GT(w.samples.frames, 0);
        ++files;
        EXPECT_LT(std::abs(dc_of(w.samples.pcm)), 0.005) << "DC offset over 0.5 % of full scale";
        if (w.has_loop) {
            ++loops;
            EXPECT_LE(longest_silence(w), 2400) << "a loop falls silent for over 50 ms";
        } else {
            const auto& pcm = w.samples.pcm;
            EXPECT_LE(std::abs(int(pcm.front())), 32) << "a one-shot starts off silence (a click)";
            EXPECT_LE(std::abs(int(pcm.back())), 32) << "a one-shot ends off silence (a click)";
        }
    }
    EXPECT_GE(files, 30);
    EXPECT_GE(loops, 6);
}

}  // namespace
}  // namespace kel
