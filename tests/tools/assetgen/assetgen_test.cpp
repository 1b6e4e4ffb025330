// The art generator as a whole: every file it writes is byte-identical from run to run and equal to
// the committed one, and its digest list names exactly what it wrote with the right SHA-256.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "engine/io/sha256.h"
#include "support/temp_folder.h"

namespace kel {
namespace {

namespace fs = std::filesystem;

const std::string TOOL = std::string(KELVARO_BIN_DIR) + "/kelvaro-assetgen";
const fs::path COMMITTED = KELVARO_DEFAULT_DATA_ROOT;
constexpr const char* DIGEST_LIST = "assets/generated-art.sha256";

std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int run_generator(const std::string& out) {
    return std::system((TOOL + " --out " + out + " > /dev/null 2>&1").c_str());
}

TEST(ArtGenerator, WritesTheCommittedBytesAndDigestsEveryRun) {
    if (!fs::exists(TOOL)) GTEST_SKIP() << "kelvaro-assetgen not built";
    test::TempFolder a, b;
    ASSERT_EQ(run_generator(a.path()), 0);
    ASSERT_EQ(run_generator(b.path()), 0);

    const std::string list = bytes_of(fs::path(a.path()) / DIGEST_LIST);
    EXPECT_EQ(list, bytes_of(fs::path(b.path()) / DIGEST_LIST));
    EXPECT_EQ(list, bytes_of(COMMITTED / DIGEST_LIST)) << "the committed digest list is stale";

    // Every row: "<sha256>  <packaged path>", sorted by path.
    std::set<std::string> listed;
    std::istringstream rows(list);
    std::string row, previous;
    while (std::getline(rows, row)) {
        ASSERT_GT(row.size(), 66u) << row;
        ASSERT_EQ(row.substr(64, 2), "  ") << row;
        const std::string digest = row.substr(0, 64), path = row.substr(66);
        EXPECT_LT(previous, path) << "rows sorted by path";
        previous = path;
        listed.insert(path);
        const fs::path file = fs::path(a.path()) / path;
        EXPECT_EQ(sha256_file(file.string()).value_or(""), digest) << path;
        EXPECT_EQ(bytes_of(file), bytes_of(fs::path(b.path()) / path)) << path;
        EXPECT_EQ(bytes_of(file), bytes_of(COMMITTED / path)) << path << " differs from the committed file";
    }
    EXPECT_TRUE(listed.count("assets/samples/swamp_tile.png"));

    // Every picture written, but the review sheets, has its digest listed.
    for (const auto& e : fs::recursive_directory_iterator(a.path())) {
        if (!e.is_regular_file() || e.path().extension() != ".png") continue;
        const std::string rel = fs::relative(e.path(), a.path()).generic_string();
        if (rel.rfind("preview/", 0) == 0) continue;
        EXPECT_TRUE(listed.count(rel)) << rel << " is written but has no digest";
    }
}

}  // namespace
}  // namespace kel
