// The lane course records: each rule's sentence, in order, at the edges where it starts to apply;
// the prize-row queries; and the two packaged courses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/core/contract.h"
#include "engine/resource/resource_loader.h"
#include "lane_builders.h"
#include "lanes/lane_types.h"
#include "support/process_state.h"

namespace kel {
namespace {

using test::violation_sentence;

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::make_bonus_course;
using test::make_gauntlet_course;
using test::make_hazard;
using test::make_token;

// Builds valid lane records with the make_ helpers, spoils chosen fields, and compares the
// complete list from get_validation_errors, so a missing, extra or misplaced sentence fails the
// test. Tokens and hazards are tried alone first, then inside a course, which adds an entry prefix
// and checks its entries against its length and each other. Counting and lookup queries run on
// small courses whose totals can be added by hand. At the end the two packaged courses are loaded
// through ResourceLoader, which comes after register_lane_types, and are held to the same
// validation plus spacing rules of their own.
TEST(BonusToken, SentencesComeInTheirOrder) {
    auto t = make_token("t", 100.0);
    // Zero breaks two independent rules, and both are reported: validation collects sentences and
    // does not stop at the first. The bronze value of 100 comes from the tier the builder gave the
    // token.
    t->point_value = 0;
    EXPECT_THAT(t->get_validation_errors(),
                ElementsAre("token 't' point_value must be greater than zero",
                            "token 't' point_value must equal its bronze prize tier value of 100"));

    // The prize tier is unknown here, so no tier value exists to compare with, and the list holds
    // no point_value sentence.
    auto broken = make_token("Bad", -1.0, 3);
    broken->prize_tier = "platinum";
    broken->collect_cue_id = "Cue";
    EXPECT_THAT(broken->get_validation_errors(),
                ElementsAre("token_id 'Bad' must be lower_snake_case",
                            "token 'Bad' distance must be finite and greater than zero",
                            "token 'Bad' lane_index must be 0, 1, or 2",
                            "token 'Bad' prize_tier must be bronze, silver, or gold",
                            "token 'Bad' collect_cue_id 'Cue' must be lower_snake_case"));
    // rfind with position 0 can match only at the very start, so 0 means the message begins with
    // this text. It ties validate() to the same list: a heading line, then each sentence after a
    // dash, with the token_id rule first.
    EXPECT_EQ(violation_sentence([&] { broken->validate(); }).rfind("BonusTokenDefinition validation failed:\n- token_id", 0),
              0u);
}

// The course length is an optional argument. Without it a token accepts any finite positive
// distance; with it, a distance equal to the length still passes and only a greater one fails.
TEST(BonusToken, CourseLengthBoundsTheDistance) {
    EXPECT_THAT(make_token("t", 9000.0)->get_validation_errors(9000.0), IsEmpty());
    EXPECT_THAT(make_token("t", 9000.5)->get_validation_errors(), IsEmpty());
    EXPECT_THAT(make_token("t", 9000.5)->get_validation_errors(9000.0),
                ElementsAre("token 't' distance 9000.500 exceeds course length 9000.000"));
    // The course passes its own length, 9000 from the builder, to each token and puts the entry
    // index before the token's sentence.
    auto course = make_bonus_course({make_token("t", 9000.5)});
    EXPECT_THAT(course->get_validation_errors(),
                ElementsAre("token entry 0: token 't' distance 9000.500 exceeds course length 9000.000"));
    // Infinity is refused by the token's own finite check, so it needs no course length to be
    // caught.
    EXPECT_THAT(make_token("t", std::numeric_limits<double>::infinity())->get_validation_errors(),
                ElementsAre("token 't' distance must be finite and greater than zero"));
}

TEST(BonusCourse, FieldRulesTable) {
    struct Case {
        const char* name;
        // Applied to a freshly built valid course, so the expected errors come from this change
        // alone.
        std::function<void(BonusCourseDefinition&)> change;
        std::vector<std::string> errors;
    };
    // Reported once for each neighbouring pair that does not increase. 300, 200, 100 fails twice;
    // 100, 100, 200 fails once, because equal values are not strictly ordered. With NaN in the
    // middle both comparisons are false, so two order sentences follow the finite one.
    const std::string order = "lane_y_values must be strictly ordered from up to down";
    // Both ends are open: 0 and 0.5 are refused, while 0.49 passes.
    const std::string tolerance = "token_lane_tolerance must be finite and in (0, 0.5)";
    // The speed limit itself is allowed: 90000 times the 0.1 s step is exactly the 9000 course
    // length, and only a longer stride is an error. A wrong number of lanes gives just the count
    // sentence, with no order sentences after it.
    const Case cases[] = {
        {"valid", [](auto&) {}, {}},
        {"schema", [](auto& c) { c.schema_version = 2; }, {"schema_version must be 1"}},
        {"id", [](auto& c) { c.course_id = "Run"; }, {"course_id 'Run' must be lower_snake_case"}},
        {"two lanes", [](auto& c) { c.lane_y_values = {1, 2}; }, {"lane_y_values must contain exactly three values"}},
        {"descending", [](auto& c) { c.lane_y_values = {300, 200, 100}; }, {order, order}},
        {"equal pair", [](auto& c) { c.lane_y_values = {100, 100, 200}; }, {order}},
        {"nan lane", [](auto& c) { c.lane_y_values = {100, NAN, 300}; },
         {"lane_y_values[1] must be finite", order, order}},
        {"speed", [](auto& c) { c.speed = 0; }, {"speed must be finite and greater than zero"}},
        // A speed that crosses the whole course in one 0.1 s run step cannot be meant: every prize
        // would pass unseen.
        {"speed 1e308", [](auto& c) { c.speed = 1e308; }, {"speed 1e+308 crosses the whole course (9000.0) in one run step of 0.1 s"}},
        {"speed at the limit", [](auto& c) { c.speed = 90000.0; }, {}},
        {"length", [](auto& c) { c.course_length = INFINITY; }, {"course_length must be finite and greater than zero"}},
        {"change", [](auto& c) { c.lane_change_seconds = -1; }, {"lane_change_seconds must be finite and greater than zero"}},
        {"tolerance 0.5", [](auto& c) { c.token_lane_tolerance = 0.5; }, {tolerance}},
        {"tolerance 0.49", [](auto& c) { c.token_lane_tolerance = 0.49; }, {}},
        {"tolerance 0", [](auto& c) { c.token_lane_tolerance = 0.0; }, {tolerance}},
        {"no tokens", [](auto& c) { c.tokens.clear(); }, {"tokens must not be empty"}},
    };
    for (const Case& k : cases) {
        // A new course for every row keeps one row's change from leaking into the next.
        auto course = make_bonus_course({make_token("t", 1000.0)});
        k.change(*course);
        EXPECT_EQ(course->get_validation_errors(), k.errors) << k.name;
    }
}

// Covers the rules that compare tokens with each other: order, shared rows, repeated ids and null
// entries.
TEST(BonusCourse, TokenListRules) {
    const std::string order = "tokens must be authored in nondecreasing distance order";
    // Each token is measured against the farthest distance so far, not just its neighbour. After
    // 1000, both 800 and 900 are too early, giving two sentences, although 900 does follow 800 in
    // order.
    auto unordered = make_bonus_course(
        {make_token("a", 500), make_token("b", 1000), make_token("c", 800), make_token("d", 900)});
    EXPECT_THAT(unordered->get_validation_errors(), ElementsAre(order, order));

    // Distances this close count as one row, so two tokens in the builder's default lane 1 collide
    // and offer a single prize opportunity. At 0.5 apart they are separate rows.
    auto one_row = make_bonus_course({make_token("a", 1000.0), make_token("b", 1000.005)});
    EXPECT_THAT(one_row->get_validation_errors(), ElementsAre("duplicate prize lane 1 at distance 1000.005"));
    EXPECT_EQ(one_row->prize_opportunity_count(), 1);
    auto two_rows = make_bonus_course({make_token("a", 1000.0), make_token("b", 1000.5)});
    EXPECT_THAT(two_rows->get_validation_errors(), IsEmpty());
    EXPECT_EQ(two_rows->prize_opportunity_count(), 2);

    // A null entry is reported by its index and checking goes on, so the repeated id after it is
    // still found. token_count includes the null entry, but the points (2 x 100) and the rows skip
    // it.
    auto with_null = make_bonus_course({make_token("a", 100), nullptr, make_token("a", 200, 0)});
    EXPECT_THAT(with_null->get_validation_errors(), ElementsAre("token entry 1 is null", "duplicate token_id 'a'"));
    EXPECT_EQ(with_null->token_count(), 3);
    EXPECT_EQ(with_null->maximum_points(), 200);
    EXPECT_EQ(with_null->prize_opportunity_count(), 2);
}

// Tokens a and b share the row at 1000 in different lanes, and c is alone at 2000, which makes the
// row totals differ from the plain totals.
TEST(BonusCourse, RowQueries) {
    auto course = make_bonus_course({make_token("a", 1000, 0, "bronze"), make_token("b", 1000, 2, "gold"),
                                     make_token("c", 2000, 1, "silver")});
    ASSERT_THAT(course->get_validation_errors(), IsEmpty());
    EXPECT_EQ(course->token_count(), 3);
    // Every token counts: bronze 100, gold 500 and silver 250.
    EXPECT_EQ(course->maximum_points(), 850);
    EXPECT_EQ(course->prize_opportunity_count(), 2);
    // Only the best token of each row counts, since a and b lie in different lanes at one
    // distance: 500 from the first row plus 250 from the second.
    EXPECT_EQ(course->maximum_row_choice_points(), 750);
    EXPECT_EQ(course->prize_count("gold"), 1);
    EXPECT_EQ(course->maximum_points_for_tier("silver"), 250);
    EXPECT_EQ(course->get_token("b")->lane_index, 2);
    // An unknown id gives a null pointer, whereas an unknown tier or a bad lane index below is a
    // contract violation.
    EXPECT_EQ(course->get_token("z"), nullptr);
    EXPECT_DOUBLE_EQ(course->lane_y(2), 280.0);
    EXPECT_EQ(violation_sentence([&] { course->lane_y(3); }), "lane_index must be 0, 1, or 2");
    EXPECT_EQ(violation_sentence([&] { course->prize_count("tin"); }), "unknown bonus prize tier");
    // With two values left, index 0 still has an element, yet lane_y refuses it: the list must
    // hold three values whichever lane is asked for.
    course->lane_y_values.pop_back();
    EXPECT_EQ(violation_sentence([&] { course->lane_y(0); }), "lane_y_values must contain exactly three values");
}

// The kind decides which jump height, extent and clear points are valid, so each row starts from a
// hazard of its own kind.
TEST(GauntletHazard, KindRulesTable) {
    using H = LaneRunHazardDefinition;
    struct Case {
        const char* name;
        const char* kind;
        std::function<void(H&)> change;
        std::vector<std::string> errors;
    };
    // The rows sit on either side of each limit. An extent of 0.000001 still counts as zero for a
    // barrier, while 1.0 does not. The telegraph rule turns time into distance: 1.2 s at 960 units
    // per second is 1152, so 1151.9 is too short. An unsupported kind gives only its own sentence.
    const Case cases[] = {
        {"spore at 44", H::SPORE_TRAP, [](H& h) { h.required_jump_height = 44.0; },
         {"spore trap 'h' is lane-only and cannot award a jump clear"}},
        {"spore valid", H::SPORE_TRAP, [](H&) {}, {}},
        {"barrier tiny extent", H::ROOT_BARRIER, [](H& h) { h.longitudinal_extent = 0.000001; }, {}},
        {"barrier extent 1", H::ROOT_BARRIER, [](H& h) { h.longitudinal_extent = 1.0; },
         {"root barrier 'h' requires +75, 44px clearance, and zero extent"}},
        {"barrier low", H::ROOT_BARRIER, [](H& h) { h.required_jump_height = 43.9; },
         {"root barrier 'h' requires +75, 44px clearance, and zero extent"}},
        {"pit 335.9", H::PIT_GAP, [](H& h) { h.longitudinal_extent = 335.9; },
         {"pit gap 'h' requires +150 and at least 336 distance extent"}},
        {"pit height 0", H::PIT_GAP, [](H& h) { h.required_jump_height = 0.0; },
         {"pit gap 'h' requires +150 and at least 336 distance extent"}},
        {"pit valid", H::PIT_GAP, [](H&) {}, {}},
        {"telegraph 1152", H::ROOT_BARRIER, [](H& h) { h.telegraph_distance = 1152.0; }, {}},
        {"telegraph 1151.9", H::ROOT_BARRIER, [](H& h) { h.telegraph_distance = 1151.9; },
         {"hazard 'h' requires at least 1.2 seconds of telegraph"}},
        {"unknown kind", "boulder", [](H&) {}, {"hazard 'h' kind is unsupported"}},
        {"clear cue", H::ROOT_BARRIER, [](H& h) { h.clear_cue_id = "Wave"; },
         {"hazard 'h' cue IDs must be lower_snake_case"}},
        {"everything", H::ROOT_BARRIER,
         [](H& h) {
             h.encounter_id = "E";
             h.distance = 0.0;
             h.lane_index = -1;
             h.damage = 2;
             // Height and extent stay valid here; 80 instead of 75 is enough to bring up the
             // barrier's combined sentence.
             h.clear_points = 80;
             // An empty cue id fails the snake case rule too. The hit and clear cues share one
             // sentence, as the "clear cue" row shows.
             h.hit_cue_id = "";
         },
         {"hazard 'h' encounter_id must be lower_snake_case", "hazard 'h' distance must be finite and greater than zero",
          "hazard 'h' lane_index must be 0, 1, or 2", "hazard 'h' must deal exactly one integrity damage",
          "root barrier 'h' requires +75, 44px clearance, and zero extent", "hazard 'h' cue IDs must be lower_snake_case"}},
    };
    for (const Case& k : cases) {
        // The builder fills in values that suit the kind, which is why the "spore valid" and "pit
        // valid" rows pass unchanged.
        auto h = make_hazard("h", 1000.0, 1, k.kind);
        k.change(*h);
        EXPECT_EQ(h->get_validation_errors(), k.errors) << k.name;
    }
    EXPECT_TRUE(make_hazard("p", 1, 1, H::PIT_GAP)->can_be_jump_cleared());
    EXPECT_FALSE(make_hazard("s", 1, 1, H::SPORE_TRAP)->can_be_jump_cleared());
    // Recovery time depends on the kind: a pit costs 0.65 s, a spore trap 0.35 s.
    EXPECT_DOUBLE_EQ(make_hazard("p", 1, 1, H::PIT_GAP)->recovery_seconds(), 0.65);
    EXPECT_DOUBLE_EQ(make_hazard("s", 1, 1, H::SPORE_TRAP)->recovery_seconds(), 0.35);
}

TEST(GauntletCourse, LengthAndFinishRules) {
    // Alone, a hazard has no course length to exceed; the same distance becomes an error once a
    // course holds it.
    EXPECT_THAT(make_hazard("h", 38400.5)->get_validation_errors(), IsEmpty());
    // One misplaced hazard breaks two rules, as 38400.5 is past the end and therefore also inside
    // the last 1200 units.
    auto beyond = make_gauntlet_course({make_token("t", 100)}, {make_hazard("h", 38400.5)});
    EXPECT_THAT(beyond->get_validation_errors(),
                ElementsAre("hazard entry 0: hazard 'h' exceeds course length",
                            "course requires at least 1200 distance of hazard-free finish"));

    const std::string finish = "course requires at least 1200 distance of hazard-free finish";
    // The pit starts at 36864, and its 336 extent takes it to 37200, leaving exactly 1200 units.
    // Equality passes.
    auto pit_at_edge = make_gauntlet_course(
        {make_token("t", 100)}, {make_hazard("p", 38400.0 - 1200.0 - 336.0, 1, LaneRunHazardDefinition::PIT_GAP)});
    EXPECT_THAT(pit_at_edge->get_validation_errors(), IsEmpty());
    // Starting at 37200.5 leaves 1199.5 units, half a unit too few.
    auto barrier_past = make_gauntlet_course({make_token("t", 100)}, {make_hazard("b", 38400.0 - 1200.0 + 0.5)});
    EXPECT_THAT(barrier_past->get_validation_errors(), ElementsAre(finish));

    // One sentence covers either list being empty, and the finish rule adds nothing when there are
    // no hazards.
    auto no_hazards = make_gauntlet_course({make_token("t", 100)}, {});
    EXPECT_THAT(no_hazards->get_validation_errors(), ElementsAre("tokens and hazards must not be empty"));
}

// Distance and encounter_id must match one to one: hazards at one distance share an encounter, and
// an encounter stays at one distance. Within that row each lane may hold one hazard.
TEST(GauntletCourse, SlotAndEncounterRules) {
    using H = LaneRunHazardDefinition;
    auto split = make_gauntlet_course({make_token("t", 100)},
                                      {make_hazard("a", 960, 0, H::ROOT_BARRIER, "one"),
                                       make_hazard("b", 960, 2, H::ROOT_BARRIER, "two")});
    EXPECT_THAT(split->get_validation_errors(), ElementsAre("hazards at distance 960.000 must share one encounter_id"));
    auto spread = make_gauntlet_course({make_token("t", 100)},
                                       {make_hazard("a", 960, 0, H::ROOT_BARRIER, "one"),
                                        make_hazard("b", 1000, 2, H::ROOT_BARRIER, "one")});
    EXPECT_THAT(spread->get_validation_errors(), ElementsAre("encounter 'one' must share one distance"));
    // The slot is distance and lane, without the kind, so a barrier and a spore trap in the same
    // lane still collide.
    auto stacked = make_gauntlet_course({make_token("t", 100)}, {make_hazard("a", 960, 1, H::ROOT_BARRIER, "one"),
                                                                 make_hazard("b", 960, 1, H::SPORE_TRAP, "one")});
    EXPECT_THAT(stacked->get_validation_errors(), ElementsAre("duplicate hazard lane slot 960.000:1"));
    // Only b is out of order, because 3000 is past the farthest distance so far, 2000. The second
    // a repeats the id, and since the builder derives the encounter from the id, enc_a now has two
    // distances.
    auto unordered = make_gauntlet_course(
        {make_token("t", 100)}, {make_hazard("a", 2000), make_hazard("b", 1000), make_hazard("a", 3000)});
    EXPECT_THAT(unordered->get_validation_errors(),
                ElementsAre("hazards must be in nondecreasing distance order", "duplicate hazard_id 'a'",
                            "encounter 'enc_a' must share one distance"));

    // Slots compare distances at three decimals: 1000.0004 becomes 1000.000 and collides, while
    // 1000.0006 becomes 1000.001 and does not. This is finer than the bonus course, where tokens
    // 0.005 apart still share a row.
    auto same_slot = make_gauntlet_course({make_token("a", 1000.0), make_token("b", 1000.0004)}, {make_hazard("h", 500)});
    EXPECT_THAT(same_slot->get_validation_errors(), ElementsAre("duplicate token slot 1000.000:1"));
    auto next_slot = make_gauntlet_course({make_token("a", 1000.0), make_token("b", 1000.0006)}, {make_hazard("h", 500)});
    EXPECT_THAT(next_slot->get_validation_errors(), IsEmpty());
    // The null token does not reset the order check, so 1000 is still compared with 2000 before
    // it. Token sentences come entry by entry, ahead of those for hazards.
    auto prizes = make_gauntlet_course({make_token("a", 2000), nullptr, make_token("b", 1000, 0), make_token("c", 99999)},
                                       {nullptr, make_hazard("h", 500)});
    EXPECT_THAT(prizes->get_validation_errors(),
                ElementsAre("token entry 1 is null", "tokens must be in nondecreasing distance order",
                            "token entry 3: token 'c' distance 99999.000 exceeds course length 38400.000",
                            "hazard entry 0 is null"));
}

TEST(GauntletCourse, FieldRulesTable) {
    using C = LaneGauntletCourseDefinition;
    struct Case {
        const char* name;
        std::function<void(C&)> change;
        std::vector<std::string> errors;
    };
    // The range excludes 0.5 and includes 0.75, whereas the token tolerance must stay below 0.5.
    const std::string hazard_tolerance =
        "hazard_lane_tolerance must be in (0.5, 0.75] to prevent lane-transition ghosting";
    // Shared by several jump settings: a peak of 43.9, under the barrier's 44 clearance, and a
    // negative landing buffer both produce it.
    const std::string jump = "jump settings must clear the authored root barrier";
    // 1e308 is finite, so the finite checks let it through and the screen and run step rules have
    // to catch it. A peak of 150 lifts the rider from y 150 to exactly 0, which is still allowed.
    // Unlike the bonus course, the lane sentences here carry no index.
    const Case cases[] = {
        {"hazard tolerance 0.5", [](C& c) { c.hazard_lane_tolerance = 0.5; }, {hazard_tolerance}},
        {"hazard tolerance 0.75", [](C& c) { c.hazard_lane_tolerance = 0.75; }, {}},
        {"token tolerance 0.5", [](C& c) { c.token_lane_tolerance = 0.5; }, {"token_lane_tolerance must be in (0, 0.5)"}},
        {"token tolerance 0.49", [](C& c) { c.token_lane_tolerance = 0.49; }, {}},
        {"peak 43.9", [](C& c) { c.jump_peak_height = 43.9; }, {jump}},
        // The top of the jump must keep the rider's root on screen from the top lane (y 150).
        {"peak 1e308", [](C& c) { c.jump_peak_height = 1e308; },
         {"jump_peak_height 1e+308 lifts the rider off the top of the screen from lane 0 (y 150.0)"}},
        {"peak at the top lane", [](C& c) { c.jump_peak_height = 150.0; }, {}},
        {"speed 1e308", [](C& c) { c.speed = 1e308; },
         {"speed 1e+308 crosses the whole course (38400.0) in one run step of 0.1 s"}},
        {"negative buffer", [](C& c) { c.jump_landing_buffer = -0.01; }, {jump}},
        {"no integrity", [](C& c) { c.max_integrity = 0; }, {"integrity and invulnerability must be positive"}},
        {"no invulnerability", [](C& c) { c.invulnerability_seconds = 0.0; },
         {"integrity and invulnerability must be positive"}},
        {"instant lane change", [](C& c) { c.lane_change_seconds = 0.0; },
         {"lane_change_seconds must be finite and positive"}},
        {"lanes", [](C& c) { c.lane_y_values = {300, NAN, 100}; },
         {"lane_y_values must be finite", "lane_y_values must be strictly ordered", "lane_y_values must be strictly ordered"}},
        {"head", [](C& c) { c.schema_version = 0; c.course_id = ""; c.speed = -1; },
         {"schema_version must be 1", "course_id must be lower_snake_case", "speed must be finite and positive"}},
    };
    for (const Case& k : cases) {
        auto course = make_gauntlet_course({make_token("t", 100)}, {make_hazard("h", 1000)});
        k.change(*course);
        EXPECT_EQ(course->get_validation_errors(), k.errors) << k.name;
    }
}

// Separates counts of entries from counts of rows and encounters, using two tokens and two
// barriers that share the distance 1000.
TEST(GauntletCourse, CountingQueries) {
    using H = LaneRunHazardDefinition;
    auto course = make_gauntlet_course(
        {make_token("a", 1000, 0), make_token("b", 1000, 2), make_token("c", 2000, 1, "gold")},
        {make_hazard("b0", 1000, 0, H::ROOT_BARRIER, "first"), make_hazard("b1", 1000, 1, H::ROOT_BARRIER, "first"),
         make_hazard("s2", 2000, 1, H::SPORE_TRAP, "second")});
    ASSERT_THAT(course->get_validation_errors(), IsEmpty());
    EXPECT_EQ(course->prize_opportunity_count(), 2);
    // All three tokens are summed, 100 + 100 + 500, although a and b lie in one row.
    EXPECT_EQ(course->maximum_token_points(), 700);
    EXPECT_EQ(course->hazard_encounter_count(), 2);
    EXPECT_EQ(course->hazard_count(H::ROOT_BARRIER), 2);
    // A known kind that the course does not use counts as zero; an unknown kind is a violation.
    EXPECT_EQ(course->hazard_count(H::PIT_GAP), 0);
    EXPECT_EQ(course->hazard_count(H::SPORE_TRAP), 1);
    EXPECT_NE(violation_sentence([&] { course->hazard_count("boulder"); }), "");
    EXPECT_NE(violation_sentence([&] { course->lane_y(-1); }), "");
}

class PackagedLaneCourses : public ::testing::Test {
protected:
    static void SetUpTestSuite() { register_lane_types(); }
    // Runs after each test, even one that an ASSERT ended early, so loaded state does not carry
    // over.
    void TearDown() override { test::reset_process_state(); }
};

TEST_F(PackagedLaneCourses, BothValidateWithTheirOwnIdsAndSpacing) {
    std::string message;
    auto bonus = ResourceLoader::load_as<BonusCourseDefinition>("content/bonus/rootway_token_run.res.json", &message);
    // The pointer is dereferenced below, so a failed load has to end the test here; the loader's
    // message says why.
    ASSERT_TRUE(bonus) << message;
    auto gauntlet =
        ResourceLoader::load_as<LaneGauntletCourseDefinition>("content/stage04/rootway_gauntlet_04.res.json", &message);
    ASSERT_TRUE(gauntlet) << message;
    EXPECT_THAT(bonus->get_validation_errors(), IsEmpty());
    EXPECT_THAT(gauntlet->get_validation_errors(), IsEmpty());
    EXPECT_NE(bonus->course_id, gauntlet->course_id);
    EXPECT_GE(bonus->prize_opportunity_count(), 18);
    for (const auto& t : bonus->tokens) EXPECT_EQ(t->collect_cue_id, "sfx_bonus_token_collect") << t->token_id;

    // Rows (distinct hazard distances) never closer than 1 unit; jump rows at least 900 apart, so a
    // landing's cooldown always ends before the next take-off is needed.
    double last_row = -1e9, last_jump_row = -1e9;
    // The gaps are taken from one entry to the next, which relies on the nondecreasing order that
    // validation checked above.
    for (const auto& h : gauntlet->hazards) {
        ASSERT_TRUE(h);
        // Hazards at an equal distance belong to the row already measured and are skipped. The
        // starting value of -1e9 lets the first row pass.
        if (h->distance != last_row) {
            EXPECT_GE(h->distance - last_row, 1.0) << h->hazard_id;
            last_row = h->distance;
        }
        // Spore traps cannot be jumped, so they neither count as jump rows nor shorten the gap.
        // Jump rows at 1000 and 1900 pass with 900 between them, whatever traps lie in between;
        // 1000 and 1800 would fail.
        if (h->can_be_jump_cleared() && h->distance != last_jump_row) {
            EXPECT_GE(h->distance - last_jump_row, 900.0) << h->hazard_id;
            last_jump_row = h->distance;
        }
    }
    EXPECT_EQ(gauntlet->course_length, 38400.0);
}

}  // namespace
}  // namespace kel
