// The game's own command line: a bad option is a message and exit status 2, --help prints the usage
// and exits 0, and with no display the game says so and exits 1 instead of running unseen. Every
// case runs with no display, so none can open a window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_command.h"

namespace kel::test {
namespace {

const std::string NO_DISPLAY = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ";

struct GameArguments : ::testing::Test {
    void SetUp() override {
        if (!std::filesystem::exists(std::string(KELVARO_BIN_DIR) + "/kelvaro"))
            GTEST_SKIP() << "game not built";
    }
    CommandResult run(const std::string& args) {
        return run_command(NO_DISPLAY + program("kelvaro") + " " + args);
    }
};

TEST_F(GameArguments, EachBadOptionIsRefused) {
    struct Case {
        const char* args;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"--bogus", "unknown option '--bogus'"},
        {"--frames 10", "unknown option '--frames'"},
        {"--scene", "--scene needs a value"},
        {"--scene=/etc/passwd", "--scene: Refused packaged path '/etc/passwd': absolute path"},
        {"--scene=", "--scene needs a packaged scene path"},
        {"--scene=ui/none.scene.json", "--scene: no scene file 'ui/none.scene.json' under"},
        {"--data-root=/nonexistent-kelvaro-root", "--data-root: no folder at '/nonexistent-kelvaro-root'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CommandResult r = run(c.args);
        EXPECT_EQ(r.exit_status, 2);
        EXPECT_EQ(r.err.rfind(std::string("kelvaro: ") + c.message, 0), 0u) << r.err;
        EXPECT_NE(r.err.find("usage: kelvaro "), std::string::npos);
    }
}

TEST_F(GameArguments, HelpPrintsTheUsageAndExitsZero) {
    const CommandResult r = run("--help");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out.rfind("usage: kelvaro [--scene=PATH]", 0), 0u) << r.out;
}

TEST_F(GameArguments, WithNoDisplayTheGameSaysSoAndExits) {
    const CommandResult r = run("--mouse-as-touch");
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(
        r.err,
        "kelvaro: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); kelvaro-headless runs the "
        "game without one\n");
}

}  // namespace
}  // namespace kel::test
