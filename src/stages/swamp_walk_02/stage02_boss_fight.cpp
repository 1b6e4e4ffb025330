// Stage02Director's boss fight: the trigger and activation line, the start, the camera midpoint, the
// hero's attack handed to the boss with its records and cues, the boss's signals relayed to the bus,
// damage requests under the "boss" context, the halt at a lost life, the retry and the last life, and
// the defeat that arms the stage's completion.
#include <algorithm>
#include <cmath>

#include "actors/enemies/bogroot_matriarch.h"
#include "actors/player/player_controller.h"
#include "actors/player/sprite_frames_builder.h"
#include "audio/combat_sfx_manager.h"
#include "content/attack_definition.h"
#include "content/attack_window.h"
#include "content/boss_definition.h"
#include "content/combat_definition.h"
#include "content/contact_policy.h"
#include "content/encounter_definition.h"
#include "content/stage_definition.h"
#include "core/combat_event.h"
#include "core/stage_bus.h"
#include "engine/core/contract.h"
#include "engine/core/scene_tree.h"
#include "engine/core/tick_time.h"
#include "stages/stage_loader.h"
#include "stages/swamp_walk_02/stage02_director.h"
#include "ui/stage_hud.h"

namespace kel {

BogrootMatriarch* Stage02Director::get_boss() const { return boss.get(); }

void Stage02Director::_play_cue(const char* cue_id) {
    if (auto* sfx = tree()->service<CombatSFXManager>(CombatSFXManager::SERVICE_NAME)) sfx->play_cue(cue_id);
}

// Places the line at the left arena plane plus the hero's half width, cut to a whole number. With
// fewer than three encounters it gives 0, and _start_boss_encounter refuses that case itself.
int Stage02Director::_boss_activation_line_x() const {
    return encounters.size() > 2 ? encounters[2]->arena_planes_x.x + int(SpriteFramesBuilder::BODY_HALF_EXTENTS.x) : 0;
}

// ---------------------------------------------------------------------------------------------
// Trigger, arming, start

void Stage02Director::_arm_boss_trigger(int index) {
    const auto& def = _definition();
    // The flag makes this block run once per arming. The boss encounter stays uncleared and
    // active_encounter stays null until the fight starts, so a hero who walks back and crosses the
    // trigger again gets here a second time and must not announce the checkpoint again.
    if (!_boss_trigger_armed) {
        _boss_trigger_armed = true;
        active_checkpoint = def.boss_definition->checkpoint_root;
        checkpoint_score = score;
        if (StageBus* bus = _bus()) bus->checkpoint_activated.emit(BOSS_ENCOUNTER_ID, active_checkpoint);
        _set_beat("bogroot_matriarch_boss");
    }
    // If the hero already stands at the line, the fight starts in the same tick; otherwise
    // _tick_boss_trigger keeps testing. The flag drops before the start so that the test cannot
    // fire a second time.
    if (get_player()->position().x >= double(_boss_activation_line_x())) {
        _boss_trigger_armed = false;
        _start_boss_encounter(index);
    }
}

void Stage02Director::_tick_boss_trigger() {
    if (!_boss_trigger_armed || get_player()->position().x < double(_boss_activation_line_x())) return;
    _boss_trigger_armed = false;
    _start_boss_encounter(2);
}

void Stage02Director::_start_boss_encounter(int index) {
    // The trigger and the retry both end up here. A wave that is still WAVE_ACTIVE blocks the
    // start, which is why _begin_boss_retry sets WAVE_DORMANT first.
    if (wave_state == WAVE_ACTIVE || index != 2 || run_state != RUN_PLAYING || encounters.size() < 3) return;
    const StageDefinition& def = _definition();
    current_encounter_index = index;
    active_encounter = encounters[size_t(index)];
    wave_state = WAVE_ACTIVE;
    counted_defeats = 0;
    _awarded_enemy_ids.clear();
    active_checkpoint = def.boss_definition->checkpoint_root;
    checkpoint_score = score;
    const Vector2i planes = active_encounter->arena_planes_x;
    stage->set_arena_planes(planes.x, planes.y);
    stage->set_camera_lock(planes.x, planes.y);

    std::unique_ptr<BogrootMatriarch> made = make_boss();
    if (!contract_check(made != nullptr, "boss_scene did not instantiate a BogrootMatriarch")) return;
    // The scene tree owns the boss from here on; the director keeps only a handle, and _free_boss
    // gives the node up.
    BogrootMatriarch* b = stage->stage_root->add_owned(std::move(made));
    // Drawn before the hero, so the hero stays in sight in front of the boss's body where it strikes
    // the core (both step in their own ticks; neither reads the other's step of the same tick).
    if (PlayerController* hero = get_player(); hero && hero->parent() == stage->stage_root)
        stage->stage_root->move_child(b, size_t(hero->index_in_parent()));
    boss = b;
    // The handlers are connected before configure and start_battle, so signals raised by either
    // call already reach the HUD and the bus.
    b->health_changed.connect(this, [this](int c, int m) { _on_boss_health_changed(c, m); });
    b->phase_changed.connect(this, [this](int p) { _on_boss_phase_changed(p); });
    b->state_changed.connect(this, [this](const std::string& s) { _on_boss_state_changed(s); });
    b->attack_tell_started.connect(this, [this](const std::string& a, int n) { _on_boss_attack_tell(a, n); });
    b->player_damage_requested.connect(
        this, [this](const std::string& a, int d, double k) { _on_boss_player_damage_requested(a, d, k); });
    b->root_wave_launched.connect(this, [this](int s, int i) { _on_boss_root_wave_launched(s, i); });
    b->guarded_player_attack.connect(this, [this](const std::string& a, int c) { _on_boss_guarded_attack(a, c); });
    b->defeated.connect(this, [this](int p) { _on_boss_defeated(p); });
    b->configure(def.boss_definition, get_player());

    if (StageHUD* h = get_hud()) h->update_boss_health(b->health, def.boss_definition->max_health);
    // Set here as well as in the fight tick, because on_tick returns early on the tick a retry
    // ends and would leave the camera without its target until the next one.
    _update_boss_camera();
    if (StageBus* bus = _bus()) bus->boss_music_pressure_requested.emit(true);
    b->start_battle();
    _set_beat("bogroot_matriarch_boss");
    _refresh_hud();
    if (StageBus* bus = _bus()) bus->wave_state_changed.emit(WAVE_ACTIVE, 1);
}

// ---------------------------------------------------------------------------------------------
// Each tick of the fight

void Stage02Director::_tick_boss_fight(double /*delta*/) {
    _update_boss_camera();
    _resolve_player_attack();
}

void Stage02Director::_update_boss_camera() {
    const BogrootMatriarch* b = get_boss();
    if (!b) return;
    // The camera aims halfway between the two: a hero at 5000 and a boss at 5400 give 5200.
    stage->set_camera_target_x_for_runtime((double(get_player()->position().x) + double(b->position().x)) * 0.5);
}

void Stage02Director::_resolve_player_attack() {
    // Chosen by encounter id, so ordinary waves keep the base director's hit resolution and only
    // the boss fight uses the guard and core rules.
    if (active_encounter && active_encounter->encounter_id == BOSS_ENCOUNTER_ID)
        _resolve_attack_on_boss();
    else
        StageDirector::_resolve_player_attack();
}

void Stage02Director::_resolve_attack_on_boss() {
    BogrootMatriarch* b = get_boss();
    PlayerController* hero = get_player();
    if (!b || !hero->is_attack_active() || !hero->current_attack) return;
    const AttackDefinition& attack = *hero->current_attack;
    // An attack touches nothing outside its active windows, and a window without shapes counts as
    // no contact either.
    const auto window = attack.active_window_at(hero->attack_elapsed);
    if (!window || window->shapes.empty()) return;
    // A missing contact policy means not swept, so the attack is tested with its current rect
    // alone.
    const bool swept = attack.contact_policy && attack.contact_policy->mode == ContactPolicy::MODE_SWEPT;
    const Rect2 rect = swept ? hero->get_attack_swept_rect() : hero->get_active_attack_rect();
    const int cycle = hero->attack_cycle_id;
    const BossHitResult result = b->resolve_player_attack(rect, attack.attack_id, cycle);
    if (result.ignored()) {
        // A swing that misses the open core but touches the guarded region still gets the block
        // sound. This code runs on each tick of an open window, so the cycle id is remembered to
        // play the cue once per swing.
        if (b->state == BogrootMatriarch::STATE_CORE_EXPOSED && cycle != _core_whiff_feedback_cycle_id &&
            rect.overlaps(b->get_guarded_region_rect())) {
            _core_whiff_feedback_cycle_id = cycle;
            _play_cue("sfx_boss_guard_block");
        }
        return;
    }
    if (result.guarded) {
        _play_cue("sfx_boss_guard_block");
        return;
    }
    // The damage reported comes from the boss definition, not from the hero's attack.
    const int damage = _definition().boss_definition->damage_per_player_hit;
    if (StageBus* bus = _bus()) {
        // One hit gives two records. HIT_ACCEPTED carries damage 0 with the contact point, hit
        // stop, camera impulse and sound; DAMAGE_APPLIED carries the amount. A listener that adds
        // up damage over both therefore counts the hit once.
        bus->combat_event.emit(CombatEvent(CombatEvent::HIT_ACCEPTED, hero, b, attack.attack_id, cycle, 0, result.health,
                                           {}, 0, result.point, "boss_player_attack", "bogroot_exposed_core",
                                           attack.hit_stop_seconds, attack.camera_impulse_id, attack.contact_marker_id,
                                           attack.hit_sfx_id));
        bus->combat_event.emit(
            CombatEvent(CombatEvent::DAMAGE_APPLIED, hero, b, attack.attack_id, cycle, damage, result.health));
    }
}

// ---------------------------------------------------------------------------------------------
// The boss's signals

void Stage02Director::_on_boss_health_changed(int current, int maximum) {
    if (StageHUD* h = get_hud()) h->update_boss_health(current, maximum);
    if (StageBus* bus = _bus()) bus->boss_health_changed.emit(current, maximum);
}

void Stage02Director::_on_boss_phase_changed(int value) {
    if (StageBus* bus = _bus()) bus->boss_phase_changed.emit(value);
    _play_cue("sfx_boss_phase_shift");
}

void Stage02Director::_on_boss_state_changed(const std::string& value) {
    if (StageBus* bus = _bus()) bus->boss_state_changed.emit(value);
    // These two states have a sound; other states are relayed to the bus without one.
    if (value == BogrootMatriarch::STATE_CORE_EXPOSED)
        _play_cue("sfx_boss_core_open");
    else if (value == BogrootMatriarch::STATE_MIRE_DROP)
        _play_cue("sfx_boss_mire_impact");
}

void Stage02Director::_on_boss_attack_tell(const std::string& attack_id, int sequence_id) {
    if (StageBus* bus = _bus()) bus->boss_attack_tell_started.emit(attack_id, sequence_id);
    // Any attack id other than "root_sweep" gets the mire cue, so a new boss attack would sound
    // like that one until it has its own case.
    _play_cue(attack_id == "root_sweep" ? "sfx_boss_root_tell" : "sfx_boss_mire_mark");
}

void Stage02Director::_on_boss_root_wave_launched(int sequence_id, int launch_index) {
    if (StageBus* bus = _bus()) bus->boss_root_wave_launched.emit(sequence_id, launch_index);
    _play_cue("sfx_boss_root_wave");
}

// Left empty because _resolve_attack_on_boss already plays the block cue from the hit result; a
// cue here would sound twice.
void Stage02Director::_on_boss_guarded_attack(const std::string& /*attack_id*/, int /*cycle_id*/) {}

void Stage02Director::_on_boss_player_damage_requested(const std::string& /*attack_id*/, int damage, double knockback_x) {
    PlayerController* hero = get_player();
    if (!hero) return;
    // The cause must be in place before the hit lands, since _on_player_life_depleted takes it
    // over when the life is lost. It is dropped again if the hit was refused or the hero still has
    // health, so a later loss from another cause does not inherit "boss".
    _pending_life_loss_context = CONTEXT_BOSS;
    const bool accepted = hero->accept_damage(damage, knockback_x);
    if (!accepted || hero->health > 0) _pending_life_loss_context.clear();
    if (accepted) _refresh_hud();
}

void Stage02Director::_on_boss_defeated(int points) {
    // _completion_armed keeps a repeated defeat signal from paying the award twice.
    if (_completion_armed || run_state != RUN_PLAYING) return;
    BogrootMatriarch* b = get_boss();
    if (!contract_check(b && b->get_active_damage_instance_count() == 0,
                        "The boss's defeat needs the boss and no damaging attack still out"))
        return;
    // Leaving WAVE_ACTIVE stops on_tick from running the fight step. active_encounter stays set,
    // so no search for a next encounter begins while the defeat plays out.
    wave_state = WAVE_COMPLETE;
    // Kill points and clear bonus go in as one award: 1000 points and a bonus of 500 are passed on
    // as 1500.
    _award_score(points + _definition().boss_definition->encounter_clear_bonus);
    if (std::find(completed_encounter_ids.begin(), completed_encounter_ids.end(), BOSS_ENCOUNTER_ID) ==
        completed_encounter_ids.end())
        completed_encounter_ids.push_back(BOSS_ENCOUNTER_ID);
    _release_arena_movement();
    stage->clear_camera_target_x_for_runtime();
    _play_cue("sfx_boss_defeat");
    if (StageBus* bus = _bus()) {
        bus->boss_defeated_music_requested.emit();
        bus->score_changed.emit(score);
        bus->encounter_cleared.emit(BOSS_ENCOUNTER_ID, score);
        bus->wave_state_changed.emit(WAVE_COMPLETE, 0);
    }
    // Hands over to on_tick, which counts the remaining time down and then shows the completion.
    _completion_armed = true;
    _completion_remaining = _definition().boss_definition->defeat_presentation_seconds;
    _refresh_hud();
}

// ---------------------------------------------------------------------------------------------
// Lost lives in the fight

void Stage02Director::_halt_boss_for_life_loss() {
    // The boss is only stopped here, not freed, so it stays in the scene during the defeat delay.
    // A retry replaces it later.
    if (BogrootMatriarch* b = get_boss()) b->cancel_for_player_life_loss();
}

void Stage02Director::_release_boss_fight() {
    // Used when the last life is gone: the arena, camera and hero bounds are let go, but the boss
    // node is left where it is.
    stage->clear_arena_planes();
    stage->clear_camera_lock();
    stage->clear_camera_target_x_for_runtime();
    get_player()->clear_runtime_bounds();
    if (StageBus* bus = _bus()) bus->boss_music_pressure_requested.emit(false);
}

void Stage02Director::_begin_boss_retry() {
    PlayerController* hero = get_player();
    // The old boss goes first, since the fight's restart makes a new one with full setup. The
    // planes and hero bounds are lifted before the respawn, so the arena's limits do not apply to
    // the move back to the checkpoint.
    _free_boss();
    stage->clear_arena_planes();
    stage->clear_camera_lock();
    stage->clear_camera_target_x_for_runtime();
    hero->clear_runtime_bounds();
    active_encounter = nullptr;
    wave_state = WAVE_DORMANT;
    hero->respawn_at(_definition().boss_definition->checkpoint_root.to_float(),
                     combat_definition ? combat_definition->player_respawn_invulnerability_seconds : 2.0);
    hero->set_controls_locked(true);
    // Without this the jump to the checkpoint would count as walking, and on_tick could read it as
    // crossing a trigger.
    _previous_player_x = hero->position().x;
    health = _max_health();
    // Controls stay locked until this wait of 0.75 seconds is over, about 45 ticks at 60 per
    // second.
    _boss_retry_arm_remaining = BOSS_REARM_SECONDS;
    if (StageHUD* h = get_hud()) h->hide_boss_health();
    if (StageBus* bus = _bus()) bus->boss_music_pressure_requested.emit(false);
    _refresh_hud();
}

bool Stage02Director::_tick_boss_retry(double delta) {
    if (_boss_retry_arm_remaining <= 0.0) return false;
    // The retry starts the fight directly, without waiting for the activation line. The answer is
    // true on this last tick too, so the rest of on_tick is skipped and the first fight step comes
    // one tick later.
    if (count_down(_boss_retry_arm_remaining, delta)) {
        get_player()->set_controls_locked(false);
        _start_boss_encounter(2);
    }
    return true;
}

void Stage02Director::_free_boss() {
    // The node is freed later, but the handle is emptied at once, so get_boss answers null for the
    // rest of this tick. Calling it without a boss does no harm.
    if (BogrootMatriarch* b = get_boss()) b->free_later();
    boss = nullptr;
}

}  // namespace kel
