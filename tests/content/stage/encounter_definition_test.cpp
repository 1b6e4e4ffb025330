// Encounter rules for schemas 1 to 3, required_defeats(), and waves built from encounters.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "content/encounter_definition.h"
#include "content/enemy_archetype.h"
#include "content/enemy_definition.h"
#include "content/wave_definition.h"
#include "engine/core/contract.h"
#include "stage_fixtures.h"

namespace kel::test {
namespace {

using Strings = std::vector<std::string>;

const auto schema2 = schema2_encounter;
const auto schema3 = schema3_encounter;
List point(int x, int y) { return encounter_point_list(x, y); }

// One row of the table: base makes a valid encounter, apply changes it in place, and expected is
// the complete list of sentences. An empty list means that the changed encounter must still pass.
// Base is a function, so the encounter is made when the test runs and not when the table is built.
struct Case {
    const char* name;
    std::function<std::shared_ptr<EncounterDefinition>()> base;
    std::function<void(EncounterDefinition&)> apply;
    Strings expected;
};
// GoogleTest finds this overload through the namespace of Case and prints the row's name;
// otherwise it would fall back to dumping the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class EncounterRules : public ::testing::TestWithParam<Case> {};

// Compares the whole list, so a missing sentence, an extra one or a changed order fails as well.
TEST_P(EncounterRules, GivesExactlyItsSentences) {
    auto e = GetParam().base();
    GetParam().apply(*e);
    EXPECT_EQ(e->get_validation_errors(), GetParam().expected);
}

const auto S2 = schema2;
const auto S3 = schema3;
// Takes the schema-2 encounter and lowers its version. The rules that dictionaries must match the
// typed fields do not apply to schema 1, so a row can change one side and see just the general
// rule it is after. For example, arena planes of 1000 and 3000 pass here, while schema 2 rejects a
// right plane that is off by one.
const auto S1 = [] {
    auto e = schema2();
    e->schema_version = 1;
    return e;
};

// Some rows pin less obvious results. A delay of 0.350000001 equals 0.35 within the tolerance, but
// 0.4 does not. A group without a count adds 0 to the spawn total, so one such group beside a
// normal one gives 1. A count of 1e15 plus the other group's 1 is reported as 1000000000000001, so
// the total must not be held in 32 bits. The generator at the end turns each name into a test
// name, so names must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, EncounterRules,
    ::testing::Values(
        Case{"schema2_valid", S2, [](auto&) {}, {}},
        Case{"schema3_valid", S3, [](auto&) {}, {}},
        Case{"schema4", S2, [](auto& e) { e.schema_version = 4; }, {"schema_version must be 1, 2, or 3"}},
        Case{"no_id", S1, [](auto& e) { e.encounter_id = ""; },
             {"encounter_id is required", "encounter_id '' must be namespaced by stage 'swamp_walk_01__'"}},
        Case{"no_stage", S1, [](auto& e) { e.stage_id = ""; }, {"stage_id is required"}},
        Case{"not_namespaced", S1, [](auto& e) { e.encounter_id = "swamp_walk_01_low_hounds"; },
             {"encounter_id 'swamp_walk_01_low_hounds' must be namespaced by stage 'swamp_walk_01__'"}},
        Case{"missing_keys", S1,
             [](auto& e) {
                 // Emptying the dictionaries leaves the typed fields as they were, so the
                 // sentences are about missing keys alone, in the order in which the dictionaries
                 // are cleared here.
                 e.trigger = {};
                 e.camera_lock = {};
                 e.checkpoint = {};
                 // Without the key, required_defeats() falls back to the two enemy ids, which
                 // match the two spawns. That is why no count mismatch joins the list.
                 e.completion = {};
                 e.rewards = {};
             },
             {"trigger missing 'type'", "trigger missing 'x'", "camera_lock missing 'min_x'",
              "camera_lock missing 'max_x'", "camera_lock missing 'keep_player_inside'", "checkpoint missing 'root'",
              "completion missing 'condition'", "completion missing 'required_defeats'", "rewards missing 'score_bonus'"}},
        Case{"no_groups", S1, [](auto& e) { e.spawn_groups.clear(); },
             {"spawn_groups must not be empty", "required_defeats 2 does not match spawn count 0",
              "spawn group count 0 does not match flattened enemy_ids count 2"}},
        Case{"lock_equal", S1, [](auto& e) { e.lock_bounds = {1360, 1360}; },
             {"lock_bounds (1360, 1360) must be ordered inside stage bounds [198, 5198]",
              "checkpoint root x 1400 is outside camera lock [1360, 1360]",
              "spawn x 1760 is outside camera lock [1360, 1360]", "spawn x 1960 is outside camera lock [1360, 1360]"}},
        Case{"lock_outside_stage", S1, [](auto& e) { e.lock_bounds = {197, 2160}; },
             {"lock_bounds (197, 2160) must be ordered inside stage bounds [198, 5198]"}},
        Case{"schema1_planes_free", S1, [](auto& e) { e.arena_planes_x = {1000, 3000}; }, {}},
        Case{"trigger_inset_170", S2,
             [](auto& e) {
                 // The left plane is at 1360 and the valid trigger at 1520, exactly 160 inside;
                 // 1530 makes it 170. The inset must be equal to 160, so a trigger further in
                 // fails too.
                 e.trigger_x = 1530;
                 // The dictionary moves along with the typed field, or the rule that both must
                 // agree would add a second sentence.
                 e.trigger.set("x", 1530);
             },
             {"trigger must remain 160 px inside the left arena plane"}},
        Case{"trigger_inset_170_s3", S3,
             [](auto& e) {
                 // The same move under schema 3 gives a sentence of its own. Moving the left plane
                 // by one in the s3_planes row breaks this inset as well, since 1520 - 1361 is
                 // 159.
                 e.trigger_x = 1530;
                 e.trigger.set("x", 1530);
             },
             {"Stage 02 trigger must remain 160 px inside the left arena plane"}},
        Case{"s2_trigger_dict", S2, [](auto& e) { e.trigger.set("type", "player_crosses_x_forward_once"); },
             {"schema-2 trigger dictionary must equal typed forward trigger"}},
        Case{"s2_trigger_x", S2, [](auto& e) { e.trigger.set("x", 1521); },
             {"schema-2 trigger dictionary must equal typed forward trigger"}},
        Case{"s2_planes", S2, [](auto& e) { e.arena_planes_x = {1360, 2161}; },
             {"arena_planes_x must equal lock_bounds during schema-2 migration"}},
        Case{"s2_camera_lock", S2, [](auto& e) { e.camera_lock.erase("physical_planes"); },
             {"schema-2 camera_lock dictionary must equal typed physical arena planes"}},
        Case{"s2_camera_lock_min_x", S2, [](auto& e) { e.camera_lock.set("min_x", 1361); },
             {"schema-2 camera_lock dictionary must equal typed physical arena planes"}},
        Case{"s2_checkpoint", S2, [](auto& e) { e.checkpoint.set("root", point(1401, 704)); },
             {"schema-2 checkpoint dictionary must equal typed checkpoint root"}},
        Case{"s2_inset_policy", S2, [](auto& e) { e.actor_inset_policy = "full_body"; },
             {"actor inset policy must use movement-body half width only"}},
        Case{"s2_touch_absent", S2, [](auto& e) { e.touch_composition = {}; },
             {"touch composition cannot be actor movement authority"}},
        Case{"s2_required_defeats", S2, [](auto& e) { e.completion.set("required_defeats", 1); },
             {"schema-2 completion required_defeats must equal typed enemy count",
              "required_defeats 1 does not match spawn count 2"}},
        Case{"s2_score", S2, [](auto& e) { e.rewards.set("score_bonus", 301); },
             {"schema-2 rewards score_bonus must equal typed completion_score"}},
        Case{"s2_delay_close", S2, [](auto& e) { e.completion.set("presentation_delay_seconds", 0.350000001); }, {}},
        Case{"s2_delay", S2, [](auto& e) { e.completion.set("presentation_delay_seconds", 0.4); },
             {"schema-2 presentation delay must equal typed completion delay"}},
        Case{"s2_group_delay", S2, [](auto& e) { e.spawn_groups[1].set("spawn_delay_seconds", 0.5); },
             {"schema-2 grouped spawns must equal flattened typed spawn fields"}},
        Case{"s2_group_position", S2,
             [](auto& e) { e.spawn_groups[0].set("positions", List{Value(point(1761, 704))}); },
             {"schema-2 grouped spawns must equal flattened typed spawn fields"}},
        Case{"s2_group_facing", S2, [](auto& e) { e.spawn_groups[1].set("facing", "right"); },
             {"schema-2 grouped spawns must equal flattened typed spawn fields"}},
        // An absent group delay counts as -1, so it does not equal a typed delay of 0.
        Case{"s2_group_delay_absent", S2, [](auto& e) { e.spawn_groups[0].erase("spawn_delay_seconds"); },
             {"schema-2 grouped spawns must equal flattened typed spawn fields"}},
        Case{"s2_typed_delays_empty", S2, [](auto& e) { e.spawn_delays_seconds.clear(); },
             {"schema-2 grouped spawns must equal flattened typed spawn fields"}},
        Case{"s3_trigger", S3, [](auto& e) { e.trigger.set("type", "player_crosses_x_forward"); },
             {"schema-3 trigger dictionary must equal typed one-shot forward trigger"}},
        Case{"s3_planes", S3, [](auto& e) { e.arena_planes_x = {1361, 2160}; },
             {"schema-3 arena_planes_x must equal lock_bounds",
              "Stage 02 trigger must remain 160 px inside the left arena plane"}},
        Case{"s3_camera_lock", S3, [](auto& e) { e.camera_lock.set("keep_player_inside", false); },
             {"schema-3 camera_lock must equal typed arena planes"}},
        Case{"s3_camera_lock_min_x", S3, [](auto& e) { e.camera_lock.set("min_x", 1359); },
             {"schema-3 camera_lock must equal typed arena planes"}},
        Case{"s3_checkpoint", S3, [](auto& e) { e.checkpoint.set("root", point(1400, 700)); },
             {"schema-3 checkpoint must equal typed checkpoint root"}},
        Case{"s3_required_defeats", S3, [](auto& e) { e.completion.set("required_defeats", 3); },
             {"schema-3 required_defeats must equal typed enemy count", "required_defeats 3 does not match spawn count 2"}},
        Case{"s3_reward", S3, [](auto& e) { e.rewards.set("score_bonus", 0); },
             {"schema-3 reward must equal typed completion score"}},
        Case{"count_mismatch", S1, [](auto& e) { e.spawn_positions.pop_back(); },
             {"enemy_ids count 2 does not match spawn_positions count 1"}},
        Case{"list_lengths", S1,
             [](auto& e) {
                 // Each of the three lists has one entry for two enemies. An empty list would be
                 // accepted, a partly filled one is not.
                 e.spawn_delays_seconds = {0.0f};
                 e.spawn_facings = {"left"};
                 // Wrong in length and in content, so this one field gives two of the four
                 // sentences.
                 e.spawn_conditions = {"later"};
             },
             {"spawn_delays_seconds must be empty or match enemy count", "spawn_facings must be empty or match enemy count",
              "spawn_conditions must be empty or match enemy count", "unsupported spawn condition 'later'"}},
        Case{"on_lock_bounds", S1,
             [](auto& e) {
                 // The lock edges belong to the allowed range: a checkpoint at 1360 passes, and
                 // the next row shows 2161 failing against 2160.
                 e.checkpoint_root = {1360, 704};
                 // One spawn on each edge, both accepted. The spawn_truncated row then uses
                 // 2160.9, which is rejected although its sentence prints 2160: the comparison
                 // sees the fraction and the message drops it.
                 e.spawn_positions = {{1360.0f, 704.0f}, {2160.0f, 704.0f}};
             },
             {}},
        Case{"checkpoint_outside", S1, [](auto& e) { e.checkpoint_root = {2161, 704}; },
             {"checkpoint root x 2161 is outside camera lock [1360, 2160]"}},
        Case{"spawn_truncated", S1, [](auto& e) { e.spawn_positions[0] = {2160.9f, 704.0f}; },
             {"spawn x 2160 is outside camera lock [1360, 2160]"}},
        Case{"group_missing_keys", S1, [](auto& e) { e.spawn_groups[0] = Dict{}; },
             {"spawn group 0 missing 'enemy_id'", "spawn group 0 missing 'count'", "spawn group 0 missing 'positions'",
              "required_defeats 2 does not match spawn count 1", "spawn group count 1 does not match flattened enemy_ids count 2"}},
        Case{"group_positions_short", S1, [](auto& e) { e.spawn_groups[0].set("count", 2); },
             {"spawn group 0 count does not match positions", "required_defeats 2 does not match spawn count 3",
              "spawn group count 3 does not match flattened enemy_ids count 2"}},
        Case{"group_positions_without_count", S1, [](auto& e) { e.spawn_groups[0].erase("count"); },
             {"spawn group 0 missing 'count'", "spawn group 0 count does not match positions",
              "required_defeats 2 does not match spawn count 1",
              "spawn group count 1 does not match flattened enemy_ids count 2"}},
        Case{"absurd_count", S2, [](auto& e) { e.spawn_groups[0].set("count", 1e15); },
             {"schema-2 grouped spawns must equal flattened typed spawn fields",
              "spawn group 0 count does not match positions",
              "required_defeats 2 does not match spawn count 1000000000000001",
              "spawn group count 1000000000000001 does not match flattened enemy_ids count 2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EncounterDefinition, StageBoundsArgumentsApply) {
    auto e = schema2();
    // The two arguments replace the usual bounds of 198 and 5198. A minimum of 1400 lies beyond
    // the left lock edge at 1360, so the lock starts outside the stage.
    EXPECT_EQ(e->get_validation_errors(1400, 5198),
              Strings{"lock_bounds (1360, 2160) must be ordered inside stage bounds [1400, 5198]"});
    // The same rule from the other side: a maximum of 2159 is one short of the right lock edge at
    // 2160.
    EXPECT_EQ(e->get_validation_errors(198, 2159),
              Strings{"lock_bounds (1360, 2160) must be ordered inside stage bounds [198, 2159]"});
}

TEST(EncounterDefinition, RequiredDefeatsFallsBackToEnemyCount) {
    auto e = schema2();
    // The encounter has two enemies, so an answer of 5 shows that the dictionary wins over the
    // enemy count even when they disagree.
    e->completion.set("required_defeats", 5);
    EXPECT_EQ(e->required_defeats(), 5);
    // 1e10 is above the int maximum of 2147483647, and the result must stop at that limit.
    e->completion.set("required_defeats", 1e10);
    EXPECT_EQ(e->required_defeats(), std::numeric_limits<int>::max()) << "saturates, never wraps";
    // With the key gone, the answer is the number of enemy ids, which is 2.
    e->completion.erase("required_defeats");
    EXPECT_EQ(e->required_defeats(), 2);
}

// validate() throws one exception holding the header and then each sentence from
// get_validation_errors() on its own line after a dash.
TEST(EncounterDefinition, ValidateJoinsSentencesUnderItsHeader) {
    auto e = schema2();
    e->schema_version = 4;
    // Two faults are set so that the joining shows. An empty stage id gives just its own sentence,
    // as there is no prefix to hold the encounter id against.
    e->stage_id = "";
    try {
        e->validate();
        // Reached when validate() returns normally; without it the test would pass with no
        // exception thrown.
        FAIL();
    } catch (const ContractViolation& ex) {
        EXPECT_EQ(ex.sentence(),
                  "EncounterDefinition validation failed:\n- schema_version must be 1, 2, or 3\n- stage_id "
                  "is required");
    }
}

// ---- waves ----

std::shared_ptr<EnemyArchetype> archetype_with_definition(const std::string& id) {
    auto a = std::make_shared<EnemyArchetype>();
    a->enemy_id = id;
    auto def = std::make_shared<EnemyDefinition>();
    def->enemy_id = id;
    // The wave test keeps this archetype and later compares the pointer stored here with the one
    // in the wave.
    a->definition = def;
    return a;
}

// Follows one encounter through the mapping, then changes it step by step to reach the wave id
// override and the two ways to get no wave. The steps share e and hound, so their order matters.
TEST(WaveDefinition, BuiltFromAnEncounterByTheMapping) {
    auto e = schema2();
    auto hound = archetype_with_definition("leech_hound");
    // Stands in for the archetype catalogue: it knows one id and answers null for others.
    auto lookup = [&](std::string_view id) -> std::shared_ptr<const EnemyArchetype> {
        return id == "leech_hound" ? hound : nullptr;
    };
    auto wave = WaveDefinition::build_from_encounter(*e, lookup);
    // Stops the test on null, since the lines below read through the pointer.
    ASSERT_TRUE(wave);
    // With no migration source set, the wave takes over the encounter's id.
    EXPECT_EQ(wave->wave_id, "swamp_walk_01__low_hounds_01");
    EXPECT_EQ(wave->trigger_x, 1520);
    EXPECT_EQ(wave->lock_min_x, 1360);
    EXPECT_EQ(wave->lock_max_x, 2160);
    EXPECT_EQ(wave->checkpoint, Vector2i(1400, 704));
    EXPECT_EQ(wave->spawn_positions, e->spawn_positions);
    EXPECT_EQ(wave->completion_score, 300);
    EXPECT_DOUBLE_EQ(wave->stage_complete_delay_seconds, 0.35);
    // The size is asserted before the first element is read, because indexing an empty vector is
    // undefined.
    ASSERT_EQ(wave->enemy_definitions.size(), 2u);
    // Compares pointers: the wave refers to the archetype's own definition and not to a copy of
    // it.
    EXPECT_EQ(wave->enemy_definitions[0], hound->definition);

    // A migration source id, once set, takes the place of the encounter id.
    e->migration_source_wave_id = "phase03_low_hounds";
    EXPECT_EQ(WaveDefinition::build_from_encounter(*e, lookup)->wave_id, "phase03_low_hounds");

    // The lookup has no answer for this id. The result is no wave at all, not a wave with one
    // enemy fewer.
    e->enemy_ids.push_back("mire_grunt");
    EXPECT_EQ(WaveDefinition::build_from_encounter(*e, lookup), nullptr);
    // Now the archetype is found but carries no definition, which also gives null. The ids on the
    // next line are cut back to the known one, so the unknown id from the step before plays no
    // part.
    hound->definition = nullptr;
    e->enemy_ids = {"leech_hound"};
    EXPECT_EQ(WaveDefinition::build_from_encounter(*e, lookup), nullptr);
}

// Uses one wave and repairs one fault at a time, so each expected sentence shows which check comes
// next.
TEST(WaveDefinition, AssertionsInOrder) {
    // Turns the outcome into text: the sentence of the exception, or an empty string when
    // validate() accepts the wave.
    auto sentence_of = [](const WaveDefinition& w) -> std::string {
        try {
            w.validate();
        } catch (const ContractViolation& e) {
            return e.sentence();
        }
        return "";
    };
    WaveDefinition w;
    // A loaded wave starts with a non-empty default id, so the blank has to be set by hand.
    w.wave_id = "";
    EXPECT_EQ(sentence_of(w), "Wave id is required");
    w.wave_id = "wave";
    EXPECT_EQ(sentence_of(w), "Encounter wave requires at least one enemy");
    w.enemy_definitions = {std::make_shared<EnemyDefinition>(), std::make_shared<EnemyDefinition>()};
    // One position against two definitions breaks the count rule.
    w.spawn_positions = {{1500, 704}};
    EXPECT_EQ(sentence_of(w), "Wave enemy/spawn counts must match");
    // One definition and one position now agree in number, so the null entry itself has to be
    // rejected. The test asks for some sentence and leaves its wording open.
    w.enemy_definitions = {nullptr};
    EXPECT_NE(sentence_of(w), "");
}

}  // namespace
}  // namespace kel::test
