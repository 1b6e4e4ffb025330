// StageDirector: encounter start and its arena checks, counted defeats and clears (normal and legacy),
// the arena release, the health relay, life loss and the end of the life transition, encounter
// retries and checkpoints.
#include <algorithm>
#include <cmath>

#include "actors/enemies/enemy_actor.h"
#include "actors/player/player_controller.h"
#include "audio/combat_sfx_manager.h"
#include "content/combat_definition.h"
#include "content/encounter_definition.h"
#include "content/enemy_archetype.h"
#include "content/enemy_definition.h"
#include "content/stage_catalog.h"
#include "content/stage_definition.h"
#include "content/wave_definition.h"
#include "core/campaign_flow.h"
#include "core/stage_bus.h"
#include "engine/core/contract.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "stages/stage_director.h"
#include "stages/stage_loader.h"
#include "stages/validation_step.h"
#include "ui/stage_hud.h"

namespace kel {

// Without a catalog the result is null, which _start_encounter treats as a failed start and leaves
// before the wave turns active.
std::shared_ptr<WaveDefinition> StageDirector::_build_wave_from_encounter(const EncounterDefinition& encounter) const {
    if (!stage_catalog) return nullptr;
    return WaveDefinition::build_from_encounter(
        encounter, [this](std::string_view enemy_id) { return stage_catalog->get_enemy_archetype(enemy_id); });
}

// The search begins after the current encounter and never wraps. An index of -1 starts it at 0;
// with index 0 and encounter 1 already completed, it returns 2. The result is -1 when nothing is
// left ahead.
int StageDirector::_next_uncleared_encounter_index() const {
    for (size_t i = size_t(std::max(0, current_encounter_index + 1)); i < encounters.size(); ++i)
        if (std::find(completed_encounter_ids.begin(), completed_encounter_ids.end(), encounters[i]->encounter_id) ==
            completed_encounter_ids.end())
            return int(i);
    return -1;
}

// Schema 2 encounters carry their own planes. Otherwise the wave's lock range is used, and a pair
// of zeros means that neither source exists.
Vector2 StageDirector::_active_arena_planes() const {
    if (active_encounter && active_encounter->schema_version == 2)
        return active_encounter->arena_planes_x.to_float();
    if (wave_definition) return {float(wave_definition->lock_min_x), float(wave_definition->lock_max_x)};
    return {0.0f, 0.0f};
}

// Checks that the hero and the authored spawns already fit between the planes, so closing the
// arena never has to push a body. It must run before the planes are set on the stage.
bool StageDirector::_validate_zero_correction_activation(const EncounterDefinition& encounter) {
    const double min_x = encounter.arena_planes_x.x, max_x = encounter.arena_planes_x.y;
    const double hero_x = get_player()->position().x;
    if (!contract_check(hero_x >= min_x + PLAYER_BODY_HALF_WIDTH && hero_x <= max_x - PLAYER_BODY_HALF_WIDTH,
                        strf("Arena activation would correct player root for '%s'", encounter.encounter_id.c_str())))
        return false;
    for (size_t i = 0; i < encounter.enemy_ids.size(); ++i) {
        const std::string& id = encounter.enemy_ids[i];
        const auto archetype = stage_catalog->get_enemy_archetype(id);
        if (!contract_check(archetype && archetype->definition,
                            strf("Unknown enemy id '%s' in encounter '%s'", id.c_str(), encounter.encounter_id.c_str())))
            return false;
        // An enemy with no authored position skips just the position test; its id has already been
        // checked above.
        if (i >= encounter.spawn_positions.size()) continue;
        const Vector2 spawn = encounter.spawn_positions[i];
        // The body's half width shrinks the range on both sides. With planes at 100 and 900 and a
        // half width of 20, x from 120 to 880 passes and 119 fails.
        const double h = archetype->definition->body_half_extents.x;
        if (!contract_check(spawn.x >= min_x + h && spawn.x <= max_x - h,
                            strf("Arena activation would correct authored spawn (%g, %g) for '%s'", double(spawn.x),
                                 double(spawn.y), id.c_str())))
            return false;
    }
    return true;
}

// Does nothing while a wave is active or when the index is out of range, so a -1 from
// _next_uncleared_encounter_index is harmless here.
void StageDirector::_start_encounter(int index) {
    if (wave_state == WAVE_ACTIVE || index < 0 || size_t(index) >= encounters.size()) return;
    current_encounter_index = index;
    active_encounter = encounters[size_t(index)];
    const EncounterDefinition& encounter = *active_encounter;

    wave_definition = _build_wave_from_encounter(encounter);
    if (!contract_check(wave_definition != nullptr,
                        strf("Encounter '%s' could not build its wave", encounter.encounter_id.c_str())) ||
        !validation_passes([&] { wave_definition->validate(); }))
        return;
    wave_state = WAVE_ACTIVE;
    counted_defeats = 0;
    _awarded_enemy_ids.clear();

    // The root and the score are saved together before any defeat can count. A retry puts the hero
    // back at this root and the score back to this value.
    active_checkpoint = encounter.checkpoint_root;
    checkpoint_score = score;
    StageBus* bus = _bus();
    if (bus) bus->checkpoint_activated.emit(encounter.encounter_id, encounter.checkpoint_root);

    if (!_validate_zero_correction_activation(encounter)) return;
    stage->set_arena_planes(encounter.arena_planes_x.x, encounter.arena_planes_x.y);
    stage->set_camera_lock(encounter.arena_planes_x.x, encounter.arena_planes_x.y);

    _pending_spawns.clear();
    for (size_t i = 0; i < encounter.enemy_ids.size(); ++i) {
        // An enemy without an authored delay gets 0 seconds. The entry keeps the enemy's index,
        // which ties it to the encounter's lists.
        const double delay = i < encounter.spawn_delays_seconds.size() ? double(encounter.spawn_delays_seconds[i]) : 0.0;
        _pending_spawns.push_back({int(i), delay});
    }
    _advance_pending_spawns(0.0);

    _set_beat(encounter.beat_id);
    _refresh_hud();
    if (bus) bus->wave_state_changed.emit(WAVE_ACTIVE, encounter.required_defeats());
}

// Undoes the confinement at each level: the stage planes, the camera lock, the hero's bounds and
// the constraints of the live enemies. Both clears and the retry come through here.
void StageDirector::_release_arena_movement() {
    stage->clear_arena_planes();
    stage->clear_camera_lock();
    if (PlayerController* hero = get_player()) hero->clear_runtime_bounds();
    for (EnemyActor* e : live_enemies()) e->clear_arena_constraints();
}

void StageDirector::_on_enemy_counted_defeat(EnemyActor* enemy, int points) {
    if (run_state != RUN_PLAYING || wave_state != WAVE_ACTIVE || !enemy || !active_encounter) return;
    // The insert fails for an enemy already in the set, so a repeated report adds neither score
    // nor a defeat.
    if (!_awarded_enemy_ids.insert(enemy->object_id()).second) return;
    StageBus* bus = _bus();
    ++counted_defeats;
    _award_score(points);
    _refresh_hud();
    if (bus) bus->score_changed.emit(score);
    // Equality is enough because the count rises by one and the wave leaves WAVE_ACTIVE on the
    // match. With 3 required, the third distinct enemy goes on to the clear and a fourth is
    // stopped by the first guard.
    if (counted_defeats != active_encounter->required_defeats()) return;

    // Holding a reference of its own keeps the definition alive through the clear, whatever
    // happens to active_encounter meanwhile.
    const std::shared_ptr<const EncounterDefinition> cleared = active_encounter;
    wave_state = WAVE_COMPLETE;
    _award_score(cleared->completion_score);

    if (cleared->encounter_id == LEGACY_ENCOUNTER_ID) {
        // The legacy clear arms the exit directly: no checkpoint, beat, story or completion bonus.
        _release_arena_movement();
        if (auto* sfx = tree()->service<CombatSFXManager>(CombatSFXManager::SERVICE_NAME))
            sfx->play_cue("sfx_wave_complete");
        if (bus) {
            bus->score_changed.emit(score);
            bus->wave_state_changed.emit(WAVE_COMPLETE, 0);
        }
        // This path leaves active_encounter set and the wave at WAVE_COMPLETE, and the id does not
        // enter completed_encounter_ids.
        _completion_armed = true;
        _completion_remaining = wave_definition ? wave_definition->stage_complete_delay_seconds : 0.0;
        _refresh_hud();
        return;
    }

    _report_encounter_clear(*cleared);
    // Clearing the first encounter moves the checkpoint to the recovery root, with a score that
    // already includes the completion award. Later clears keep the checkpoint set when their
    // encounter started.
    if (current_encounter_index == 0) {
        active_checkpoint = _definition().recovery_checkpoint_root;
        checkpoint_score = score;
        if (bus) bus->checkpoint_activated.emit(RECOVERY_CHECKPOINT_ID, active_checkpoint);
        _set_beat(RECOVERY_CHECKPOINT_ID);
        _request_story_event(1);
    } else {
        _set_beat("stage_complete_exit");
    }
    // With no active encounter, a later life loss becomes a plain respawn instead of a retry, and
    // _resolve_pit_hazards can accept falls again. The dormant state lets _start_encounter run for
    // the next one.
    active_encounter = nullptr;
    wave_state = WAVE_DORMANT;
    _pending_spawns.clear();
    _prune_enemy_handles();
    _refresh_hud();
}

// Records the id once, then opens the arena before emitting, so listeners find it already
// released. The caller must have awarded the completion score first, since the emitted score
// includes it.
void StageDirector::_report_encounter_clear(const EncounterDefinition& cleared) {
    if (std::find(completed_encounter_ids.begin(), completed_encounter_ids.end(), cleared.encounter_id) ==
        completed_encounter_ids.end())
        completed_encounter_ids.push_back(cleared.encounter_id);
    _release_arena_movement();
    if (StageBus* bus = _bus()) {
        bus->score_changed.emit(score);
        bus->encounter_cleared.emit(cleared.encounter_id, score);
        bus->wave_state_changed.emit(WAVE_COMPLETE, 0);
    }
}

void StageDirector::_on_player_health_changed(int value) {
    health = value;
    _refresh_hud();
    if (StageBus* bus = _bus()) bus->player_health_changed.emit(health, _max_health());
}

void StageDirector::_on_player_life_depleted() {
    // A depletion reported while the transition is still running is ignored, so one defeat costs
    // one life.
    if (_life_transition_remaining > 0.0 || run_state != RUN_PLAYING) return;
    --lives;
    if (CampaignFlow* campaign = _campaign()) campaign->set_current_lives(lives);
    if (auto* sfx = tree()->service<CombatSFXManager>(CombatSFXManager::SERVICE_NAME)) sfx->play_cue("sfx_life_loss");
    if (StageBus* bus = _bus()) bus->player_lives_changed.emit(lives);
    _refresh_hud();
    // The life is gone at once, but the respawn or game over waits for _finish_life_transition.
    // Without a combat definition the wait is 1 second.
    _life_transition_remaining = combat_definition ? combat_definition->player_defeat_delay_seconds : 1.0;
}

void StageDirector::_finish_life_transition() {
    PlayerController* hero = get_player();
    if (!hero) return;
    // Lives were already reduced when health ran out, so losing the last one arrives here as 0 and
    // ends the run without a respawn.
    if (lives <= 0) {
        run_state = RUN_GAME_OVER;
        hero->set_controls_locked(true);
        if (StageHUD* h = get_hud()) {
            h->settle_vitals_for_game_over();
            h->show_game_over();
        }
        if (StageBus* bus = _bus()) bus->run_state_changed.emit(RUN_GAME_OVER);
        return;
    }
    // During an encounter the whole fight restarts and its score is rolled back. Between
    // encounters the hero just returns to the checkpoint and keeps the score.
    if (active_encounter) {
        _reset_active_encounter_for_retry();
    } else {
        hero->respawn_at(active_checkpoint.to_float(), combat_definition->player_respawn_invulnerability_seconds);
        // The stored x follows the respawn, so the jump is not taken for movement; the pit code
        // also falls back on this value to choose a side.
        _previous_player_x = hero->position().x;
    }
    health = _max_health();
    _refresh_hud();
}

void StageDirector::_reset_active_encounter_for_retry() {
    PlayerController* hero = get_player();
    const int index = current_encounter_index;
    _free_enemies();
    _pending_spawns.clear();
    // Points earned in the failed attempt are dropped: a start at 500 that reached 800 goes back
    // to 500.
    score = checkpoint_score;
    counted_defeats = 0;
    _awarded_enemy_ids.clear();
    _reset_contacts();
    active_encounter = nullptr;
    // The wave must leave WAVE_ACTIVE here, or the _start_encounter call at the end would return
    // at its first guard.
    wave_state = WAVE_DORMANT;
    _release_arena_movement();
    // The hero moves after the old bounds are lifted and before the restart, because the arena
    // check in _start_encounter reads the hero's current position.
    hero->respawn_at(active_checkpoint.to_float(), combat_definition->player_respawn_invulnerability_seconds);
    _previous_player_x = hero->position().x;
    if (StageBus* bus = _bus()) bus->score_changed.emit(score);
    _start_encounter(index);
}

}  // namespace kel
