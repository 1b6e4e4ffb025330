/*
 * Flattens an encounter into a wave by copying its fields and resolving each enemy id through the
 * caller's lookup, then checks the result by assertions. Building does not validate, so a wave can
 * exist that validate() would reject.
 */
#include "content/wave_definition.h"

#include "content/encounter_definition.h"
#include "content/enemy_archetype.h"
#include "content/enemy_definition.h"
#include "content/validation.h"

namespace kel {

std::shared_ptr<WaveDefinition> WaveDefinition::build_from_encounter(const EncounterDefinition& encounter,
                                                                     const ArchetypeLookup& archetype_of) {
    auto wave = std::make_shared<WaveDefinition>();
    // An encounter that names a source wave keeps that id; otherwise its own id serves.
    wave->wave_id = encounter.migration_source_wave_id.empty() ? encounter.encounter_id
                                                               : encounter.migration_source_wave_id;
    wave->trigger_x = encounter.trigger_x;
    // The bounds vector holds a span along x: its x is the left end and its y the right end.
    wave->lock_min_x = encounter.lock_bounds.x;
    wave->lock_max_x = encounter.lock_bounds.y;
    wave->checkpoint = encounter.checkpoint_root;
    wave->spawn_positions = encounter.spawn_positions;
    wave->completion_score = encounter.completion_score;
    wave->stage_complete_delay_seconds = encounter.stage_complete_delay_seconds;
    for (const std::string& enemy_id : encounter.enemy_ids) {
        // Calling an empty std::function would throw, so a missing lookup is treated like an
        // unknown enemy.
        std::shared_ptr<const EnemyArchetype> archetype = archetype_of ? archetype_of(enemy_id) : nullptr;
        if (!archetype || !archetype->definition) return nullptr;
        // Order and duplicates of enemy_ids are kept, one entry per id, which is what the count
        // check against spawn_positions relies on.
        wave->enemy_definitions.push_back(archetype->definition);
    }
    return wave;
}

void WaveDefinition::validate() const {
    require_rule(!wave_id.empty(), "Wave id is required");
    require_rule(!enemy_definitions.empty(), "Encounter wave requires at least one enemy");
    require_rule(spawn_positions.size() == enemy_definitions.size(), "Wave enemy/spawn counts must match");
    for (const auto& definition : enemy_definitions) {
        // Must precede the call below, which dereferences the pointer.
        require_rule(definition != nullptr, "Wave enemy definition is missing");
        definition->validate();
    }
}

}  // namespace kel
