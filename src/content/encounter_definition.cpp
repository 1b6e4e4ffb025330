/*
 * Cross-checks an encounter's typed fields against its authoring dictionaries and works out how
 * many defeats clear the fight. The common rules run for each schema version, and the schema 2 or
 * schema 3 appender adds its mirror rules to the same list partway through. Problems are collected
 * rather than stopping at the first, so one run can report several, and validate then turns a
 * non-empty list into a hard failure. The helpers at the top read dictionary values through
 * fallbacks, so that absent or mistyped entries can still be compared. All of it is const and
 * leaves the encounter unchanged.
 */
#include "content/encounter_definition.h"

#include <algorithm>
#include <cinttypes>
#include <limits>

#include "content/authored_values.h"
#include "content/validation.h"
#include "engine/core/strf.h"
#include "engine/math/math_util.h"

namespace kel {

namespace {

// Where a schema rule compares a dictionary value with an absent key, numbers count as -1.
constexpr double ABSENT_NUMBER = -1.0;

// Compares as doubles instead of narrowing the authored pair to int first, so a fractional
// coordinate such as 704.5 is not accepted as 704.
bool pair_equals(const Dict& d, std::string_view key, Vector2i expected) {
    double a = 0.0, b = 0.0;
    dict_pair(d, key, 0.0, 0.0, a, b);
    return a == expected.x && b == expected.y;
}

// An absent edge reads as -1, so it can match only a lock edge that is itself -1. The lock's x is
// its left edge and its y is its right edge, not a vertical coordinate.
bool lock_mirrors(const Dict& camera_lock, Vector2i lock) {
    return dict_number(camera_lock, "min_x", ABSENT_NUMBER) == lock.x &&
           dict_number(camera_lock, "max_x", ABSENT_NUMBER) == lock.y;
}

bool trigger_mirrors(const Dict& trigger, std::string_view type, int trigger_x) {
    return dict_text(trigger, "type") == type && dict_number(trigger, "x", ABSENT_NUMBER) == trigger_x;
}

// Covers both a null pointer, as Dict::find gives for an absent key, and a value that is not a
// number. Callers pick a fallback that suits their check: 0 to leave a sum alone, -1 to mismatch a
// length.
int64_t whole_or(const Value* v, int64_t fallback) {
    return v && v->is_number() ? v->as_int(fallback) : fallback;
}

// The spawn groups flattened into per-spawn lists, as schema 2 compares them with the typed fields.
// Flattening stops once it holds more ids than the typed list: the lists differ already, and an
// absurd authored count must not grow them without bound.
bool grouped_spawns_mirror(const EncounterDefinition& e) {
    // The four lists are built in group order and compared element by element, so the same spawns
    // authored in another order do not match.
    std::vector<std::string> ids;
    std::vector<Vector2> positions;
    std::vector<float> delays;
    std::vector<std::string> facings;
    for (const Dict& group : e.spawn_groups) {
        const double count = dict_number(group, "count", 0.0);
        const Value* group_positions = group.find("positions");
        const List* position_list =
            group_positions && group_positions->is_list() ? &group_positions->as_list() : nullptr;
        // Narrowed to float because the typed delays are floats: 0.1 held as a double would not
        // equal 0.1f. A missing delay becomes -1 and therefore mismatches a normal typed delay.
        const float delay = float(dict_number(group, "spawn_delay_seconds", -1.0));
        const std::string enemy_id = dict_text(group, "enemy_id");
        const std::string facing = dict_text(group, "facing");
        // The count stays a double, so converting a huge value to an integer is never needed. A
        // count of 2.5 runs for i = 0, 1 and 2 and gives three spawns.
        for (int64_t i = 0; double(i) < count; ++i) {
            // With three typed ids and a count of a million, four ids are pushed and the next pass
            // returns false.
            if (ids.size() > e.enemy_ids.size()) return false;
            ids.push_back(enemy_id);
            // A group with fewer positions than its count adds ids without positions, which leaves
            // the position list short and makes the final comparison fail.
            if (position_list && size_t(i) < position_list->size()) {
                Vector2 p;
                // A malformed point can never equal a typed spawn position.
                if (!value_to_vector2((*position_list)[size_t(i)], p)) return false;
                positions.push_back(p);
            }
            delays.push_back(delay);
            facings.push_back(facing);
        }
    }
    // Delays and facings hold one entry per spawn here, so under schema 2 the typed lists must be
    // filled too, although the common rules accept them empty.
    return ids == e.enemy_ids && positions == e.spawn_positions && delays == e.spawn_delays_seconds &&
           facings == e.spawn_facings;
}

}  // namespace

// Falls back to the number of enemy ids when the key is absent or its value is not a number. A
// count of 4294967297 comes back as 2147483647, where a plain cast would typically give 1.
int EncounterDefinition::required_defeats() const {
    const Value* v = completion.find("required_defeats");
    // Saturate rather than wrap: an absurd authored count must never turn into a small or negative
    // one that clears the fight early.
    return int(std::clamp<int64_t>(whole_or(v, int64_t(enemy_ids.size())), std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max()));
}

std::vector<std::string> EncounterDefinition::get_validation_errors(int stage_min_x, int stage_max_x) const {
    std::vector<std::string> errors;
    if (schema_version < 1 || schema_version > 3) errors.push_back("schema_version must be 1, 2, or 3");
    if (encounter_id.empty()) errors.push_back("encounter_id is required");
    if (stage_id.empty()) {
        // The rfind call with position 0 is a prefix test: stage "s1" accepts "s1__gate" and
        // rejects "s10__gate". It is skipped for an empty stage_id, whose prefix would be just
        // "__".
        errors.push_back("stage_id is required");
    } else if (encounter_id.rfind(stage_id + "__", 0) != 0) {
        errors.push_back(strf("encounter_id '%s' must be namespaced by stage '%s__'", encounter_id.c_str(),
                              stage_id.c_str()));
    }
    // These loops test presence only. Values are compared later, and a key can be required here
    // while its value matters to just one schema, as with keep_player_inside and schema 3.
    for (const char* key : {"type", "x"})
        if (!trigger.has(key)) errors.push_back(strf("trigger missing '%s'", key));
    for (const char* key : {"min_x", "max_x", "keep_player_inside"})
        if (!camera_lock.has(key)) errors.push_back(strf("camera_lock missing '%s'", key));
    if (!checkpoint.has("root")) errors.push_back("checkpoint missing 'root'");
    for (const char* key : {"condition", "required_defeats"})
        if (!completion.has(key)) errors.push_back(strf("completion missing '%s'", key));
    if (!rewards.has("score_bonus")) errors.push_back("rewards missing 'score_bonus'");
    if (spawn_groups.empty()) errors.push_back("spawn_groups must not be empty");
    // Touching the stage limits is allowed, but the left edge must be strictly less than the
    // right, so the default (0, 0) is rejected as an empty arena.
    if (lock_bounds.x < stage_min_x || lock_bounds.y > stage_max_x || lock_bounds.x >= lock_bounds.y)
        errors.push_back(strf("lock_bounds %s must be ordered inside stage bounds [%d, %d]",
                              pair_text(lock_bounds.x, lock_bounds.y).c_str(), stage_min_x, stage_max_x));

    if (schema_version == 2) append_schema2_errors(errors);
    if (schema_version == 3) append_schema3_errors(errors);

    // Positions are mandatory for each enemy, unlike the delay, facing and condition lists below,
    // which may be left empty as a whole but not partly filled.
    if (enemy_ids.size() != spawn_positions.size())
        errors.push_back(strf("enemy_ids count %d does not match spawn_positions count %d",
                              int(enemy_ids.size()), int(spawn_positions.size())));
    if (!spawn_delays_seconds.empty() && spawn_delays_seconds.size() != enemy_ids.size())
        errors.push_back("spawn_delays_seconds must be empty or match enemy count");
    if (!spawn_facings.empty() && spawn_facings.size() != enemy_ids.size())
        errors.push_back("spawn_facings must be empty or match enemy count");
    if (!spawn_conditions.empty() && spawn_conditions.size() != enemy_ids.size())
        errors.push_back("spawn_conditions must be empty or match enemy count");
    for (const std::string& condition : spawn_conditions)
        if (condition != "immediate" && condition != "after_prior_defeat")
            errors.push_back(strf("unsupported spawn condition '%s'", condition.c_str()));
    if (checkpoint_root.x < lock_bounds.x || checkpoint_root.x > lock_bounds.y)
        errors.push_back(strf("checkpoint root x %d is outside camera lock [%d, %d]", checkpoint_root.x,
                              lock_bounds.x, lock_bounds.y));

    // Summed in 64 bits. After the loop this total has to agree with both required_defeats and the
    // flattened enemy ids: groups of 2 and 1 need required_defeats 3 and three ids.
    int64_t group_total = 0;
    for (size_t i = 0; i < spawn_groups.size(); ++i) {
        const Dict& group = spawn_groups[i];
        for (const char* key : {"enemy_id", "count", "positions"})
            if (!group.has(key)) errors.push_back(strf("spawn group %d missing '%s'", int(i), key));
        const Value* count = group.find("count");
        if (count) group_total += whole_or(count, 0);
        const Value* positions = group.find("positions");
        if (positions) {
            const int64_t length = positions->is_list() ? int64_t(positions->as_list().size()) : 0;
            // A missing or non-numeric count becomes -1, which no length equals, so it is
            // reported. Positions that are not a list count as length 0.
            if (length != whole_or(count, -1))
                errors.push_back(strf("spawn group %d count does not match positions", int(i)));
        }
    }
    // An absent key is skipped because it was already reported above. A non-numeric value is an
    // error, and the message shows it as -1.
    if (const Value* required = completion.find("required_defeats")) {
        if (!required->is_number() || whole_or(required, INT64_MIN) != group_total)
            errors.push_back(strf("required_defeats %" PRId64 " does not match spawn count %" PRId64,
                                  whole_or(required, -1), group_total));
    }
    if (group_total != int64_t(enemy_ids.size()))
        errors.push_back(strf("spawn group count %" PRId64 " does not match flattened enemy_ids count %d",
                              group_total, int(enemy_ids.size())));
    for (const Vector2& p : spawn_positions) {
        // Spawns exactly on a lock edge are accepted. The message prints the whole part of x, so
        // 2000.5 against a right edge of 2000 reads as 2000.
        if (p.x < lock_bounds.x || p.x > lock_bounds.y)
            errors.push_back(strf("spawn x %" PRId64 " is outside camera lock [%d, %d]",
                                  trunc_to_int64(p.x, 0), lock_bounds.x, lock_bounds.y));
    }
    return errors;
}

// Requires the dictionaries to repeat the typed values, so that the two copies of the data cannot
// drift apart. It appends to the caller's list, leaving the earlier messages in place.
void EncounterDefinition::append_schema2_errors(std::vector<std::string>& errors) const {
    if (!trigger_mirrors(trigger, "player_crosses_x_forward", trigger_x))
        errors.push_back("schema-2 trigger dictionary must equal typed forward trigger");
    if (arena_planes_x != lock_bounds)
        errors.push_back("arena_planes_x must equal lock_bounds during schema-2 migration");
    if (!lock_mirrors(camera_lock, lock_bounds) || !dict_true(camera_lock, "physical_planes", false))
        errors.push_back("schema-2 camera_lock dictionary must equal typed physical arena planes");
    if (!pair_equals(checkpoint, "root", checkpoint_root))
        errors.push_back("schema-2 checkpoint dictionary must equal typed checkpoint root");
    // An arena whose left plane is at x 1000 needs its trigger at 1160. Moving one means moving
    // the other, along with lock_bounds and both dictionaries.
    if (trigger_x - arena_planes_x.x != TRIGGER_INSET_PX)
        errors.push_back("trigger must remain 160 px inside the left arena plane");
    if (actor_inset_policy != "movement_body_half_width_only")
        errors.push_back("actor inset policy must use movement-body half width only");
    // Only an explicit false denies the touch layer movement authority.
    const Value* authority = touch_composition.find("actor_movement_authority");
    if (!authority || !authority->is_bool() || authority->as_bool())
        errors.push_back("touch composition cannot be actor movement authority");
    if (dict_number(completion, "required_defeats", ABSENT_NUMBER) != double(enemy_ids.size()))
        errors.push_back("schema-2 completion required_defeats must equal typed enemy count");
    if (dict_number(rewards, "score_bonus", ABSENT_NUMBER) != completion_score)
        errors.push_back("schema-2 rewards score_bonus must equal typed completion_score");
    // Compared with a tolerance because both delays are floating-point seconds, while the score
    // and defeat counts above are compared exactly.
    if (!approx_equal(stage_complete_delay_seconds,
                      dict_number(completion, "presentation_delay_seconds", ABSENT_NUMBER)))
        errors.push_back("schema-2 presentation delay must equal typed completion delay");
    if (!grouped_spawns_mirror(*this))
        errors.push_back("schema-2 grouped spawns must equal flattened typed spawn fields");
}

// Differs from schema 2 in its one-shot trigger type and in requiring keep_player_inside instead
// of physical_planes to be true. It does not compare grouped spawns, the presentation delay, the
// inset policy or touch authority.
void EncounterDefinition::append_schema3_errors(std::vector<std::string>& errors) const {
    if (!trigger_mirrors(trigger, "player_crosses_x_forward_once", trigger_x))
        errors.push_back("schema-3 trigger dictionary must equal typed one-shot forward trigger");
    if (arena_planes_x != lock_bounds) errors.push_back("schema-3 arena_planes_x must equal lock_bounds");
    if (!lock_mirrors(camera_lock, lock_bounds) || !dict_true(camera_lock, "keep_player_inside", false))
        errors.push_back("schema-3 camera_lock must equal typed arena planes");
    if (!pair_equals(checkpoint, "root", checkpoint_root))
        errors.push_back("schema-3 checkpoint must equal typed checkpoint root");
    if (trigger_x - arena_planes_x.x != TRIGGER_INSET_PX)
        errors.push_back("Stage 02 trigger must remain 160 px inside the left arena plane");
    if (dict_number(completion, "required_defeats", ABSENT_NUMBER) != double(enemy_ids.size()))
        errors.push_back("schema-3 required_defeats must equal typed enemy count");
    if (dict_number(rewards, "score_bonus", ABSENT_NUMBER) != completion_score)
        errors.push_back("schema-3 reward must equal typed completion score");
}

void EncounterDefinition::validate(int stage_min_x, int stage_max_x) const {
    fail_on_validation_errors("EncounterDefinition validation failed:\n- ",
                              get_validation_errors(stage_min_x, stage_max_x));
}

}  // namespace kel
