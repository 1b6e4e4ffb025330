/*
 * Finds attacks by id, turns a button press into one of three fixed moves, and checks the catalog
 * that those lookups rest on. The selection rule only settles on an id; get_move then searches the
 * list, so an id that is absent comes out as null. A catalog that passes validate() holds the
 * three required moves, which rules that null out for the selectors.
 */
#include "content/move_catalog.h"

#include <cmath>
#include <set>

#include "engine/core/strf.h"

namespace kel {

namespace {
constexpr const char* SELECTION_KEYS[] = {"one_button_contextual", "running_intent", "neutral_intent",
                                          "duck_intent", "input_buffer_seconds"};
}  // namespace

std::shared_ptr<const AttackDefinition> MoveCatalog::get_move(std::string_view move_id) const {
    for (const auto& move : moves) {
        if (move && move->attack_id == move_id) return move;
    }
    return nullptr;
}

std::shared_ptr<const AttackDefinition> MoveCatalog::select_ground_attack(double move_strength,
                                                                          double velocity_x,
                                                                          double run_grace_remaining,
                                                                          std::string_view posture) const {
    if (posture == POSTURE_DUCK) return get_move(MOVE_DUCK_JAB);
    // Only magnitudes count, so running left and running right select alike.
    const double stick = std::abs(move_strength);
    const double speed = std::abs(velocity_x);
    // The neutral band wins over the grace: a released stick at low speed always jabs.
    if (stick <= neutral_analog_threshold && speed < neutral_velocity_threshold) return get_move(MOVE_JAB);
    // One running signal is enough. With the default thresholds, stick 0.1, speed 100 and grace
    // 0.05 give the tackle, because 100 lies outside the neutral band's 72; at speed 50 the same
    // press has already returned the jab.
    if (stick >= running_analog_threshold || speed >= running_velocity_threshold || run_grace_remaining > 0.0)
        return get_move(MOVE_TACKLE);
    // Between the two bands, such as stick 0.4 at speed 80 with no grace left, the press is a jab.
    return get_move(MOVE_JAB);
}

ValidationErrors MoveCatalog::get_validation_errors() const {
    ValidationErrors errors;
    if (schema_version != 1) errors.push_back("schema_version must be 1");
    if (catalog_id.empty()) errors.push_back("catalog_id is required");
    if (actor_id.empty()) errors.push_back("actor_id is required");
    if (input_action.empty()) errors.push_back("input_action is required");
    for (const char* key : SELECTION_KEYS) {
        if (!selection.has(key)) errors.push_back(strf("selection missing '%s'", key));
    }
    std::set<std::string> seen;
    for (size_t i = 0; i < moves.size(); ++i) {
        const auto& move = moves[i];
        if (!move) {
            // A null entry is reported and skipped, since the checks below read through the
            // pointer.
            errors.push_back(strf("move entry %d is null", int(i)));
            continue;
        }
        if (move->attack_id.empty()) {
            errors.push_back(strf("move entry %d has no attack_id", int(i)));
        } else if (seen.count(move->attack_id) > 0) {
            // get_move stops at the first match, so a second move with the same id could not be
            // reached.
            errors.push_back(strf("duplicate move id '%s'", move->attack_id.c_str()));
        }
        seen.insert(move->attack_id);
    }
    for (const char* required : {MOVE_JAB, MOVE_TACKLE, MOVE_DUCK_JAB}) {
        if (seen.count(required) == 0) errors.push_back(strf("required move '%s' is missing", required));
    }
    return errors;
}

void MoveCatalog::validate() const {
    fail_on_validation_errors("MoveCatalog validation failed:\n- ", get_validation_errors());
    // The loop dereferences each entry without a test; it relies on the call above failing hard
    // when an entry is null.
    for (const auto& move : moves) move->validate();
}

}  // namespace kel
