// The course generator writes exactly the committed course files, on every run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_folder.h"

namespace kel {
namespace {

// Runs the course generator twice as a separate process, each time into a fresh temporary folder,
// and compares both listed course files byte for byte with the copies under the default data root.
const std::string TOOL = std::string(KELVARO_BIN_DIR) + "/kelvaro-lanecourse";
const char* COURSES[] = {"content/bonus/rootway_token_run.res.json", "content/stage04/rootway_gauntlet_04.res.json"};

std::string committed(const std::string& packaged_path) {
    std::ifstream in(std::string(KELVARO_DEFAULT_DATA_ROOT) + "/" + packaged_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(LaneCourseGenerator, WritesTheCommittedBytesTwice) {
    for (int run = 0; run < 2; ++run) {
        test::TempFolder out;
        ASSERT_EQ(std::system((TOOL + " --out " + out.path() + " > /dev/null 2>&1").c_str()), 0);
        for (const char* path : COURSES) {
            const std::string written = out.read(path);
            // committed() returns an empty string for a file it cannot open, so an empty result
            // must fail here before equality can count as a match.
            EXPECT_FALSE(written.empty()) << path;
            EXPECT_EQ(written, committed(path)) << path << " differs from the generator's output";
        }
    }
}

}  // namespace
}  // namespace kel
