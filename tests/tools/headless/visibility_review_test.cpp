// The visibility review of the campaign (kelvaro-headless --autopilot --review-visibility): its
// table has a row for the hero or rider of every stage and for each kind of threat met, and the
// packaged placements keep, at the default control size, the hero never more than a quarter hidden
// and no threat more than half hidden when its tell begins or when it first stands wholly on screen.
// Larger controls never hide less. The review's frames are written.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_command.h"
#include "support/temp_folder.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

struct Row {
    std::string stage, subject, moment, against;
    std::string small, standard, large;  // shares as printed ("–" where the controls have no presets)
};

std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string cell;
    std::getline(in, cell, '|');  // before the first bar
    while (std::getline(in, cell, '|')) {
        const size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
        out.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
    }
    return out;
}

struct Review {
    TempFolder dir;
    CommandResult result;
    std::vector<Row> rows;
};

Review* review() {
    static std::unique_ptr<Review> r = [] {
        auto made = std::make_unique<Review>();
        made->result = run_command(program("kelvaro-headless") + " --autopilot --user-dir " + made->dir.file("user") +
                                   " --review-visibility --lose-boss-life --review-frames " +
                                   made->dir.file("frames"));
        std::stringstream in(made->result.out);
        for (std::string line; std::getline(in, line);) {
            const std::vector<std::string> c = cells(line);
            if (c.size() != 8 || c[0] == "stage" || c[0].rfind("---", 0) == 0) continue;
            made->rows.push_back({c[0], c[1], c[2], c[4], c[5], c[6], c[7]});
        }
        return made;
    }();
    return r.get();
}

class VisibilityReview : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(KELVARO_BIN_DIR) + "/kelvaro-headless")) GTEST_SKIP() << "driver not built";
        ASSERT_EQ(review()->result.exit_status, 0) << review()->result.err;
    }
    static const Row* find(const std::string& stage, const std::string& subject, const std::string& moment,
                           const std::string& against = "touch") {
        for (const Row& r : review()->rows)
            if (r.stage == stage && r.subject == subject && r.moment.rfind(moment, 0) == 0 && r.against == against)
                return &r;
        return nullptr;
    }
};

TEST_F(VisibilityReview, EveryStageHasItsHeroAndItsThreats) {
    for (const char* stage : {"swamp_walk_01", "swamp_walk_02", "mire_crossing_05"}) {
        SCOPED_TRACE(stage);
        EXPECT_TRUE(find(stage, "hero", "least in play"));
        EXPECT_TRUE(find(stage, "hero", "least, scripted entry walk"));
    }
    for (const char* stage : {"blackwater_bonus_run_01", "rootway_gauntlet_04"}) {
        SCOPED_TRACE(stage);
        EXPECT_TRUE(find(stage, "rider", "least in play"));
        EXPECT_TRUE(find(stage, "rider", "least in play", "HUD"));
    }
    EXPECT_TRUE(find("swamp_walk_01", "pit sinkhole_gap_01", "first wholly on screen"));
    EXPECT_TRUE(find("swamp_walk_01", "leech_hound 1", "first wholly on screen"));
    EXPECT_TRUE(find("swamp_walk_02", "Bogroot Matriarch", "tell"));
    EXPECT_TRUE(find("swamp_walk_02", "root wave", "launch"));
    EXPECT_TRUE(find("swamp_walk_02", "spore vent 01", "tell"));
    EXPECT_TRUE(find("swamp_walk_02", "hero", "least, first 3 s of the boss retry"));
    EXPECT_TRUE(find("mire_crossing_05", "mud_spider 1", "first wholly on screen"));
    EXPECT_TRUE(find("rootway_gauntlet_04", "root_barrier, lane 2", "first wholly on screen"));
    EXPECT_TRUE(find("rootway_gauntlet_04", "warden", "first wholly on screen"));
}

TEST_F(VisibilityReview, AtTheDefaultSizeTheHeroAndEveryThreatStayInSight) {
    for (const Row& r : review()->rows) {
        if (r.against != "touch" || r.standard == "–") continue;
        SCOPED_TRACE(r.stage + " | " + r.subject + " | " + r.moment);
        const double share = std::stod(r.standard);
        // The hero (the rider) never more than a quarter hidden, the scripted entry walk too; a threat
        // never more than half.
        EXPECT_GE(share, r.subject == "hero" || r.subject == "rider" ? 0.75 : 0.5);
    }
}

// The controls are really measured: the large buttons hide more of some threat than the default
// ones do (a pit's marker reaches down behind them).
TEST_F(VisibilityReview, LargerControlsNeverHideLess) {
    int hidden_more = 0;
    for (const Row& r : review()->rows) {
        if (r.small == "–" || r.large == "–") continue;
        SCOPED_TRACE(r.stage + " | " + r.subject + " | " + r.moment);
        EXPECT_GE(std::stod(r.small), std::stod(r.standard));
        EXPECT_GE(std::stod(r.standard), std::stod(r.large));
        if (std::stod(r.large) < std::stod(r.standard)) ++hidden_more;
    }
    EXPECT_GT(hidden_more, 0) << "no row tells the size presets apart";
}

TEST_F(VisibilityReview, TheReviewFramesAreWritten) {
    for (const char* name : {"stage02_boss_retry.png", "stage05_half_sunk_spider.png", "gauntlet_hazard_entering.png"})
        EXPECT_TRUE(fs::exists(review()->dir.file(std::string("frames/") + name))) << name;
}

}  // namespace
}  // namespace kel::test
