// The stage catalog: lookups, whole-catalog rules in their order, child prefixes; the asset manifest.
#include <gtest/gtest.h>

#include <functional>

#include "content/asset_manifest.h"
#include "content/move_catalog.h"
#include "content/stage_catalog.h"
#include "content/wave_definition.h"
#include "engine/core/contract.h"
#include "stage_fixtures.h"

namespace kel::test {
namespace {

using Strings = std::vector<std::string>;

Dict metadata_row(const std::string& stage_id) {
    // Holds the seven keys a metadata row must have, in the order the "metadata" case expects
    // missing ones to be reported. The scene path repeats the id: "swamp_walk_01" gives
    // stages/swamp_walk_01/swamp_walk_01.scene.json.
    return Dict{{"stage_id", Value(stage_id)},
                {"display_name", Value("Swamp")},
                {"definition_path", Value("production/content/catalogs/kelvaro_stage_catalog.res.json")},
                {"scene_path", Value("stages/" + stage_id + "/" + stage_id + ".scene.json")},
                {"status", Value("runtime")},
                {"owner", Value("content")},
                {"min_schema_version", Value(3)}};
}

std::shared_ptr<EncounterDefinition> boss_encounter() {
    // Starts from a schema 3 encounter and moves it into the boss arena. Several values are stored
    // twice, once as a typed field and once in a dictionary, and both forms are set together so
    // that they agree.
    auto e = schema3_encounter();
    e->encounter_id = "swamp_walk_02__bogroot_matriarch_boss_03";
    // The assignment chains from right to left, so lock bounds and arena planes get the same pair,
    // 5000 to 6080. The camera lock below repeats it.
    e->lock_bounds = e->arena_planes_x = {5000, 6080};
    e->trigger_x = 5160;
    e->trigger.set("x", 5160);
    e->camera_lock.set("min_x", 5000);
    e->camera_lock.set("max_x", 6080);
    // Checkpoint 5040, trigger 5160 and spawn 5660 all lie inside 5000 to 6080. Moving the arena
    // means moving these as well.
    e->checkpoint_root = {5040, 704};
    e->checkpoint.set("root", List{5040, 704});
    e->enemy_ids = {"bogroot_matriarch"};
    e->spawn_positions = {{5660, 704}};
    // These lists come filled or empty from the base encounter and are cleared, so no entry
    // remains for enemies that are no longer there. Empty lists are accepted, as the "valid" case
    // shows.
    e->spawn_delays_seconds = {};
    e->spawn_facings = {};
    e->spawn_conditions = {};
    // The group tells the same story as the two lists above: one enemy at 5660, 704. The required
    // defeats below match its count of 1.
    e->spawn_groups = {Dict{{"enemy_id", Value("bogroot_matriarch")},
                            {"count", Value(1)},
                            {"positions", Value(List{Value(List{5660, 704})})}}};
    e->completion.set("required_defeats", 1);
    return e;
}

// Builds a catalog that gives no sentence and resolves all its references. Tests change the copy
// they receive, so each call has to return a new one.
std::shared_ptr<StageCatalog> valid_catalog() {
    auto c = std::make_shared<StageCatalog>();
    c->catalog_id = "kelvaro_stage_catalog";
    c->default_stage_id = "swamp_walk_01";
    // Ids, definitions and metadata rows are parallel lists with two entries each. A case that
    // changes the length of one gets a count sentence unless it changes the others too.
    c->stage_ids = {"swamp_walk_01", "swamp_walk_02"};
    c->definitions = {valid_stage01(), valid_stage02()};
    c->stages = {metadata_row("swamp_walk_01"), metadata_row("swamp_walk_02")};
    c->encounters = {schema2_encounter(), boss_encounter()};
    // Only leech_hound has an archetype. The boss id of the second encounter is resolved through
    // the boss of its owning stage.
    c->enemy_archetypes = {valid_archetype("leech_hound")};
    // One profile covers both stages, so shortening its stage list leaves a stage without a
    // difficulty.
    c->difficulties = {valid_difficulty("normal", {"swamp_walk_01", "swamp_walk_02"})};
    return c;
}

struct Case {
    const char* name;
    // Edits a fresh valid catalog in place. To change a child record, the cases build a new one,
    // edit it and put it into the list.
    std::function<void(StageCatalog&)> apply;
    Strings expected;
};
// Lets GoogleTest print the row by its name. It is found through the namespace of Case, so the two
// belong together.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class StageCatalogRules : public ::testing::TestWithParam<Case> {
protected:
    // Built before the test body and destroyed after it, so the data folder it sets up is
    // available while the stage definitions are validated.
    StageDataRoot data;
};

// Compares the complete list, so a row has to spell out every follow-up sentence of its edit, in
// order.
TEST_P(StageCatalogRules, GivesExactlyItsSentences) {
    auto c = valid_catalog();
    GetParam().apply(*c);
    EXPECT_EQ(c->get_validation_errors(), GetParam().expected);
}

// One edit often breaks several links, and the rows record the whole chain. In "unknown_enemy" the
// same sentence appears twice, because the encounter names leech_hound twice and is reported per
// entry, not per distinct id.
INSTANTIATE_TEST_SUITE_P(
    Table, StageCatalogRules,
    ::testing::Values(
        Case{"valid", [](auto&) {}, {}},
        Case{"schema", [](auto& c) { c.schema_version = 2; }, {"StageCatalog schema_version must be 1"}},
        Case{"catalog_id",
             [](auto& c) { c.catalog_id = "Kelvaro"; },
             {"StageCatalog catalog_id 'Kelvaro' must be lower_snake_case"}},
        Case{"count_mismatch",
             [](auto& c) {
                 // Stage 02 keeps its id but loses its definition and row. Its encounter is then
                 // measured against [198, 5198], which 6080 exceeds, its boss can no longer be
                 // resolved, and both the encounter and the difficulty point to an unknown stage.
                 // An id in stage_ids alone does not make a stage known.
                 c.definitions.pop_back();
                 c.stages.pop_back();
             },
             {"StageCatalog stage_ids count 2 does not match definitions count 1",
              "Encounter 'swamp_walk_02__bogroot_matriarch_boss_03': lock_bounds (5000, 6080) must be "
              "ordered inside "
              "stage bounds [198, 5198]",
              "Encounter 'swamp_walk_02__bogroot_matriarch_boss_03' references unknown stage id "
              "'swamp_walk_02'",
              "Encounter 'swamp_walk_02__bogroot_matriarch_boss_03' references unknown enemy id "
              "'bogroot_matriarch'",
              "Difficulty 'normal' references unknown stage id 'swamp_walk_02'"}},
        Case{"duplicate_and_unstable_stage_ids",
             [](auto& c) {
                 c.stage_ids = {"swamp_walk_01", "swamp_walk_01", "1swamp", "Swamp"};
                 // Four definitions, four ids and four rows keep the counts equal, so no count
                 // sentence hides among the others. Index 1 repeats an id with a null definition,
                 // which is why swamp_walk_01 is reported without one although index 0 has it.
                 c.definitions = {valid_stage01(), nullptr, nullptr, nullptr};
                 c.stages = {metadata_row("swamp_walk_01"), metadata_row("swamp_walk_01"),
                             metadata_row("swamp_walk_01"), metadata_row("swamp_walk_01")};
                 // Removes the stage 02 encounter, whose owner is no longer in the catalog and
                 // would add sentences of its own.
                 c.encounters.pop_back();
             },
             {"StageCatalog duplicate stage id 'swamp_walk_01'",
              "StageCatalog stage id '1swamp' must be lower_snake_case",
              "StageCatalog stage id 'Swamp' must be lower_snake_case",
              "StageCatalog stage 'swamp_walk_01' has no StageDefinition",
              "StageCatalog stage '1swamp' has no StageDefinition",
              "StageCatalog stage 'Swamp' has no StageDefinition",
              "Difficulty 'normal' references unknown stage id 'swamp_walk_02'",
              "Stage '1swamp' has no applicable difficulty profile",
              "Stage 'Swamp' has no applicable difficulty profile"}},
        Case{"default_unregistered",
             [](auto& c) { c.default_stage_id = "mire_crossing_05"; },
             {"StageCatalog default stage id 'mire_crossing_05' is not registered"}},
        Case{"metadata",
             [](auto& c) {
                 // The owner is erased before the display name, but the sentences come in the
                 // fixed key order, display name first.
                 c.stages[0].erase("owner");
                 c.stages[0].erase("display_name");
                 c.stages[1].set("stage_id", "swamp_walk_09");
                 // The path points into the right folder but ends in .tscn where the valid row has
                 // .scene.json, and that alone makes it invalid.
                 c.stages[1].set("scene_path", "stages/swamp_walk_02/swamp_walk_02.tscn");
                 // An empty row gives seven missing-key sentences and nothing more: unknown id and
                 // invalid path are not reported for keys that are absent. It also makes three
                 // rows against two definitions.
                 c.stages.push_back(Dict{});
             },
             {"StageCatalog metadata entry count 3 does not match definitions count 2",
              "StageCatalog entry 0 missing 'display_name'", "StageCatalog entry 0 missing 'owner'",
              "StageCatalog metadata references unknown stage id 'swamp_walk_09'",
              "StageCatalog entry 1 has an invalid scene_path", "StageCatalog entry 2 missing 'stage_id'",
              "StageCatalog entry 2 missing 'display_name'", "StageCatalog entry 2 missing 'definition_path'",
              "StageCatalog entry 2 missing 'scene_path'", "StageCatalog entry 2 missing 'status'",
              "StageCatalog entry 2 missing 'owner'", "StageCatalog entry 2 missing 'min_schema_version'"}},
        Case{"null_definition_past_ids",
             [](auto& c) {
                 // There is no stage id at index 2 to name, so the null entry gets the general
                 // sentence. The extra row on the next line keeps rows and definitions equal at
                 // three, and its repeated stage id draws no sentence.
                 c.definitions.push_back(nullptr);
                 c.stages.push_back(metadata_row("swamp_walk_01"));
             },
             {"StageCatalog stage_ids count 2 does not match definitions count 3",
              "StageCatalog has a null StageDefinition"}},
        Case{"definition_prefix",
             [](auto& c) {
                 auto d = valid_stage01();
                 // The stage reports this itself, and the catalog passes it on with the prefix
                 // "Stage 'swamp_walk_01': ".
                 d->panel_count = 5;
                 c.definitions[0] = d;
             },
             {"Stage 'swamp_walk_01': Phase 08 requires the reviewed four-chunk panorama reconstruction"}},
        Case{"child_ids",
             [](auto& c) {
                 c.encounters.push_back(nullptr);
                 auto bad = schema2_encounter();
                 // The capital letter breaks two rules: the catalog's id form and the encounter's
                 // own rule that its id starts with its stage id. The catalog's sentences on the
                 // list come first, the encounter's own follow after the whole list has been
                 // checked for ids.
                 bad->encounter_id = "Swamp_walk_01__x";
                 c.encounters.push_back(bad);
                 // Entry 4 is valid in itself and repeats the id of entry 0, so it adds the
                 // duplicate sentence and nothing else.
                 c.encounters.push_back(schema2_encounter());
             },
             {"StageCatalog encounter entry 2 is null",
              "StageCatalog encounter id 'Swamp_walk_01__x' must be lower_snake_case",
              "StageCatalog duplicate encounter id 'swamp_walk_01__low_hounds_01'",
              "Encounter 'Swamp_walk_01__x': encounter_id 'Swamp_walk_01__x' must be namespaced by stage "
              "'swamp_walk_01__'"}},
        Case{"child_lists_in_order",
             [](auto& c) {
                 c.enemy_archetypes.push_back(nullptr);
                 // Adds the same pointer again, which is enough for a duplicate id. The expected
                 // order is enemies, difficulties, move catalogs.
                 c.difficulties.push_back(c.difficulties[0]);
                 c.move_catalogs.push_back(nullptr);
             },
             {"StageCatalog enemy entry 1 is null", "StageCatalog duplicate difficulty id 'normal'",
              "StageCatalog move catalog entry 0 is null"}},
        Case{"encounter_unknown_stage",
             [](auto& c) {
                 auto e = schema2_encounter();
                 // The id prefix and stage_id on the next line agree, so the namespace rule holds
                 // and only the unknown stage is at issue.
                 e->encounter_id = "swamp_walk_07__x_01";
                 e->stage_id = "swamp_walk_07";
                 // The new bounds end at 5300, past 5198, while the checkpoint at 1400 and the
                 // spawns at 1760 and 1960 stay where schema2_encounter() put them. That gives
                 // four sentences. The trigger moves to 5160, inside the lock, and gives none.
                 e->lock_bounds = e->arena_planes_x = {5000, 5300};
                 e->camera_lock.set("min_x", 5000);
                 e->camera_lock.set("max_x", 5300);
                 e->trigger_x = 5160;
                 e->trigger.set("x", 5160);
                 c.encounters.push_back(e);
             },
             {"Encounter 'swamp_walk_07__x_01': lock_bounds (5000, 5300) must be ordered inside stage bounds "
              "[198, 5198]",
              "Encounter 'swamp_walk_07__x_01': checkpoint root x 1400 is outside camera lock [5000, 5300]",
              "Encounter 'swamp_walk_07__x_01': spawn x 1760 is outside camera lock [5000, 5300]",
              "Encounter 'swamp_walk_07__x_01': spawn x 1960 is outside camera lock [5000, 5300]",
              "Encounter 'swamp_walk_07__x_01' references unknown stage id 'swamp_walk_07'"}},
        Case{"encounter_uses_owner_bounds",
             [](auto& c) {
                 auto d = valid_stage02();
                 // The encounter's sentence quotes 6000, so its limits come from the definition of
                 // the stage that owns it. The lock ends at 6080, 80 too far. The stage also
                 // reports its own changed bounds first.
                 d->stage_bounds_max_x = 6000;
                 c.definitions[1] = d;
             },
             {"Stage 'swamp_walk_02': Stage 02 reviewed four-chunk world bounds drifted",
              "Encounter 'swamp_walk_02__bogroot_matriarch_boss_03': lock_bounds (5000, 6080) must be "
              "ordered inside "
              "stage bounds [198, 6000]"}},
        Case{"unknown_enemy",
             [](auto& c) { c.enemy_archetypes.clear(); },
             {"Encounter 'swamp_walk_01__low_hounds_01' references unknown enemy id 'leech_hound'",
              "Encounter 'swamp_walk_01__low_hounds_01' references unknown enemy id 'leech_hound'"}},
        Case{"boss_id_needs_owner_boss",
             [](auto& c) {
                 auto d = valid_stage02();
                 auto boss = valid_boss();
                 // An enemy id without an archetype must equal the boss id of the owning stage.
                 // Renaming the boss breaks that link, so the encounter is reported as well as the
                 // stage.
                 boss->boss_id = "other_boss";
                 d->boss_definition = boss;
                 c.definitions[1] = d;
             },
             {"Stage 'swamp_walk_02': boss authority identity drifted",
              "Encounter 'swamp_walk_02__bogroot_matriarch_boss_03' references unknown enemy id "
              "'bogroot_matriarch'"}},
        Case{"difficulty_unknown_stage",
             [](auto& c) {
                 // Replacing stage 02 with an unregistered stage has two effects: the new id is
                 // unknown, and stage 02 is left with no profile.
                 c.difficulties[0] = valid_difficulty("normal", {"swamp_walk_01", "mire_crossing_05"});
             },
             {"Difficulty 'normal' references unknown stage id 'mire_crossing_05'",
              "Stage 'swamp_walk_02' has no applicable difficulty profile"}},
        Case{"difficulty_split",
             [](auto& c) {
                 // Coverage is judged over all profiles together, so one profile per stage is
                 // enough.
                 c.difficulties = {valid_difficulty("normal", {"swamp_walk_01"}),
                                   valid_difficulty("hard", {"swamp_walk_02"})};
             },
             {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StageCatalog, ChildSentencesArePrefixedByRecord) {
    StageDataRoot data;
    auto c = valid_catalog();
    auto archetype = valid_archetype("leech_hound");
    archetype->role = "";
    c->enemy_archetypes = {archetype};
    auto difficulty = valid_difficulty("normal", {"swamp_walk_01", "swamp_walk_02"});
    difficulty->display_name = "";
    c->difficulties = {difficulty};
    auto moves = std::make_shared<MoveCatalog>();
    moves->catalog_id = "kelvaro_moves";
    c->move_catalogs = {moves};
    // The expected list is put together from what each record reports alone. The test therefore
    // fixes the prefixes and the order of enemies, difficulties and move catalogs, and stays valid
    // if a child's wording changes.
    Strings expected;
    for (const auto& s : archetype->get_validation_errors()) expected.push_back("Enemy 'leech_hound': " + s);
    for (const auto& s : difficulty->get_validation_errors()) expected.push_back("Difficulty 'normal': " + s);
    for (const auto& s : moves->get_validation_errors())
        expected.push_back("Move catalog 'kelvaro_moves': " + s);
    // Guards against comparing two nearly empty lists, which would pass without showing any
    // prefix.
    ASSERT_EQ(expected.size() >= 3, true);
    EXPECT_EQ(c->get_validation_errors(), expected);
    try {
        c->validate();
        // Reached only when validate() returns normally, which must not happen for this catalog.
        FAIL();
    } catch (const ContractViolation& e) {
        // rfind with start position 0 can match only at the beginning, so this is a starts-with
        // test. The text after the first prefix is left open.
        EXPECT_EQ(e.sentence().rfind("StageCatalog validation failed:\n- Enemy 'leech_hound': ", 0), 0u);
    }
}

TEST(StageCatalog, StableIdRule) {
    // Digits and underscores are fine after the first letter, and "x9_" shows that a trailing
    // underscore is accepted too.
    for (const char* id : {"swamp_walk_01", "a", "normal", "x9_"})
        EXPECT_TRUE(StageCatalog::is_stable_id(id)) << id;
    // A leading digit or underscore, a capital, a hyphen, a space and a non-ASCII letter each rule
    // an id out, as does empty text.
    for (const char* id :
         {"", "1swamp", "Swamp_walk_01", "swamp-walk", "_swamp", "swamp walk", "sw\xC3\xA4mp"})
        EXPECT_FALSE(StageCatalog::is_stable_id(id)) << id;
}

TEST(StageCatalog, LookupsFindFirstPresentEntriesAndNeverFail) {
    auto c = valid_catalog();
    c->stage_ids = {"swamp_walk_01", "swamp_walk_02"};
    // Two ids now stand against one definition. Asking for the second must give null rather than
    // read past the shorter list.
    c->definitions = {c->definitions[0]};
    EXPECT_EQ(c->get_stage_definition("swamp_walk_02"), nullptr);
    EXPECT_EQ(c->get_stage_definition("swamp_walk_01"), c->definitions[0]);
    EXPECT_EQ(c->get_default_stage_definition(), c->definitions[0]);
    // A default id that matches nothing gives null, the same answer as an unknown id in a direct
    // lookup.
    c->default_stage_id = "missing";
    EXPECT_EQ(c->get_default_stage_definition(), nullptr);

    // The path comes from the metadata rows, so it is still found for stage 02 although its
    // definition was removed above.
    EXPECT_EQ(c->get_stage_scene_path("swamp_walk_02"), "stages/swamp_walk_02/swamp_walk_02.scene.json");
    EXPECT_EQ(c->get_stage_scene_path("mire_crossing_05"), "");
    // A second row for the same stage with another path: the first match must win.
    Dict second = metadata_row("swamp_walk_01");
    second.set("scene_path", "other.scene.json");
    c->stages.push_back(second);
    EXPECT_EQ(c->get_stage_scene_path("swamp_walk_01"), "stages/swamp_walk_01/swamp_walk_01.scene.json");
    // The first matching row settles the answer even without a path. The result is empty and not
    // "other.scene.json" from the later row.
    c->stages[0].erase("scene_path");
    EXPECT_EQ(c->get_stage_scene_path("swamp_walk_01"), "");

    // Kept before the list is changed, since the insert moves this entry from index 0 to index 1.
    auto first = c->encounters[0];
    // A null at the front must be stepped over, and the later copy with the same id must not be
    // returned in place of the first.
    c->encounters.insert(c->encounters.begin(), nullptr);
    c->encounters.push_back(schema2_encounter());
    EXPECT_EQ(c->get_encounter("swamp_walk_01__low_hounds_01"), first);
    EXPECT_EQ(c->get_encounter("none"), nullptr);
    EXPECT_EQ(c->get_enemy_archetype("leech_hound"), c->enemy_archetypes[0]);
    EXPECT_EQ(c->get_enemy_archetype("mire_grunt"), nullptr);
    EXPECT_EQ(c->get_difficulty("normal"), c->difficulties[0]);
    EXPECT_EQ(c->get_difficulty("hard"), nullptr);
    auto moves = std::make_shared<MoveCatalog>();
    moves->catalog_id = "kelvaro_moves";
    // The same null-first arrangement for move catalogs.
    c->move_catalogs = {nullptr, moves};
    EXPECT_EQ(c->get_move_catalog("kelvaro_moves"), moves);
}

TEST(StageCatalog, BuildWaveDefinitionResolvesArchetypes) {
    auto c = valid_catalog();
    auto wave = c->build_wave_definition("swamp_walk_01__low_hounds_01");
    ASSERT_TRUE(wave);
    // The encounter names leech_hound twice, and the wave keeps one definition per entry instead
    // of merging them.
    EXPECT_EQ(wave->enemy_definitions.size(), 2u);
    // Comparing shared pointers compares addresses, so the wave must point to the archetype's own
    // definition and not to a copy.
    EXPECT_EQ(wave->enemy_definitions[0], c->enemy_archetypes[0]->definition);
    // One id that cannot be resolved to an archetype makes the whole result null, even though the
    // catalog itself is valid with this boss.
    EXPECT_EQ(c->build_wave_definition("swamp_walk_02__bogroot_matriarch_boss_03"), nullptr)
        << "the boss has no archetype";
    EXPECT_EQ(c->build_wave_definition("missing"), nullptr);
}

// ---- asset manifest ----

std::string manifest_failure(const AssetManifest& m) {
    // Turns the throwing check into text: the sentence on failure, empty text on success. Other
    // exception types pass through and fail the test.
    try {
        m.validate();
    } catch (const ContractViolation& e) {
        return e.sentence();
    }
    return "";
}

TEST(AssetManifest, AssertionChainStopsAtTheFirstBrokenRule) {
    AssetManifest m;
    m.manifest_id = "swamp_walk_01_assets";
    m.runtime_assets = {"assets/stages/a.png", "assets/stages/b.json", "assets/audio/c.wav"};
    // Digest i belongs to path i, so the lists must be equally long. Each digest has 64
    // characters, the length of a SHA-256 value written in hex.
    m.sha256 = {std::string(64, 'a'), std::string(64, 'b'), std::string(64, 'c')};
    EXPECT_EQ(manifest_failure(m), "");
    EXPECT_EQ(m.digest_for("assets/stages/b.json"), std::string(64, 'b'));
    // An unlisted path gives empty text instead of a failure.
    EXPECT_EQ(m.digest_for("assets/none.png"), "");

    AssetManifest broken = m;
    // Three paths against two digests. Each check below starts again from a copy of m, so one edit
    // does not carry into the next.
    broken.sha256.pop_back();
    EXPECT_NE(manifest_failure(broken), "");

    // One path per rule: an extension that is not taken, three folder names that are refused
    // anywhere in the path, and a path that does not begin under assets.
    for (const char* path : {"assets/stages/a.jpg", "assets/exports/a.png", "assets/stages/evidence/a.png",
                             "assets/.import/a.png", "exports/a.png"}) {
        broken = m;
        broken.runtime_assets[1] = path;
        EXPECT_NE(manifest_failure(broken), "") << path;
    }
    broken = m;
    // The name contains "exports" but no folder is called exactly that, so the path must pass.
    broken.runtime_assets[1] = "assets/stages/exports_review.png";
    EXPECT_EQ(manifest_failure(broken), "") << "segments compare whole";

    broken = m;
    broken.schema_version = 2;
    const std::string schema_failure = manifest_failure(broken);
    // Now both the version and the digest count are wrong. Getting the same sentence as before
    // shows that the version is tested first.
    broken.sha256.pop_back();
    EXPECT_EQ(manifest_failure(broken), schema_failure) << "the first broken rule is reported";
    broken = m;
    broken.manifest_id = "";
    // An empty manifest id gives the very sentence a wrong version gives, so the two conditions
    // share one message.
    EXPECT_EQ(manifest_failure(broken), schema_failure);
}

}  // namespace
}  // namespace kel::test
