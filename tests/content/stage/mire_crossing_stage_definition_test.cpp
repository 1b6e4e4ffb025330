// The stage-05 definition: surface lookup at span edges, the mud-span rules and the stage-05 pins.
#include <gtest/gtest.h>

#include <functional>

#include "content/stage05/mire_crossing_stage_definition.h"
#include "engine/core/contract.h"
#include "stage_fixtures.h"

namespace kel::test {
namespace {

using Strings = std::vector<std::string>;

// Makes one mud-span row. A null surface leaves the key out altogether, which is a different input
// from an empty text.
Dict span(double start, double end, const char* surface) {
    Dict d{{"x_range", Value(List{Value(start), Value(end)})}};
    if (surface) d.set("surface", surface);
    return d;
}

class MireCrossingTest : public ::testing::Test {
protected:
    // Members are built in the order of declaration, so the data root is in place before
    // valid_stage05() runs for the next one. Keep the two in this order.
    StageDataRoot data;
    std::shared_ptr<MireCrossingStageDefinition> d = valid_stage05();
};

// A span holds its start but not its end: 599.9 is still mud, and 600.0 belongs to the span that
// begins there. Positions outside the spans answer "safe" too, so this test cannot tell whether
// 3718.0 is inside; the next one uses mud to settle it.
TEST_F(MireCrossingTest, SurfaceAtSpanEdges) {
    EXPECT_EQ(d->surface_at_x(198.0), "mud");
    EXPECT_EQ(d->surface_at_x(599.9), "mud");
    EXPECT_EQ(d->surface_at_x(600.0), "safe");
    EXPECT_EQ(d->surface_at_x(3718.0), "safe");
    EXPECT_EQ(d->surface_at_x(197.9), "safe");
    EXPECT_EQ(d->surface_at_x(3718.1), "safe");
}

TEST_F(MireCrossingTest, SingleMudSpanCoversTheWholeStageIncludingItsEnd) {
    d->mud_spans = {span(198, 3718, "mud")};
    EXPECT_EQ(d->get_validation_errors(), Strings{});
    EXPECT_EQ(d->surface_at_x(198.0), "mud");
    EXPECT_EQ(d->surface_at_x(3718.0), "mud");
    EXPECT_EQ(d->surface_at_x(3718.5), "safe");
}

TEST_F(MireCrossingTest, OnlyTheLastSpanHoldsItsEnd) {
    d->mud_spans = {span(198, 600, "mud"), span(600, 3718, "mud")};
    // The two spans get different surfaces so that the answer at their shared edge shows which one
    // owns it.
    d->mud_spans[1].set("surface", "safe");
    EXPECT_EQ(d->surface_at_x(600.0), "safe");
    // The same first span, now alone and so the last one, holds its end at 600.
    d->mud_spans = {span(198, 600, "mud")};
    EXPECT_EQ(d->surface_at_x(600.0), "mud");
}

TEST_F(MireCrossingTest, SpanWithoutSurfaceOrRangeAnswersSafe) {
    d->mud_spans = {span(198, 3718, nullptr)};
    EXPECT_EQ(d->surface_at_x(1000.0), "safe");
    EXPECT_EQ(d->get_validation_errors(), Strings{"mud span 0 has invalid surface"});
    d->mud_spans = {Dict{{"surface", Value("mud")}}};
    EXPECT_EQ(d->surface_at_x(0.0), "mud") << "a span without x_range reads (0, 0) and, being last, holds 0";
    EXPECT_EQ(d->surface_at_x(1.0), "safe");
}

// Expected is the full list of sentences for the spans given; an empty list means that they pass.
struct SpanCase {
    const char* name;
    std::vector<Dict> spans;
    Strings expected;
};
void PrintTo(const SpanCase& c, std::ostream* os) { *os << c.name; }

class MudSpanRules : public ::testing::TestWithParam<SpanCase> {
protected:
    StageDataRoot data;
};

TEST_P(MudSpanRules, GivesExactlyItsSentences) {
    auto d = valid_stage05();
    d->mud_spans = GetParam().spans;
    EXPECT_EQ(d->get_validation_errors(), GetParam().expected);
}

// Neighbouring spans may miss each other slightly: a gap of 0.02 passes and one of 0.05 fails.
// After a bad span, the check goes on from that span's own end, so the reversed row (198 to 100,
// then from 100) gives one sentence and not two. Surface names are case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    Table, MudSpanRules,
    ::testing::Values(
        SpanCase{"none", {}, {"Stage 5 mud spans are required"}},
        SpanCase{"empty_span",
                 {span(198, 600, "mud"), span(600, 600, "safe"), span(600, 3718, "safe")},
                 {"mud span 1 creates a gap, overlap, or empty range"}},
        SpanCase{"overlap_50",
                 {span(198, 600, "mud"), span(550, 3718, "safe")},
                 {"mud span 1 creates a gap, overlap, or empty range"}},
        SpanCase{"gap_1",
                 {span(198, 600, "mud"), span(601, 3718, "safe")},
                 {"mud span 1 creates a gap, overlap, or empty range"}},
        SpanCase{"first_not_at_min",
                 {span(200, 3718, "mud")},
                 {"mud span 0 creates a gap, overlap, or empty range"}},
        SpanCase{"tolerance_passes", {span(198, 3520, "mud"), span(3520.02, 3718, "safe")}, {}},
        SpanCase{"tolerance_fails",
                 {span(198, 3520, "mud"), span(3520.05, 3718, "safe")},
                 {"mud span 1 creates a gap, overlap, or empty range"}},
        SpanCase{"capital_mud", {span(198, 3718, "Mud")}, {"mud span 0 has invalid surface"}},
        SpanCase{"short_end", {span(198, 3700, "mud")}, {"mud spans must end at the Stage 5 maximum root x"}},
        SpanCase{"reversed",
                 {span(198, 100, "mud"), span(100, 3718, "safe")},
                 {"mud span 0 creates a gap, overlap, or empty range"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Moves pinned values by one, or drops one key, and expects the full list. Some changes break two
// rules: with the minimum at 199, the first span, which still starts at 198, no longer begins at
// the edge.
TEST_F(MireCrossingTest, PinnedValuesDriftByOne) {
    struct Pin {
        std::function<void(MireCrossingStageDefinition&)> apply;
        Strings expected;
    };
    const Pin pins[] = {
        {[](auto& m) { m.stage_bounds_min_x = 199; },
         {"Stage 5 walkable bounds must remain 198..3718",
          "mud span 0 creates a gap, overlap, or empty range"}},
        {[](auto& m) { m.camera_textures_max_x = 3917; }, {"Stage 5 texture bounds must remain 0..3916"}},
        {[](auto& m) { m.camera_textures_min_x = 1; }, {"Stage 5 texture bounds must remain 0..3916"}},
        {[](auto& m) {
             m.target_duration_seconds = {60, 91};
         },
         {"Stage 5 route duration contract drifted"}},
        {[](auto& m) { m.completion_trigger_x = 3521; }, {"Stage 5 completion/score contract drifted"}},
        {[](auto& m) { m.stage_completion_score_bonus = 221; },
         {"Stage 5 completion/score contract drifted"}},
        {[](auto& m) { m.max_success_score = 1241; }, {"Stage 5 completion/score contract drifted"}},
        {[](auto& m) {
             // The beats add up to 64 and 80 seconds, so a maximum of 81 breaks the pinned
             // duration and also the sum rule.
             m.authored_duration_seconds = {64, 81};
         },
         {"Stage 5 route duration contract drifted", "Stage 5 beat sums must equal authored duration"}},
        {[](auto& m) { m.beat_schedule[0].erase("duration_seconds"); },
         {"Stage 5 beat sums must equal authored duration"}},
        {[](auto& m) { m.logical_height = 361; },
         {"logical resolution must remain 640x360", "Stage 5 logical resolution must be 640x360"}},
        {[](auto& m) {
             // The spawn root is checked twice, by a general stage rule and then by the Stage 5
             // one, in that order.
             m.spawn_root = {321, 704};
         },
         {"spawn_root must remain (320, 704)", "Stage 5 spawn/root line drifted"}},
    };
    for (const Pin& p : pins) {
        // Each pin starts from a new valid definition, so one change cannot leak into the next.
        auto m = valid_stage05();
        p.apply(*m);
        EXPECT_EQ(m->get_validation_errors(), p.expected);
    }
}

TEST_F(MireCrossingTest, BeatsOfAnyCountAndIdPassWhenTheySum) {
    // The minimums 10, 14, 20, 12 and 8 add up to 64, and the maximums 12, 18, 25, 15 and 10 to
    // 80, which is the authored duration. Ids and the number of rows are free.
    d->beat_schedule = {beat_row("a", 10, 12), beat_row("b", 14, 18), beat_row("c", 20, 25),
                        beat_row("d", 12, 15), beat_row("e", 8, 10)};
    EXPECT_EQ(d->get_validation_errors(), Strings{});
}

TEST_F(MireCrossingTest, Stage01IdRunsTheWholeStage01ContractFirst) {
    // This id switches on the Stage 01 rules, whose sentences come first; the Stage 5 id rule
    // still runs and comes last.
    d->stage_id = "swamp_walk_01";
    Strings errors = d->get_validation_errors();
    // front() and back() are undefined on an empty vector, so the test stops here if nothing was
    // reported.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), "target duration must remain 90-120 seconds");
    EXPECT_NE(std::find(errors.begin(), errors.end(), "Stage 01 requires exactly two encounters"),
              errors.end());
    EXPECT_EQ(errors.back(), "Stage 5 id must be mire_crossing_05");
}

TEST_F(MireCrossingTest, ValidateNamesNoStageId) {
    d->mud_spans.clear();
    try {
        d->validate();
        FAIL();
    } catch (const ContractViolation& e) {
        // The header holds the class name alone, so a caller that needs to know which stage failed
        // must add it.
        EXPECT_EQ(e.sentence(), "MireCrossingStageDefinition failed:\n- Stage 5 mud spans are required");
    }
}

}  // namespace
}  // namespace kel::test
