/*
 * Looks up campaign content by id and checks the catalog as a whole. Stage definitions are found
 * through their position in stage_ids, while the other records are found by the id each carries.
 * Validation reuses those same lookups to test the links between records, so a link passes only if
 * the lookup would find its target. The checks append to one shared list and carry on past null
 * entries, which lets a single run report problems from different parts of the content.
 */
#include "content/stage_catalog.h"

#include <algorithm>
#include <set>

#include "content/boss_definition.h"
#include "content/difficulty_profile.h"
#include "content/encounter_definition.h"
#include "content/enemy_archetype.h"
#include "content/move_catalog.h"
#include "content/stage_definition.h"
#include "content/validation.h"
#include "content/wave_definition.h"
#include "engine/core/strf.h"
#include "engine/text/text_util.h"

namespace kel {

namespace {

// Each metadata row must have all of these keys. Presence is all that is tested for most of them;
// only stage_id and scene_path also have their values checked.
constexpr const char* METADATA_KEYS[] = {"stage_id", "display_name", "definition_path",   "scene_path",
                                         "status",   "owner",        "min_schema_version"};

// Null entries are skipped, and the first match wins when an id is repeated. The returned pointer
// shares ownership with the list, so the record stays alive while the caller holds it.
template <class T, class IdOf>
std::shared_ptr<const T> first_with_id(const std::vector<std::shared_ptr<const T>>& list, std::string_view id,
                                       IdOf id_of) {
    for (const auto& entry : list)
        if (entry && id_of(*entry) == id) return entry;
    return nullptr;
}

// Null entries, unstable ids, then repeated ids of one child list.
template <class T, class IdOf>
void append_list_id_errors(const std::vector<std::shared_ptr<const T>>& list, const char* label, IdOf id_of,
                           std::vector<std::string>& errors) {
    // Ids are checked in two passes, so null and malformed entries are listed before repeats. The
    // null sentence gives the index because there is no id to show.
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) {
            errors.push_back(strf("StageCatalog %s entry %d is null", label, int(i)));
        } else if (!StageCatalog::is_stable_id(id_of(*list[i]))) {
            errors.push_back(
                strf("StageCatalog %s id '%s' must be lower_snake_case", label, id_of(*list[i]).c_str()));
        }
    }
    std::set<std::string> seen;
    for (const auto& entry : list) {
        // The insert fails for an id already in the set, so the first holder is not reported but
        // each later one is: three records with the same id give two sentences.
        if (entry && !seen.insert(id_of(*entry)).second)
            errors.push_back(strf("StageCatalog duplicate %s id '%s'", label, id_of(*entry).c_str()));
    }
}

bool ends_with(std::string_view text, std::string_view suffix) {
    // The length test must come first because the subtraction is unsigned. A 6-character text
    // against the 11-character scene extension would wrap round to a huge offset, and substr would
    // throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

// The kel:: qualifier selects the free function; without it the member would call itself forever.
bool StageCatalog::is_stable_id(std::string_view id) { return kel::is_stable_id(id); }

// The position in stage_ids picks the entry in definitions, so the two lists must be reordered
// together. A repeated id resolves to its first position. The result is null for an unknown id,
// for a position past the end of definitions, or for an empty slot.
std::shared_ptr<const StageDefinition> StageCatalog::get_stage_definition(std::string_view stage_id) const {
    auto it = std::find(stage_ids.begin(), stage_ids.end(), stage_id);
    if (it == stage_ids.end()) return nullptr;
    const size_t index = size_t(it - stage_ids.begin());
    return index < definitions.size() ? definitions[index] : nullptr;
}

std::shared_ptr<const StageDefinition> StageCatalog::get_default_stage_definition() const {
    return get_stage_definition(default_stage_id);
}

std::string StageCatalog::get_stage_scene_path(std::string_view stage_id) const {
    for (const Dict& row : stages) {
        const Value* id = row.find("stage_id");
        // A row whose stage_id is not text is passed over, so as_text is reached only for text
        // values.
        if (id && id->is_text() && id->as_text() == stage_id) {
            const Value* path = row.find("scene_path");
            return path ? path->as_text() : std::string();
        }
    }
    return "";
}

std::shared_ptr<const EncounterDefinition> StageCatalog::get_encounter(std::string_view encounter_id) const {
    // The explicit reference return type on these id lambdas avoids copying a string for each
    // entry scanned.
    return first_with_id(encounters, encounter_id,
                         [](const EncounterDefinition& e) -> const std::string& { return e.encounter_id; });
}

std::shared_ptr<const EnemyArchetype> StageCatalog::get_enemy_archetype(std::string_view enemy_id) const {
    return first_with_id(enemy_archetypes, enemy_id,
                         [](const EnemyArchetype& a) -> const std::string& { return a.enemy_id; });
}

std::shared_ptr<const DifficultyProfile> StageCatalog::get_difficulty(std::string_view difficulty_id) const {
    return first_with_id(difficulties, difficulty_id,
                         [](const DifficultyProfile& d) -> const std::string& { return d.difficulty_id; });
}

std::shared_ptr<const MoveCatalog> StageCatalog::get_move_catalog(std::string_view move_catalog_id) const {
    return first_with_id(move_catalogs, move_catalog_id,
                         [](const MoveCatalog& m) -> const std::string& { return m.catalog_id; });
}

std::shared_ptr<WaveDefinition> StageCatalog::build_wave_definition(std::string_view encounter_id) const {
    std::shared_ptr<const EncounterDefinition> encounter = get_encounter(encounter_id);
    if (!encounter) return nullptr;
    // The builder gets a callback instead of the archetype list, so enemy ids resolve by the same
    // first-match rule as get_enemy_archetype. The callback captures this and is valid only while
    // the catalog exists.
    return WaveDefinition::build_from_encounter(
        *encounter, [this](std::string_view enemy_id) { return get_enemy_archetype(enemy_id); });
}

// Checks run from the catalog's own fields to the stage rows, the definitions and then the child
// records. None depends on an earlier one having passed, so each must cope with nulls and unequal
// list lengths by itself.
std::vector<std::string> StageCatalog::get_validation_errors() const {
    std::vector<std::string> errors;
    if (schema_version != 1) errors.push_back("StageCatalog schema_version must be 1");
    if (!is_stable_id(catalog_id))
        errors.push_back(strf("StageCatalog catalog_id '%s' must be lower_snake_case", catalog_id.c_str()));
    if (stage_ids.size() != definitions.size())
        errors.push_back(strf("StageCatalog stage_ids count %d does not match definitions count %d",
                              int(stage_ids.size()), int(definitions.size())));
    std::set<std::string> seen;
    for (const std::string& id : stage_ids)
        if (!seen.insert(id).second)
            errors.push_back(strf("StageCatalog duplicate %s id '%s'", "stage", id.c_str()));
    for (const std::string& id : stage_ids)
        if (!is_stable_id(id))
            errors.push_back(strf("StageCatalog stage id '%s' must be lower_snake_case", id.c_str()));
    // With no stages registered this search cannot succeed, so an empty catalog fails validation
    // here.
    if (std::find(stage_ids.begin(), stage_ids.end(), default_stage_id) == stage_ids.end())
        errors.push_back(
            strf("StageCatalog default stage id '%s' is not registered", default_stage_id.c_str()));

    append_metadata_errors(errors);

    for (size_t i = 0; i < definitions.size(); ++i) {
        const auto& definition = definitions[i];
        // A null slot is named by the stage id at the same position. When definitions is the
        // longer list there may be no such id, hence the general sentence.
        if (!definition) {
            if (i < stage_ids.size())
                errors.push_back(
                    strf("StageCatalog stage '%s' has no StageDefinition", stage_ids[i].c_str()));
            else
                errors.push_back("StageCatalog has a null StageDefinition");
            continue;
        }
        // The call is virtual, so a derived definition such as the mire crossing adds its own
        // rules. The prefix uses the id inside the definition, which may differ from the one
        // registered at this position.
        for (const std::string& s : definition->get_validation_errors())
            errors.push_back(strf("Stage '%s': %s", definition->stage_id.c_str(), s.c_str()));
    }

    append_child_id_errors(errors);
    append_encounter_errors(errors);

    for (const auto& archetype : enemy_archetypes) {
        // Null archetypes were already reported by append_child_id_errors, so they are only
        // skipped here.
        if (!archetype) continue;
        for (const std::string& s : archetype->get_validation_errors())
            errors.push_back(strf("Enemy '%s': %s", archetype->enemy_id.c_str(), s.c_str()));
    }

    append_difficulty_errors(errors);

    for (const auto& catalog : move_catalogs) {
        if (!catalog) continue;
        for (const std::string& s : catalog->get_validation_errors())
            errors.push_back(strf("Move catalog '%s': %s", catalog->catalog_id.c_str(), s.c_str()));
    }
    return errors;
}

void StageCatalog::append_metadata_errors(std::vector<std::string>& errors) const {
    if (stages.size() != definitions.size())
        errors.push_back(strf("StageCatalog metadata entry count %d does not match definitions count %d",
                              int(stages.size()), int(definitions.size())));
    for (size_t i = 0; i < stages.size(); ++i) {
        const Dict& row = stages[i];
        for (const char* key : METADATA_KEYS)
            if (!row.has(key)) errors.push_back(strf("StageCatalog entry %d missing '%s'", int(i), key));
        // Values are tested only when the key exists, so a missing key gives one sentence and not
        // two.
        if (const Value* id = row.find("stage_id")) {
            const std::string text = value_as_text(*id);
            // The type test rejects a non-text value even when its text form happens to equal a
            // registered id.
            if (!id->is_text() || std::find(stage_ids.begin(), stage_ids.end(), text) == stage_ids.end())
                errors.push_back(
                    strf("StageCatalog metadata references unknown stage id '%s'", text.c_str()));
        }
        if (const Value* path = row.find("scene_path")) {
            // The type is tested first so that as_text is called only on a text value.
            if (!path->is_text() || !ends_with(path->as_text(), SCENE_FILE_EXTENSION))
                errors.push_back(strf("StageCatalog entry %d has an invalid scene_path", int(i)));
        }
    }
}

// Each call keeps its own set of seen ids, so uniqueness holds within a list and not across lists:
// an enemy and a move catalog may share an id. The label appears in the sentences.
void StageCatalog::append_child_id_errors(std::vector<std::string>& errors) const {
    append_list_id_errors(
        encounters, "encounter",
        [](const EncounterDefinition& e) -> const std::string& { return e.encounter_id; }, errors);
    append_list_id_errors(
        enemy_archetypes, "enemy", [](const EnemyArchetype& a) -> const std::string& { return a.enemy_id; },
        errors);
    append_list_id_errors(
        difficulties, "difficulty",
        [](const DifficultyProfile& d) -> const std::string& { return d.difficulty_id; }, errors);
    append_list_id_errors(
        move_catalogs, "move catalog",
        [](const MoveCatalog& m) -> const std::string& { return m.catalog_id; }, errors);
}

void StageCatalog::append_encounter_errors(std::vector<std::string>& errors) const {
    for (const auto& encounter : encounters) {
        if (!encounter) continue;
        std::shared_ptr<const StageDefinition> owner = get_stage_definition(encounter->stage_id);
        // An encounter with an unknown stage is still checked, using the default bounds, so its
        // other problems show up beside the unknown stage sentence.
        const int min_x = owner ? owner->stage_bounds_min_x : EncounterDefinition::DEFAULT_STAGE_MIN_X;
        const int max_x = owner ? owner->stage_bounds_max_x : EncounterDefinition::DEFAULT_STAGE_MAX_X;
        const char* id = encounter->encounter_id.c_str();
        for (const std::string& s : encounter->get_validation_errors(min_x, max_x))
            errors.push_back(strf("Encounter '%s': %s", id, s.c_str()));
        if (!owner)
            errors.push_back(
                strf("Encounter '%s' references unknown stage id '%s'", id, encounter->stage_id.c_str()));
        // The stage's boss has no archetype; its encounter may list it by the boss id.
        const std::string* boss_id =
            owner && owner->boss_definition ? &owner->boss_definition->boss_id : nullptr;
        for (const std::string& enemy_id : encounter->enemy_ids) {
            if (get_enemy_archetype(enemy_id)) continue;
            // Only the boss of the encounter's own stage is accepted. Another stage's boss id is
            // reported as unknown unless an archetype carries it.
            if (boss_id && *boss_id == enemy_id) continue;
            errors.push_back(strf("Encounter '%s' references unknown enemy id '%s'", id, enemy_id.c_str()));
        }
    }
}

// Links are checked in both directions: each stage a profile names must resolve, and each
// registered stage must be named by at least one profile.
void StageCatalog::append_difficulty_errors(std::vector<std::string>& errors) const {
    for (const auto& profile : difficulties) {
        if (!profile) continue;
        const char* id = profile->difficulty_id.c_str();
        for (const std::string& s : profile->get_validation_errors())
            errors.push_back(strf("Difficulty '%s': %s", id, s.c_str()));
        for (const std::string& stage_id : profile->applies_to_stage_ids)
            if (!get_stage_definition(stage_id))
                errors.push_back(
                    strf("Difficulty '%s' references unknown stage id '%s'", id, stage_id.c_str()));
    }
    for (const std::string& stage_id : stage_ids) {
        bool served = false;
        for (const auto& profile : difficulties) {
            if (!profile) continue;
            const auto& applies = profile->applies_to_stage_ids;
            // Once one profile has matched, the short circuit skips the remaining searches for
            // this stage.
            served = served || std::find(applies.begin(), applies.end(), stage_id) != applies.end();
        }
        if (!served)
            errors.push_back(strf("Stage '%s' has no applicable difficulty profile", stage_id.c_str()));
    }
}

void StageCatalog::validate() const {
    fail_on_validation_errors("StageCatalog validation failed:\n- ", get_validation_errors());
}

}  // namespace kel
