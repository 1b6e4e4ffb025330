// The packaged stage data: the catalog, the five stage definitions with their story contracts, the
// string tables and the stage-01 asset manifest load and validate with no sentence.
#include <gtest/gtest.h>

#include <set>

#include "content/asset_manifest.h"
#include "content/boss_definition.h"
#include "content/content_types.h"
#include "content/encounter_definition.h"
#include "content/enemy_archetype.h"
#include "content/enemy_definition.h"
#include "content/stage05/mire_crossing_stage_definition.h"
#include "content/stage_catalog.h"
#include "content/stage_definition.h"
#include "engine/io/packaged_data.h"
#include "engine/resource/resource_loader.h"
#include "engine/text/string_table.h"
#include "engine/text/text_util.h"

namespace kel::test {
namespace {

using Strings = std::vector<std::string>;

// The catalog lists only the two swamp stages. The other three definitions are loaded from their
// own files through the paths below.
constexpr const char* CATALOG_PATH = "production/content/catalogs/kelvaro_stage_catalog.res.json";
constexpr const char* BONUS_PATH = "content/bonus/blackwater_bonus_run_01_stage_definition.res.json";
constexpr const char* GAUNTLET_PATH = "content/stage04/rootway_gauntlet_04_stage_definition.res.json";
constexpr const char* MIRE_PATH = "content/stage05/mire_crossing_05_stage_definition.res.json";

// Reads the real data files rather than fixtures, so an edit to the shipped content can fail these
// tests without any change in code.
class PackagedStageData : public ::testing::Test {
protected:
    void SetUp() override {
        // Both calls come before the first load: the data root decides where the paths are looked
        // up, and the content types have to be registered for records of those types to be built.
        PackagedData::reset_data_root();
        register_content_types();
    }

    // Records a failure with the loader's message and still returns the null record, because a
    // function with a result cannot use ASSERT. Callers have to check the pointer before using it.
    template <class T>
    std::shared_ptr<const T> load(const char* path) {
        std::string message;
        auto record = ResourceLoader::load_as<T>(path, &message);
        EXPECT_TRUE(record) << message;
        return record;
    }

    // Every stage definition in campaign order.
    std::vector<std::shared_ptr<const StageDefinition>> all_definitions() {
        auto catalog = load<StageCatalog>(CATALOG_PATH);
        // Without a catalog there is nothing to ask, so the list is empty. Tests that assert a
        // size of 5 stop there instead of following a null pointer.
        if (!catalog) return {};
        // The order is relied on by position: it must match SUPPORTED_STAGE_IDS and the expected[]
        // table, and the mire stage must stay at index 4. Single entries can be null, so each test
        // checks them before use.
        return {catalog->get_stage_definition("swamp_walk_01"),
                catalog->get_stage_definition("swamp_walk_02"), load<StageDefinition>(BONUS_PATH),
                load<StageDefinition>(GAUNTLET_PATH), load<MireCrossingStageDefinition>(MIRE_PATH)};
    }
};

TEST_F(PackagedStageData, CatalogValidatesWithNoSentence) {
    auto catalog = load<StageCatalog>(CATALOG_PATH);
    ASSERT_TRUE(catalog);
    EXPECT_EQ(catalog->get_validation_errors(), Strings{});
    // The list is compared in order, so adding a stage to the catalog or swapping the two fails
    // here as well.
    EXPECT_EQ(catalog->stage_ids, (Strings{"swamp_walk_01", "swamp_walk_02"}));
    EXPECT_EQ(catalog->get_stage_scene_path("swamp_walk_02"),
              "stages/swamp_walk_02/swamp_walk_02.scene.json");
    EXPECT_TRUE(catalog->get_difficulty("normal"));
}

TEST_F(PackagedStageData, EveryStageDefinitionAndStoryContractValidates) {
    auto definitions = all_definitions();
    // Has to be an ASSERT: the loop and definitions[4] below index by position.
    ASSERT_EQ(definitions.size(), 5u);
    for (size_t i = 0; i < definitions.size(); ++i) {
        ASSERT_TRUE(definitions[i]);
        EXPECT_EQ(definitions[i]->stage_id, SUPPORTED_STAGE_IDS[i]);
        // Comparing the list prints the actual sentences on failure. The call to validate() after
        // it covers the throwing route over the same record.
        EXPECT_EQ(definitions[i]->get_validation_errors(), Strings{}) << definitions[i]->stage_id;
        EXPECT_NO_THROW(definitions[i]->validate());
    }
    // The list holds base pointers, so the mire-specific surface query needs a cast back. A null
    // result would mean the loaded record is not of the derived type.
    auto mire = std::dynamic_pointer_cast<const MireCrossingStageDefinition>(definitions[4]);
    ASSERT_TRUE(mire);
    EXPECT_EQ(mire->surface_at_x(320.0), "safe") << "the spawn stands on firm footing";
    EXPECT_EQ(mire->surface_at_x(1900.0), "safe") << "the gauntlet checkpoint stands on firm footing";
}

// The directors ask for story orders 0, 1, 2 ... by route index: the bonus run exactly two, the
// gauntlet start / warden / completion, the side-scrolling stages three.
TEST_F(PackagedStageData, StoryRoutesFitTheirDirectors) {
    auto definitions = all_definitions();
    ASSERT_EQ(definitions.size(), 5u);
    // Indexed like all_definitions(): the 2 in the middle belongs to the bonus run, which comes
    // third.
    const size_t expected[] = {3, 3, 2, 3, 3};
    for (size_t i = 0; i < definitions.size(); ++i) {
        ASSERT_TRUE(definitions[i]);
        EXPECT_EQ(definitions[i]->story_event_ids.size(), expected[i]) << definitions[i]->stage_id;
    }
}

TEST_F(PackagedStageData, EveryLocalizationKeyHasOneTextAcrossTheThreeTables) {
    std::vector<std::shared_ptr<const StringTable>> tables;
    for (const char* path : {"content/localization/stage01_home_ward.en.res.json",
                             "content/localization/stage02_blackwater_reach.en.res.json",
                             "content/localization/kv9_narrative_continuity.en.res.json"}) {
        auto table = load<StringTable>(path);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->locale, "en");
        tables.push_back(table);
    }
    // If the catalog failed to load this loop would run zero times, but load() has already marked
    // the test as failed by then.
    for (const auto& definition : all_definitions()) {
        ASSERT_TRUE(definition);
        for (const std::string& key : definition->story_localization_keys) {
            // Counts tables, not just success: 0 means a key without text, 2 or more means the
            // same key is defined in several tables. Both fail the check for exactly 1.
            int found = 0;
            for (const auto& table : tables) {
                const std::string* text = table->find(key);
                if (text) {
                    ++found;
                    // A blank text still counts as found, so it is reported here as blank and not
                    // below as missing.
                    EXPECT_FALSE(is_blank(*text)) << key;
                }
            }
            EXPECT_EQ(found, 1) << key;
        }
    }
}

// Checks spawn, trigger and checkpoint positions against the arena planes, which needs the
// catalog, the stage and the enemy records together.
TEST_F(PackagedStageData, CatalogEncountersSuitTheirStages) {
    auto catalog = load<StageCatalog>(CATALOG_PATH);
    ASSERT_TRUE(catalog);
    for (const char* stage_id : {"swamp_walk_01", "swamp_walk_02"}) {
        auto definition = catalog->get_stage_definition(stage_id);
        ASSERT_TRUE(definition);
        for (const std::string& id : definition->encounter_ids) {
            auto encounter = catalog->get_encounter(id);
            ASSERT_TRUE(encounter) << id;
            EXPECT_NE(id, "swamp_walk_01__mire_leech_lock_01") << "clearing that id ends stage 01 at once";
            EXPECT_NO_THROW(
                encounter->validate(definition->stage_bounds_min_x, definition->stage_bounds_max_x));
            // The hero (22 px half width) enters at the checkpoint inside the planes.
            EXPECT_GE(encounter->checkpoint_root.x, encounter->arena_planes_x.x + 22) << id;
            // With planes at 5000 and 6080, for example, the checkpoint x must lie within 5022 and
            // 6058, both ends allowed.
            EXPECT_LE(encounter->checkpoint_root.x, encounter->arena_planes_x.y - 22) << id;
            // When the planes rise, the hero stands at the trigger and every regular spawn must fit
            // between them by its own movement body's half width.
            EXPECT_GE(encounter->trigger_x, encounter->arena_planes_x.x + 22) << id;
            EXPECT_LE(encounter->trigger_x, encounter->arena_planes_x.y - 22) << id;
            // Stops at the shorter of the two lists, so neither index can run past its end.
            for (size_t i = 0; i < encounter->enemy_ids.size() && i < encounter->spawn_positions.size();
                 ++i) {
                auto archetype = catalog->get_enemy_archetype(encounter->enemy_ids[i]);
                // An id without an archetype is acceptable only as the stage's own boss. The boss
                // is then skipped, so the width check below applies to regular enemies.
                if (!archetype) {
                    ASSERT_TRUE(definition->boss_definition) << id;
                    EXPECT_EQ(encounter->enemy_ids[i], definition->boss_definition->boss_id) << id;
                    continue;
                }
                ASSERT_TRUE(archetype->definition) << encounter->enemy_ids[i];
                // Taken from the enemy's own record, so a wider body needs more room: a half width
                // of 30 beside a plane at 5000 puts the lowest allowed spawn at 5030.
                const float half = archetype->definition->body_half_extents.x;
                const float x = encounter->spawn_positions[i].x;
                EXPECT_GE(x, encounter->arena_planes_x.x + half) << id << " spawn " << i;
                EXPECT_LE(x, encounter->arena_planes_x.y - half) << id << " spawn " << i;
            }
        }
    }
    // Every regular encounter builds a wave.
    for (const auto& encounter : catalog->encounters) {
        // The boss has no archetype to build a wave from. The whole list is compared, so an
        // encounter that mixed the boss with other enemies would not be skipped.
        if (encounter->enemy_ids == Strings{"bogroot_matriarch"}) continue;
        EXPECT_TRUE(catalog->build_wave_definition(encounter->encounter_id)) << encounter->encounter_id;
    }
}

// A flawless run pays the stage's reviewed best score: the completion bonus, every encounter's clear
// score and every counted defeat (the boss through its own award).
TEST_F(PackagedStageData, SwampStagesPayTheirReviewedBestScore) {
    auto catalog = load<StageCatalog>(CATALOG_PATH);
    ASSERT_TRUE(catalog);
    for (const char* stage_id : {"swamp_walk_01", "swamp_walk_02"}) {
        auto definition = catalog->get_stage_definition(stage_id);
        ASSERT_TRUE(definition);
        // The running total starts with the completion bonus. As an example, a bonus of 1000, one
        // encounter paying 200 and two enemies worth 50 each would total 1300.
        int total = definition->stage_completion_score_bonus;
        for (const std::string& id : definition->encounter_ids) {
            auto encounter = catalog->get_encounter(id);
            ASSERT_TRUE(encounter) << id;
            total += encounter->completion_score;
            // Walks the entries and not the distinct ids, so an enemy listed twice pays twice.
            for (const std::string& enemy_id : encounter->enemy_ids) {
                if (auto archetype = catalog->get_enemy_archetype(enemy_id)) {
                    ASSERT_TRUE(archetype->definition) << enemy_id;
                    total += archetype->definition->score_on_defeat;
                } else {
                    // The branch for ids without an archetype: they must name the stage's boss,
                    // whose score comes from the boss record.
                    ASSERT_TRUE(definition->boss_definition) << enemy_id;
                    EXPECT_EQ(enemy_id, definition->boss_definition->boss_id);
                    total += definition->boss_definition->score_on_defeat;
                }
            }
        }
        // Exact equality, so changing the score of one enemy, an encounter or the bonus also
        // requires a new max_success_score in the stage definition.
        EXPECT_EQ(total, definition->max_success_score) << stage_id;
    }
}

TEST_F(PackagedStageData, Stage01AssetManifestValidates) {
    auto manifest = load<AssetManifest>("content/manifests/swamp_walk_01_assets.res.json");
    ASSERT_TRUE(manifest);
    // validate() reports by throwing at the first broken rule, so a failure here names one problem
    // even if the manifest has several.
    EXPECT_NO_THROW(manifest->validate());
    EXPECT_EQ(manifest->manifest_id, "swamp_walk_01_assets");
}

}  // namespace
}  // namespace kel::test
