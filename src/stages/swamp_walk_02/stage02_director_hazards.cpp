// Stage02Director's hazards: the directional causeway pit (safe side, right anchor, falls and their
// recovery) and the two spore vents on one shared clock (states, textures, damage, knockback, reset).
#include <algorithm>
#include <cmath>

#include "actors/player/player_controller.h"
#include "content/directional_pit_definition.h"
#include "content/spore_vent_definition.h"
#include "content/stage02_hazard_set.h"
#include "content/stage_definition.h"
#include "core/stage_bus.h"
#include "engine/core/contract.h"
#include "engine/core/strf.h"
#include "engine/core/tick_time.h"
#include "engine/math/math_util.h"
#include "engine/render/sprite2d.h"
#include "engine/render/textures.h"
#include "stages/stage_loader.h"
#include "stages/swamp_walk_02/stage02_director.h"
#include "ui/stage_hud.h"

namespace kel {

namespace {

// Kept as a named object because vent_state() returns a reference and needs something that
// outlives the call when a vent has no entry.
const std::string DORMANT = "dormant";

}  // namespace

// Null when the stage has no hazard set or the set has no pit, so each caller tests the result
// before use.
const DirectionalPitDefinition* Stage02Director::_causeway() const {
    const Stage02HazardSet* hazards = _hazards();
    return hazards ? hazards->causeway_pit.get() : nullptr;
}

// The reference may point into _vent_states, so it must not be kept across _clear_vent_runtime(),
// which empties that map.
const std::string& Stage02Director::vent_state(const std::string& hazard_id) const {
    const auto it = _vent_states.find(hazard_id);
    return it == _vent_states.end() ? DORMANT : it->second;
}

// Resets the pit and the shared vent clock only. The per-vent maps and textures are put back by
// _clear_vent_runtime().
void Stage02Director::_reset_hazards_for_run() {
    _pit_recovery_remaining = 0.0;
    _pit_recovery_root = {0, 0};
    _pit_life_respawn_root = {0, 0};
    last_grounded_safe_side.clear();
    _pending_hazard_recovery_ids.clear();
    _hazard_airborne_consumed.clear();
    // -1 is the left side, so a fall before the first recorded landing recovers on the left.
    if (const DirectionalPitDefinition* pit = _causeway()) last_grounded_safe_side[pit->hazard_id] = -1;
    _right_pit_anchor_eligible = false;
    _vent_cycle_origin_seconds = 0.0;
    _vent_rearm_remaining = 0.0;
    // With the flag down, the next update with the hero in range takes a new origin, which
    // replaces the 0.0 above.
    _vent_cycle_started = false;
    _vent_knockback_remaining = 0.0;
    _vent_knockback_remaining_px = 0.0;
}

// ---------------------------------------------------------------------------------------------
// Causeway pit

void Stage02Director::_update_stage02_pit_safe_side() {
    const DirectionalPitDefinition* pit = _causeway();
    PlayerController* hero = get_player();
    // Only standing within 1 px of the stage ground counts. With ground_y 600, a root at 600.5 is
    // recorded, while one at 590 on something higher leaves the last side as it was.
    if (!pit || !hero->floor_contact() ||
        std::fabs(double(hero->position().y) - double(_definition().ground_y)) > 1.0)
        return;
    const double x = hero->position().x;
    const int side = pit->safe_side_for_grounded_root(x);
    // 0 means that the root is on neither safe side; the side recorded earlier stays in force.
    if (side == 0) return;
    last_grounded_safe_side[pit->hazard_id] = side;
    // Landing on a safe side ends the airborne stretch, so the next fall can do damage again.
    _hazard_airborne_consumed.erase(pit->hazard_id);
    // A landing on the right but short of the minimum x records the side without the eligibility.
    // Once gained, it stays when the hero walks back to the left.
    if (side > 0 && x >= double(pit->right_anchor_minimum_x)) _right_pit_anchor_eligible = true;
}

// Returns true only when a fall did damage. A grounded hero or a missing pit leaves the pending
// ids untouched.
bool Stage02Director::_resolve_stage02_pit_hazard() {
    const DirectionalPitDefinition* pit = _causeway();
    PlayerController* hero = get_player();
    if (!pit || hero->floor_contact() || _pending_hazard_recovery_ids.empty()) return false;
    // One id is used up per call, even if the tests below then refuse the fall.
    _pending_hazard_recovery_ids.erase(_pending_hazard_recovery_ids.begin());
    // The consumed mark limits one airborne stretch to one accepted hit, however many ids are
    // still pending.
    if (_hazard_airborne_consumed.count(pit->hazard_id) ||
        !pit->accepted_fall(hero->position(), hero->velocity.y, hero->floor_contact()))
        return false;
    // With no side recorded the side counts as the left one.
    const auto side = last_grounded_safe_side.find(pit->hazard_id);
    const Vector2i root = pit->recovery_root_for_side(side == last_grounded_safe_side.end() ? -1 : side->second,
                                                      _right_pit_anchor_eligible);
    // The context and the respawn root must be set before the damage call, because a lethal fall
    // runs the life loss inside it.
    _pending_life_loss_context = CONTEXT_CAUSEWAY_PIT;
    _pit_life_respawn_root = root;
    const int score_before = score;
    if (!hero->accept_environment_damage(pit->damage_per_fall)) {
        // Refused damage must not leave the context behind, or a later life loss would be put down
        // to the pit.
        _pending_life_loss_context.clear();
        return false;
    }
    _hazard_airborne_consumed.insert(pit->hazard_id);
    if (StageBus* bus = _bus()) bus->environment_damage_applied.emit(pit->hazard_id, pit->damage_per_fall, hero->health, root);
    if (hero->health > 0) {
        // A fall never pays or costs points. A lethal one returns the score to the checkpoint score in
        // the life loss that ran inside the damage call, so only a survived fall is held to it.
        contract_check(score == score_before, "A causeway fall must leave the score unchanged");
        _pending_life_loss_context.clear();
        hero->set_controls_locked(true);
        hero->velocity = {0.0f, 0.0f};
        // The hero is not moved yet. A remaining time above 0 marks the recovery as running, and
        // _advance_pit_recovery() does the move when it ends.
        _pit_recovery_root = root;
        _pit_recovery_remaining = pit->recovery_delay_seconds;
    }
    return true;
}

// Returns true on each tick of a running recovery, including the one that ends it, and false when
// none is running.
bool Stage02Director::_advance_pit_recovery(double delta) {
    if (_pit_recovery_remaining <= 0.0) return false;
    if (count_down(_pit_recovery_remaining, delta)) {
        PlayerController* hero = get_player();
        if (hero->health > 0) {
            const DirectionalPitDefinition* pit = _causeway();
            hero->recover_from_hazard_at(_pit_recovery_root.to_float(), pit ? pit->recovery_invulnerability_seconds : 1.0);
            // Without this, the jump to the recovery root would remain as a difference between the
            // previous and the current x.
            _previous_player_x = hero->position().x;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Spore vents

void Stage02Director::_update_spore_vents() {
    const Stage02HazardSet* hazards = _hazards();
    if (!hazards) return;
    const double x = get_player()->position().x;
    // Both ends of the range count as inside. An encounter or a running rearm makes the vents
    // dormant without stopping the clock: a hero who leaves 3 s into the cycle and returns 7 s
    // later meets the phases of second 10.
    const bool in_range = x >= hazards->vent_active_x.x && x <= hazards->vent_active_x.y && !active_encounter &&
                          _vent_rearm_remaining <= 0.0;
    if (in_range && !_vent_cycle_started) {
        _vent_cycle_started = true;
        _vent_cycle_origin_seconds = run_elapsed_seconds;
        // Records tied to the old clock go with it, since a kept activation id or damage key could
        // match one of the new cycle and suppress its warning or hit.
        _vent_activation_ids.clear();
        _vent_damage_dedupe.clear();
        _vent_source_ready_at_seconds.clear();
    }
    StageBus* bus = _bus();
    // The run time is a sum of 1/60-s ticks, which lands a hair short of authored phase boundaries;
    // the shared tick-time tolerance puts each boundary on its own tick.
    const double vent_time = run_elapsed_seconds - _vent_cycle_origin_seconds + TIME_EPSILON;
    for (const auto& vent_ptr : hazards->vents) {
        if (!vent_ptr) continue;
        const SporeVentDefinition& vent = *vent_ptr;
        // Out of range the phase is forced to dormant, so a vent that was active goes quiet on
        // this update.
        const SporeVentPhase phase = in_range ? vent.phase_at(vent_time) : SporeVentPhase{SporeVentDefinition::STATE_DORMANT, 0};
        const std::string state(phase.state);
        // Signals and textures follow changes only. A vent without an entry reads as dormant, so a
        // first dormant update emits nothing.
        if (state != vent_state(vent.hazard_id)) {
            // Stored before the signal, so a listener that asks vent_state() already gets the new
            // state.
            _vent_states[vent.hazard_id] = state;
            if (bus) bus->hazard_state_changed.emit(vent.hazard_id, state, phase.activation_id);
            _set_vent_presentation(vent, state);
        }
        if (phase.state == SporeVentDefinition::STATE_TELL) {
            // A tell lasts many ticks but is announced once per activation, also when the hero
            // leaves and comes back during the same tell.
            const auto announced = _vent_activation_ids.find(vent.hazard_id);
            if (announced == _vent_activation_ids.end() || announced->second != phase.activation_id) {
                _vent_activation_ids[vent.hazard_id] = phase.activation_id;
                if (bus) bus->spore_vent_tell_started.emit(vent.hazard_id, phase.activation_id);
                if (StageHUD* h = get_hud()) h->present_spore_vent_warning(vent.tell_seconds);
            }
        }
        // Tried on each active tick, so a hero who walks in late is still hit; the guards inside
        // limit the repeats.
        if (phase.state == SporeVentDefinition::STATE_ACTIVE) _resolve_vent_damage(vent, phase.activation_id);
    }
}

// The sprite is the layer's child named after the hazard id, and its metadata holds one path per
// state, such as "texture_dormant". If the node or the texture is missing, the shown texture
// stays.
void Stage02Director::_set_vent_presentation(const SporeVentDefinition& vent, const std::string& state) {
    auto* sprite = stage && stage->hazard_presentation_layer
                       ? dynamic_cast<Sprite2D*>(stage->hazard_presentation_layer->child(vent.hazard_id))
                       : nullptr;
    if (!contract_check(sprite != nullptr, "Stage 02 vent presentation node missing")) return;
    const std::string path = sprite->meta().get("texture_" + state, Value()).as_text();
    auto texture = Textures::load(path);
    if (!contract_check(texture != nullptr, strf("Stage 02 vent texture did not load: %s", path.c_str()))) return;
    sprite->set_texture(std::move(texture));
}

void Stage02Director::_resolve_vent_damage(const SporeVentDefinition& vent, int activation_id) {
    PlayerController* hero = get_player();
    const std::string key = strf("%s:%d", vent.hazard_id.c_str(), activation_id);
    // An invulnerable hero is turned away before anything is recorded, so the same activation can
    // still hit once the protection ends.
    if (_vent_damage_dedupe.count(key) || !hero->can_accept_damage()) return;
    // The cooldown belongs to the vent and spans activations: a hit at 12.0 s with a cooldown of
    // 1.5 s keeps this vent harmless until 13.5 s, while the other vent may still hit.
    const auto ready = _vent_source_ready_at_seconds.find(vent.hazard_id);
    if (ready != _vent_source_ready_at_seconds.end() && !time_reached(run_elapsed_seconds, ready->second)) return;
    if (!vent.affect_rect.overlaps(hero->get_body_rect())) return;
    const double dx = double(hero->position().x) - double(vent.root.x);
    // A hero exactly on the vent's root is pushed to the right.
    const double direction = dx < 0.0 ? -1.0 : 1.0;
    _pending_life_loss_context = CONTEXT_SPORE_VENT;
    if (!hero->accept_damage(vent.damage, 0.0)) {
        _pending_life_loss_context.clear();
        return;
    }
    if (hero->health > 0) {
        // Only a survived hit is remembered: a lethal one has already reset the vents in the life loss
        // inside the call, and a key kept now would spare the hero that activation after the rearm.
        _vent_damage_dedupe.insert(key);
        _vent_source_ready_at_seconds[vent.hazard_id] = run_elapsed_seconds + vent.source_cooldown_seconds;
        _pending_life_loss_context.clear();
        // The longer protection wins: with 0.8 s left and 0.5 s from the vent, 0.8 s stays.
        hero->invulnerability_remaining = std::max(hero->invulnerability_remaining, vent.player_invulnerability_seconds);
        // The push is only stored here, with its sign, and replaces what is left of an earlier
        // one; _advance_vent_knockback() pays it out.
        _vent_knockback_remaining = vent.knockback_seconds;
        _vent_knockback_remaining_px = direction * vent.knockback_px;
    }
    if (StageBus* bus = _bus())
        bus->environment_damage_applied.emit(vent.hazard_id, vent.damage, hero->health,
                                             Vector2i{int(round_half_away(hero->position().x)),
                                                      int(round_half_away(hero->position().y))});
}

// Spreads the push evenly over its time. For 24 px in 0.2 s and ticks of 0.05 s, the first ratio
// is 0.25 and moves 6 px; the next is 0.05 / 0.15 of the remaining 18 px, again 6 px.
void Stage02Director::_advance_vent_knockback(double delta) {
    if (_vent_knockback_remaining <= 0.0 || _vent_knockback_remaining_px == 0.0) return;
    // The cap keeps a tick longer than the remaining time from pushing past the stored distance.
    const double ratio = std::min(1.0, delta / _vent_knockback_remaining);
    const Vector2 moved =
        get_player()->apply_environment_displacement({float(_vent_knockback_remaining_px * ratio), 0.0f},
                                                     VENT_KNOCKBACK_AUTHORITY);
    // Only the distance really moved is taken off, so a blocked part is spread over the ticks that
    // are left.
    _vent_knockback_remaining_px -= double(moved.x);
    // When the time is up, a distance that could not be covered is dropped.
    if (count_down(_vent_knockback_remaining, delta)) _vent_knockback_remaining_px = 0.0;
}

// Leaves the rearm time alone; while that runs, _update_spore_vents() keeps the vents dormant and
// starts no new cycle.
void Stage02Director::_clear_vent_runtime() {
    _vent_states.clear();
    _vent_activation_ids.clear();
    _vent_damage_dedupe.clear();
    _vent_source_ready_at_seconds.clear();
    _vent_cycle_started = false;
    _vent_knockback_remaining = 0.0;
    _vent_knockback_remaining_px = 0.0;
    const Stage02HazardSet* hazards = _hazards();
    if (!hazards) return;
    for (const auto& vent : hazards->vents) {
        if (!vent) continue;
        // Written directly, so this reset emits no hazard_state_changed.
        _vent_states[vent->hazard_id] = DORMANT;
        _set_vent_presentation(*vent, DORMANT);
    }
}

}  // namespace kel
