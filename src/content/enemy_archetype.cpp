/*
 * Validates a catalog entry in two stages: the entry's own required keys, ids and duplicates are
 * gathered into one error list, and only when that list is empty does validate go on to the linked
 * enemy definition. The dictionaries are checked for the presence of keys, not for the type or
 * range of what they hold.
 */
#include "content/enemy_archetype.h"

#include <set>

#include "engine/core/strf.h"

namespace kel {

ValidationErrors EnemyArchetype::get_validation_errors() const {
    ValidationErrors errors;
    // Adds one error per absent key to the shared list. The format must contain exactly one %s,
    // which receives the key name.
    auto require_keys = [&errors](const Dict& dict, std::initializer_list<const char*> keys,
                                  const char* format) {
        for (const char* key : keys) {
            if (!dict.has(key)) errors.push_back(strf(format, key));
        }
    };
    if (schema_version != 1) errors.push_back("schema_version must be 1");
    if (enemy_id.empty()) errors.push_back("enemy_id is required");
    // The null test comes first because the id comparison dereferences the definition.
    if (!definition) {
        errors.push_back("definition is required");
    } else if (definition->enemy_id != enemy_id) {
        errors.push_back(strf("definition enemy_id '%s' does not match archetype '%s'",
                              definition->enemy_id.c_str(), enemy_id.c_str()));
    }
    if (asset_manifest_id.empty()) errors.push_back("asset_manifest_id is required");
    if (role.empty()) errors.push_back("role is required");
    require_keys(stats, {"health", "score_on_defeat"}, "stats missing '%s'");
    require_keys(movement, {"move_speed_px_per_second", "preferred_range_px", "movement_animation"},
                 "movement missing '%s'");
    if (attacks.empty()) {
        errors.push_back("attacks must not be empty");
    } else {
        std::set<std::string> seen;
        for (const Dict& attack : attacks) {
            const Value* id = attack.find("attack_id");
            if (id == nullptr) {
                errors.push_back("attack missing 'attack_id'");
                // Leaves the missing id out of the set, so two attacks without ids give two
                // missing-key errors and no duplicate error.
                continue;
            }
            const std::string text = value_as_text(*id);
            // Insertion fails when the text is already in the set, so an id used three times is
            // reported twice.
            if (!seen.insert(text).second) errors.push_back(strf("duplicate attack id '%s'", text.c_str()));
        }
    }
    require_keys(body_references, {"body", "hurtbox"}, "body_references missing '%s'");
    if (animations.empty()) errors.push_back("animations must not be empty");
    std::set<std::string> names;
    for (const Dict& animation : animations) {
        require_keys(animation, {"name", "runtime_texture", "frames", "fps", "loop", "cell", "pivot"},
                     "animation missing '%s'");
        const Value* name = animation.find("name");
        // A missing name was already reported by require_keys, so it only has to be skipped here.
        if (name != nullptr) {
            const std::string text = value_as_text(*name);
            if (!names.insert(text).second)
                errors.push_back(strf("duplicate animation name '%s'", text.c_str()));
        }
    }
    require_keys(provenance, {"source_status", "rights_status", "shipping_status"},
                 "provenance missing '%s'");
    return errors;
}

void EnemyArchetype::validate() const {
    fail_on_validation_errors("EnemyArchetype validation failed:\n- ", get_validation_errors());
    // Dereferencing is valid only because a null definition puts an error in the list, which makes
    // the call above fail before this line is reached.
    definition->validate();
}

}  // namespace kel
