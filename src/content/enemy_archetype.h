#pragma once
// EnemyArchetype: the stage catalog's entry for one enemy kind — the definition enemies are spawned
// from, with descriptive records whose keys validation requires.
#include <memory>
#include <string>
#include <vector>

#include "content/enemy_definition.h"
#include "content/validation.h"
#include "engine/core/value.h"
#include "engine/resource/resource.h"

namespace kel {

class EnemyArchetype : public Resource {
public:
    int schema_version = 1;
    std::string enemy_id;
    std::string role;
    Dict stats;
    Dict movement;
    std::vector<Dict> attacks;
    Dict body_references;
    std::vector<Dict> animations;
    std::shared_ptr<const EnemyDefinition> definition;
    std::string asset_manifest_id;
    Dict provenance;
    std::string provenance_status;

    // Every broken rule, in order; does not run the definition's own rules.
    ValidationErrors get_validation_errors() const;
    // Fails hard on a non-empty list, then validates the definition.
    void validate() const;
};

}  // namespace kel
