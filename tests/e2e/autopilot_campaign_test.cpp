// The campaign played by the autopilot (kelvaro-headless --autopilot), twice, each in a fresh
// user folder: the road of scenes, the error log, the bus trace stage by stage (readiness, story
// order, completion and fanfare, the lane results), the score chain, the extra life, the hits and
// lives each stage cost against their pinned counts, and the two record files with the landing
// screen's record line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "bus_trace.h"
#include "engine/core/strf.h"
#include "support/temp_folder.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::vector<std::string> STAGES = {"swamp_walk_01", "swamp_walk_02", "blackwater_bonus_run_01",
                                         "rootway_gauntlet_04", "mire_crossing_05"};
const char* BONUS = "blackwater_bonus_run_01";
const char* GAUNTLET = "rootway_gauntlet_04";

bool is_lane(const std::string& stage) { return stage == BONUS || stage == GAUNTLET; }

// The most hits the autopilot may take in each stage (drops of the hero's health, or of the rider's
// integrity in the gauntlet), as the driver counts them in its "autopilot: <stage>: hits N, lives lost
// N" lines. Measured by playing the campaign with `kelvaro-headless --autopilot` on this build; a
// change that makes a stage harder for a skilled player, or the pilot clumsier, goes over them. When
// gameplay changes on purpose, play it again and pin the new counts here.
const std::map<std::string, int> MOST_HITS = {
    {"swamp_walk_01", 0}, {"swamp_walk_02", 0}, {BONUS, 0}, {GAUNTLET, 0}, {"mire_crossing_05", 0},
};

// Every story event's order, from the packaged story contracts; and how many events each stage has.
struct StoryOrders {
    std::map<std::string, int> order;
    std::map<std::string, int> count;
};

StoryOrders story_orders() {
    StoryOrders out;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(KELVARO_DEFAULT_DATA_ROOT) / "content")) {
        const std::string name = e.path().filename().string();
        if (name.size() < 18 || name.substr(name.size() - 18) != ".narrative.v1.json") continue;
        const json contract = read_json(e.path().string());
        for (const json& event : contract.at("events"))
            out.order[event.at("event_id").get<std::string>()] = event.at("order").get<int>();
        out.count[contract.at("stage_id").get<std::string>()] = int(contract.at("events").size());
    }
    return out;
}

struct CampaignRun {
    TempFolder dir;
    int status = -1;
    std::string log;
    std::string trace_text;
    std::vector<TraceLine> trace;
};

std::unique_ptr<CampaignRun> play_campaign() {
    auto run = std::make_unique<CampaignRun>();
    const std::string cmd = std::string(KELVARO_BIN_DIR) + "/kelvaro-headless --autopilot --user-dir " +
                            run->dir.file("user") + " --trace-bus " + run->dir.file("trace.jsonl") + " > " +
                            run->dir.file("driver.log") + " 2>&1";
    run->status = std::system(cmd.c_str());
    run->log = run->dir.read("driver.log");
    run->trace_text = run->dir.read("trace.jsonl");
    run->trace = read_trace(run->dir.file("trace.jsonl"));
    return run;
}

bool is(const TraceLine& line, const std::string& signal, const std::string& first_arg) {
    return line.signal == signal && !line.args.empty() && line.args[0].is_string() &&
           line.args[0].get<std::string>() == first_arg;
}

// One stage's stretch of the trace: from its stage_ready to the next stage's.
struct Stretch {
    std::string stage;
    size_t begin = 0;
    size_t end = 0;
    size_t completed = 0;  // its stage_completed line
};

std::vector<Stretch> stretches(const std::vector<TraceLine>& trace) {
    std::vector<Stretch> out;
    size_t at = 0;
    for (const std::string& stage : STAGES) {
        Stretch s{stage, trace.size(), trace.size(), trace.size()};
        for (size_t i = at; i < trace.size(); ++i)
            if (is(trace[i], "stage_ready", stage)) {
                s.begin = i;
                break;
            }
        for (size_t i = s.begin; i < trace.size(); ++i)
            if (is(trace[i], "stage_completed", stage)) {
                s.completed = i;
                break;
            }
        at = std::min(trace.size(), s.completed + 1);
        if (!out.empty()) out.back().end = s.begin;
        out.push_back(s);
    }
    return out;
}

// Two-space indentation and member names in ascending order at every level.
void expect_sorted_and_two_space_indented(const std::string& text, const std::string& what) {
    SCOPED_TRACE(what);
    std::function<void(const nlohmann::ordered_json&)> sorted = [&](const nlohmann::ordered_json& j) {
        if (j.is_object()) {
            std::string last;
            for (auto it = j.begin(); it != j.end(); ++it) {
                EXPECT_LT(last, it.key()) << "members out of order";
                last = it.key();
                sorted(it.value());
            }
        } else if (j.is_array()) {
            for (const auto& v : j) sorted(v);
        }
    };
    sorted(nlohmann::ordered_json::parse(text));
    std::istringstream lines(text);
    std::string line;
    int depth = 0;
    while (std::getline(lines, line)) {
        const size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos) continue;
        if (line[indent] == '}' || line[indent] == ']') --depth;
        EXPECT_EQ(int(indent), 2 * depth) << line;
        std::string tail = line;
        tail.erase(tail.find_last_not_of(" ,") + 1);
        if (!tail.empty() && (tail.back() == '{' || tail.back() == '[')) ++depth;
    }
}

class AutopilotCampaign : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        first = play_campaign().release();
        second = play_campaign().release();
    }
    static void TearDownTestSuite() {
        delete first;
        delete second;
        first = second = nullptr;
    }
    static CampaignRun* first;
    static CampaignRun* second;
};
CampaignRun* AutopilotCampaign::first = nullptr;
CampaignRun* AutopilotCampaign::second = nullptr;

TEST_F(AutopilotCampaign, PlaysFromTheLandingScreenThroughTheFiveStagesAndBackWithACleanLog) {
    for (const CampaignRun* run : {first, second}) {
        ASSERT_EQ(run->status, 0) << run->log;
        EXPECT_NE(run->log.find("autopilot: campaign done"), std::string::npos) << run->log;
        EXPECT_NE(run->log.find(", development build: "), std::string::npos) << "digests are compared only there";
        std::string road = "build: ui/landing_screen";
        for (const std::string& stage : STAGES) road += " > " + stage;
        EXPECT_NE(run->log.find(road + " > ui/landing_screen\n"), std::string::npos) << run->log;
        EXPECT_EQ(run->log.find("ERROR: "), std::string::npos) << run->log;
    }
    EXPECT_FALSE(first->trace.empty());
    EXPECT_EQ(first->trace_text, second->trace_text) << "the same build plays the same campaign";
}

TEST_F(AutopilotCampaign, LosesNoLifeAndTakesNoMoreHitsThanPinnedInAnyStage) {
    for (const std::string& stage : STAGES) {
        SCOPED_TRACE(stage);
        const std::string prefix = "autopilot: " + stage + ": hits ";
        const size_t at = first->log.find(prefix);
        ASSERT_NE(at, std::string::npos) << first->log;
        int hits = -1, lives_lost = -1;
        ASSERT_EQ(std::sscanf(first->log.c_str() + at + prefix.size(), "%d, lives lost %d", &hits, &lives_lost), 2);
        EXPECT_EQ(lives_lost, 0);
        EXPECT_LE(hits, MOST_HITS.at(stage));
    }
}

TEST_F(AutopilotCampaign, EachStageIsReadyOnceTellsItsStoryInOrderAndCompletesWithItsFanfare) {
    const std::vector<TraceLine>& trace = first->trace;
    const StoryOrders story = story_orders();
    for (const Stretch& s : stretches(trace)) {
        SCOPED_TRACE(s.stage);
        ASSERT_LT(s.completed, s.end) << "no stage_completed for the stage in its stretch";
        int ready = 0, completed = 0, fanfares = 0;
        for (const TraceLine& line : trace) ready += is(line, "stage_ready", s.stage);
        for (size_t i = s.begin; i < s.end; ++i) completed += trace[i].signal == "stage_completed";
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(ready, 1);

        // Story: a reset before every run, and each run's events in order from 0; the last run tells
        // them all.
        std::vector<std::vector<int>> runs;
        size_t last_story = 0;
        for (size_t i = s.begin; i < s.end; ++i) {
            if (trace[i].signal == "story_run_reset_requested") runs.emplace_back();
            if (trace[i].signal != "story_event_presented") continue;
            ASSERT_FALSE(runs.empty()) << "a story event before the run's reset";
            const std::string id = trace[i].args.at(0).get<std::string>();
            ASSERT_TRUE(story.order.count(id)) << id;
            runs.back().push_back(story.order.at(id));
            last_story = i;
        }
        ASSERT_FALSE(runs.empty());
        for (const auto& run : runs)
            for (size_t k = 0; k < run.size(); ++k) EXPECT_EQ(run[k], int(k));
        EXPECT_EQ(int(runs.back().size()), story.count.at(s.stage));
        EXPECT_EQ(int(runs.back().size()), s.stage == BONUS ? 2 : 3);

        // The fanfare of the first completion, once; right before the completion on the swamp and mud
        // stages; on the lane stages after it, its lane result and the last story event.
        size_t fanfare = s.end;
        for (size_t i = s.begin; i < s.end; ++i)
            if (is(trace[i], "achievement_fanfare_requested", s.stage)) {
                ++fanfares;
                fanfare = i;
                EXPECT_EQ(trace[i].args.at(1).get<int>(), 1);
            }
        EXPECT_EQ(fanfares, 1);
        if (!is_lane(s.stage)) {
            EXPECT_EQ(fanfare + 1, s.completed) << "the fanfare comes right before stage_completed";
        } else {
            EXPECT_GT(fanfare, s.completed);
            const std::string result = s.stage == BONUS ? "bonus_run_completed" : "lane_gauntlet_completed";
            size_t at = s.end;
            for (size_t i = s.completed; i < s.end; ++i)
                if (trace[i].signal == result) at = std::min(at, i);
            EXPECT_EQ(at, s.completed + 1) << result << " right after stage_completed";
            EXPECT_GT(last_story, at);
            EXPECT_GT(fanfare, last_story);
        }
    }
}

TEST_F(AutopilotCampaign, ScoresBuildStageOnStageAndTheExtraLifeComesOnceAt255) {
    const std::vector<TraceLine>& trace = first->trace;
    const std::vector<Stretch> all = stretches(trace);
    std::map<std::string, int> score;
    for (const Stretch& s : all) {
        ASSERT_LT(s.completed, trace.size()) << s.stage;
        score[s.stage] = trace[s.completed].args.at(1).get<int>();
    }
    for (size_t i = 1; i < STAGES.size(); ++i) EXPECT_GE(score[STAGES[i]], score[STAGES[i - 1]]) << STAGES[i];
    // The lane signals: points on top of the entry score, and the campaign score they carry.
    for (const auto& [stage, signal, points_arg, campaign_arg, before] :
         {std::tuple{BONUS, "bonus_run_completed", 2, 3, "swamp_walk_02"},
          std::tuple{GAUNTLET, "lane_gauntlet_completed", 4, 5, BONUS}}) {
        SCOPED_TRACE(stage);
        const auto own = std::find_if(all.begin(), all.end(), [&, id = stage](const Stretch& x) { return x.stage == id; });
        ASSERT_NE(own, all.end());
        const TraceLine& result = trace.at(own->completed + 1);
        ASSERT_EQ(result.signal, signal);
        EXPECT_EQ(score[stage], score[before] + result.args.at(size_t(points_arg)).get<int>());
        EXPECT_EQ(result.args.at(size_t(campaign_arg)).get<int>(), score[stage]);
    }

    int awards = 0;
    int coins = 0;
    for (const TraceLine& line : trace) {
        if (line.signal == "extra_life_awarded") {
            ++awards;
            EXPECT_GE(coins, 255);
            EXPECT_EQ(line.args.at(1).get<int>(), coins);
        }
        if (line.signal == "campaign_coins_changed") {
            const int next = line.args.at(0).get<int>();
            // The award that crosses 255 is followed at once by the extra life.
            if (coins < 255 && next >= 255) {
                EXPECT_EQ(awards, 0);
            }
            coins = next;
        }
    }
    EXPECT_EQ(awards, 1);
    EXPECT_GE(coins, 255);
}

// The boss fight in the trace, tick by tick: every state that ends by time lasts exactly the whole
// ticks its packaged length gives at 60 a second (0.45 s is 27, not 28), and every core exposure
// that ends in recovery spends exactly its clock's ticks open, its hit reactions aside. A state cut
// short by something else (a lost life, the lethal hit) is not timed.
TEST_F(AutopilotCampaign, EveryBossStateLastsExactlyItsTicks) {
    struct Timed {
        int ticks[2];                         // phase 1, phase 2
        std::vector<std::string> successors;  // the states its time runs out into
    };
    const std::map<std::string, Timed> timed = {
        {"intro", {{72, 72}, {"lumber"}}},                      // 1.2 s
        {"cycle_read", {{45, 45}, {"root_tell", "mire_tell"}}},  // 0.75 s
        {"root_tell", {{48, 39}, {"root_slam"}}},               // 0.8 / 0.65 s
        {"root_slam", {{11, 11}, {"root_wave"}}},               // 0.18 s
        {"root_wave", {{108, 110}, {"core_exposed"}}},          // 1.8 / 1.82 s
        {"mire_tell", {{51, 51}, {"mire_drop"}}},               // 0.85 s
        {"mire_drop", {{18, 18}, {"mire_recovery"}}},           // 0.3 s
        {"mire_recovery", {{27, 27}, {"root_tell"}}},           // 0.45 s
        {"exposed_hit_react", {{6, 6}, {"core_exposed", "phase_shift"}}},  // 0.1 s
        {"recovery", {{27, 21}, {"lumber"}}},                   // 0.45 / 0.35 s
        {"phase_shift", {{72, 72}, {"lumber"}}},                // 1.2 s
    };
    const int exposure_ticks[2] = {108, 93};  // 1.8 / 1.55 s
    struct Entry {
        std::string state;
        long tick;
        int phase;
    };
    std::vector<Entry> entries;
    int phase = 1;
    for (const TraceLine& line : first->trace) {
        if (line.signal == "boss_phase_changed") phase = line.args.at(0).get<int>();
        if (line.signal != "boss_state_changed") continue;
        const std::string state = line.args.at(0).get<std::string>();
        if (state == "dormant") phase = 1;  // a new boss
        entries.push_back({state, line.tick, phase});
    }
    ASSERT_FALSE(entries.empty()) << "the autopilot met no boss";
    std::map<std::string, int> checked;
    long exposed = -1;  // ticks open in the running exposure; -1 when none runs
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        const Entry& e = entries[i];
        const Entry& next = entries[i + 1];
        const long lasted = next.tick - e.tick;
        SCOPED_TRACE(testing::Message() << e.state << " from tick " << e.tick << " to " << next.state);
        if (e.state == "root_wave" && next.state == "core_exposed") exposed = 0;
        if (e.state == "core_exposed" && exposed >= 0) {
            exposed += lasted;
            if (next.state == "recovery") {
                EXPECT_EQ(exposed, exposure_ticks[e.phase - 1]) << "the exposure clock";
                ++checked["exposure " + std::to_string(e.phase)];
            }
            if (next.state != "exposed_hit_react") exposed = -1;
        }
        const auto t = timed.find(e.state);
        if (t == timed.end()) continue;
        const auto& succ = t->second.successors;
        if (std::find(succ.begin(), succ.end(), next.state) == succ.end()) continue;
        EXPECT_EQ(lasted, t->second.ticks[e.phase - 1]);
        ++checked[e.state + " " + std::to_string(e.phase)];
    }
    // The campaign's fight goes through every timed state of both phases.
    for (const char* state : {"intro 1", "cycle_read 1", "root_tell 1", "root_slam 1", "root_wave 1",
                              "exposed_hit_react 1", "recovery 1", "phase_shift 2", "cycle_read 2", "mire_tell 2",
                              "mire_drop 2", "mire_recovery 2", "root_tell 2", "root_slam 2", "root_wave 2",
                              "exposed_hit_react 2", "recovery 2", "exposure 1", "exposure 2"})
        EXPECT_GT(checked[state], 0) << state;
}

// The game's clock moves one tick a frame, not with the wall clock: both runs begin their campaign
// at the same tick count, the second number of the campaign's record id.
TEST_F(AutopilotCampaign, TheGameClockMovesByTheTickSoBothRunsBeginTheirCampaignAtTheSameTime) {
    std::vector<std::string> ticks;
    for (const CampaignRun* run : {first, second}) {
        ASSERT_TRUE(run->dir.exists("user/campaign_records.v1.json"));
        const json ids = json::parse(run->dir.read("user/campaign_records.v1.json")).at("submitted_completion_ids");
        ASSERT_EQ(ids.size(), 1u);
        const std::string id = ids[0].get<std::string>();
        ticks.push_back(id.substr(id.rfind('_') + 1));
    }
    EXPECT_EQ(ticks[0], ticks[1]);
}

TEST_F(AutopilotCampaign, RecordFilesHoldTheCampaignAndTheLaneRunsAndTheLandingScreenShowsThem) {
    for (const CampaignRun* run : {first, second}) {
        const std::vector<TraceLine>& trace = run->trace;
        const std::vector<Stretch> all = stretches(trace);
        ASSERT_LT(all.back().completed, trace.size());
        double elapsed = 0.0;
        for (const Stretch& s : all) elapsed += trace.at(s.completed).args.at(2).get<double>();
        int coins = -1;
        for (const TraceLine& line : trace)
            if (line.signal == "campaign_coins_changed") coins = line.args.at(0).get<int>();
        const int score = trace[all.back().completed].args.at(1).get<int>();

        ASSERT_TRUE(run->dir.exists("user/campaign_records.v1.json"));
        const std::string text = run->dir.read("user/campaign_records.v1.json");
        expect_sorted_and_two_space_indented(text, "campaign_records.v1.json");
        const json file = json::parse(text);
        const json& record = file.at("record");
        EXPECT_EQ(file.at("schema_version").get<int>(), 1);
        EXPECT_EQ(record.at("completions").get<int>(), 1);
        EXPECT_EQ(record.at("best_campaign_score").get<int>(), score);
        EXPECT_EQ(record.at("best_coin_count").get<int>(), coins);
        EXPECT_NEAR(record.at("best_completion_time").get<double>(), elapsed, 1e-9 * std::max(1.0, elapsed));
        ASSERT_EQ(file.at("submitted_completion_ids").size(), 1u);
        EXPECT_EQ(file.at("submitted_completion_ids")[0].get<std::string>().rfind("campaign_", 0), 0u);
        EXPECT_NE(run->log.find(strf("autopilot: landing screen record \"BEST  %05d   \xE2\x80\xA2   COINS  %05d\"",
                                     score, coins)),
                  std::string::npos)
            << run->log;

        // The lane record file: each course with the record its run signal carried.
        std::map<std::string, json> carried;
        for (const TraceLine& line : trace) {
            if (line.signal == "bonus_run_completed") {
                carried[line.args.at(0).get<std::string>()] = line.args.at(5);
                EXPECT_EQ(line.args.at(5).at("best_tokens"), line.args.at(1));
                EXPECT_EQ(line.args.at(5).at("best_points"), line.args.at(2));
                EXPECT_DOUBLE_EQ(line.args.at(5).at("best_time").get<double>(), line.args.at(4).get<double>());
            }
            if (line.signal == "lane_gauntlet_completed") {
                carried[line.args.at(0).get<std::string>()] = line.args.at(7);
                EXPECT_EQ(line.args.at(7).at("best_tokens"), line.args.at(1));
                EXPECT_EQ(line.args.at(7).at("best_points"), line.args.at(4));
                EXPECT_DOUBLE_EQ(line.args.at(7).at("best_time").get<double>(), line.args.at(6).get<double>());
            }
        }
        EXPECT_EQ(carried.size(), 2u) << "both lane courses";
        {
            ASSERT_TRUE(run->dir.exists("user/bonus_records.v1.json"));
            const std::string lanes = run->dir.read("user/bonus_records.v1.json");
            expect_sorted_and_two_space_indented(lanes, "bonus_records.v1.json");
            const json stored = json::parse(lanes);
            EXPECT_EQ(stored.at("schema_version").get<int>(), 1);
            EXPECT_EQ(stored.at("records").size(), carried.size());
            for (const auto& [course, best] : carried) {
                SCOPED_TRACE(course);
                ASSERT_TRUE(stored.at("records").contains(course));
                const json& r = stored.at("records").at(course);
                EXPECT_EQ(r.at("best_tokens"), best.at("best_tokens"));
                EXPECT_EQ(r.at("best_points"), best.at("best_points"));
                EXPECT_NEAR(r.at("best_time").get<double>(), best.at("best_time").get<double>(), 1e-9);
            }
        }
        for (const auto& e : fs::directory_iterator(run->dir.file("user"))) {
            const std::string name = e.path().filename().string();
            for (const char* leftover : {".tmp", ".bak", ".corrupt"})
                EXPECT_EQ(name.find(leftover), std::string::npos) << name;
        }
    }
}

}  // namespace
}  // namespace kel::test
