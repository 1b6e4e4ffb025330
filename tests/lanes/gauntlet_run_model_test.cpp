// LaneGauntletRunModel: clears, hits and guards decided at the exact instant of each row, streaks,
// stalls and the jump buffer, lane windows, the ends of a run, and the same run whatever the steps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "lane_builders.h"
#include "lanes/lane_gauntlet_run_model.h"

namespace kel {
namespace {

using H = LaneRunHazardDefinition;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::make_gauntlet_course;
using test::make_hazard;
using test::make_token;
using test::violation_sentence;

double parabola(double t) {
    const double p = t / 0.74;
    return 4.0 * 78.0 * p * (1.0 - p);
}

std::vector<std::string> outcomes(const GauntletStepResult& r) {
    std::vector<std::string> list;
    for (const auto& h : r.hazards) list.push_back(h.outcome);
    return list;
}

// A course whose only prize lies far away, with the given hazards.
std::shared_ptr<LaneGauntletCourseDefinition> hazard_course(std::vector<std::shared_ptr<const H>> hazards) {
    return make_gauntlet_course({make_token("far_prize", 37000.0, 2)}, std::move(hazards));
}

TEST(GauntletRun, JumpClearsDependOnTheHeightAndLandingAtTheRow) {
    struct Case {
        const char* kind;
        double seconds_after_take_off;
        const char* outcome;
    };
    const Case cases[] = {
        {H::ROOT_BARRIER, 0.1, "hit"},  {H::ROOT_BARRIER, 0.2, "cleared"}, {H::ROOT_BARRIER, 0.62, "hit"},
        {H::PIT_GAP, 0.38, "cleared"},  {H::PIT_GAP, 0.40, "hit"},         {H::PIT_GAP, 0.05, "cleared"},
        {H::SPORE_TRAP, 0.37, "hit"},
    };
    for (const Case& k : cases) {
        LaneGauntletRunModel run(hazard_course({make_hazard("h", 1920.0, 1, k.kind)}));
        run.advance(2.0 - k.seconds_after_take_off);
        ASSERT_TRUE(run.request_jump());
        const GauntletStepResult r = run.advance(1.0);
        EXPECT_THAT(outcomes(r), ElementsAre(k.outcome)) << k.kind << " at " << k.seconds_after_take_off;
    }
    EXPECT_NEAR(parabola(0.1), 36.5, 0.05);
    EXPECT_NEAR(parabola(0.2), 61.5, 0.05);
}

// The run's timed states stepped at 60 frames a second, each ending on the frame its length gives:
// the 0.74 s jump on its 45th frame, a lane change's 0.18 s on its 11th, the held distance of a
// root-barrier hit (0.35 s) for 21 frames and of a pit-gap hit (0.65 s) for 39, and the 1.0 s of
// invulnerability, which counts only while the rider moves, on the 60th frame after the stall.
TEST(GauntletRun, TimedStatesEndOnTheirExactFrame) {
    constexpr double FRAME = 1.0 / 60.0;
    const auto frames_while = [](LaneGauntletRunModel& run, const std::function<bool()>& holds) {
        int frames = 0;
        while (holds() && frames < 200) {
            run.advance(FRAME);
            ++frames;
        }
        return frames;
    };
    {
        LaneGauntletRunModel run(hazard_course({make_hazard("far", 30000.0, 1)}));
        ASSERT_TRUE(run.request_jump());
        EXPECT_EQ(frames_while(run, [&] { return run.is_jumping(); }), 45);
        ASSERT_TRUE(run.step_lane(LaneGauntletRunModel::UP));
        EXPECT_EQ(frames_while(run, [&] { return run.current_lane_position() != 0.0; }), 11);
    }
    for (const auto& [kind, held] : {std::pair{H::ROOT_BARRIER, 21}, std::pair{H::PIT_GAP, 39}}) {
        SCOPED_TRACE(kind);
        // The row lies 30 frames of travel away, so the hit falls on a frame's end.
        LaneGauntletRunModel run(hazard_course({make_hazard("h", 480.0, 1, kind)}));
        frames_while(run, [&] { return run.hazards_hit() == 0; });
        ASSERT_EQ(run.distance(), 480.0);
        int still = 0;
        for (double before = run.distance(); still < 200; ++still) {
            run.advance(FRAME);
            if (run.distance() != before) break;
        }
        EXPECT_EQ(still, held);
        // The first moving frame counted one frame of invulnerability off already.
        EXPECT_EQ(frames_while(run, [&] { return run.invulnerability_remaining() > 0.0; }), 59);
    }
}

TEST(GauntletRun, ClearStreaksAndThePrizesOfHitRows) {
    std::vector<std::shared_ptr<const H>> hazards;
    for (int i = 1; i <= 7; ++i) hazards.push_back(make_hazard("b" + std::to_string(i), 1920.0 * i, 1));
    auto course = make_gauntlet_course({make_token("in_clear_row", 1920.0, 1), make_token("in_hit_row", 1920.0 * 6, 1)},
                                       hazards);
    LaneGauntletRunModel run(course);

    std::vector<int> awards;
    std::vector<std::string> taken;
    double t = 0.0;
    auto ride_to = [&](double until) {
        const GauntletStepResult r = run.advance(until - t);
        t = until;
        for (const auto& h : r.hazards) awards.push_back(h.awarded_points);
        for (const auto& p : r.tokens) taken.push_back(p->token_id);
    };
    for (int i = 1; i <= 5; ++i) {
        ride_to(2.0 * i - 0.2);
        ASSERT_TRUE(run.request_jump());
    }
    ride_to(12.5);  // the sixth barrier is met on the ground: a hit
    EXPECT_EQ(run.integrity(), 4);
    EXPECT_EQ(run.clear_streak(), 0);
    ride_to(14.0 + 0.35 - 0.2);  // the stall of 0.35 s shifts the seventh barrier
    ASSERT_TRUE(run.request_jump());
    ride_to(15.0);
    EXPECT_THAT(awards, ElementsAre(75, 150, 225, 300, 300, 0, 75));
    EXPECT_THAT(taken, ElementsAre("in_clear_row"));
    EXPECT_EQ(run.maximum_clear_streak(), 5);
    EXPECT_EQ(run.clear_streak(), 1);
    EXPECT_EQ(run.risk_clear_points(), 1125);
    EXPECT_EQ(run.points(), 1225);
    EXPECT_EQ(run.hazards_cleared(), 6);
    EXPECT_EQ(run.hazards_hit(), 1);
}

TEST(GauntletRun, InvulnerableRiderIsGuardedAndTakesTheRowsPrizes) {
    // A hit at 1920, then barriers 500 units of travel later (guarded, even when jumped) and
    // 959 / 961 units after the hit's stall.
    for (double after : {500.0, 959.0, 961.0}) {
        auto course = make_gauntlet_course({make_token("p", 1920.0 + after, 1)},
                                           {make_hazard("hit", 1920.0, 1), make_hazard("next", 1920.0 + after, 1)});
        LaneGauntletRunModel run(course);
        EXPECT_THAT(outcomes(run.advance(2.0)), ElementsAre("hit"));
        EXPECT_EQ(run.integrity(), 4);
        EXPECT_TRUE(run.is_recovering());
        EXPECT_FALSE(run.step_lane(LaneGauntletRunModel::UP));
        run.advance(0.3);
        EXPECT_DOUBLE_EQ(run.distance(), 1920.0) << "the rider stands during the stall";
        run.advance(0.05);
        EXPECT_FALSE(run.is_recovering());
        if (after == 500.0) {
            run.advance(0.3);
            ASSERT_TRUE(run.request_jump());
        }
        const GauntletStepResult r = run.advance(1.2);
        ASSERT_EQ(r.hazards.size(), 1u) << after;
        if (after < 960.0) {
            EXPECT_EQ(r.hazards[0].outcome, "guarded") << after;
            EXPECT_EQ(r.hazards[0].awarded_points, 0);
            EXPECT_THAT(r.tokens.size(), 1u);
        } else {
            EXPECT_EQ(r.hazards[0].outcome, "hit") << after;
            EXPECT_THAT(r.tokens, IsEmpty());
        }
    }
    LaneGauntletRunModel pit(hazard_course({make_hazard("pit", 1920.0, 1, H::PIT_GAP)}));
    pit.advance(2.0);
    pit.advance(0.64);
    EXPECT_TRUE(pit.is_recovering());
    pit.advance(0.02);
    EXPECT_FALSE(pit.is_recovering());
}

TEST(GauntletRun, JumpRequestsAreRememberedOnlyNearTheirTurn) {
    // The height after a step tells when the jump began.
    struct Case {
        const char* name;
        std::function<void(LaneGauntletRunModel&)> play;
        double expected_height;  // -1: not airborne
    };
    const Case cases[] = {
        {"stall 0.1 before its end",
         [](auto& r) {
             r.advance(2.0 + 0.25);
             EXPECT_FALSE(r.request_jump());
             r.advance(0.1 + 0.05);
         },
         parabola(0.05)},
        {"stall 0.2 before its end",
         [](auto& r) {
             r.advance(2.0 + 0.15);
             EXPECT_FALSE(r.request_jump());
             r.advance(0.2 + 0.05);
         },
         -1},
        {"0.1 before landing",
         [](auto& r) {
             r.advance(3.0);
             ASSERT_TRUE(r.request_jump());
             r.advance(0.64);
             EXPECT_FALSE(r.request_jump());
             r.advance(0.1 + 0.12 + 0.05);
         },
         parabola(0.05)},
        {"0.2 before landing",
         [](auto& r) {
             r.advance(3.0);
             ASSERT_TRUE(r.request_jump());
             r.advance(0.54);
             EXPECT_FALSE(r.request_jump());
             r.advance(0.5);
         },
         -1},
        {"0.05 after landing",
         [](auto& r) {
             r.advance(3.0);
             ASSERT_TRUE(r.request_jump());
             r.advance(0.74 + 0.05);
             EXPECT_FALSE(r.request_jump());
             r.advance(0.07 + 0.03);
         },
         parabola(0.03)},
        {"a hit drops the remembered jump",
         [](auto& r) {
             r.advance(1.34);
             ASSERT_TRUE(r.request_jump());
             r.advance(0.65);  // 0.09 s before landing, 10 units short of the barrier, too low
             EXPECT_FALSE(r.request_jump());
             r.advance(0.01 + 0.35 + 0.1);
             EXPECT_EQ(r.hazards_hit(), 1);
         },
         -1},
    };
    for (const Case& k : cases) {
        LaneGauntletRunModel run(hazard_course({make_hazard("hit", 1920.0, 1), make_hazard("later", 20000.0, 0)}));
        k.play(run);
        if (k.expected_height < 0) {
            EXPECT_FALSE(run.is_jumping()) << k.name;
        } else {
            EXPECT_TRUE(run.is_jumping()) << k.name;
            EXPECT_NEAR(run.jump_height(), k.expected_height, 1e-6) << k.name;
        }
    }
}

// A row at 9600 (10 s of travel): the rider leaves lane 1 for lane 0 `into` seconds before it,
// airborne high (taken off 0.3 s before the row) when `jump` is set.
GauntletStepResult change_lane_before_row(LaneGauntletRunModel& run, double into, bool jump) {
    run.advance(10.0 - 0.3);
    if (jump) {
        EXPECT_TRUE(run.request_jump());
    }
    run.advance(0.3 - into);
    EXPECT_TRUE(run.step_lane(LaneGauntletRunModel::UP));
    return run.advance(0.5);
}

TEST(GauntletRun, LaneWindowsOfAOneLaneChange) {
    // A clearable barrier in one lane and a spore trap in the other: "cleared" means only the
    // barrier's lane was met.
    struct HazardCase {
        int spore_lane;
        double into;
        const char* outcome;
    };
    const HazardCase hazard_cases[] = {
        {0, 0.082, "cleared"}, {0, 0.0835, "hit"}, {1, 0.0965, "hit"}, {1, 0.0975, "cleared"},
    };
    for (const HazardCase& k : hazard_cases) {
        auto course = hazard_course({make_hazard("barrier", 9600.0, 1 - k.spore_lane, H::ROOT_BARRIER, "row"),
                                     make_hazard("spores", 9600.0, k.spore_lane, H::SPORE_TRAP, "row")});
        LaneGauntletRunModel run(course);
        EXPECT_THAT(outcomes(change_lane_before_row(run, k.into, true)), ElementsAre(k.outcome))
            << "spores in lane " << k.spore_lane << " at " << k.into;
    }
    struct PrizeCase {
        int lane;
        double into;
        bool taken;
    };
    const PrizeCase prize_cases[] = {{1, 0.061, true}, {1, 0.062, false}, {0, 0.119, true}, {0, 0.118, false}};
    for (const PrizeCase& k : prize_cases) {
        auto course = make_gauntlet_course({make_token("p", 9600.0, k.lane)}, {make_hazard("later", 20000.0, 2)});
        LaneGauntletRunModel run(course);
        EXPECT_EQ(change_lane_before_row(run, k.into, false).tokens.size(), k.taken ? 1u : 0u)
            << "lane " << k.lane << " at " << k.into;
    }
    // Halfway between lanes at the top of a jump: the spore trap decides over the clearable
    // barrier, and neither lane's prize is taken.
    auto straddled = make_gauntlet_course({make_token("p0", 9600.0, 0), make_token("p1", 9600.0, 1)},
                                          {make_hazard("barrier", 9600.0, 0, H::ROOT_BARRIER, "row"),
                                           make_hazard("spores", 9600.0, 1, H::SPORE_TRAP, "row")});
    LaneGauntletRunModel run(straddled);
    run.advance(10.0 - 0.37);
    ASSERT_TRUE(run.request_jump());
    run.advance(0.37 - 0.09);
    run.step_lane(LaneGauntletRunModel::UP);
    const GauntletStepResult r = run.advance(0.2);
    ASSERT_EQ(r.hazards.size(), 1u);
    EXPECT_EQ(r.hazards[0].hazard_id, "spores");
    EXPECT_EQ(r.hazards[0].outcome, "hit");
    EXPECT_THAT(r.tokens, IsEmpty());
    // Two clearable barriers straddled: the first met in course order decides, once.
    LaneGauntletRunModel both(hazard_course({make_hazard("first_barrier", 9600.0, 0, H::ROOT_BARRIER, "row"),
                                             make_hazard("second_barrier", 9600.0, 1, H::ROOT_BARRIER, "row")}));
    both.advance(10.0 - 0.37);
    ASSERT_TRUE(both.request_jump());
    both.advance(0.37 - 0.09);
    both.step_lane(LaneGauntletRunModel::UP);
    const GauntletStepResult cleared = both.advance(0.2);
    ASSERT_EQ(cleared.hazards.size(), 1u);
    EXPECT_EQ(cleared.hazards[0].hazard_id, "first_barrier");
    EXPECT_EQ(cleared.hazards[0].outcome, "cleared");
    EXPECT_EQ(both.points(), 75);

    // An encounter passed outside its lanes gives no record and reads resolved.
    LaneGauntletRunModel away(hazard_course({make_hazard("aside", 960.0, 0, H::SPORE_TRAP, "aside_row")}));
    EXPECT_THAT(away.advance(2.0).hazards, IsEmpty());
    EXPECT_TRUE(away.is_encounter_resolved("aside_row"));
}

TEST(GauntletRun, EndsOfARun) {
    auto course = make_gauntlet_course({make_token("at_finish", 38400.0, 1)}, {make_hazard("aside", 960.0, 0, H::SPORE_TRAP)});
    LaneGauntletRunModel run(course);
    GauntletStepResult last;
    for (int i = 0; i < 399; ++i) EXPECT_FALSE(run.advance(0.1).completed) << i;
    last = run.advance(0.1);
    EXPECT_TRUE(last.completed);
    EXPECT_FALSE(last.failed);
    ASSERT_EQ(last.tokens.size(), 1u);
    EXPECT_EQ(last.tokens[0]->token_id, "at_finish");
    EXPECT_NEAR(run.elapsed(), 40.0, 1e-9);
    EXPECT_DOUBLE_EQ(run.completion_fraction(), 1.0);
    const GauntletStepResult after = run.advance(0.1);
    EXPECT_TRUE(after.tokens.empty() && after.hazards.empty());
    EXPECT_FALSE(after.completed || after.failed);
    EXPECT_FALSE(run.step_lane(LaneGauntletRunModel::UP));
    EXPECT_FALSE(run.request_jump());

    auto fragile = hazard_course({make_hazard("b", 1920.0, 1), make_hazard("c", 3000.0, 1)});
    fragile->max_integrity = 1;
    LaneGauntletRunModel once(fragile);
    const GauntletStepResult fail = once.advance(5.0);
    ASSERT_EQ(fail.hazards.size(), 1u);
    EXPECT_EQ(fail.hazards[0].integrity, 0);
    EXPECT_TRUE(fail.failed);
    EXPECT_FALSE(once.is_recovering());
    EXPECT_NEAR(once.elapsed(), 2.0, 1e-12) << "the rest of the failing step is not spent";

    // A step ending less than 1e-6 s of travel short of a row reaches it.
    LaneGauntletRunModel near_row(hazard_course({make_hazard("b", 1920.0, 1)}));
    const GauntletStepResult reached = near_row.advance(2.0 - 5e-7);
    EXPECT_THAT(outcomes(reached), ElementsAre("hit"));
    EXPECT_DOUBLE_EQ(near_row.distance(), 1920.0);
    EXPECT_THAT(near_row.advance(0.5).hazards, IsEmpty());
}

TEST(GauntletRun, HitRowIsNeverMetAgain) {
    // Three encounters a few hundredths apart form one row (within 1e-5 of 9600): the hit decides
    // it, and neither the hazards a hair ahead nor the prize among them are met afterwards.
    auto course = make_gauntlet_course({make_token("p", 9600.04, 1)},
                                       {make_hazard("a", 9600.0, 1, H::ROOT_BARRIER, "enc_x"),
                                        make_hazard("b", 9600.03, 1, H::SPORE_TRAP, "enc_y"),
                                        make_hazard("c", 9600.06, 0, H::SPORE_TRAP, "enc_z")});
    ASSERT_THAT(course->get_validation_errors(), IsEmpty());
    LaneGauntletRunModel run(course);
    const GauntletStepResult r = run.advance(11.0);
    EXPECT_THAT(outcomes(r), ElementsAre("hit"));
    EXPECT_THAT(r.tokens, IsEmpty());
    EXPECT_THAT(run.advance(5.0).hazards, IsEmpty());
    EXPECT_TRUE(run.is_encounter_resolved("enc_x") && run.is_encounter_resolved("enc_y"));
    EXPECT_EQ(run.hazards_hit(), 1);
    EXPECT_FALSE(run.is_token_collected("p"));
}

TEST(GauntletRun, QueriesAndMisuse) {
    LaneGauntletRunModel bare;
    EXPECT_EQ(violation_sentence([&] { bare.advance(0.1); }), "LaneGauntletRunModel must be set up before advance");
    EXPECT_EQ(violation_sentence([&] { bare.setup(nullptr); }), "LaneGauntletRunModel requires a course");
    EXPECT_NE(violation_sentence([&] { bare.restart(); }), "");
    EXPECT_NE(violation_sentence([&] { bare.current_lane_y(); }), "");
    EXPECT_FALSE(bare.request_jump());
    EXPECT_DOUBLE_EQ(bare.completion_fraction(), 0.0);

    LaneGauntletRunModel run(hazard_course({make_hazard("b", 1920.0, 1)}));
    EXPECT_NE(violation_sentence([&] { run.advance(-1.0); }), "");
    EXPECT_NE(violation_sentence([&] { run.advance(std::numeric_limits<double>::infinity()); }), "");
    EXPECT_NE(violation_sentence([&] { run.restart(3); }), "");
    EXPECT_NE(violation_sentence([&] { run.prize_count("tin"); }), "");
    EXPECT_THAT(run.advance(0.0).hazards, IsEmpty());
    EXPECT_FALSE(run.step_lane(2));
    EXPECT_TRUE(run.step_lane(LaneGauntletRunModel::UP));
    EXPECT_FALSE(run.step_lane(LaneGauntletRunModel::UP));
    EXPECT_TRUE(run.step_lane(LaneGauntletRunModel::DOWN));
    EXPECT_TRUE(run.step_lane(LaneGauntletRunModel::DOWN));
    EXPECT_EQ(run.target_lane_index(), 2);
    run.advance(0.09);
    EXPECT_NEAR(run.current_lane_y(), (215.0 + 280.0) / 2.0, 1e-9);
    const Dict snap = run.snapshot();
    EXPECT_EQ(snap.get("course_id", Value()).as_text(), "test_gauntlet");
    EXPECT_EQ(snap.get("integrity", Value()).as_int(), 5);
    EXPECT_EQ(snap.size(), 17u);

    // Prizes count by tier, and a restart empties the counts.
    LaneGauntletRunModel prizes(make_gauntlet_course({make_token("g", 960.0, 1, BonusTokenDefinition::PRIZE_GOLD),
                                                      make_token("s", 1920.0, 1, BonusTokenDefinition::PRIZE_SILVER)},
                                                     {make_hazard("aside", 5000.0, 0, H::SPORE_TRAP)}));
    prizes.advance(2.5);
    EXPECT_EQ(prizes.prize_count(BonusTokenDefinition::PRIZE_GOLD), 1);
    EXPECT_EQ(prizes.prize_count(BonusTokenDefinition::PRIZE_SILVER), 1);
    EXPECT_EQ(prizes.prize_count(BonusTokenDefinition::PRIZE_BRONZE), 0);
    EXPECT_EQ(prizes.points(), 750);
    prizes.restart();
    EXPECT_EQ(prizes.prize_count(BonusTokenDefinition::PRIZE_GOLD), 0);
}

// Steps that end exactly at the model's next row or stall end, cut as well at the script's times.
double step_to_next_row(const LaneGauntletRunModel& run) {
    if (run.is_recovering()) return run.recovery_remaining();
    double next = run.course()->course_length;
    for (const auto& h : run.course()->hazards)
        if (h->distance > run.distance() + 1e-6) next = std::min(next, h->distance);
    for (const auto& t : run.course()->tokens)
        if (t->distance > run.distance() + 1e-6) next = std::min(next, t->distance);
    return std::min(0.1, std::max((next - run.distance()) / run.course()->speed, 1e-7));
}

class GauntletRunInvariance : public ::testing::Test {
protected:
    struct Outcome {
        std::vector<std::string> tokens;
        std::vector<std::string> hazards;  // "<hazard_id>:<outcome>:<points>"
        int points = 0;
        int integrity = 0;
        double elapsed = 0.0;
        bool completed = false;
    };

    // Lane steps every 0.7 s (two up, two down, ...) and a jump request every 0.45 s, in model time.
    static Outcome run_with(const std::shared_ptr<const LaneGauntletCourseDefinition>& course,
                            const std::function<double(const LaneGauntletRunModel&)>& next_step) {
        LaneGauntletRunModel run(course);
        Outcome o;
        double t = 0.0;
        int lane_steps = 0, jumps = 0;
        const int pattern[] = {-1, 1, 1, -1};
        while (!run.completed() && !run.failed()) {
            const double next_lane = 0.7 * (lane_steps + 1), next_jump = 0.45 * (jumps + 1);
            if (next_lane <= t + 1e-12) {
                run.step_lane(pattern[lane_steps++ % 4]);
                continue;
            }
            if (next_jump <= t + 1e-12) {
                run.request_jump();
                ++jumps;
                continue;
            }
            const double step = std::min({next_step(run), next_lane - t, next_jump - t});
            const GauntletStepResult r = run.advance(step);
            t += step;
            for (const auto& p : r.tokens) o.tokens.push_back(p->token_id);
            for (const auto& h : r.hazards)
                o.hazards.push_back(h.hazard_id + ":" + h.outcome + ":" + std::to_string(h.awarded_points));
        }
        o.points = run.points();
        o.integrity = run.integrity();
        o.elapsed = run.elapsed();
        o.completed = run.completed();
        return o;
    }
};

TEST_F(GauntletRunInvariance, SameRunWhateverTheStepPattern) {
    // Rows every 600 units (closer than the invulnerability's reach, so hits are followed by
    // guarded rows), of every kind, with prizes in and between the rows.
    std::vector<std::shared_ptr<const BonusTokenDefinition>> tokens;
    std::vector<std::shared_ptr<const H>> hazards;
    const char* kinds[] = {H::ROOT_BARRIER, H::PIT_GAP, H::SPORE_TRAP, H::ROOT_BARRIER};
    for (int i = 1; i <= 55; ++i) {
        const double d = 600.0 * i;
        const std::string row = "row_" + std::to_string(i);
        hazards.push_back(make_hazard(row + "_a", d, i % 3, kinds[i % 4], row));
        if (i % 4 == 3) hazards.push_back(make_hazard(row + "_b", d, (i + 1) % 3, H::ROOT_BARRIER, row));
        tokens.push_back(make_token(row + "_in", d, (i + 2) % 3, i % 5 == 0 ? "gold" : "bronze"));
        tokens.push_back(make_token(row + "_after", d + 300.0, i % 3, "silver"));
    }
    auto sturdy = make_gauntlet_course(tokens, hazards);
    // More integrity than the course gives, so the blind script reaches the end.
    sturdy->max_integrity = 100;
    const Outcome frames = run_with(sturdy, [](const auto&) { return 1.0 / 60.0; });
    ASSERT_TRUE(frames.completed);
    auto count = [&](const char* outcome) {
        return std::count_if(frames.hazards.begin(), frames.hazards.end(),
                             [&](const std::string& h) { return h.find(outcome) != std::string::npos; });
    };
    EXPECT_GT(count(":hit:"), 0);
    EXPECT_GT(count(":cleared:"), 0);
    EXPECT_GT(count(":guarded:"), 0);
    EXPECT_GT(frames.tokens.size(), 3u);

    // One step over the whole course stays within the pass guard: every row and stall once.
    LaneGauntletRunModel whole(sturdy);
    EXPECT_TRUE(whole.advance(100.0).completed);

    std::mt19937 rng(4512);
    std::uniform_real_distribution<double> uniform(0.0, 0.1);
    const Outcome patterns[] = {
        run_with(sturdy, [](const auto&) { return 0.1; }),
        run_with(sturdy, [&](const auto&) { return std::nextafter(uniform(rng), 1.0); }),
        run_with(sturdy, [](const auto& r) { return step_to_next_row(r); }),
    };
    for (const Outcome& o : patterns) {
        EXPECT_EQ(o.tokens, frames.tokens);
        EXPECT_EQ(o.hazards, frames.hazards);
        EXPECT_EQ(o.points, frames.points);
        EXPECT_EQ(o.integrity, frames.integrity);
        EXPECT_NEAR(o.elapsed, frames.elapsed, 1e-9);
    }
}

}  // namespace
}  // namespace kel
