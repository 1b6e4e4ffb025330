// LaneGauntletCombatRunModel: the warden's activation and hold, shells and bolts landing at their
// exact times against the rider's state of that instant, the defeat and the finish, the rules'
// sentences, the same fight whatever the steps, and the packaged course played to its end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "engine/resource/resource_loader.h"
#include "lane_builders.h"
#include "lanes/lane_gauntlet_combat_run_model.h"
#include "lanes/lane_types.h"
#include "support/process_state.h"

namespace kel {
namespace {

using H = LaneRunHazardDefinition;
using M = LaneGauntletCombatRunModel;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::make_gauntlet_course;
using test::make_hazard;
using test::make_token;
using test::violation_sentence;

constexpr double ACTIVATION = 37.0;  // 35520 at 960 per second

// A default-length course whose only hazard lies aside of a rider in lane 1.
std::shared_ptr<LaneGauntletCourseDefinition> quiet_course() {
    return make_gauntlet_course({make_token("late_prize", 36000.0, 1)}, {make_hazard("aside", 960.0, 0, H::SPORE_TRAP)});
}

// Steps of 1/60 s until the model's run time reaches `until`, gathering the fight's records.
std::vector<WardenEventRecord> ride_until(M& run, double until, const std::function<void(M&)>& each_frame = {}) {
    std::vector<WardenEventRecord> shots;
    while (run.elapsed() < until - 1e-9 && !run.completed() && !run.failed()) {
        if (each_frame) each_frame(run);
        const GauntletStepResult r = run.advance(std::min(1.0 / 60.0, until - run.elapsed()));
        shots.insert(shots.end(), r.shots.begin(), r.shots.end());
    }
    return shots;
}

std::vector<WardenEventRecord> of_event(const std::vector<WardenEventRecord>& shots, const char* event,
                                        const char* owner = nullptr) {
    std::vector<WardenEventRecord> out;
    for (const auto& s : shots)
        if (s.event == event && (!owner || s.owner == owner)) out.push_back(s);
    return out;
}

TEST(WardenFight, ActivatesAt37SecondsAndHoldsTheDistance) {
    M run(quiet_course());
    const auto shots = ride_until(run, 38.0);
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(shots[0].event, "boss_activated");
    EXPECT_NEAR(shots[0].event_time, ACTIVATION, 1e-9);
    EXPECT_EQ(shots[0].lane_index, 1);
    EXPECT_TRUE(run.boss_active());
    EXPECT_DOUBLE_EQ(run.distance(), 35520.0);
    const double fraction = run.completion_fraction();
    run.advance(0.1);
    EXPECT_DOUBLE_EQ(run.distance(), 35520.0);
    EXPECT_DOUBLE_EQ(run.completion_fraction(), fraction);
    EXPECT_NEAR(run.elapsed(), 38.1, 1e-9);

    // A step ending under 1e-6 s of travel short of the activation activates in that step.
    M near(quiet_course());
    near.advance(30.0);
    const GauntletStepResult r = near.advance(7.0 - 5e-7);
    ASSERT_EQ(r.shots.size(), 1u);
    EXPECT_EQ(r.shots[0].event, "boss_activated");
    EXPECT_TRUE(r.boss_active);
}

TEST(WardenFight, ShellsFollowTheirPatternAndTimes) {
    M run(quiet_course());
    run.step_lane(M::DOWN);  // lane 2 takes fewer shells (the test reads the schedule, not the hits)
    const auto shots = ride_until(run, ACTIVATION + 4.7);
    const auto fired = of_event(shots, "projectile_spawned", "boss");
    const auto landed = of_event(shots, "projectile_resolved", "boss");
    ASSERT_GE(fired.size(), 7u);
    const int lanes[] = {1, 0, 2, 1, 2, 0, 1};
    for (size_t k = 0; k < 7; ++k) {
        EXPECT_NEAR(fired[k].event_time, ACTIVATION + 0.35 + 0.6 * double(k), 1e-9) << k;
        EXPECT_EQ(fired[k].lane_index, lanes[k]) << k;
        EXPECT_EQ(fired[k].projectile_id, strf("boss_shot_%03d", int(k) + 1));
        ASSERT_LT(k, landed.size());
        EXPECT_EQ(landed[k].projectile_id, fired[k].projectile_id);
        EXPECT_NEAR(landed[k].event_time, fired[k].event_time + 0.62, 1e-9) << k;
    }
    // Records come in the order of their times.
    for (size_t i = 1; i < shots.size(); ++i) EXPECT_LE(shots[i - 1].event_time, shots[i].event_time + 1e-9);
}

// The fight's times in frames of 1/60 s: the warden fires its first shell 0.35 s after it wakes
// (the 21st frame) and then every 0.6 s (36 frames); the rider's bolt cooldown of 0.22 s lets it
// shoot again on the 14th frame.
TEST(WardenFight, ItsTimesFallOnTheirExactFrames) {
    M run(quiet_course());
    ride_until(run, ACTIVATION - 0.5);
    std::vector<int> fired_on;
    int activated_on = -1;
    for (int frame = 1; frame <= 120; ++frame) {
        const GauntletStepResult r = run.advance(1.0 / 60.0);
        for (const auto& s : r.shots) {
            if (s.event == "boss_activated") activated_on = frame;
            if (s.event == "projectile_spawned" && s.owner == std::string("boss")) fired_on.push_back(frame);
        }
    }
    ASSERT_GT(activated_on, 0);
    ASSERT_GE(fired_on.size(), 2u);
    EXPECT_EQ(fired_on[0] - activated_on, 21);
    EXPECT_EQ(fired_on[1] - fired_on[0], 36);

    ASSERT_TRUE(run.request_shot());
    int frames = 0;
    while (!run.can_request_shot() && frames < 60) {
        run.advance(1.0 / 60.0);
        ++frames;
    }
    EXPECT_EQ(frames, 14);
}

TEST(WardenFight, ShellHitsGuardsAndMisses) {
    // Shell 1 (lane 1) lands at +0.97 and hits; shell 2 (lane 0) at +1.57 is guarded; shell 3
    // (lane 2) at +2.17 hits again: the rider follows each shell's lane after the first hit.
    M run(quiet_course());
    ride_until(run, ACTIVATION + 1.0);
    EXPECT_EQ(run.boss_shots_hit(), 1);
    EXPECT_EQ(run.integrity(), 4);
    EXPECT_FALSE(run.is_recovering());
    EXPECT_EQ(run.hazards_hit(), 0);
    run.step_lane(M::UP);
    ride_until(run, ACTIVATION + 1.6);
    EXPECT_EQ(run.boss_shots_guarded(), 1);
    run.step_lane(M::DOWN);
    run.step_lane(M::DOWN);
    const auto third = of_event(ride_until(run, ACTIVATION + 2.2), "projectile_resolved", "boss");
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0].outcome, "hit");
    EXPECT_EQ(third[0].integrity, 3);

    // A shell outside the rider's lane misses even while the rider is invulnerable.
    M stay(quiet_course());
    ride_until(stay, ACTIVATION + 1.0);  // shell 1 hits: invulnerable until +1.97
    const auto second = of_event(ride_until(stay, ACTIVATION + 1.6), "projectile_resolved", "boss");
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].outcome, "missed");
    EXPECT_EQ(stay.boss_shots_missed(), 1);
    EXPECT_EQ(stay.boss_shots_guarded(), 0);

    // Leaving the shell's lane more than 0.0756 s before it lands: missed.
    for (auto [lead, outcome] : {std::pair{0.08, "missed"}, std::pair{0.07, "hit"}}) {
        M dodge(quiet_course());
        dodge.advance(30.0);
        dodge.advance(ACTIVATION + 0.97 - lead - 30.0);  // to `lead` before the first impact
        dodge.step_lane(M::DOWN);
        const auto resolved = of_event(dodge.advance(0.2).shots, "projectile_resolved", "boss");
        ASSERT_EQ(resolved.size(), 1u) << lead;
        EXPECT_EQ(resolved[0].outcome, outcome) << lead;
    }
}

TEST(WardenFight, AShellHitResetsTheStreakAndTheLastIntegrityFailsAtImpact) {
    auto course = make_gauntlet_course({make_token("p", 100.0, 1)}, {make_hazard("jump_me", 1920.0, 1)});
    course->max_integrity = 1;
    M run(course);
    run.advance(1.8);
    ASSERT_TRUE(run.request_jump());
    run.advance(1.0);
    ASSERT_EQ(run.clear_streak(), 1);
    run.advance(ACTIVATION - run.elapsed() + 0.5);
    const GauntletStepResult r = run.advance(1.0);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(run.clear_streak(), 0);
    EXPECT_EQ(run.integrity(), 0);
    EXPECT_NEAR(run.elapsed(), ACTIVATION + 0.97, 1e-9) << "the failing shell ends the step at its impact";
    EXPECT_FALSE(run.is_recovering());

    // A jump does not avoid a shell, and the shell's hit does not end the jump.
    M airborne(quiet_course());
    airborne.advance(ACTIVATION + 0.97 - 0.3);
    ASSERT_TRUE(airborne.request_jump());
    const auto landed = of_event(airborne.advance(0.4).shots, "projectile_resolved", "boss");
    ASSERT_EQ(landed.size(), 1u);
    EXPECT_EQ(landed[0].outcome, "hit");
    EXPECT_TRUE(airborne.is_jumping());
    const double p = 0.4 / 0.74;
    EXPECT_NEAR(airborne.jump_height(), 4.0 * 78.0 * p * (1.0 - p), 1e-6);
}

TEST(WardenFight, BoltsLanesExpiryAndTheDefeat) {
    M run(quiet_course());
    run.advance(10.0);
    ASSERT_TRUE(run.request_shot());  // before the activation: it expires
    EXPECT_FALSE(run.request_shot()) << "cooldown";
    GauntletStepResult early = run.advance(0.5);
    ASSERT_EQ(early.shots.size(), 2u);
    EXPECT_EQ(early.shots[0].projectile_id, "player_shot_001");
    EXPECT_EQ(early.shots[1].outcome, "expired");

    run.advance(ACTIVATION - run.elapsed());
    ASSERT_TRUE(run.boss_active());
    // Lane position 1.5 fires in lane 2 (a miss), 1.45 in lane 1.
    run.step_lane(M::DOWN);
    run.advance(0.09);
    ASSERT_NEAR(run.current_lane_position(), 1.5, 1e-12);
    ASSERT_TRUE(run.request_shot());
    EXPECT_EQ(run.active_projectiles().back().lane_index, 2);
    const auto miss = of_event(run.advance(0.3).shots, "projectile_resolved", "player");
    ASSERT_EQ(miss.size(), 1u);
    EXPECT_EQ(miss[0].outcome, "missed");

    M at_145(quiet_course());
    at_145.advance(ACTIVATION);
    at_145.step_lane(M::DOWN);
    at_145.advance(0.081);
    ASSERT_NEAR(at_145.current_lane_position(), 1.45, 1e-9);
    ASSERT_TRUE(at_145.request_shot());
    EXPECT_EQ(at_145.active_projectiles().back().lane_index, 1);

    // Six bolts in lane 1 bring the warden down.
    M fight(quiet_course());
    fight.advance(ACTIVATION);
    ASSERT_TRUE(fight.boss_active());
    const int before = fight.points();
    std::vector<WardenEventRecord> shots;
    GauntletStepResult last;
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(fight.request_shot()) << i;
        last = fight.advance(i < 5 ? 0.22 : 1.0);
        shots.insert(shots.end(), last.shots.begin(), last.shots.end());
    }
    const auto bolts = of_event(shots, "projectile_resolved", "player");
    ASSERT_EQ(bolts.size(), 6u);
    EXPECT_EQ(bolts.back().outcome, "hit");
    EXPECT_EQ(bolts.back().boss_health, 0);
    ASSERT_GE(last.shots.size(), 2u);
    EXPECT_EQ(last.shots[last.shots.size() - 2].event, "projectile_resolved");
    EXPECT_EQ(last.shots.back().event, "boss_defeated");
    EXPECT_EQ(last.shots.back().outcome, "defeated");
    EXPECT_TRUE(last.boss_defeated);
    EXPECT_FALSE(last.boss_active);
    EXPECT_EQ(fight.points() - before, 1200 + 1500);
    const double defeat = last.shots.back().event_time;
    EXPECT_NEAR(defeat, ACTIVATION + 5 * 0.22 + 0.28, 1e-9);
    EXPECT_NEAR(fight.elapsed(), defeat, 1e-9) << "the rest of the defeating step is not spent";
    EXPECT_FALSE(fight.can_request_shot());
    // The shell in flight lands expired.
    const auto rest = of_event(fight.advance(0.5).shots, "projectile_resolved", "boss");
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].outcome, "expired");
    EXPECT_GT(fight.distance(), 35520.0) << "the rider travels on after the defeat";
}

TEST(WardenFight, SerialsCountBothOwnersAndRequestsComeFirst) {
    M run(quiet_course());
    run.advance(ACTIVATION + 0.4);
    ASSERT_EQ(run.active_projectiles().size(), 1u);
    EXPECT_EQ(run.active_projectiles()[0].projectile_id, "boss_shot_001");
    const double requested = run.elapsed();
    ASSERT_TRUE(run.request_shot());
    const GauntletStepResult r = run.advance(0.1);
    ASSERT_FALSE(r.shots.empty());
    EXPECT_EQ(r.shots[0].projectile_id, "player_shot_002");
    EXPECT_EQ(r.shots[0].event, "projectile_spawned");
    EXPECT_DOUBLE_EQ(r.shots[0].event_time, requested);
    const auto views = run.active_projectiles();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_NEAR(views[1].age_seconds, 0.1, 1e-9);
    EXPECT_NEAR(views[1].progress, 0.1 / 0.28, 1e-9);
    const Dict snap = run.snapshot();
    EXPECT_EQ(snap.get("active_projectile_count", Value()).as_int(), 2);
    EXPECT_EQ(snap.get("combat_id", Value()).as_text(), "rootway_motor_combat_v1");
    EXPECT_EQ(snap.get("integrity", Value()).as_int(), 5);
}

TEST(WardenFight, RulesTable) {
    using R = LaneGauntletCombatDefinition;
    struct Case {
        const char* name;
        std::function<void(R&)> change;
        double course_length;
        std::vector<std::string> errors;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"defaults", [](R&) {}, 38400.0, {}},
        {"opening", [](R& r) { r.boss_opening_delay_seconds = 0.24; }, inf,
         {"boss_opening_delay_seconds must provide at least 0.25 seconds of warning"}},
        {"travel", [](R& r) { r.boss_projectile_travel_seconds = 0.49; }, inf,
         {"boss_projectile_travel_seconds must provide at least 0.5 seconds of reaction time"}},
        {"pattern", [](R& r) { r.boss_fire_lane_pattern = {1, 3, 4}; }, inf,
         {"boss_fire_lane_pattern entries must be 0, 1, or 2"}},
        {"empty pattern", [](R& r) { r.boss_fire_lane_pattern = {}; }, inf, {"boss_fire_lane_pattern must not be empty"}},
        {"at the finish", [](R& r) { r.boss_activation_distance = 38400.0; }, 38400.0,
         {"boss_activation_distance must be before the course finish"}},
        {"alone", [](R& r) { r.boss_activation_distance = 38400.0; }, inf, {}},
        {"many", [](R& r) {
             r.schema_version = 2;
             r.combat_id = "";
             r.boss_lane_index = 3;
             r.boss_max_health = 0;
             r.player_projectile_damage = 2;
             r.boss_defeat_points = 0;
             r.player_fire_cooldown_seconds = 0;
             r.player_projectile_travel_seconds = NAN;
             r.boss_fire_interval_seconds = -1;
             r.projectile_lane_tolerance = 0.5;
         },
         inf,
         {"schema_version must be 1", "combat_id must be lower_snake_case", "boss_lane_index must be 0, 1, or 2",
          "boss_max_health must be positive", "player and boss projectiles must deal exactly one damage",
          "combat score awards must be positive", "player_fire_cooldown_seconds must be finite and positive",
          "player_projectile_travel_seconds must be finite and positive",
          "boss_fire_interval_seconds must be finite and positive", "projectile_lane_tolerance must be in (0, 0.5)"}},
    };
    for (const Case& k : cases) {
        R rules;
        k.change(rules);
        EXPECT_EQ(rules.get_validation_errors(k.course_length), k.errors) << k.name;
    }
    // Rules are validated before the course.
    auto rules = std::make_shared<R>();
    rules->boss_activation_distance = 38400.0;
    auto broken_course = quiet_course();
    broken_course->speed = 0.0;
    M run;
    EXPECT_EQ(violation_sentence([&] { run.setup_combat(broken_course, rules); }),
              "LaneGauntletCombatDefinition validation failed:\n- boss_activation_distance must be before the course finish");
    EXPECT_EQ(violation_sentence([&] { run.advance(0.1); }), "LaneGauntletCombatRunModel must be set up before advance");
}

TEST(WardenFight, FinishAfterTheDefeatAndTheHoldForAShellInFlight) {
    // The default course: after the defeat the rider rides on to 38400 and completes at once.
    M run(quiet_course());
    run.advance(ACTIVATION);
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(run.request_shot());
        run.advance(0.22);
    }
    run.advance(1.0);
    ASSERT_TRUE(run.boss_defeated());
    GauntletStepResult r;
    while (!run.course_finished()) r = run.advance(0.1);
    EXPECT_TRUE(r.course_finished && r.completion_ready && r.completed);
    EXPECT_DOUBLE_EQ(run.distance(), 38400.0);

    // A course ending 96 units (0.1 s) after the warden: the second shell is still in flight when
    // the rider gets there, and the rider holds at the end until it lands.
    auto short_course = make_gauntlet_course({make_token("p", 1000.0, 1)}, {make_hazard("aside", 960.0, 0, H::SPORE_TRAP)});
    short_course->course_length = 35616.0;
    M brief(short_course);
    brief.advance(ACTIVATION);
    double defeat = 0.0;
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(brief.request_shot());
        for (const auto& s : brief.advance(i < 5 ? 0.22 : 1.0).shots)
            if (s.event == "boss_defeated") defeat = s.event_time;
    }
    ASSERT_GT(defeat, 0.0);
    r = brief.advance(0.15);
    EXPECT_TRUE(r.course_finished);
    EXPECT_FALSE(r.completed);
    EXPECT_FALSE(brief.can_request_shot());
    r = brief.advance(0.1);
    const auto landed = of_event(r.shots, "projectile_resolved", "boss");
    ASSERT_EQ(landed.size(), 1u);
    EXPECT_EQ(landed[0].outcome, "expired");
    EXPECT_NEAR(landed[0].event_time, ACTIVATION + 0.95 + 0.62, 1e-9);
    EXPECT_TRUE(r.completed && r.completion_ready);
    EXPECT_NEAR(brief.elapsed(), ACTIVATION + 0.95 + 0.62, 1e-9);

    // Rules that do not hold the rider: the warden still lives at the course end, and from then on
    // no bolt can be fired.
    auto roaming = std::make_shared<LaneGauntletCombatDefinition>();
    roaming->boss_must_be_defeated = false;
    M open(quiet_course(), roaming);
    while (!open.course_finished() && open.elapsed() < 41.0) open.advance(0.1);
    ASSERT_TRUE(open.course_finished());
    EXPECT_FALSE(open.boss_defeated());
    EXPECT_FALSE(open.failed());
    EXPECT_FALSE(open.can_request_shot());
    EXPECT_FALSE(open.request_shot());
}

// One script of lane steps, jumps and bolts at set run times, under several step patterns.
struct Fight {
    std::vector<std::string> shots, tokens, hazards;
    int points = 0;
    double elapsed = 0.0;
};

Fight fight_with(const std::shared_ptr<const LaneGauntletCourseDefinition>& course,
                 const std::function<double(const M&, double)>& next_step) {
    struct Action {
        double at;
        char what;  // u, d: lane step; j: jump; s: shot
    };
    std::vector<Action> script = {{1.7, 'j'}, {3.0, 'd'}, {5.6, 's'}, {20.0, 'u'}};
    for (int i = 0; i < 14; ++i) script.push_back({ACTIVATION + 0.05 + 0.23 * i, 's'});
    for (double t : {37.5, 38.4, 39.0}) script.push_back({t, 'u'});
    for (double t : {37.9, 38.77, 39.5}) script.push_back({t, 'd'});
    script.push_back({38.2, 'j'});
    std::sort(script.begin(), script.end(), [](const Action& a, const Action& b) { return a.at < b.at; });

    M run(course);
    Fight f;
    size_t next = 0;
    double activation = -1.0;
    while (!run.completed() && !run.failed()) {
        while (next < script.size() && script[next].at <= run.elapsed() + 1e-9) {
            switch (script[next++].what) {
                case 'u': run.step_lane(M::UP); break;
                case 'd': run.step_lane(M::DOWN); break;
                case 'j': run.request_jump(); break;
                default: run.request_shot(); break;
            }
        }
        double step = next_step(run, activation);
        if (next < script.size()) step = std::min(step, script[next].at - run.elapsed());
        const GauntletStepResult r = run.advance(std::max(step, 1e-7));
        for (const auto& s : r.shots)
            if (s.event == "boss_activated") activation = s.event_time;
        for (const auto& s : r.shots)
            f.shots.push_back(s.event + ":" + s.projectile_id + ":" + s.outcome + ":" + strf("%.9f", s.event_time));
        for (const auto& t : r.tokens) f.tokens.push_back(t->token_id);
        for (const auto& h : r.hazards) f.hazards.push_back(h.hazard_id + ":" + h.outcome);
    }
    f.points = run.points();
    f.elapsed = run.elapsed();
    return f;
}

// Steps ending exactly at the next fire or impact time.
double to_next_moment(const M& run, double activation) {
    double next = 0.1;
    if (run.boss_active()) next = activation + 0.35 + 0.6 * run.boss_shots_fired() - run.elapsed();
    for (const auto& p : run.projectiles_in_flight()) next = std::min(next, p.impact_time - run.elapsed());
    return next > 1e-7 ? std::min(next, 0.1) : 0.1;
}

TEST(WardenFight, SameFightWhateverTheStepPattern) {
    auto course = make_gauntlet_course({make_token("p1", 1920.0, 1), make_token("p2", 36000.0, 0)},
                                       {make_hazard("b1", 1920.0, 1), make_hazard("s1", 4800.0, 2, H::SPORE_TRAP)});
    const Fight frames = fight_with(course, [](const M&, double) { return 1.0 / 60.0; });
    ASSERT_GT(frames.shots.size(), 20u);
    std::mt19937 rng(46);
    std::uniform_real_distribution<double> uniform(0.0, 0.1);
    const Fight patterns[] = {
        fight_with(course, [](const M&, double) { return 0.1; }),
        fight_with(course, [&](const M&, double) { return std::nextafter(uniform(rng), 1.0); }),
        fight_with(course, to_next_moment),
    };
    for (const Fight& f : patterns) {
        EXPECT_EQ(f.shots, frames.shots);
        EXPECT_EQ(f.tokens, frames.tokens);
        EXPECT_EQ(f.hazards, frames.hazards);
        EXPECT_EQ(f.points, frames.points);
        EXPECT_NEAR(f.elapsed, frames.elapsed, 1e-9);
    }
}

// The packaged course, played at 60 steps a second by a rider who leaves spore-trap lanes, jumps
// each barrier and pit inside its clear window and fires from lane 1 whenever a shot is available.
class PackagedGauntlet : public ::testing::Test {
protected:
    static void SetUpTestSuite() { register_lane_types(); }
    void TearDown() override { test::reset_process_state(); }
};

TEST_F(PackagedGauntlet, APlayerWhoReadsTheRowsFinishesWithIntegrityLeft) {
    std::string message;
    auto course =
        ResourceLoader::load_as<LaneGauntletCourseDefinition>("content/stage04/rootway_gauntlet_04.res.json", &message);
    ASSERT_TRUE(course) << message;
    M run(course);
    int frames = 0;
    while (!run.completed() && !run.failed() && frames < 60 * 120) {
        ++frames;
        // The next row ahead: the hazard kind in each lane.
        double row = -1.0;
        std::string kind_in[3];
        for (const auto& h : course->hazards) {
            if (h->distance <= run.distance() + 1e-6 || run.is_encounter_resolved(h->encounter_id)) continue;
            if (row < 0.0) row = h->distance;
            if (h->distance != row) break;
            kind_in[h->lane_index] = h->kind;
        }
        int want = 1;
        if (run.boss_active() || row < 0.0) {
            want = 1;
        } else {
            // Prefer a free lane (nearest to the present target), else a jumpable one.
            int best = -1, best_cost = 99;
            for (int lane = 0; lane < 3; ++lane) {
                const int cost = (kind_in[lane].empty() ? 0 : kind_in[lane] == H::SPORE_TRAP ? 50 : 10) +
                                 std::abs(lane - run.target_lane_index());
                if (cost < best_cost) best = lane, best_cost = cost;
            }
            want = best;
        }
        if (want < run.target_lane_index()) run.step_lane(M::UP);
        if (want > run.target_lane_index()) run.step_lane(M::DOWN);
        if (row > 0.0 && !run.boss_active()) {
            const double seconds_to_row = (row - run.distance()) / course->speed;
            const std::string& here = kind_in[run.target_lane_index()];
            if ((here == H::ROOT_BARRIER || here == H::PIT_GAP) && seconds_to_row <= 0.25 && !run.is_jumping())
                run.request_jump();
        }
        if (run.can_request_shot() && std::fabs(run.current_lane_position() - 1.0) < 1e-9) run.request_shot();
        run.advance(1.0 / 60.0);
    }
    EXPECT_TRUE(run.completed());
    EXPECT_GT(run.integrity(), 0);
    EXPECT_TRUE(run.boss_defeated());
    EXPECT_EQ(run.hazards_hit(), 0);
    EXPECT_GT(run.hazards_cleared(), 5);
    EXPECT_GT(run.tokens_collected(), 10);
}

}  // namespace
}  // namespace kel
