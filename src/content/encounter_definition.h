#pragma once
// EncounterDefinition: one authored fight of a side-scrolling stage (trigger, arena planes and
// camera lock, checkpoint, spawns, clear condition, score). The authored values live twice: as typed
// fields, which the running game reads, and as authoring dictionaries, which only validation reads
// (except the checkpoint's "pre_boss_root"). Schema 1 checks the common rules only; schemas 2 and 3
// also demand that the dictionaries mirror the typed fields.
#include <string>
#include <vector>

#include "engine/core/value.h"
#include "engine/math/vector2.h"
#include "engine/resource/resource.h"

namespace kel {

class EncounterDefinition : public Resource {
public:
    static constexpr int DEFAULT_STAGE_MIN_X = 198;
    static constexpr int DEFAULT_STAGE_MAX_X = 5198;
    // The trigger must lie this far inside the left arena plane (schemas 2 and 3).
    static constexpr int TRIGGER_INSET_PX = 160;

    int schema_version = 2;
    std::string encounter_id;
    std::string stage_id;
    Dict trigger;
    Dict camera_lock;
    Dict checkpoint;
    std::vector<Dict> spawn_groups;
    Dict completion;
    Dict rewards;
    std::string migration_source_wave_id;
    std::string beat_id;
    Vector2i target_duration_seconds{0, 0};
    int trigger_x = 0;
    Vector2i lock_bounds{0, 0};
    Vector2i arena_planes_x{0, 0};
    Vector2i checkpoint_root{0, 0};
    std::vector<std::string> enemy_ids;
    std::vector<Vector2> spawn_positions;
    std::vector<float> spawn_delays_seconds;
    std::vector<std::string> spawn_facings;
    std::vector<std::string> spawn_conditions;
    int completion_score = 0;
    double stage_complete_delay_seconds = 0.0;
    std::string actor_inset_policy = "movement_body_half_width_only";
    Dict touch_composition{{"actor_movement_authority", Value(false)}};

    // completion's "required_defeats", or the number of enemy ids when the key is absent.
    int required_defeats() const;

    std::vector<std::string> get_validation_errors(int stage_min_x = DEFAULT_STAGE_MIN_X,
                                                   int stage_max_x = DEFAULT_STAGE_MAX_X) const;
    // Throws "EncounterDefinition validation failed:\n- ..." on a non-empty list.
    void validate(int stage_min_x = DEFAULT_STAGE_MIN_X, int stage_max_x = DEFAULT_STAGE_MAX_X) const;

private:
    void append_schema2_errors(std::vector<std::string>& errors) const;
    void append_schema3_errors(std::vector<std::string>& errors) const;
};

}  // namespace kel
