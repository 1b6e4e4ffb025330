// The scripted mixdowns: what the services mix for a busy scene stays clear of clipping.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_folder.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

const std::string TOOL = std::string(KELVARO_BIN_DIR) + "/kelvaro-soundgen";

TEST(Mixdowns, ScriptedScenesRenderWithoutClipping) {
    if (!fs::exists(TOOL)) GTEST_SKIP() << "kelvaro-soundgen not built";
    TempFolder out;
    // Any non-zero exit status ends the test here, before a half-written folder is judged.
    ASSERT_EQ(std::system((TOOL + " --mixdown " + out.path() + " > /dev/null 2>&1").c_str()), 0);
    int files = 0;
    for (const auto& e : fs::directory_iterator(out.path())) {
        if (e.path().extension() != ".wav") continue;
        ++files;
        std::ifstream in(e.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_GT(bytes.size(), 44u) << e.path();
        int peak = 0;
        // Samples are read as 16-bit values from byte 44, and the bound i + 1 leaves out an odd
        // last byte.
        for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
            int16_t s;
            std::memcpy(&s, bytes.data() + i, 2);
            // The sample is widened to int first because the magnitude of -32768 does not fit in
            // 16 bits.
            peak = std::max(peak, std::abs(int(s)));
        }
        // Full scale is 32767, and 32767 * 10^(-1/20) is about 29203.6, so 29204 is the first
        // whole value above -1 dBFS.
        EXPECT_LT(peak, 29204) << e.path() << " peaks above -1 dBFS";
        EXPECT_GT(peak, 1000) << e.path() << " is nearly silent";
    }
    // Without this count an empty folder would pass, since the loop would check nothing.
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace kel::test
