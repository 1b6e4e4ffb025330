// The headless driver's command line: each bad argument is a message and exit status 2 before
// anything runs, --help prints the usage and exits 0, and bad packaged data stops a run with its
// sentence and status 1 instead of an abort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/run_command.h"
#include "support/temp_folder.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

struct DriverArguments : ::testing::Test {
    TempFolder dir;
    std::string driver = program("kelvaro-headless");
    void SetUp() override {
        if (!fs::exists(std::string(KELVARO_BIN_DIR) + "/kelvaro-headless"))
            GTEST_SKIP() << "driver not built";
        dir.write("unknown_action.input", "3 press fly\n");
        dir.write("unknown_kind.input", "3 jump\n");
        dir.write("a_file", "");
        fs::create_directories(dir.file("a_folder"));
    }
    // The driver with a fresh user folder, so no run touches the player's records.
    CommandResult run(const std::string& args) {
        return run_command(driver + " --user-dir " + dir.file("user") + " " + args);
    }
};

TEST_F(DriverArguments, EachBadArgumentIsRefusedBeforeAnythingRuns) {
    struct Case {
        std::string args;
        std::string message;  // the first line on standard error
    };
    const std::vector<Case> cases = {
        {"--frames 99999999999999999999",
         "--frames takes a whole number (0 to 10000000), not '99999999999999999999'"},
        {"--frames 10000001", "--frames takes a whole number (0 to 10000000), not '10000001'"},
        {"--frames -1", "--frames takes a whole number (0 to 10000000), not '-1'"},
        {"--frames", "--frames needs a value"},
        {"--shots 0,x", "--shots takes ticks (0 to 10000000), not 'x'"},
        {"--shots 5,150", "--shots asks for tick 150, but --frames 60 runs ticks 0 to 59"},
        {"--frames 0 --shots 0", "--shots asks for tick 0, but --frames 0 runs no tick"},
        {"--input " + dir.file("a_folder"), "--input " + dir.file("a_folder") + ": not a regular file"},
        {"--input " + dir.file("none.input"),
         "--input " + dir.file("none.input") + ": cannot open " + dir.file("none.input")},
        {"--input " + dir.file("unknown_action.input"),
         "--input " + dir.file("unknown_action.input") + ": line 1: unknown action 'fly'"},
        {"--input " + dir.file("unknown_kind.input"),
         "--input " + dir.file("unknown_kind.input") + ": line 1: unknown event kind"},
        {"--shots 0 --out " + dir.file("a_file/frames"),
         "--out: cannot make the folder '" + dir.file("a_file/frames") + "'"},
        {"--scene /etc/passwd", "--scene: Refused packaged path '/etc/passwd': absolute path"},
        {"--scene=", "--scene needs a packaged scene path"},
        {"--scene project.json", "--scene: 'project.json' is not a scene file (*.scene.json)"},
        {"--scene ui/none.scene.json --data-root " + dir.file("a_folder"),
         "--scene: no scene file 'ui/none.scene.json' under " + dir.file("a_folder")},
        {"--data-root " + dir.file("none"), "--data-root: no folder at '" + dir.file("none") + "'"},
        {"--review-visibility",
         "--first-screens, --start-at, --review-visibility, --review-frames and --lose-boss-life need --autopilot"},
        {"--autopilot --review-frames=", "--review-frames needs a folder"},
        {"--bogus", "unknown option '--bogus'"},
        {"stray", "unknown option 'stray'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CommandResult r = run(c.args);
        EXPECT_EQ(r.exit_status, 2);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "kelvaro-headless: " + c.message);
        EXPECT_NE(r.err.find("usage: kelvaro-headless"), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(fs::exists(dir.file("user/campaign_records.v1.json")));
}

TEST_F(DriverArguments, HelpPrintsTheUsageAndExitsZero) {
    for (const char* flag : {"--help", "-h"}) {
        const CommandResult r = run(flag);
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(r.out.rfind("usage: kelvaro-headless [--scene PATH] [--frames N]", 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

// The PNG files a run leaves in a folder, by name.
std::vector<std::string> pngs_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Width and height from a PNG's header, or (0, 0) when it is not a PNG.
std::pair<int, int> png_size(const std::string& file) {
    const std::string b = TempFolder::read_file(file);
    if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    auto be32 = [&](size_t at) {
        return int((uint8_t(b[at]) << 24) | (uint8_t(b[at + 1]) << 16) | (uint8_t(b[at + 2]) << 8) |
                   uint8_t(b[at + 3]));
    };
    return {be32(16), be32(20)};
}

TEST_F(DriverArguments, ShotsAreTheFramesOfExactlyTheTicksAsked) {
    const std::string scene = " --scene samples/bare_arena.scene.json";
    CommandResult r = run(scene + " --frames 8 --shots 0,5 --out " + dir.file("listed"));
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(pngs_in(dir.file("listed")),
              (std::vector<std::string>{"frame_000000.png", "frame_000005.png"}));
    EXPECT_EQ(png_size(dir.file("listed/frame_000005.png")), (std::pair<int, int>{640, 360}));
    // Every third frame: the frames drawn after ticks 2 and 5 of seven.
    r = run(scene + " --frames 7 --shot-every 3 --out " + dir.file("every"));
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(pngs_in(dir.file("every")), (std::vector<std::string>{"frame_000002.png", "frame_000005.png"}));
}

// Bad packaged data (a campaign stage without a scene path, met on PLAY) stops the run with the sentence.
TEST_F(DriverArguments, BadPackagedDataStopsWithItsSentenceAndStatusOne) {
    const std::string data = dir.file("data");
    fs::copy("data", data, fs::copy_options::recursive);
    const std::string catalog = "production/content/catalogs/kelvaro_stage_catalog.res.json";
    std::string text = TempFolder::read_file(data + "/" + catalog);
    const std::string row = "\"scene_path\": \"stages/swamp_walk_01/swamp_walk_01.scene.json\",";
    ASSERT_NE(text.find(row), std::string::npos);
    text.erase(text.find(row), row.size());
    dir.write("data/" + catalog, text);
    dir.write("play.input", "2 press ui_accept\n3 release ui_accept\n");
    const CommandResult r = run("--data-root " + data + " --frames 10 --input " + dir.file("play.input"));
    EXPECT_FALSE(r.killed_by_signal);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(
        r.err.find("kelvaro-headless: stopped by bad packaged data: Campaign stage 'swamp_walk_01' has no "
                   "catalog scene_path\n"),
        std::string::npos)
        << r.err;
}

// A stage that cannot be opened (a file its scene names is missing) stops a run at once, scripted
// or autopiloted, with the loader's sentence and status 1, instead of running out its frames; so
// does a first scene that cannot be opened.
TEST_F(DriverArguments, AStageThatCannotBeOpenedStopsTheRunWithItsSentence) {
    const std::string data = dir.file("data");
    fs::copy("data", data, fs::copy_options::recursive);
    dir.write("play.input", "2 press ui_accept\n3 release ui_accept\n");
    const std::string hud_profile = "ui/hud_profiles/swamp_walk_01.res.json";
    const std::string course = "content/bonus/rootway_token_run.res.json";
    struct Case {
        std::string args;
        std::string sentence;
        std::string missing;  // named in the output too
    };
    const std::vector<Case> cases = {
        {"--frames 10000000 --input " + dir.file("play.input"),
         "kelvaro-headless: CampaignFlow: stage 'swamp_walk_01' could not be opened: "
         "stages/swamp_walk_01/swamp_walk_01.scene.json: ",
         hud_profile},
        {"--autopilot --start-at blackwater_bonus_run_01",
         "kelvaro-headless: CampaignFlow: stage 'blackwater_bonus_run_01' could not be opened: "
         "stages/blackwater_bonus_run_01/blackwater_bonus_run_01.scene.json: ",
         course},
        {"--frames 10000000 --scene stages/swamp_walk_01/swamp_walk_01.scene.json",
         "kelvaro-headless: scene 'stages/swamp_walk_01/swamp_walk_01.scene.json' could not be opened\n",
         hud_profile},
    };
    for (const Case& c : cases) fs::remove(data + "/" + c.missing);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CommandResult r = run("--data-root " + data + " " + c.args);
        EXPECT_FALSE(r.killed_by_signal);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_NE(r.err.find(c.sentence), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.missing), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace kel::test
