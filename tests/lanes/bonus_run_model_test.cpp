// BonusRunModel: tokens judged at their own crossing inside a step, lane steps counted from the
// target, the end reached on the exact time it needs, and the same run whatever the step pattern.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "engine/core/contract.h"
#include "engine/resource/resource_loader.h"
#include "lane_builders.h"
#include "lanes/bonus_run_model.h"
#include "lanes/lane_types.h"
#include "support/process_state.h"

namespace kel {
namespace {

using test::violation_sentence;

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::make_bonus_course;
using test::make_token;

std::vector<std::string> ids_of(const BonusRunModel::TokenList& tokens) {
    std::vector<std::string> ids;
    for (const auto& t : tokens) ids.push_back(t->token_id);
    return ids;
}

// The rider rides lane 1 for 1 s (to distance 900), steps up toward lane 0 and rides on in one
// step; `seconds` is how long into the change the token at lane `lane` is crossed.
struct Crossing {
    int lane;
    double seconds;
    bool taken;
};

TEST(BonusRun, CrossingTableOfALaneChange) {
    const Crossing cases[] = {
        {1, 0.057, true}, {1, 0.058, false}, {0, 0.1225, true}, {0, 0.122, false}, {0, 0.5, true}, {2, 0.01, false},
    };
    for (const Crossing& k : cases) {
        auto course = make_bonus_course({make_token("t", 900.0 + 900.0 * k.seconds, k.lane)});
        BonusRunModel run(course);
        EXPECT_THAT(run.advance(1.0), IsEmpty());
        ASSERT_TRUE(run.step_lane(BonusRunModel::UP));
        EXPECT_EQ(run.advance(0.6).size(), k.taken ? 1u : 0u) << k.lane << " at " << k.seconds;
        EXPECT_DOUBLE_EQ(run.current_lane_position(), 0.0);
    }
}

TEST(BonusRun, TokensOfOneStepAreEachJudgedAtTheirOwnWeightInCourseOrder) {
    auto course = make_bonus_course({make_token("leaving", 900.0 + 900.0 * 0.057, 1),
                                     make_token("middle", 900.0 + 900.0 * 0.09, 1),
                                     make_token("entered", 900.0 + 900.0 * 0.1225, 0, "gold")});
    BonusRunModel run(course);
    run.advance(1.0);
    run.step_lane(BonusRunModel::UP);
    EXPECT_THAT(ids_of(run.advance(0.5)), ElementsAre("leaving", "entered"));
    EXPECT_EQ(run.points(), 600);
    EXPECT_EQ(run.tokens_collected(), 2);
    EXPECT_EQ(run.prize_count("gold"), 1);
    EXPECT_EQ(run.prize_count("silver"), 0);
    EXPECT_THAT(run.collected_token_ids(), ElementsAre("leaving", "entered"));
    EXPECT_FALSE(run.is_token_collected("middle"));
}

TEST(BonusRun, StepBoundariesJudgeEachTokenOnce) {
    // A token at a step's end is judged in that step; one within the margin past a step's start
    // belongs to the step before; a step of no more than the margin judges nothing.
    auto course = make_bonus_course({make_token("end", 450.0, 1), make_token("next", 900.0 + 0.0000005, 1),
                                     make_token("missed", 1800.0, 0)});
    BonusRunModel run(course);
    EXPECT_THAT(ids_of(run.advance(0.5)), ElementsAre("end"));
    // "next" lies within the margin past this step's end: it is this step's, not the next one's.
    EXPECT_THAT(ids_of(run.advance(0.5)), ElementsAre("next"));
    EXPECT_THAT(run.advance(1.0), IsEmpty());  // "missed" judged in lane 1 at the step's end
    run.step_lane(BonusRunModel::UP);
    EXPECT_THAT(run.advance(0.5), IsEmpty());  // never judged again
    EXPECT_FALSE(run.is_token_collected("missed"));

    auto tiny = make_bonus_course({make_token("t", 0.0000005 + 0.0000001, 1)});
    BonusRunModel small(tiny);
    EXPECT_THAT(small.advance(0.0000009 / 900.0), IsEmpty());
    EXPECT_DOUBLE_EQ(small.advance(0.0).size(), 0.0);
}

TEST(BonusRun, LaneStepsCountFromTheTarget) {
    auto course = make_bonus_course({make_token("t", 5000.0, 1)});
    BonusRunModel run(course, 0);
    EXPECT_FALSE(run.step_lane(BonusRunModel::UP));
    EXPECT_FALSE(run.step_lane(0));
    EXPECT_TRUE(run.step_lane(BonusRunModel::DOWN));
    EXPECT_TRUE(run.step_lane(BonusRunModel::DOWN));
    EXPECT_FALSE(run.step_lane(BonusRunModel::DOWN));
    EXPECT_EQ(run.target_lane_index(), 2);
    run.advance(0.09);  // half a lane toward lane 2
    EXPECT_NEAR(run.current_lane_position(), 0.5, 1e-12);
    EXPECT_NEAR(run.current_lane_y(), (150.0 + 215.0) / 2.0, 1e-9);
    EXPECT_DOUBLE_EQ(run.target_lane_y(), 280.0);
    EXPECT_TRUE(run.step_lane(BonusRunModel::UP));
    EXPECT_TRUE(run.step_lane(BonusRunModel::UP));  // reverses the change in progress
    run.advance(0.09);
    EXPECT_NEAR(run.current_lane_position(), 0.0, 1e-12);

    // A quarter of the way from lane 1 to lane 2: the y blends by that fraction.
    BonusRunModel blend(course, 1);
    EXPECT_TRUE(blend.step_lane(BonusRunModel::DOWN));
    blend.advance(0.045);
    EXPECT_NEAR(blend.current_lane_position(), 1.25, 1e-12);
    EXPECT_NEAR(blend.current_lane_y(), 215.0 + 65.0 * 0.25, 1e-9);
}

TEST(BonusRun, CompletesOnTheTimeItNeedsAndThenHolds) {
    auto course = make_bonus_course({make_token("last", 9000.0, 1)});
    BonusRunModel run(course);
    run.advance(9.95);
    EXPECT_FALSE(run.completed());
    EXPECT_THAT(ids_of(run.advance(0.1)), ElementsAre("last"));
    EXPECT_TRUE(run.completed());
    EXPECT_DOUBLE_EQ(run.distance(), 9000.0);
    EXPECT_NEAR(run.elapsed(), 10.0, 1e-9);
    EXPECT_DOUBLE_EQ(run.completion_fraction(), 1.0);
    EXPECT_FALSE(run.step_lane(BonusRunModel::UP));
    EXPECT_THAT(run.advance(1.0), IsEmpty());
    EXPECT_NEAR(run.elapsed(), 10.0, 1e-9);

    // A step ending under 0.000001 short of the length completes the run on exactly the length.
    BonusRunModel near_end(course);
    EXPECT_THAT(ids_of(near_end.advance((9000.0 - 5e-7) / 900.0)), ElementsAre("last"));
    EXPECT_TRUE(near_end.completed());
    EXPECT_EQ(near_end.distance(), 9000.0);

    const Dict snap = run.snapshot();
    EXPECT_EQ(snap.get("course_id", Value()).as_text(), "test_course");
    EXPECT_TRUE(snap.get("completed", Value()).as_bool());
    EXPECT_EQ(snap.get("points", Value()).as_int(), 100);
    EXPECT_EQ(snap.get("prize_counts", Value()).as_dict().get("bronze", Value()).as_int(), 1);
    EXPECT_DOUBLE_EQ(snap.get("current_lane_y", Value()).as_real(), 215.0);

    run.restart(2);
    EXPECT_FALSE(run.completed());
    EXPECT_EQ(run.points(), 0);
    EXPECT_EQ(run.prize_count("bronze"), 0);
    EXPECT_THAT(run.collected_token_ids(), IsEmpty());
    EXPECT_DOUBLE_EQ(run.current_lane_y(), 280.0);
}

TEST(BonusRun, MisuseAsserts) {
    BonusRunModel bare;
    EXPECT_EQ(violation_sentence([&] { bare.advance(0.1); }), "BonusRunModel must be set up before advance");
    EXPECT_EQ(violation_sentence([&] { bare.restart(); }), "BonusRunModel must be set up before restart");
    EXPECT_EQ(violation_sentence([&] { bare.current_lane_y(); }),
              "BonusRunModel must be set up before reading lane state");
    EXPECT_EQ(violation_sentence([&] { bare.setup(nullptr); }), "BonusRunModel requires a course definition");
    EXPECT_FALSE(bare.step_lane(BonusRunModel::DOWN));
    EXPECT_DOUBLE_EQ(bare.completion_fraction(), 0.0);
    EXPECT_EQ(bare.snapshot().get("course_id", Value(1)).as_text(), "");

    BonusRunModel run(make_bonus_course({make_token("t", 100.0)}));
    EXPECT_EQ(violation_sentence([&] { run.advance(-1.0); }), "delta_seconds must be finite and nonnegative");
    EXPECT_EQ(violation_sentence([&] { run.advance(std::numeric_limits<double>::infinity()); }),
              "delta_seconds must be finite and nonnegative");
    EXPECT_EQ(violation_sentence([&] { run.restart(3); }), "start_lane_index must be 0, 1, or 2");
    EXPECT_EQ(violation_sentence([&] { run.prize_count("tin"); }), "unknown bonus prize tier");
    auto broken = make_bonus_course({});
    EXPECT_NE(violation_sentence([&] { run.setup(broken); }).find("BonusCourseDefinition validation failed"),
              std::string::npos);
}

// One script of lane steps at set model times on the packaged course, run with several step patterns
// cut at the script's times.
class BonusRunInvariance : public ::testing::Test {
protected:
    static void SetUpTestSuite() { register_lane_types(); }
    void TearDown() override { test::reset_process_state(); }

    struct Outcome {
        std::vector<std::string> ids;
        int points = 0;
        std::array<int, 3> tiers{};
        double elapsed = 0.0;
    };

    static Outcome run_with(const std::shared_ptr<const BonusCourseDefinition>& course,
                            const std::function<double()>& next_step) {
        struct LaneStep {
            double at;
            int direction;
        };
        const LaneStep script[] = {{0.5, -1}, {1.3, 1}, {1.35, 1}, {2.2, -1}, {3.05, -1}, {3.9, 1},
                                   {4.61, 1}, {5.4, -1}, {6.0, -1}, {6.02, 1}, {7.3, 1},  {8.15, -1},
                                   {8.2, -1}, {9.1, 1}};
        BonusRunModel run(course);
        double t = 0.0;
        size_t next = 0;
        while (!run.completed()) {
            while (next < std::size(script) && script[next].at <= t + 1e-12) run.step_lane(script[next++].direction);
            double step = next_step();
            if (next < std::size(script)) step = std::min(step, script[next].at - t);
            run.advance(step);
            t += step;
        }
        return {run.collected_token_ids(), run.points(),
                {run.prize_count("bronze"), run.prize_count("silver"), run.prize_count("gold")}, run.elapsed()};
    }
};

TEST_F(BonusRunInvariance, SameRunWhateverTheStepPattern) {
    std::string message;
    auto course = ResourceLoader::load_as<BonusCourseDefinition>("content/bonus/rootway_token_run.res.json", &message);
    ASSERT_TRUE(course) << message;
    const Outcome frames = run_with(course, [] { return 1.0 / 60.0; });
    ASSERT_GT(frames.ids.size(), 5u);
    ASSERT_LT(frames.ids.size(), size_t(course->token_count()));
    EXPECT_NEAR(frames.elapsed, 10.0, 1e-9);

    std::mt19937 rng(20261231);
    std::uniform_real_distribution<double> uniform(0.0, 0.1);
    const Outcome patterns[] = {
        run_with(course, [] { return 0.1; }),
        run_with(course, [&] { return std::nextafter(uniform(rng), 1.0); }),
        run_with(course, [&] { return std::max(1e-7, uniform(rng) * uniform(rng)); }),
    };
    for (const Outcome& o : patterns) {
        EXPECT_EQ(o.ids, frames.ids);
        EXPECT_EQ(o.points, frames.points);
        EXPECT_EQ(o.tiers, frames.tiers);
        EXPECT_NEAR(o.elapsed, 10.0, 1e-9);
    }
}

}  // namespace
}  // namespace kel
