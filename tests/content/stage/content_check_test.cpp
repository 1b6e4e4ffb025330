// kelvaro-content-check over the packaged data, and over copies with one broken value.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

// A status of -1 means that no exit code was obtained: the pipe did not open, or the tool did not
// end by a normal exit.
struct ToolRun {
    int status = -1;
    std::string output;
};

// Runs the built tool through the shell and collects its standard output until end of file.
// Standard error is dropped, so the exact comparisons in the tests see just what the tool prints
// as its result.
ToolRun run_content_check(const std::string& data_root) {
    const std::string tool = std::string(KELVARO_BIN_DIR) + "/kelvaro-content-check";
    EXPECT_TRUE(fs::exists(tool)) << tool;
    // Single quotes let the paths contain spaces; a path with a single quote in it would end the
    // quoting early.
    const std::string command = "'" + tool + "' --data-root='" + data_root + "' 2>/dev/null";
    ToolRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
    // pclose waits for the child and gives a wait status, not an exit code, so the next line has
    // to unpack it.
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

std::string packaged_root() { return KELVARO_DEFAULT_DATA_ROOT; }

// A copy of the packaged data with one text replaced in one file.
class BrokenCopy {
public:
    // The folder member is ready before this body runs, although it is declared below. The first
    // match of the text is replaced and later ones stay.
    BrokenCopy(const std::string& file, const std::string& from, const std::string& to) {
        fs::copy(packaged_root(), folder.path(), fs::copy_options::recursive);
        std::string text = folder.read(file);
        const size_t at = text.find(from);
        // Without this check, a text that no longer occurs in the data would leave the copy intact
        // and the failure would seem to come from the tool.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        folder.write(file, text);
    }
    TempFolder folder;
};

TEST(ContentCheck, PackagedDataPassesWithNoSentence) {
    ToolRun run = run_content_check(packaged_root());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
}

TEST(ContentCheck, ABrokenValueIsNamedWithItsFileAndSentence) {
    // One unit past the accepted value is enough to trip the rule.
    BrokenCopy copy("content/stage05/mire_crossing_05_stage_definition.res.json",
                    "\"completion_trigger_x\": 3520", "\"completion_trigger_x\": 3521");
    ToolRun run = run_content_check(copy.folder.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output,
              "content/stage05/mire_crossing_05_stage_definition.res.json: Stage 5 completion/score contract "
              "drifted\n");
}

TEST(ContentCheck, ABrokenStoryContractIsReportedThroughTheCatalog) {
    BrokenCopy copy("content/stage01_home_ward.narrative.v1.json", "\"persistent\": true",
                    "\"persistent\": false");
    ToolRun run = run_content_check(copy.folder.path());
    EXPECT_EQ(run.status, 1);
    // Looks for the sentence anywhere in the output, so other lines may stand around it. The
    // edited file is the narrative, yet the sentence is filed under the catalog's path.
    EXPECT_NE(
        run.output.find("production/content/catalogs/kelvaro_stage_catalog.res.json: Stage 'swamp_walk_01': "
                        "only the ordered completion narrative may be persistent\n"),
        std::string::npos)
        << run.output;
}

TEST(ContentCheck, AnUnloadableResourceIsNamed) {
    // A value of the wrong type stops the load itself, so the sentence names the field and not a
    // stage rule.
    BrokenCopy copy("content/bonus/blackwater_bonus_run_01_stage_definition.res.json",
                    "\"logical_width\": 640", "\"logical_width\": \"wide\"");
    ToolRun run = run_content_check(copy.folder.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output,
              "content/bonus/blackwater_bonus_run_01_stage_definition.res.json: field 'logical_width': expected a "
              "whole number, got a string\n");
}

}  // namespace
}  // namespace kel::test
