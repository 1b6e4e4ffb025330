// The sound generator writes the same bytes every run, and the committed samples are its output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

}  // namespace
}  // namespace kel
