// The headless driver's bus trace, line by line: the bare arena's hero announces its state and
// facing on entry, falls its one tick onto the ground line and lands as a stage's hero does, then
// jumps (accepted, then entered); each emission is one JSON object on its own line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace kel {
namespace {

namespace fs = std::filesystem;

const std::string TOOL = std::string(KELVARO_BIN_DIR) + "/kelvaro-headless";

std::vector<std::string> lines_of(const std::string& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class HeadlessTrace : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(TOOL)) GTEST_SKIP() << "kelvaro-headless not built";
        std::ofstream(dir.file("jump.input")) << "# one jump\n20 press jump\n21 release jump\n";
    }
    int run_to_file() {
        const std::string cmd = TOOL + " --scene samples/bare_arena.scene.json --frames 23 --input " +
                                dir.file("jump.input") + " --user-dir " + dir.file("user") + " --trace-bus " +
                                dir.file("trace.jsonl") + " > " + dir.file("stdout.txt") + " 2> " +
                                dir.file("stderr.txt");
        return std::system(cmd.c_str());
    }
    test::TempFolder dir;
};

const std::vector<std::string> EXPECTED = {
    R"({"tick":0,"signal":"player_state_changed","args":["idle"]})",
    R"({"tick":0,"signal":"player_state_changed","args":["idle"]})",
    R"({"tick":0,"signal":"player_facing_changed","args":[true]})",
    R"({"tick":0,"signal":"player_state_changed","args":["fall"]})",
    R"({"tick":1,"signal":"player_state_changed","args":["landing"]})",
    R"({"tick":12,"signal":"player_state_changed","args":["idle"]})",
    R"({"tick":20,"signal":"player_jump_accepted","args":[]})",
    R"({"tick":20,"signal":"player_state_changed","args":["jump"]})",
};

TEST_F(HeadlessTrace, WritesEachEmissionAsOneLineInOrder) {
    ASSERT_EQ(run_to_file(), 0) << dir.read("stderr.txt");
    EXPECT_EQ(lines_of(dir.file("trace.jsonl")), EXPECTED);
    EXPECT_EQ(dir.read("stdout.txt"), "");
}

TEST_F(HeadlessTrace, WithoutAFileTheTraceGoesToStandardOutput) {
    // "--trace-bus" followed by another option takes no file name.
    const std::string cmd = TOOL + " --scene samples/bare_arena.scene.json --frames 23 --trace-bus --input " +
                            dir.file("jump.input") + " --user-dir " + dir.file("user") + " > " +
                            dir.file("stdout.txt") + " 2> " + dir.file("stderr.txt");
    ASSERT_EQ(std::system(cmd.c_str()), 0) << dir.read("stderr.txt");
    EXPECT_EQ(lines_of(dir.file("stdout.txt")), EXPECTED);
}

}  // namespace
}  // namespace kel
