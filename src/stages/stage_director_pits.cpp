// StageDirector: the stage-01 pit falls. A hero who drops into a gap loses the pit's damage and,
// with health left, is put back after 0.45 s on the side of the gap it last stood on at ground level,
// invulnerable for a while; a fall that takes the last health point goes through the ordinary life
// loss. Runs in tick steps 3 (the return) and 4 (safe sides, then the fall).
#include <algorithm>
#include <cmath>

#include "actors/player/player_controller.h"
#include "content/pit_hazard_definition.h"
#include "content/stage_definition.h"
#include "core/stage_bus.h"
#include "engine/core/contract.h"
#include "engine/core/tick_time.h"
#include "stages/stage_director.h"
#include "stages/stage_loader.h"

namespace kel {

void StageDirector::_reset_run_hazards() {
    _reset_contacts();
    last_grounded_safe_side.clear();
    _pending_hazard_recovery_ids.clear();
    _hazard_airborne_consumed.clear();
    _stage01_pit_recovery_remaining = 0.0;
    _stage01_pit_recovery_invulnerability = 0.0;
    if (!stage || !stage->definition_res) return;
    const double spawn_x = _definition().spawn_root.x;
    for (const auto& pit : stage->get_pit_hazards())
        if (pit) last_grounded_safe_side[pit->hazard_id] = pit->safe_side_for_grounded_root(spawn_x);
}

bool StageDirector::_tick_pit_hazards(double delta) {
    PlayerController* hero = get_player();
    if (!hero) return false;
    if (_stage01_pit_recovery_remaining > 0.0) {
        if (count_down(_stage01_pit_recovery_remaining, delta) && hero->health > 0) {
            hero->recover_from_hazard_at(_stage01_pit_recovery_root.to_float(), _stage01_pit_recovery_invulnerability);
            _previous_player_x = hero->position().x;
        }
        // Every tick of the return, the last included, ends the director's tick.
        return true;
    }
    _update_hazard_safe_sides();
    return _resolve_pit_hazards();
}

void StageDirector::_on_pit_recovery_body_entered(const std::string& hazard_id, Node* body) {
    PlayerController* hero = get_player();
    if (!hero || body != hero || _hazard_airborne_consumed.count(hazard_id)) return;
    if (std::find(_pending_hazard_recovery_ids.begin(), _pending_hazard_recovery_ids.end(), hazard_id) ==
        _pending_hazard_recovery_ids.end())
        _pending_hazard_recovery_ids.push_back(hazard_id);
}

void StageDirector::_update_hazard_safe_sides() {
    PlayerController* hero = get_player();
    if (!hero || !stage || !hero->is_grounded()) return;
    const Vector2 root = hero->position();
    if (std::fabs(double(root.y) - double(_definition().ground_y)) > 1.0) return;
    for (const auto& pit : stage->get_pit_hazards()) {
        if (!pit) continue;
        const int side = pit->safe_side_for_grounded_root(root.x);
        if (side == 0) continue;  // standing over the gap's span: that pit is left alone
        last_grounded_safe_side[pit->hazard_id] = side;
        _hazard_airborne_consumed.erase(pit->hazard_id);
    }
}

bool StageDirector::_resolve_pit_hazards() {
    PlayerController* hero = get_player();
    if (!hero || !stage || hero->is_grounded() || _pending_hazard_recovery_ids.empty()) return false;
    const std::string hazard_id = _pending_hazard_recovery_ids.front();
    _pending_hazard_recovery_ids.erase(_pending_hazard_recovery_ids.begin());

    std::shared_ptr<const PitHazardDefinition> pit;
    for (const auto& p : stage->get_pit_hazards())
        if (p && p->hazard_id == hazard_id) pit = p;
    if (!contract_check(pit != nullptr, "Every pit recovery area requires a pit hazard definition")) return false;
    if (!pit->accepted_fall(hero->position(), hero->velocity.y, hero->is_grounded()) ||
        _hazard_airborne_consumed.count(hazard_id))
        return false;
    if (!contract_check(active_encounter == nullptr, "Phase 09 pit fall cannot be accepted during active combat"))
        return false;

    const auto recorded = last_grounded_safe_side.find(hazard_id);
    const int side = recorded != last_grounded_safe_side.end() ? recorded->second
                                                               : pit->safe_side_for_grounded_root(_previous_player_x);
    if (!contract_check(side == -1 || side == 1, "Pit fall has no last grounded safe side")) return false;
    const Vector2i root = pit->recovery_root_for_side(side);

    const int score_before = score;
    // The hero's damage call runs the health relay and, at 0 health, the life loss before it returns.
    if (!hero->accept_environment_damage(pit->damage_per_fall)) return false;
    _hazard_airborne_consumed.insert(hazard_id);
    StageBus* bus = _bus();
    if (bus) bus->environment_damage_applied.emit(hazard_id, pit->damage_per_fall, hero->health, root);
    contract_check(score == score_before && pit->score_delta == 0, "Pit recovery cannot change score");

    if (hero->health > 0) {
        // A broken ceiling is reported, and the hero still comes back rather than fall for ever.
        contract_check(STAGE01_PIT_RECOVERY_DELAY_SECONDS <= pit->recovery_max_seconds,
                       "Stage 1 pit recovery delay must respect the authored recovery ceiling");
        if (bus) bus->release_inputs_requested.emit();
        hero->set_controls_locked(true);
        hero->velocity = Vector2();
        _stage01_pit_recovery_root = root;
        _stage01_pit_recovery_invulnerability = pit->recovery_invulnerability_seconds;
        _stage01_pit_recovery_remaining = STAGE01_PIT_RECOVERY_DELAY_SECONDS;
    }
    return true;
}

}  // namespace kel
