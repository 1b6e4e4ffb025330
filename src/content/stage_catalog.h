#pragma once
// StageCatalog: the registry of the campaign's content. Stage definitions by their position in
// stage_ids, one metadata row per stage (scene path), and the encounters, enemy archetypes,
// difficulty profiles and move catalogs the stages use, by their own ids. Lookups are linear scans
// that skip missing entries and never fail; validation covers the whole content in one pass, each
// child's sentences prefixed by the record.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.h"
#include "engine/resource/resource.h"

namespace kel {

class StageDefinition;
class EncounterDefinition;
class EnemyArchetype;
class DifficultyProfile;
class MoveCatalog;
class WaveDefinition;

class StageCatalog : public Resource {
public:
    // The extension every metadata row's scene_path must end in.
    static constexpr std::string_view SCENE_FILE_EXTENSION = ".scene.json";

    int schema_version = 1;
    std::string catalog_id;
    std::string default_stage_id;
    // Rows {"stage_id", "display_name", "definition_path", "scene_path", "status", "owner",
    // "min_schema_version"}.
    std::vector<Dict> stages;
    std::vector<std::string> stage_ids;
    std::vector<std::shared_ptr<const StageDefinition>> definitions;
    std::vector<std::shared_ptr<const EncounterDefinition>> encounters;
    std::vector<std::shared_ptr<const EnemyArchetype>> enemy_archetypes;
    std::vector<std::shared_ptr<const DifficultyProfile>> difficulties;
    std::vector<std::shared_ptr<const MoveCatalog>> move_catalogs;

    // Not empty, its own lower-case form, and ^[a-z][a-z0-9_]*$.
    static bool is_stable_id(std::string_view id);

    std::shared_ptr<const StageDefinition> get_stage_definition(std::string_view stage_id) const;
    std::shared_ptr<const StageDefinition> get_default_stage_definition() const;
    // The first matching row's "scene_path"; "" without a row or without the key.
    std::string get_stage_scene_path(std::string_view stage_id) const;
    std::shared_ptr<const EncounterDefinition> get_encounter(std::string_view encounter_id) const;
    std::shared_ptr<const EnemyArchetype> get_enemy_archetype(std::string_view enemy_id) const;
    std::shared_ptr<const DifficultyProfile> get_difficulty(std::string_view difficulty_id) const;
    std::shared_ptr<const MoveCatalog> get_move_catalog(std::string_view move_catalog_id) const;
    // A new wave from the encounter; none when the encounter is absent or an enemy id has no
    // archetype or an archetype without definition.
    std::shared_ptr<WaveDefinition> build_wave_definition(std::string_view encounter_id) const;

    std::vector<std::string> get_validation_errors() const;
    // Throws "StageCatalog validation failed:\n- ..." on a non-empty list.
    void validate() const;

private:
    void append_metadata_errors(std::vector<std::string>& errors) const;
    void append_child_id_errors(std::vector<std::string>& errors) const;
    void append_encounter_errors(std::vector<std::string>& errors) const;
    void append_difficulty_errors(std::vector<std::string>& errors) const;
};

}  // namespace kel
