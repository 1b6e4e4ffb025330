/*
 * Turns the hero's progress through the swamp into beats, checkpoints, encounters, lost lives and
 * the final completion. Stage ready checks the data and fills the encounter list, restart_run puts
 * the run's values back, and on_tick then drives the rest in a fixed order, where a life
 * transition, a pit recovery or a boss retry ends the tick early. Clearing a wave only marks a
 * checkpoint as pending; it takes effect when the hero reaches its x. The cause of a lost life is
 * held in a pending field, moved to a second one when the life is lost, and read when the
 * transition ends to choose the way back.
 */
#include "stages/swamp_walk_02/stage02_director.h"

#include <algorithm>
#include <cmath>

#include "actors/enemies/bogroot_matriarch.h"
#include "actors/enemies/enemy_actor.h"
#include "actors/player/player_controller.h"
#include "audio/combat_sfx_manager.h"
#include "content/boss_definition.h"
#include "content/combat_definition.h"
#include "content/encounter_definition.h"
#include "content/stage02_hazard_set.h"
#include "content/stage_catalog.h"
#include "content/stage_definition.h"
#include "core/campaign_flow.h"
#include "core/music_service.h"
#include "core/stage_bus.h"
#include "core/stage_lifecycle.h"
#include "engine/core/contract.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/core/tick_time.h"
#include "engine/io/json_value.h"
#include "engine/resource/scene_file.h"
#include "stages/stage_loader.h"
#include "stages/validation_step.h"
#include "ui/stage_hud.h"

namespace kel {

Stage02Director::Stage02Director(std::string name) : StageDirector(std::move(name)) {}
Stage02Director::~Stage02Director() = default;

bool Stage02Director::set_prop(std::string_view name, const Value& value) {
    // A boss_scene value that is not text falls through to the base class like an unknown name.
    if (name == "boss_scene" && value.is_text()) {
        boss_scene = value.as_text();
        return true;
    }
    return StageDirector::set_prop(name, value);
}

const Stage02HazardSet* Stage02Director::_hazards() const {
    return stage && stage->definition_res ? stage->definition_res->stage02_hazards.get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Stage ready and run start

void Stage02Director::_on_stage_ready(std::shared_ptr<const StageDefinition> /*definition*/) {
    stage = dynamic_cast<StageLoader*>(parent());
    // The checks stop at the first failure, and later ones rely on earlier ones: the hazard test
    // reads definition_res only after it is known to exist. make_boss builds a boss here just to
    // prove that it can, and drops it at once.
    if (!contract_check(stage && stage->definition_res && stage->definition_res->stage_id == STAGE_ID,
                        "Stage02Director must be a child of the swamp_walk_02 StageLoader") ||
        !contract_check(!boss_scene.empty() && stage->definition_res->stage02_hazards != nullptr,
                        "Stage02Director requires a boss_scene and the stage-02 hazard set") ||
        !contract_check(make_boss() != nullptr,
                        strf("Stage02Director boss_scene '%s' must make a BogrootMatriarch",
                             boss_scene.c_str())))
        return;
    const StageDefinition& def = _definition();
    // The hazards are checked against this stage's own bounds and ground height, so they are
    // validated together with the definition that holds them.
    if (!validation_passes([&] { def.validate(); }) ||
        !validation_passes([&] { def.stage02_hazards->validate(def.stage_bounds_min_x, def.stage_bounds_max_x, def.ground_y); }) ||
        !contract_check(def.boss_definition != nullptr, "Stage 02 requires its boss definition") ||
        !validation_passes([&] { def.boss_definition->validate(); }))
        return;
    _ensure_stage_lifecycle();
    player = stage->get_player();
    hud = dynamic_cast<StageHUD*>(stage->child("HUD"));

    encounters.clear();
    // The list keeps the order of encounter_ids, and that order matters: on_tick works with
    // indices, and the boss code reads index 2 directly.
    for (const std::string& id : def.encounter_ids) {
        auto encounter = stage_catalog ? stage_catalog->get_encounter(id) : nullptr;
        if (!contract_check(encounter != nullptr, strf("Stage 02 encounter '%s' missing from catalog", id.c_str())))
            return;
        if (!validation_passes([&] { encounter->validate(def.stage_bounds_min_x, def.stage_bounds_max_x); })) return;
        encounters.push_back(encounter);
    }
    if (!contract_check(encounters.size() == 3 && encounters[2]->encounter_id == BOSS_ENCOUNTER_ID,
                        "Stage 02 requires three encounters, the boss fight third"))
        return;

    _connect_hero();
    // The base's recovery-area handler queues the causeway's falls as it does the stage-01 pits'.
    _connect_pit_recovery();
    _restart_run_for_stage_ready();
    _begin_stage_entry_if_pending();
}

// Checked at stage ready too, not first at the fight's start, where the arena planes and the camera
// lock are already up and a scene that is no boss would hold the hero there for good.
std::unique_ptr<BogrootMatriarch> Stage02Director::make_boss() const {
    // The scene is loaded again on each call, so each caller gets and owns a separate instance.
    const SceneFile::LoadResult scene = SceneFile::load(boss_scene);
    return scene.ok() ? scene.scene->instantiate_as<BogrootMatriarch>() : nullptr;
}

void Stage02Director::restart_run() {
    PlayerController* hero = get_player();
    // A restart is refused during the scripted entry walk, so nothing is reset under it.
    if (!hero || hero->is_scripted_entry_active() || !stage) return;
    StageBus* bus = _bus();
    _ensure_stage_lifecycle()->cancel();
    if (bus) bus->story_run_reset_requested.emit();
    _free_enemies();
    _free_boss();
    _clear_vent_runtime();
    if (auto* sfx = tree()->service<CombatSFXManager>(CombatSFXManager::SERVICE_NAME)) sfx->reset_for_run();
    // The music is reset only for a replay, not for the first start while the stage is being made
    // ready.
    if (!_stage_ready_initialization_active)
        if (MusicService* music = MusicService::find(*tree())) music->reset_for_replay();
    stage->clear_arena_planes();
    stage->clear_camera_lock();
    stage->clear_camera_target_x_for_runtime();

    _reset_run_values();
    CampaignFlow* campaign = _campaign();
    // The run begins with the score brought in from the campaign. An entry score of 1200 sets both
    // score and checkpoint_score to 1200, so a life lost before the first checkpoint returns to
    // 1200 and not to 0. These lines follow _reset_run_values so that the stage's own values are
    // the ones that stand.
    stage02_entry_score = campaign ? campaign->stage02_entry_score() : 0;
    active_checkpoint = _definition().spawn_root;
    checkpoint_score = stage02_entry_score;
    score = stage02_entry_score;
    current_beat_id = "blackwater_arrival";
    _armed_spawn_indices.clear();
    _stage_completion_bonus_awarded = false;
    _post_hound_checkpoint_pending = false;
    _post_gate_checkpoint_pending = false;
    // Both context fields are emptied, or the first lost life of the new run could be handled with
    // a cause from the last one.
    _pending_life_loss_context.clear();
    _life_loss_context.clear();
    _boss_trigger_armed = false;
    _boss_retry_arm_remaining = 0.0;
    _core_whiff_feedback_cycle_id = -1;
    _reset_hazards_for_run();
    // A run start from inside the fight leaves no boss bar behind (the base start hides the outcome).
    if (StageHUD* h = get_hud()) h->hide_boss_health();

    _finish_run_start();
}

// ---------------------------------------------------------------------------------------------
// The physics tick

void Stage02Director::on_tick(double delta) {
    PlayerController* hero = get_player();
    // The run clock stands still before the run plays and during the entry walk. It does advance
    // during the waits below, since it is raised before they return.
    if (!stage || !hero || run_state != RUN_PLAYING || hero->is_scripted_entry_active()) return;
    run_elapsed_seconds += delta;
    _advance_guidance(delta);
    // While a lost life plays out, no hazard, trigger or combat step runs.
    if (_life_transition_remaining > 0.0) {
        if (count_down(_life_transition_remaining, delta)) _finish_life_transition();
        return;
    }
    if (_advance_pit_recovery(delta)) return;
    if (_tick_boss_retry(delta)) return;
    _tick_boss_trigger();
    // The vent wait is counted before _update_spore_vents, so the vents see this tick's value.
    if (_vent_rearm_remaining > 0.0) count_down(_vent_rearm_remaining, delta);
    _advance_vent_knockback(delta);
    _update_stage02_pit_safe_side();
    if (_resolve_stage02_pit_hazard()) return;
    _prune_enemy_handles();
    _update_route_beats_and_checkpoints();
    _update_spore_vents();

    // Encounters are taken one at a time, in list order. An armed boss trigger leaves
    // active_encounter null, so this search goes on until the fight really starts.
    if (!active_encounter) {
        const int next = _next_uncleared_encounter_index();
        if (next >= 0) {
            const bool boss = encounters[size_t(next)]->encounter_id == BOSS_ENCOUNTER_ID;
            const int trigger = boss ? _boss_trigger_x() : encounters[size_t(next)]->trigger_x;
            // Takes the last tick's x as well as the current one, so a fast step is not missed:
            // going from 4995 to 5005 crosses a trigger at 5000.
            if (crosses_trigger(_previous_player_x, hero->position().x, trigger)) _start_encounter(next);
        }
    }
    // Must follow the trigger test; stored earlier, both positions would be equal and no crossing
    // would be seen.
    _previous_player_x = hero->position().x;

    if (wave_state == WAVE_ACTIVE && active_encounter) {
        if (active_encounter->encounter_id == BOSS_ENCOUNTER_ID)
            _tick_boss_fight(delta);
        else
            _run_combat_pass(delta);
    }
    // The armed flag stays set, so the test for a positive remainder is what keeps the completion
    // from being shown again on later ticks.
    if (_completion_armed && _completion_remaining > 0.0 && count_down(_completion_remaining, delta))
        _show_stage02_complete();
}

int Stage02Director::_boss_trigger_x() const {
    const int trigger = encounters.size() > 2 ? encounters[2]->trigger_x : 0;
    const auto& boss = _definition().boss_definition;
    // Taking the larger value means the hero has reached the checkpoint's x before it becomes
    // active: a trigger at 5000 and a checkpoint at 5100 give 5100.
    return boss ? std::max(trigger, boss->checkpoint_root.x) : trigger;
}

// ---------------------------------------------------------------------------------------------
// Route beats and deferred checkpoints

Vector2i Stage02Director::pre_boss_root() const {
    if (encounters.size() < 3) return DEFAULT_PRE_BOSS_ROOT;
    const Value* root = encounters[2]->checkpoint.find("pre_boss_root");
    if (!root) return DEFAULT_PRE_BOSS_ROOT;
    // A present value must be two whole numbers within the int range; else the contract breaks and
    // the default root stands in (never an undefined read or cast).
    bool ok = root->is_list() && root->as_list().size() == 2;
    int xy[2] = {0, 0};
    for (int i = 0; ok && i < 2; ++i) {
        const auto n = json_number(root->as_list()[size_t(i)]);
        // Finiteness is tested before the comparisons. 4880 passes, while 4880.5 fails and ends
        // the loop. The limit is the same on both sides, so -2147483648 is refused too.
        ok = n && std::isfinite(*n) && *n == std::trunc(*n) && std::fabs(*n) <= 2147483647.0;
        if (ok) xy[i] = int(*n);
    }
    if (!contract_check(ok, "Stage 02 pre_boss_root must be a whole-number point")) return DEFAULT_PRE_BOSS_ROOT;
    return {xy[0], xy[1]};
}

void Stage02Director::_update_route_beats_and_checkpoints() {
    const double x = get_player()->position().x;
    // Beats move forward one per tick and only from the beat before, so walking back never returns
    // to an earlier one. A hero already past 1320 needs two ticks to reach "hound_relay".
    if (current_beat_id == "blackwater_arrival" && x >= 720.0)
        _set_beat("collapsed_causeway");
    else if (current_beat_id == "collapsed_causeway" && x >= 1320.0)
        _set_beat("hound_relay");
    StageBus* bus = _bus();
    // The flag is dropped on use, so crossing the line again changes nothing. The score stored
    // here is the one _on_player_life_depleted goes back to.
    if (_post_hound_checkpoint_pending && x >= HOMEWARD_CHECKPOINT_X) {
        _post_hound_checkpoint_pending = false;
        active_checkpoint = _hazards()->checkpoint_root;
        checkpoint_score = score;
        if (bus) bus->checkpoint_activated.emit("homeward_checkpoint", active_checkpoint);
        _request_story_event(1);
        _set_beat("spore_vent_timing");
    }
    if (_post_gate_checkpoint_pending && x >= BOSS_APPROACH_CHECKPOINT_X) {
        _post_gate_checkpoint_pending = false;
        active_checkpoint = pre_boss_root();
        checkpoint_score = score;
        if (bus) bus->checkpoint_activated.emit("boss_approach", active_checkpoint);
    }
}

// ---------------------------------------------------------------------------------------------
// Encounters

void Stage02Director::_start_encounter(int index) {
    // The boss encounter does not start at its trigger; it is only armed there and waits for the
    // activation line.
    if (index >= 0 && size_t(index) < encounters.size() && encounters[size_t(index)]->encounter_id == BOSS_ENCOUNTER_ID) {
        _arm_boss_trigger(index);
        return;
    }
    // Spawn indices begin at 0 in each wave, so entries left from the last wave would let new
    // spawns through too early.
    _armed_spawn_indices.clear();
    StageDirector::_start_encounter(index);
}

void Stage02Director::_advance_pending_spawns(double delta) {
    if (!active_encounter) return;
    const auto& conditions = active_encounter->spawn_conditions;
    std::vector<PendingSpawn> due, waiting;
    for (PendingSpawn p : _pending_spawns) {
        const std::string condition =
            size_t(p.index) < conditions.size() ? conditions[size_t(p.index)] : std::string("immediate");
        // A spawn without a condition entry is immediate. Any other condition waits for as many
        // defeats as the spawn's index: index 2 waits for two. The delay runs only from then on,
        // so a delay of 0.5 seconds begins at the second defeat.
        const bool eligible = condition == "immediate" || counted_defeats >= p.index;
        if (eligible) {
            _armed_spawn_indices.insert(p.index);
            p.remaining -= delta;
        }
        (_armed_spawn_indices.count(p.index) && time_spent(p.remaining) ? due : waiting).push_back(p);
    }
    // The waiting list is put back before the due enemies are made, so spawning finds the due ones
    // already removed from it.
    _pending_spawns = std::move(waiting);
    for (const PendingSpawn& p : due) _spawn_pending(p);
}

void Stage02Director::_on_enemy_counted_defeat(EnemyActor* enemy, int points) {
    if (run_state != RUN_PLAYING || wave_state != WAVE_ACTIVE || !enemy || !active_encounter) return;
    // An enemy counts once, by its object id; a repeated signal for the same one ends here without
    // points.
    if (!_awarded_enemy_ids.insert(enemy->object_id()).second) return;
    StageBus* bus = _bus();
    ++counted_defeats;
    _award_score(points);
    if (bus) bus->score_changed.emit(score);
    _refresh_hud();
    if (counted_defeats < active_encounter->required_defeats()) return;

    // Holds its own reference, so the steps below keep reading the cleared encounter even if
    // active_encounter changes meanwhile.
    const std::shared_ptr<const EncounterDefinition> cleared = active_encounter;
    wave_state = WAVE_COMPLETE;
    _award_score(cleared->completion_score);
    _report_encounter_clear(*cleared);
    if (cleared->encounter_id == HOUND_ENCOUNTER_ID) {
        _post_hound_checkpoint_pending = true;
        _set_beat("homeward_checkpoint");
    } else if (cleared->encounter_id == GATE_ENCOUNTER_ID) {
        _post_gate_checkpoint_pending = true;
        _set_beat("boss_approach");
    }
    // With no active encounter and a dormant wave, on_tick can look for the next trigger. Spawns
    // still waiting are dropped, so no enemy of this wave appears after the clear.
    active_encounter = nullptr;
    wave_state = WAVE_DORMANT;
    _pending_spawns.clear();
    _prune_enemy_handles();
    _refresh_hud();
}

// ---------------------------------------------------------------------------------------------
// Life loss

void Stage02Director::_on_player_life_depleted() {
    // A second report during the same transition must not cost another life.
    if (_life_transition_remaining > 0.0 || run_state != RUN_PLAYING) return;
    _life_loss_context = _pending_life_loss_context;
    _pending_life_loss_context.clear();
    --lives;
    if (CampaignFlow* campaign = _campaign()) campaign->set_current_lives(lives);
    StageBus* bus = _bus();
    // Points earned since the last checkpoint are lost: with 800 stored and 1100 on the counter,
    // the score returns to 800.
    score = checkpoint_score;
    if (bus) bus->score_changed.emit(score);
    _halt_boss_for_life_loss();
    _clear_vent_runtime();
    if (auto* sfx = tree()->service<CombatSFXManager>(CombatSFXManager::SERVICE_NAME)) sfx->play_cue("sfx_life_loss");
    if (bus) bus->player_lives_changed.emit(lives);
    _refresh_hud();
    // From the next tick on_tick only counts this down and then calls _finish_life_transition.
    // Without a combat definition the wait is one second.
    _life_transition_remaining = combat_definition ? combat_definition->player_defeat_delay_seconds : 1.0;
}

void Stage02Director::_finish_life_transition() {
    _reset_contacts();
    PlayerController* hero = get_player();
    if (!hero) return;
    // Decided by the active encounter and not by the stored cause, so a life lost to anything
    // during the fight leads to the boss retry.
    const bool boss_life = active_encounter && active_encounter->encounter_id == BOSS_ENCOUNTER_ID;
    if (lives <= 0) {
        if (boss_life) _release_boss_fight();
        StageDirector::_finish_life_transition();
        _vent_rearm_remaining = 0.0;
        _life_loss_context.clear();
        return;
    }
    // The retry does its own respawn, so the base transition is skipped.
    if (boss_life) {
        _begin_boss_retry();
        _life_loss_context.clear();
        return;
    }
    // The base respawn comes first; the causeway case then moves the hero again, to the root
    // chosen for the pit, and stores the new x so that the move is not read as crossing a trigger.
    StageDirector::_finish_life_transition();
    const double invulnerable = combat_definition ? combat_definition->player_respawn_invulnerability_seconds : 2.0;
    if (_life_loss_context == CONTEXT_CAUSEWAY_PIT) {
        hero->respawn_at(_pit_life_respawn_root.to_float(), invulnerable);
        _previous_player_x = hero->position().x;
    } else if (_life_loss_context == CONTEXT_SPORE_VENT) {
        // The vent cycle begins in the future, when the wait ends: at 40.0 seconds of run time the
        // origin becomes 40.75.
        _vent_cycle_origin_seconds = run_elapsed_seconds + BOSS_REARM_SECONDS;
        _vent_rearm_remaining = BOSS_REARM_SECONDS;
        _vent_cycle_started = true;
    }
    _life_loss_context.clear();
}

// ---------------------------------------------------------------------------------------------
// HUD and completion

std::string Stage02Director::objective_text() const {
    auto completed = [this](const char* id) {
        return std::find(completed_encounter_ids.begin(), completed_encounter_ids.end(), id) !=
               completed_encounter_ids.end();
    };
    std::string text;
    if (active_encounter && active_encounter->encounter_id == BOSS_ENCOUNTER_ID)
        text = "BREAK THE ROOT GUARD \u2014 STRIKE THE OPEN CORE";
    else if (active_encounter)
        text = _encounter_objective();
    else if (completed(GATE_ENCOUNTER_ID))
        text = "ENTER THE ROOTHEART ARENA";
    else if (completed(HOUND_ENCOUNTER_ID))
        text = "CROSS THE SPORE VENTS \u2014 REACH THE MIRE GATE";
    else
        text = "FOLLOW THE WARD LIGHT";
    // Guidance text covers the objective while its time runs; an empty text leaves the objective
    // showing.
    if (_guidance_remaining > 0.0 && !_guidance_text.empty()) text = _guidance_text;
    return text;
}

void Stage02Director::_show_stage02_complete() { _run_stage02_completion(); }

void Stage02Director::_run_stage02_completion() {
    if (run_state != RUN_PLAYING) return;
    // The bonus is paid once per run and before the exit begins, so the score text below includes
    // it.
    if (!_stage_completion_bonus_awarded) {
        _stage_completion_bonus_awarded = true;
        const auto& boss = _definition().boss_definition;
        _award_score(boss ? boss->stage_completion_bonus : 0);
        if (StageBus* bus = _bus()) bus->score_changed.emit(score);
    }
    if (StageHUD* h = get_hud()) h->hide_boss_health();
    // The score is padded to three digits: 42 shows as 042 and 1250 stays 1250. The callback reads
    // score and the HUD when it runs, so the director must still exist then.
    _begin_stage_exit(STAGE_ID, "STAGE COMPLETE", strf("SCORE %03d", score), [this] {
        if (StageHUD* h = get_hud()) h->show_stage02_complete(score);
    });
}

}  // namespace kel
