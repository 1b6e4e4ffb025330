#pragma once
// WaveDefinition: the flat record of one fight that a stage director builds from an encounter at
// each encounter start, holding the enemy definition of every spawn. Its rules are assertions.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector2.h"
#include "engine/resource/resource.h"

namespace kel {

class EncounterDefinition;
class EnemyArchetype;
class EnemyDefinition;

class WaveDefinition : public Resource {
public:
    using ArchetypeLookup = std::function<std::shared_ptr<const EnemyArchetype>(std::string_view enemy_id)>;

    std::string wave_id = "phase03_mire_leech_lock_01";
    int trigger_x = 1450;
    int lock_min_x = 1280;
    int lock_max_x = 2360;
    Vector2i checkpoint{1450, 704};
    std::vector<std::shared_ptr<const EnemyDefinition>> enemy_definitions;
    std::vector<Vector2> spawn_positions;
    int completion_score = 250;
    double stage_complete_delay_seconds = 0.35;

    // A new wave filled from the encounter, each enemy id replaced by its archetype's definition;
    // none when an id has no archetype or its archetype has no definition.
    static std::shared_ptr<WaveDefinition> build_from_encounter(const EncounterDefinition& encounter,
                                                                const ArchetypeLookup& archetype_of);

    // Assertions in order; the first broken one throws ContractViolation.
    void validate() const;
};

}  // namespace kel
