// Common stage rules, the stage-01 and stage-02 review contracts and validate()'s message.
#include <gtest/gtest.h>

#include <functional>

#include "content/stage_definition.h"
#include "engine/core/contract.h"
#include "stage_fixtures.h"

namespace kel::test {
namespace {

using Strings = std::vector<std::string>;

// A row of the tables below. The apply function edits a record that starts out valid, and expected
// holds the complete sentence list in the order get_validation_errors() returns it, so an extra
// sentence fails the row just as a swapped pair does. An empty expected list states that the edit
// stays legal, which is how the boundary rows pin the last accepted value.
struct Mutation {
    // Becomes part of the test's name through the generator passed to INSTANTIATE_TEST_SUITE_P, so
    // it must be unique within its table and hold nothing but letters, digits and underscores.
    const char* name;
    std::function<void(StageDefinition&)> apply;
    Strings expected;
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter, so it
// has to stay in the same namespace as Mutation. Without it a failing row would be shown as raw
// bytes.
void PrintTo(const Mutation& m, std::ostream* os) { *os << m.name; }

class StageDefinitionTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the data root is in place before the body
    // runs and is reset afterwards. A test may overwrite contracts in it; the next one starts from
    // freshly written files.
    StageDataRoot data;
};

// The stage-01 and stage-02 tables edit these same records, so a failure here explains a run of
// failures there.
TEST_F(StageDefinitionTest, ValidStagesHaveNoSentence) {
    EXPECT_EQ(valid_stage01()->get_validation_errors(), Strings{});
    EXPECT_EQ(valid_stage02()->get_validation_errors(), Strings{});
    EXPECT_EQ(valid_stage05()->get_validation_errors(), Strings{});
}

// A new record already carries the stage-01 id and story route, so the whole stage-01 contract
// applies to it. Its lists are empty: zero encounters, obstacles, pits and beats give the four
// count sentences, and a beat sum of 0 differs from the default authored range of 96-120, which
// gives the fifth. Changing a default in StageDefinition can therefore break this test.
TEST_F(StageDefinitionTest, DefaultRecordGivesTheFiveStage01CountSentencesInOrder) {
    StageDefinition d;
    EXPECT_EQ(
        d.get_validation_errors(),
        (Strings{
            "Stage 01 requires exactly two encounters", "Phase 09 requires exactly two traversal obstacles",
            "Phase 09 requires exactly two pit hazards", "Phase 09 requires exactly seven authored beats",
            "authored beat duration sum must equal authored_duration_seconds"}));
}

// Both records keep their empty encounter, obstacle, pit and beat lists. The stage-01 contract
// would answer those with the five sentences of the previous test, so their absence here shows
// that an unrecognised id bypasses it. A missing id draws two sentences because the required check
// does not stop the check for supported ids.
TEST_F(StageDefinitionTest, EmptyAndUnknownStageIdsSkipContractsAndNarrative) {
    StageDefinition empty;
    empty.stage_id = "";
    EXPECT_EQ(empty.get_validation_errors(), (Strings{"stage_id is required", "unsupported stage_id ''"}));
    StageDefinition unknown;
    unknown.stage_id = "swamp_walk_03";
    unknown.narrative_contract_path = "";
    EXPECT_EQ(unknown.get_validation_errors(), (Strings{"unsupported stage_id 'swamp_walk_03'"}));
}

TEST_F(StageDefinitionTest, ValidateFailsWithHeaderAndJoinedSentences) {
    StageDefinition d;
    d.stage_id = "swamp_walk_03";
    // A second broken field is needed to pin the joined form: each sentence follows a newline and
    // a dash, with the schema sentence before the stage id one.
    d.schema_version = 2;
    try {
        d.validate();
        // FAIL() records a fatal failure and returns from the test body, so a validate() that does
        // not throw cannot pass unnoticed; the check after the handler is then skipped.
        FAIL() << "validate() accepted a broken record";
    } catch (const ContractViolation& e) {
        EXPECT_EQ(
            e.sentence(),
            "StageDefinition 'swamp_walk_03' failed:\n- schema_version must be 3\n- unsupported stage_id "
            "'swamp_walk_03'");
    }
    EXPECT_NO_THROW(valid_stage01()->validate());
}

// No data root is installed here, as the two getters are expected to work from the record alone.
// The lookahead is held between 60 and 120: the default 90 passes through, 200 comes back as 120
// and 10 as 60.
TEST(StageDefinitionCamera, LookaheadIsClampedAndDeadZoneHalved) {
    StageDefinition d;
    EXPECT_DOUBLE_EQ(d.camera_lookahead(), 90.0);
    EXPECT_DOUBLE_EQ(d.camera_dead_zone_half(), 56.0);
    d.camera_lookahead_px = 200;
    EXPECT_DOUBLE_EQ(d.camera_lookahead(), 120.0);
    d.camera_lookahead_px = 10;
    EXPECT_DOUBLE_EQ(d.camera_lookahead(), 60.0);
    // An odd width shows that the halving keeps its fraction: 113 gives 56.5, where integer
    // division would give 56 and look the same as the default.
    d.camera_dead_zone_px = 113;
    EXPECT_DOUBLE_EQ(d.camera_dead_zone_half(), 56.5);
}

// ---- the common rules, on a lane stage (no review contract) ----

class CommonStageRules : public ::testing::TestWithParam<Mutation> {
protected:
    StageDataRoot data;
};

TEST_P(CommonStageRules, GivesExactlyItsSentences) {
    StageDefinition d;
    // With this id the empty encounter and beat lists draw no sentence, so each row sees the
    // common rules by themselves. Fields not assigned here keep StageDefinition's defaults, among
    // them the stage bounds 198 to 5198.
    d.stage_id = "blackwater_bonus_run_01";
    // The three story lists run in parallel and need equal lengths, because contract_json() picks
    // marker and key by the position of the event.
    d.story_event_ids = {"bonus_start", "bonus_end"};
    d.story_marker_ids = {"bonus_marker_a", "bonus_marker_b"};
    d.story_localization_keys = {"story.bonus.start", "story.bonus.end"};
    d.narrative_contract_path = "content/bonus.narrative.v1.json";
    // The fixture writes contracts for stages 01, 02 and 05, so this stage needs its own file
    // before it is validated. The rows leave the story fields alone, so the file still mirrors the
    // record after the edit. A row that changed them would need the contract written again.
    data.write_contract(d);
    GetParam().apply(d);
    EXPECT_EQ(d.get_validation_errors(), GetParam().expected);
}

// The bounds_equal row sets the maximum to 198, the value of the minimum, and must fail, so the
// order is strict. The width and height rows each miss by one pixel on one axis and share a
// sentence. The lambda at the end turns a row's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Table, CommonStageRules,
    ::testing::Values(
        Mutation{"valid", [](StageDefinition&) {}, {}},
        Mutation{"schema", [](StageDefinition& d) { d.schema_version = 2; }, {"schema_version must be 3"}},
        Mutation{"spawn_y",
                 [](StageDefinition& d) {
                     // Moving y alone trips two rules: the fixed point (320, 704) and the match
                     // with ground_y, which is still 704.
                     d.spawn_root = {320, 700};
                 },
                 {"spawn_root must remain (320, 704)", "ground root line and spawn root y must match"}},
        Mutation{"spawn_x",
                 [](StageDefinition& d) {
                     // With y left at 704 the ground rule stays silent, so this row isolates the
                     // pinned x.
                     d.spawn_root = {321, 704};
                 },
                 {"spawn_root must remain (320, 704)"}},
        Mutation{"ground",
                 [](StageDefinition& d) { d.ground_y = 703; },
                 {"ground root line and spawn root y must match"}},
        Mutation{"bounds_equal",
                 [](StageDefinition& d) { d.stage_bounds_max_x = 198; },
                 {"stage x bounds must be ordered"}},
        Mutation{"textures_equal_bounds",
                 [](StageDefinition& d) {
                     // Texture bounds equal to the stage bounds 198 to 5198 still contain them, so
                     // the comparison includes both ends. The next two rows step one pixel inside,
                     // at 199 and at 5197, and get the sentence.
                     d.camera_textures_min_x = 198;
                     d.camera_textures_max_x = 5198;
                 },
                 {}},
        Mutation{"textures_left_inside",
                 [](StageDefinition& d) { d.camera_textures_min_x = 199; },
                 {"camera texture bounds must contain stage root bounds"}},
        Mutation{"textures_right_inside",
                 [](StageDefinition& d) { d.camera_textures_max_x = 5197; },
                 {"camera texture bounds must contain stage root bounds"}},
        Mutation{"width",
                 [](StageDefinition& d) { d.logical_width = 641; },
                 {"logical resolution must remain 640x360"}},
        Mutation{"height",
                 [](StageDefinition& d) { d.logical_height = 359; },
                 {"logical resolution must remain 640x360"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- stage 01: every pin drifting by one value ----

class Stage01Contract : public ::testing::TestWithParam<Mutation> {
protected:
    StageDataRoot data;
};

TEST_P(Stage01Contract, GivesExactlyItsSentences) {
    auto d = valid_stage01();
    // Edits a record built for this row, so nothing carries over to the next. The contract on disk
    // is not written again afterwards, so rows of this table must not touch the story lists or the
    // narrative path; the route test further down covers those.
    GetParam().apply(*d);
    EXPECT_EQ(d->get_validation_errors(), GetParam().expected);
}

// Returns a reference into the schedule, so set() and erase() on the result change the record
// itself. The index is not checked here: with the seven stage-01 beats it must be 0 to 6.
Dict& beat(StageDefinition& d, size_t i) { return d.beat_schedule[i]; }

// The boundary rows pin which ends count. The completion trigger must lie past 320 and may reach
// 5198, so 321 and 5198 pass while 320 and 5199 fail. Pits are 64 wide by default and may touch a
// neighbour without overlapping it: a gap 872..936 ends where the first obstacle starts and
// passes, 873..937 fails. Likewise 2160..2224 and 4240..4304 start at an arena's end and
// 3216..3280 ends at an arena's start, while 2100..2164 reaches 60 pixels into one.
INSTANTIATE_TEST_SUITE_P(
    Table, Stage01Contract,
    ::testing::Values(
        Mutation{"manifest",
                 [](StageDefinition& d) { d.environment_manifest_id = "swamp_walk_02_assets"; },
                 {"environment_manifest_id must remain swamp_walk_01_assets"}},
        Mutation{"revision",
                 [](StageDefinition& d) { d.required_environment_revision_id = "phase08"; },
                 {"Phase 08 reviewed environment revision is required"}},
        Mutation{"panels",
                 [](StageDefinition& d) { d.panel_count = 5; },
                 {"Phase 08 requires the reviewed four-chunk panorama reconstruction"}},
        Mutation{"trigger_at_spawn",
                 [](StageDefinition& d) { d.completion_trigger_x = 320; },
                 {"completion trigger must remain inside forward stage bounds"}},
        Mutation{"trigger_past_spawn", [](StageDefinition& d) { d.completion_trigger_x = 321; }, {}},
        Mutation{"trigger_at_max", [](StageDefinition& d) { d.completion_trigger_x = 5198; }, {}},
        Mutation{"trigger_past_max",
                 [](StageDefinition& d) { d.completion_trigger_x = 5199; },
                 {"completion trigger must remain inside forward stage bounds"}},
        Mutation{"target",
                 [](StageDefinition& d) {
                     // The beat sum is compared with the authored range, so a drifted target range
                     // draws just its own sentence.
                     d.target_duration_seconds = {90, 121};
                 },
                 {"target duration must remain 90-120 seconds"}},
        Mutation{"authored",
                 [](StageDefinition& d) {
                     // The seven beats still add up to 96-120, so a maximum of 121 breaks the
                     // pinned range and its equality with the sum.
                     d.authored_duration_seconds = {96, 121};
                 },
                 {"authored duration must remain 96-120 seconds",
                  "authored beat duration sum must equal authored_duration_seconds"}},
        Mutation{"encounters",
                 [](StageDefinition& d) { d.encounter_ids.pop_back(); },
                 {"Stage 01 requires exactly two encounters"}},
        Mutation{"three_obstacles",
                 [](StageDefinition& d) { d.traversal_obstacles.push_back(obstacle("third", 4400)); },
                 {"Phase 09 requires exactly two traversal obstacles"}},
        Mutation{"one_pit",
                 [](StageDefinition& d) { d.pit_hazards.pop_back(); },
                 {"Phase 09 requires exactly two pit hazards"}},
        Mutation{"beat_duration",
                 [](StageDefinition& d) {
                     // Raising the maximum from 23 to 24 breaks this beat's pin and moves the
                     // sum's maximum from 120 to 121. Of the rows that change the beat count,
                     // removing one also loses seconds and adds the sum sentence, while an
                     // appended eighth beat is expected to draw the count sentence alone.
                     beat(d, 2).set("duration_seconds", List{18, 24});
                 },
                 {"beat spacing_lesson duration must remain (18, 23)",
                  "authored beat duration sum must equal authored_duration_seconds"}},
        Mutation{"beat_duration_missing",
                 [](StageDefinition& d) { beat(d, 6).erase("duration_seconds"); },
                 {"beat stage_complete_exit duration must remain (8, 9)",
                  "authored beat duration sum must equal authored_duration_seconds"}},
        Mutation{"beat_id",
                 [](StageDefinition& d) { beat(d, 0).set("beat_id", "spawn"); },
                 {"beat 0 id must remain 'spawn_readability'"}},
        Mutation{"eight_beats",
                 [](StageDefinition& d) { d.beat_schedule.push_back(beat_row("extra", 5, 5)); },
                 {"Phase 09 requires exactly seven authored beats"}},
        Mutation{"six_beats",
                 [](StageDefinition& d) { d.beat_schedule.pop_back(); },
                 {"Phase 09 requires exactly seven authored beats",
                  "authored beat duration sum must equal authored_duration_seconds"}},
        Mutation{"null_obstacle",
                 [](StageDefinition& d) { d.traversal_obstacles[1] = nullptr; },
                 {"traversal obstacle cannot be null"}},
        Mutation{"duplicate_obstacle",
                 [](StageDefinition& d) {
                     // Reuses the first obstacle's id but keeps the second one's centre, so the
                     // box stays clear of both pits and no overlap sentence joins the list.
                     auto copy = obstacle("root_hop_01", 2900);
                     // The width drifts as well, 50 for 48, to pin that a duplicate still has its
                     // own rules checked: its sentence follows the duplicate one.
                     copy->collision_size = {50, 40};
                     d.traversal_obstacles[1] = copy;
                 },
                 {"duplicate traversal obstacle 'root_hop_01'",
                  "obstacle root_hop_01: Phase 09 collision_size must remain 48x40"}},
        Mutation{"null_pit",
                 [](StageDefinition& d) { d.pit_hazards[0] = nullptr; },
                 {"pit hazard cannot be null"}},
        Mutation{"duplicate_pit",
                 [](StageDefinition& d) { d.pit_hazards[1] = pit("sinkhole_01", 4500); },
                 {"duplicate pit hazard 'sinkhole_01'"}},
        Mutation{"pit_own_rule",
                 [](StageDefinition& d) { d.pit_hazards[1] = pit("blackwater_washout_02", 4500, 80); },
                 {"hazard blackwater_washout_02: Phase09 floor gap must be exactly 64 or 72 px"}},
        // The first obstacle's box spans 936..984.
        Mutation{"pit_ends_at_obstacle",
                 [](StageDefinition& d) { d.pit_hazards[0] = pit("sinkhole_01", 872); },
                 {}},
        Mutation{"pit_over_obstacle",
                 [](StageDefinition& d) { d.pit_hazards[0] = pit("sinkhole_01", 873); },
                 {"hazard sinkhole_01 overlaps obstacle root_hop_01"}},
        Mutation{"pit_starts_at_arena_end",
                 [](StageDefinition& d) { d.pit_hazards[0] = pit("sinkhole_01", 2160); },
                 {}},
        Mutation{"pit_starts_at_second_arena_end",
                 [](StageDefinition& d) { d.pit_hazards[0] = pit("sinkhole_01", 4240); },
                 {}},
        Mutation{"pit_in_arena",
                 [](StageDefinition& d) { d.pit_hazards[0] = pit("sinkhole_01", 2100); },
                 {"hazard sinkhole_01 overlaps active combat arena"}},
        Mutation{"pit_ends_at_arena_start",
                 [](StageDefinition& d) { d.pit_hazards[0] = pit("sinkhole_01", 3216); },
                 {}},
        Mutation{"coda_cue",
                 [](StageDefinition& d) { d.completion_coda_cue_id = "music_stage01_coda"; },
                 {"Phase 09 completion coda route changed"}},
        Mutation{"owns_boss",
                 [](StageDefinition& d) { d.boss_definition = valid_boss(); },
                 {"Stage 01 cannot own Stage 02 hazard or boss resources"}},
        Mutation{"owns_hazards",
                 [](StageDefinition& d) { d.stage02_hazards = std::make_shared<Stage02HazardSet>(); },
                 {"Stage 01 cannot own Stage 02 hazard or boss resources"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Route pins: the contract is rewritten to the drifted route, so only the pin speaks.
TEST_F(StageDefinitionTest, Stage01StoryRoutePinsDriftWithAMatchingContract) {
    struct RouteCase {
        std::function<void(StageDefinition&)> apply;
        const char* sentence;
    };
    // Each case drifts one part of the route. The last one changes the path itself, so
    // write_contract() creates a second file instead of overwriting the stage-01 contract.
    const RouteCase cases[] = {
        {[](StageDefinition& d) { std::swap(d.story_event_ids[0], d.story_event_ids[1]); },
         "Phase 09 story event ids or order changed"},
        {[](StageDefinition& d) { d.story_marker_ids[2] = "other_marker"; },
         "Phase 09 story marker ids or order changed"},
        {[](StageDefinition& d) { d.story_localization_keys[1] = "story.other"; },
         "Phase 09 localization keys or order changed"},
        {[](StageDefinition& d) { d.narrative_contract_path = "content/stage01_other.narrative.v1.json"; },
         "Phase 09 narrative path changed"},
    };
    for (const RouteCase& c : cases) {
        auto d = valid_stage01();
        c.apply(*d);
        // Has to follow the edit, since both the target path and the JSON text are taken from the
        // edited record.
        data.write_contract(*d);
        EXPECT_EQ(d->get_validation_errors(), Strings{c.sentence});
        // Puts back the stage-01 file that the first three cases overwrite. Without it the coda
        // check after the loop would run against a contract still holding "story.other", a key its
        // record does not have.
        data.write_contract(*valid_stage01());
    }
    auto d = valid_stage01();
    d->completion_coda_stream_path = "assets/audio/music/other_coda.wav";
    // Gives the changed path a stream to find, so the changed route is the one thing left to
    // report.
    data.folder.write(d->completion_coda_stream_path, tiny_wav());
    EXPECT_EQ(d->get_validation_errors(), Strings{"Phase 09 completion coda route changed"});
}

// ---- stage 02 ----

class Stage02Contract : public ::testing::TestWithParam<Mutation> {
protected:
    StageDataRoot data;
};

TEST_P(Stage02Contract, GivesExactlyItsSentences) {
    auto d = valid_stage02();
    // Several pins of this stage share a sentence, so the rows move one value at a time: a
    // comparison dropped from a group such as the world bounds shows up as the row that no longer
    // fails.
    GetParam().apply(*d);
    EXPECT_EQ(d->get_validation_errors(), GetParam().expected);
}

// The bounds rows drift by one pixel yet keep the textures around the stage, so the common
// containment rule stays silent. The two within rows bracket a tolerance on
// stage_complete_within_seconds: 2.000001 is accepted as 2.0 and 2.01 is not.
INSTANTIATE_TEST_SUITE_P(
    Table, Stage02Contract,
    ::testing::Values(
        Mutation{"manifest",
                 [](StageDefinition& d) { d.environment_manifest_id = "swamp_walk_01_assets"; },
                 {"Stage 02 environment authority drifted"}},
        Mutation{"revision",
                 [](StageDefinition& d) { d.required_environment_revision_id = "x"; },
                 {"Stage 02 environment authority drifted"}},
        Mutation{"panels",
                 [](StageDefinition& d) { d.panel_count = 3; },
                 {"Stage 02 reviewed four-chunk world bounds drifted"}},
        Mutation{"min_x",
                 [](StageDefinition& d) { d.stage_bounds_min_x = 199; },
                 {"Stage 02 reviewed four-chunk world bounds drifted"}},
        Mutation{"max_x",
                 [](StageDefinition& d) { d.stage_bounds_max_x = 6197; },
                 {"Stage 02 reviewed four-chunk world bounds drifted"}},
        Mutation{"textures_min",
                 [](StageDefinition& d) { d.camera_textures_min_x = 1; },
                 {"Stage 02 reviewed four-chunk world bounds drifted"}},
        Mutation{"textures_max",
                 [](StageDefinition& d) { d.camera_textures_max_x = 6397; },
                 {"Stage 02 reviewed four-chunk world bounds drifted"}},
        Mutation{"trigger",
                 [](StageDefinition& d) { d.completion_trigger_x = 6161; },
                 {"Stage 02 completion anchor or recovery checkpoint drifted"}},
        Mutation{"recovery",
                 [](StageDefinition& d) {
                     // One pixel in y is enough to fail. The hazard set keeps its own checkpoint
                     // at (2600, 704), so its sentence does not appear.
                     d.recovery_checkpoint_root = {2600, 705};
                 },
                 {"Stage 02 completion anchor or recovery checkpoint drifted"}},
        Mutation{"within_close", [](StageDefinition& d) { d.stage_complete_within_seconds = 2.000001; }, {}},
        Mutation{"within_far",
                 [](StageDefinition& d) { d.stage_complete_within_seconds = 2.01; },
                 {"Stage 02 completion/score contract drifted"}},
        Mutation{"bonus",
                 [](StageDefinition& d) { d.stage_completion_score_bonus = 201; },
                 {"Stage 02 completion/score contract drifted"}},
        Mutation{"max_score",
                 [](StageDefinition& d) { d.max_success_score = 3501; },
                 {"Stage 02 completion/score contract drifted"}},
        Mutation{"coda_cue",
                 [](StageDefinition& d) { d.completion_coda_cue_id = "music_stage02_reprise"; },
                 {"Stage 02 victory reprise route drifted"}},
        Mutation{"coda_path",
                 [](StageDefinition& d) {
                     // Stage 01's coda is a file the data root does write, so the stream exists
                     // and the wrong route is all there is to report.
                     d.completion_coda_stream_path = "assets/audio/music/music_stage01_homeward_coda.wav";
                 },
                 {"Stage 02 victory reprise route drifted"}},
        Mutation{"target",
                 [](StageDefinition& d) {
                     d.target_duration_seconds = {101, 145};
                 },
                 {"Stage 02 duration contract drifted"}},
        Mutation{"authored",
                 [](StageDefinition& d) {
                     // The beats still add up to 101-137, so the drifted maximum breaks the range
                     // and the sum together.
                     d.authored_duration_seconds = {101, 138};
                 },
                 {"Stage 02 duration contract drifted",
                  "Stage 02 beat duration sum must equal authored duration"}},
        Mutation{"encounter_order",
                 [](StageDefinition& d) { std::swap(d.encounter_ids[0], d.encounter_ids[1]); },
                 {"Stage 02 encounter ids/order drifted"}},
        Mutation{"obstacles",
                 [](StageDefinition& d) { d.traversal_obstacles.push_back(obstacle("log", 1000)); },
                 {"Stage 02 typed hazards must not use Stage 01 obstacle/pit arrays"}},
        Mutation{"pits",
                 [](StageDefinition& d) { d.pit_hazards.push_back(pit("gap", 1000)); },
                 {"Stage 02 typed hazards must not use Stage 01 obstacle/pit arrays"}},
        Mutation{"no_hazards",
                 [](StageDefinition& d) { d.stage02_hazards = nullptr; },
                 {"Stage 02 hazard resource is required"}},
        Mutation{"broken_hazards",
                 [](StageDefinition& d) {
                     // The drift sits in the hazard set, not in the stage's own
                     // recovery_checkpoint_root. The set's sentence is expected in the stage's
                     // list as it stands, without a prefix.
                     auto set = valid_hazard_set();
                     set->checkpoint_root = {2601, 704};
                     d.stage02_hazards = set;
                 },
                 {"Stage 02 hazard checkpoint must remain (2600,704)"}},
        Mutation{"no_boss",
                 [](StageDefinition& d) { d.boss_definition = nullptr; },
                 {"Stage 02 boss resource is required"}},
        Mutation{"eight_beats",
                 [](StageDefinition& d) { d.beat_schedule.pop_back(); },
                 {"Stage 02 requires exactly nine authored beats",
                  "Stage 02 beat duration sum must equal authored duration"}},
        Mutation{"beat_duration",
                 [](StageDefinition& d) {
                     // Changed seconds break the beat's pin and the sum. The beat_id row below
                     // leaves the seconds alone and gets the same pin sentence by itself.
                     d.beat_schedule[3].set("duration_seconds", List{7, 11});
                 },
                 {"Stage 02 beat 3 drifted", "Stage 02 beat duration sum must equal authored duration"}},
        Mutation{"beat_id",
                 [](StageDefinition& d) { d.beat_schedule[3].set("beat_id", "homeward"); },
                 {"Stage 02 beat 3 drifted"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageDefinitionTest, BrokenBossSentencesAppearUnprefixed) {
    auto d = valid_stage02();
    auto boss = valid_boss();
    boss->max_health = 9;
    d->boss_definition = boss;
    // Taking the expected list from the boss keeps its wording out of this test. What is pinned is
    // that the stage passes the sentences on unchanged and adds none.
    Strings own = boss->get_validation_errors();
    // With an empty list the comparison below would hold for a valid stage and prove nothing, so
    // the test stops here if 9 ever becomes an accepted max_health.
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(d->get_validation_errors(), own);
}

}  // namespace
}  // namespace kel::test
