/*
 * Runs a stage from its ready signal to the successful exit, as a child node of the StageLoader.
 * The ready signal resolves hero, HUD and encounters, then restart_run resets the run, respawns
 * the hero and defers the opening story. After that the physics tick drives guidance, pits, beats,
 * life transitions, encounter triggers, combat and completion, in that order. run_state gates the
 * tick and the exit, so a run that has left the playing state stops advancing. Health, lives and
 * score are held here and passed on to the HUD and to listeners on the StageBus.
 */
#include "stages/stage_director.h"

#include <algorithm>
#include <cmath>

#include "actors/enemies/enemy_actor.h"
#include "actors/player/player_controller.h"
#include "audio/combat_sfx_manager.h"
#include "content/combat_definition.h"
#include "content/encounter_definition.h"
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
#include "engine/render/camera2d.h"
#include "stages/stage_loader.h"
#include "stages/validation_step.h"
#include "ui/stage_hud.h"

namespace kel {

namespace {

// "spacing_lesson" -> "SPACING LESSON".
std::string beat_heading(const std::string& beat_id) {
    std::string out = beat_id;
    // std::toupper is undefined for negative values, hence the cast to unsigned char first.
    for (char& c : out) c = c == '_' ? ' ' : char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

StageDirector::StageDirector(std::string name) : Node(std::move(name)) {}
StageDirector::~StageDirector() = default;

bool StageDirector::set_prop(std::string_view name, const Value& value) {
    if (name == "stage_catalog") {
        // A resource of another type casts to null, which replaces the earlier catalog and reports
        // failure.
        stage_catalog = std::dynamic_pointer_cast<const StageCatalog>(value.as_resource());
        return stage_catalog != nullptr;
    }
    if (name == "combat_definition") {
        combat_definition = std::dynamic_pointer_cast<const CombatDefinition>(value.as_resource());
        return combat_definition != nullptr;
    }
    // A value that is not text falls through to the base class instead of being stored here.
    if (name == "enemy_scene" && value.is_text()) {
        enemy_scene = value.as_text();
        return true;
    }
    return Node::set_prop(name, value);
}

// Null while the node is outside a tree or the service is absent, so callers test the result
// before emitting.
StageBus* StageDirector::_bus() const { return tree() ? tree()->service<StageBus>(StageBus::SERVICE_NAME) : nullptr; }
CampaignFlow* StageDirector::_campaign() const { return tree() ? CampaignFlow::find(*tree()) : nullptr; }
PlayerController* StageDirector::get_player() const { return player.get(); }
StageHUD* StageDirector::get_hud() const { return hud.get(); }
int StageDirector::_max_health() const { return combat_definition ? combat_definition->player_max_health : 5; }
// Dereferences without a check: callers may use it only once _on_stage_ready has confirmed the
// stage and its definition.
const StageDefinition& StageDirector::_definition() const { return *stage->definition_res; }

// Leaves out handles whose enemy is gone and enemies already queued for freeing, so callers can
// use the pointers without testing them again.
std::vector<EnemyActor*> StageDirector::live_enemies() const {
    std::vector<EnemyActor*> out;
    for (const auto& h : enemies)
        if (EnemyActor* e = h.get(); e && !e->is_freeing()) out.push_back(e);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Start-up and stage ready

void StageDirector::on_enter() {
    contract_check(stage_catalog != nullptr, "StageDirector requires a StageCatalog");
    contract_check(combat_definition != nullptr, "StageDirector requires a CombatDefinition");
    contract_check(!enemy_scene.empty(), "StageDirector requires an enemy_scene");
    if (StageBus* bus = _bus()) {
        bus->stage_ready.connect(this, &StageDirector::_on_stage_ready);
        bus->combat_event.connect(this, &StageDirector::_on_combat_event);
        bus->restart_requested.connect(this, &StageDirector::restart_run);
    }
}

// Reuses the existing child so that cancelling, acknowledging the entry and exiting all act on the
// same lifecycle state.
StageLifecycle* StageDirector::_ensure_stage_lifecycle() {
    if (auto* existing = dynamic_cast<StageLifecycle*>(child(StageLifecycle::NODE_NAME))) return existing;
    return add<StageLifecycle>(StageLifecycle::NODE_NAME);
}

void StageDirector::_on_stage_ready(std::shared_ptr<const StageDefinition> /*definition*/) {
    // The definition sent with the signal is ignored; the parent loader's own definition_res is
    // used from here on.
    stage = dynamic_cast<StageLoader*>(parent());
    if (!contract_check(stage != nullptr && stage->definition_res != nullptr,
                        "StageDirector must be a child of its StageLoader"))
        return;
    _ensure_stage_lifecycle();
    player = stage->get_player();
    hud = dynamic_cast<StageHUD*>(stage->child("HUD"));

    const StageDefinition& def = _definition();
    // Rebuilt on each ready signal. The list keeps the authored id order, which the index-based
    // trigger lookup in the tick relies on. A missing or invalid encounter returns before the run
    // starts.
    encounters.clear();
    for (const std::string& id : def.encounter_ids) {
        auto encounter = stage_catalog ? stage_catalog->get_encounter(id) : nullptr;
        if (!contract_check(encounter != nullptr, strf("Stage 01 encounter '%s' missing from catalog", id.c_str())))
            return;
        if (!validation_passes([&] { encounter->validate(def.stage_bounds_min_x, def.stage_bounds_max_x); })) return;
        encounters.push_back(encounter);
    }
    // The count matters beyond the data check: objective_text takes one completed encounter to
    // mean the checkpoint between the two waves.
    if (!contract_check(encounters.size() == 2, "Stage 01 requires exactly two authored encounters")) return;

    _connect_hero();
    _connect_pit_recovery();
    // The restart must come before the entry, because restart_run returns at once while a scripted
    // entry is active and would leave the run values unset.
    _restart_run_for_stage_ready();
    _begin_stage_entry_if_pending();
}

void StageDirector::_connect_pit_recovery() {
    // The ready signal may arrive again for the same stage; without this test one fall would be
    // handled twice.
    if (!stage->pit_recovery_body_entered.is_connected(this, &StageDirector::_on_pit_recovery_body_entered))
        stage->pit_recovery_body_entered.connect(this, &StageDirector::_on_pit_recovery_body_entered);
}

void StageDirector::_connect_hero() {
    PlayerController* hero = get_player();
    if (!hero) return;
    // Applied on each ready signal, before the guard below, while the signal connections are made
    // just once.
    hero->configure_combat(combat_definition);
    if (_hero_connected) return;
    hero->health_changed.connect(this, &StageDirector::_on_player_health_changed);
    hero->life_depleted.connect(this, &StageDirector::_on_player_life_depleted);
    _hero_connected = true;
}

void StageDirector::_restart_run_for_stage_ready() {
    // Tells restart_run that this is the first start and not a replay, so the music is left alone.
    _stage_ready_initialization_active = true;
    restart_run();
    _stage_ready_initialization_active = false;
}

// ---------------------------------------------------------------------------------------------
// Run start and restart

void StageDirector::_free_enemies() {
    // The enemies are freed later, but the list is emptied now, so the new run no longer sees
    // them.
    for (EnemyActor* e : live_enemies()) e->free_later();
    enemies.clear();
}

void StageDirector::restart_run() {
    PlayerController* hero = get_player();
    // A restart asked for during the scripted entry is dropped, not queued.
    if (!hero || hero->is_scripted_entry_active() || !stage) return;
    StageBus* bus = _bus();
    // Cancelled before the values are reset, so a pending exit of the old run does not carry over
    // into the new one.
    _ensure_stage_lifecycle()->cancel();
    if (bus) bus->story_run_reset_requested.emit();
    if (!_stage_ready_initialization_active)
        if (MusicService* music = MusicService::find(*tree())) music->reset_for_replay();
    _free_enemies();
    if (auto* sfx = tree()->service<CombatSFXManager>(CombatSFXManager::SERVICE_NAME)) sfx->reset_for_run();
    stage->clear_arena_planes();
    stage->clear_camera_lock();

    _reset_run_values();
    // The checkpoint returns to the spawn along with its score, so progress from the previous run
    // is not restored after a lost life.
    active_checkpoint = _definition().spawn_root;
    checkpoint_score = 0;
    score = 0;
    // Set directly and not through _set_beat, so no guidance appears at the start. The first beat
    // change in the tick tests for this id.
    current_beat_id = "spawn_readability";
    _reset_run_hazards();

    _finish_run_start();
}

void StageDirector::_reset_run_values() {
    wave_state = WAVE_DORMANT;
    run_state = RUN_PLAYING;
    active_encounter = nullptr;
    wave_definition = nullptr;
    current_encounter_index = -1;
    completed_encounter_ids.clear();
    health = _max_health();
    const int starting_lives = combat_definition ? combat_definition->player_starting_lives : 3;
    CampaignFlow* campaign = _campaign();
    // With a campaign the count comes from it, and the starting lives are passed as the default;
    // without one they are used as they stand.
    lives = campaign ? campaign->current_lives_or_default(starting_lives) : starting_lives;
    counted_defeats = 0;
    run_elapsed_seconds = 0.0;
    _guidance_text.clear();
    _guidance_remaining = 0.0;
    _pending_spawns.clear();
    _life_transition_remaining = 0.0;
    // Disarming lets the new run earn the completion bonus again.
    _completion_armed = false;
    _completion_remaining = 0.0;
    _opening_story_waiting_for_entry = false;
    _last_jab_id = -1;
    _jab_hits.clear();
    _awarded_enemy_ids.clear();
    _body_contact_cycle_id = 0;
    _reset_contacts();
}

void StageDirector::_finish_run_start() {
    PlayerController* hero = get_player();
    hero->clear_runtime_bounds();
    hero->respawn_at(_definition().spawn_root.to_float(), 0.0);
    // Taken after the respawn, so the jump back to the spawn is not compared with the old run's
    // position at the next trigger test.
    _previous_player_x = hero->position().x;
    if (StageHUD* h = get_hud()) {
        h->hide_outcome();
        h->reset_vitals_for_restart();
    }
    _refresh_hud();
    // Sent after the reset and the HUD refresh, so listeners that look back at the director find
    // the new run's values.
    if (StageBus* bus = _bus()) {
        bus->player_health_changed.emit(health, _max_health());
        bus->player_lives_changed.emit(lives);
        bus->score_changed.emit(score);
        bus->wave_state_changed.emit(WAVE_DORMANT, 0);
        bus->run_state_changed.emit(run_state);
    }
    // Deferred so that _on_stage_ready can begin the scripted entry first. The dispatch then finds
    // the entry active and waits for its end instead of telling the story over the walk-in.
    defer([this] { _dispatch_opening_story(); });
}

// ---------------------------------------------------------------------------------------------
// Scripted entry and the opening story

void StageDirector::_begin_stage_entry_if_pending() {
    PlayerController* hero = get_player();
    CampaignFlow* campaign = _campaign();
    const StageDefinition& def = _definition();
    if (!hero || !campaign || !campaign->is_stage_entry_pending(def.stage_id)) return;
    // Connected before the entry begins, so an entry that ends at once is still heard.
    hero->scripted_entry_finished.connect_once(this, &StageDirector::_on_stage_entry_finished);
    // Half a body width inside the art's left edge, so the hero's left side starts flush with it.
    const Vector2 start{float(def.camera_textures_min_x + PLAYER_BODY_HALF_WIDTH), float(def.spawn_root.y)};
    hero->begin_scripted_entry(start, def.spawn_root.to_float(), STAGE_ENTRY_TIMEOUT_SECONDS);
}

// A timed-out entry is treated like a finished one, so the stage cannot hang on a hero who fails
// to arrive.
void StageDirector::_on_stage_entry_finished(bool /*timed_out*/) {
    contract_check(_ensure_stage_lifecycle()->acknowledge_entry(_definition().stage_id),
                   "CampaignFlow rejected the matching completed stage entry");
    if (_opening_story_waiting_for_entry) {
        _opening_story_waiting_for_entry = false;
        defer([this] { _dispatch_opening_story(); });
    }
}

void StageDirector::_dispatch_opening_story() {
    PlayerController* hero = get_player();
    // The deferred call may arrive after the run has ended or the hero has gone; the story is then
    // skipped.
    if (run_state != RUN_PLAYING || !hero) return;
    if (hero->is_scripted_entry_active()) {
        _opening_story_waiting_for_entry = true;
        return;
    }
    _opening_story_waiting_for_entry = false;
    _request_story_event(0);
}

void StageDirector::_request_story_event(int order) {
    const StageDefinition& def = _definition();
    // The three lists are read in parallel, so the order must fit each of them; with lengths 3, 3
    // and 2, order 2 is refused.
    const bool inside = order >= 0 && size_t(order) < def.story_event_ids.size() &&
                        size_t(order) < def.story_localization_keys.size() &&
                        size_t(order) < def.story_marker_ids.size();
    if (!contract_check(inside, "Story event order is outside the typed StageDefinition route")) return;
    if (StageBus* bus = _bus())
        bus->story_event_requested.emit(def.story_event_ids[size_t(order)], def.story_localization_keys[size_t(order)],
                                        def.story_marker_ids[size_t(order)]);
}

// ---------------------------------------------------------------------------------------------
// The physics tick

void StageDirector::on_tick(double delta) {
    PlayerController* hero = get_player();
    // Leaving here during the scripted entry also keeps the walk-in out of the run's elapsed time.
    if (!stage || !hero || hero->is_scripted_entry_active() || run_state != RUN_PLAYING) return;
    _tick_stage01(delta);
}

void StageDirector::_advance_guidance(double delta) {
    // Without this return an expired guidance would refresh the HUD on each tick.
    if (_guidance_remaining <= 0.0) return;
    if (count_down(_guidance_remaining, delta)) {
        _guidance_text.clear();
        _refresh_hud();
    }
}

void StageDirector::_tick_stage01(double delta) {
    PlayerController* hero = get_player();
    _advance_guidance(delta);
    // A true result ends the tick here, before time, triggers and combat advance.
    if (_tick_pit_hazards(delta)) return;
    _prune_enemy_handles();
    run_elapsed_seconds += delta;

    const double x = hero->position().x;
    // Each step depends on the current beat as well as on x, so walking back and forth past 760
    // does not repeat the lesson. During an encounter these beats are held back.
    if (!active_encounter) {
        if (current_beat_id == "spawn_readability" && x >= 760.0)
            _set_beat("root_hop_lesson");
        else if (current_beat_id == RECOVERY_CHECKPOINT_ID && x >= 2520.0)
            _set_beat("fallen_log_transfer");
    }

    // While a life transition runs, triggers, combat and completion wait, though guidance and the
    // run clock above go on. The tick that finishes it returns too, so play resumes on the next
    // one.
    if (_life_transition_remaining > 0.0) {
        if (count_down(_life_transition_remaining, delta)) _finish_life_transition();
        return;
    }

    if (!active_encounter) {
        const int next = _next_uncleared_encounter_index();
        if (next >= 0) {
            const int trigger = encounters[size_t(next)]->trigger_x;
            if (crosses_trigger(_previous_player_x, hero->position().x, trigger)) _start_encounter(next);
        }
    }
    // Stored after the trigger test; stored earlier, both positions in that test would be the same
    // and no crossing could show.
    _previous_player_x = hero->position().x;

    if (wave_state == WAVE_ACTIVE) _run_combat_pass(delta);

    const StageDefinition& def = _definition();
    if (completed_encounter_ids.size() == encounters.size() && !_completion_armed &&
        hero->position().x >= def.completion_trigger_x) {
        // The flag limits the bonus to once per run, even if the hero steps back and passes the
        // exit line again.
        _completion_armed = true;
        _award_score(def.stage_completion_score_bonus);
        if (StageBus* bus = _bus()) bus->score_changed.emit(score);
        // Waits one second at most: a limit of 0.5 waits 0.5, a limit of 3 waits 1. The countdown
        // below already takes off this tick's delta.
        _completion_remaining = std::min(1.0, def.stage_complete_within_seconds);
        _refresh_hud();
    }
    // The completion time must be positive (a rule on the data): with none left it never counts down.
    if (_completion_armed && _completion_remaining > 0.0 && count_down(_completion_remaining, delta))
        _begin_stage01_exit();
}

// ---------------------------------------------------------------------------------------------
// Beats, guidance, awards

void StageDirector::_set_beat(const std::string& beat_id) {
    // Setting the current beat again must not restart its guidance timer.
    if (beat_id == current_beat_id) return;
    current_beat_id = beat_id;
    // The first row with this id and a guidance text wins. A matching row without one is passed
    // over, and if none fits the beat changes silently.
    for (const Dict& row : _definition().beat_schedule) {
        if (row.get("beat_id", Value()).as_text() != beat_id || !row.has("guidance")) continue;
        _show_guidance(beat_id, row.get("guidance", Value()).as_text());
        return;
    }
}

void StageDirector::_show_guidance(const std::string& beat_id, const std::string& text) {
    // Text and time are set before the refresh because objective_text reads both.
    _guidance_text = text;
    _guidance_remaining = GUIDANCE_HOLD_SECONDS;
    _refresh_hud();
    if (StageBus* bus = _bus()) bus->guidance_revealed.emit(beat_id);
}

// Returns whether the award brought an extra life, not whether points were added. Zero points
// change nothing, and callers announce the new score themselves.
bool StageDirector::_award_score(int points) {
    if (!contract_check(points >= 0, "Score awards must be nonnegative") || points == 0) return false;
    score += points;
    CampaignFlow* campaign = _campaign();
    const bool extra_life = campaign && campaign->award_coins(points);
    // The award may change the campaign's lives; the local copy follows, and listeners hear of it
    // only on a real change.
    if (campaign && campaign->campaign_lives != lives) {
        lives = campaign->campaign_lives;
        if (StageBus* bus = _bus()) bus->player_lives_changed.emit(lives);
    }
    return extra_life;
}

void StageDirector::_prune_enemy_handles() {
    std::vector<Handle<EnemyActor>> kept;
    for (const auto& h : enemies) {
        EnemyActor* e = h.get();
        if (!e) continue;
        if (e->is_freeing()) {
            // An enemy being freed can still be reached, so its contacts are dropped now; once the
            // handle is empty there is no pointer left to look them up by.
            _forget_enemy_contacts(e);
            continue;
        }
        kept.push_back(h);
    }
    enemies = std::move(kept);
}

// ---------------------------------------------------------------------------------------------
// Successful exit

void StageDirector::_begin_stage01_exit() {
    // The score is padded to three digits: 45 reads SCORE 045, while 1200 stays whole.
    _begin_stage_exit(_definition().stage_id, "STAGE COMPLETE", strf("SCORE %03d", score), [this] {
        if (StageHUD* h = get_hud()) h->show_outcome("", "CONTINUE");
    });
}

void StageDirector::_begin_stage_exit(const std::string& stage_id, const std::string& title, const std::string& detail,
                                      std::function<void()> fallback) {
    if (run_state != RUN_PLAYING) return;
    // Changed before any call out, so a nested or repeated exit request stops at the check above
    // and the tick stops as well.
    run_state = RUN_STAGE_COMPLETE;
    _guidance_text.clear();
    _guidance_remaining = 0.0;
    _refresh_hud();
    if (!contract_check(_ensure_stage_lifecycle()->begin_successful_exit(title, detail, std::move(fallback)),
                        "StageLifecycle rejected a newly armed successful exit"))
        return;
    // The closing story is optional: a stage with fewer than three events skips it instead of
    // failing the order check.
    if (_definition().story_event_ids.size() > 2) _request_story_event(2);
    // Not among the values a restart resets, so a replay's completion gets a new number.
    ++_completion_cycle_id;
    if (StageBus* bus = _bus()) {
        bus->achievement_fanfare_requested.emit(stage_id, _completion_cycle_id);
        bus->stage_completed.emit(stage_id, score, run_elapsed_seconds);
        bus->run_state_changed.emit(RUN_STAGE_COMPLETE);
    }
    PlayerController* hero = get_player();
    if (!hero) return;
    double target = hero->position().x + 1.0;
    if (const Camera2D* cam = stage->camera) {
        // Half the screen in world px: 640 at zoom 1 gives 320, at zoom 0.8 it gives 400. With the
        // camera at 5000 and zoom 1 the hero walks to at least 5321, just past the right edge. The
        // floor guards against a zero zoom.
        const double half_visible = double(cam->screen_size().x) / std::max(double(cam->zoom().x) * 2.0, 0.001);
        target = std::max(target, double(cam->position().x) + double(cam->offset().x) + half_visible + 1.0);
    }
    hero->scripted_exit_finished.connect_once(this, &StageDirector::_on_stage_exit_finished);
    hero->begin_scripted_exit(target, STAGE_EXIT_TIMEOUT_SECONDS);
}

void StageDirector::_on_stage_exit_finished(bool /*timed_out*/) {
    // A finish that arrives after the run has left the completed state is ignored, so it cannot
    // close a new run.
    if (run_state != RUN_STAGE_COMPLETE || !get_hud()) return;
    _ensure_stage_lifecycle()->finish_successful_exit();
    _refresh_hud();
}

// ---------------------------------------------------------------------------------------------
// HUD

std::string StageDirector::_encounter_objective() const {
    // Needs an active encounter, which objective_text checks first. Held at zero, so five defeats
    // against four required do not show -1.
    const int remaining = std::max(0, active_encounter->required_defeats() - counted_defeats);
    return strf("%s\nDEFEAT: %d", beat_heading(active_encounter->beat_id).c_str(), remaining);
}

std::string StageDirector::objective_text() const {
    std::string text;
    if (wave_state == WAVE_ACTIVE && active_encounter)
        text = _encounter_objective();
    else if (!encounters.empty() && completed_encounter_ids.size() == encounters.size())
        text = "REACH THE EXIT";
    else if (completed_encounter_ids.size() == 1)
        text = "CHECKPOINT \u2014 MOVE TO THE MIXED WAVE";
    else
        text = "MOVE RIGHT \u2014 DOWN + ATTACK LOW HOUNDS";
    // Guidance replaces whichever objective was chosen above while its time lasts; when it runs
    // out, _advance_guidance refreshes the HUD and the objective returns.
    if (_guidance_remaining > 0.0 && !_guidance_text.empty()) text = _guidance_text;
    return text;
}

// Pushes the current values and does not watch them, so code that changes health, lives, guidance
// or encounter progress has to call it afterwards. Without a campaign the coin count shows zero.
void StageDirector::_refresh_hud() {
    StageHUD* h = get_hud();
    if (!h) return;
    CampaignFlow* campaign = _campaign();
    h->update_vitals(health, _max_health(), lives);
    h->update_economy(campaign ? campaign->get_coin_count() : 0);
    h->set_objective(objective_text());
}

}  // namespace kel
