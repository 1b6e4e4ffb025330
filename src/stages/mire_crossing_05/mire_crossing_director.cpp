/*
 * Runs one stage in which the hero sinks in mud, walks past x triggers that spawn spiders, clears
 * a fenced gauntlet and leaves by an exit trigger. on_enter loads the assets and subscribes to the
 * stage bus; the stage-ready signal then finds the loader, hero and HUD, after which a run can be
 * reset, since restart_run does nothing without them. During play on_tick drives the rest in a
 * fixed order: sink, spawns, attacks, pushes, contacts, sinking spiders, exit check, HUD. The sink
 * model is shared by the hero's speed, sprite offset, tint, decal and objective text. Pushes and
 * spider sinking meet through a meta mark on the spider, and gauntlet progress is counted by
 * object id.
 */
#include "stages/mire_crossing_05/mire_crossing_director.h"

#include <algorithm>
#include <cmath>

#include "actors/enemies/mud_spider.h"
#include "actors/player/player_controller.h"
#include "content/combat_definition.h"
#include "content/enemy_definition.h"
#include "content/stage_definition.h"
#include "core/campaign_flow.h"
#include "core/combat_event.h"
#include "core/stage_bus.h"
#include "core/stage_lifecycle.h"
#include "engine/core/contract.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/core/tick_time.h"
#include "engine/math/math_util.h"
#include "engine/render/animated_sprite2d.h"
#include "engine/render/sprite2d.h"
#include "engine/render/textures.h"
#include "engine/resource/resource_loader.h"
#include "engine/resource/scene_file.h"
#include "stages/mire_crossing_05/mire_crossing_loader.h"
#include "ui/stage_hud.h"

namespace kel {

namespace {

// The look of the hero and the ground decal in one sink band. _style_sink picks a row by comparing
// band names.
struct SinkStyle {
    std::string_view band;
    // Must stay within 0 to 2 and follow the order of the paths in on_enter.
    int texture;  // index into the director's decal textures
    Vector2 offset;
    Color tint;
};

// The first row doubles as the fallback for a band that no row names, so the shallow look has to
// stay first.
constexpr SinkStyle SINK_STYLES[] = {
    {MireSinkModel::BAND_SHALLOW, 0, {0.0f, 3.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},
    {MireSinkModel::BAND_IMPAIRED, 1, {0.0f, 13.0f}, {0.95f, 0.76f, 0.38f, 1.0f}},
    {MireSinkModel::BAND_LETHAL, 2, {0.0f, 16.0f}, {0.48f, 0.34f, 0.18f, 1.0f}},
};

// A missing mark, or one that is not a bool, counts as not armed. _resolve_player_pushes sets the
// mark when a push is accepted, and _resolve_environmental_spider_sink reads it.
bool is_armed(const Node& n) {
    const Value* v = n.meta().find(MireCrossingDirector::ARMED_META);
    return v && v->is_bool() && v->as_bool();
}

}  // namespace

MireCrossingDirector::MireCrossingDirector(std::string name) : StageDirector(std::move(name)) {}
MireCrossingDirector::~MireCrossingDirector() = default;

// Null before stage ready has set the stage, so callers test the result.
MireCrossingLoader* MireCrossingDirector::mire_loader() const { return dynamic_cast<MireCrossingLoader*>(stage); }

// Builds a separate list, so callers can defeat spiders while looping over it without depending on
// the enemies list staying unchanged.
std::vector<MudSpider*> MireCrossingDirector::_live_spiders() const {
    std::vector<MudSpider*> out;
    for (EnemyActor* e : live_enemies())
        if (auto* s = dynamic_cast<MudSpider*>(e)) out.push_back(s);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Start-up and stage ready

void MireCrossingDirector::on_enter() {
    contract_check(combat_definition != nullptr, "MireCrossingDirector requires a CombatDefinition");
    contract_check(!enemy_scene.empty(), "MireCrossingDirector requires an enemy_scene");
    _spider_definition = ResourceLoader::load_as<EnemyDefinition>(SPIDER_DEF_PATH);
    contract_check(_spider_definition != nullptr, "MireCrossingDirector requires the mud spider definition");
    // The position in this array becomes the texture index used by SINK_STYLES; reordering one
    // means reordering the other.
    const char* paths[] = {SHALLOW_TEXTURE, IMPAIRED_TEXTURE, LETHAL_TEXTURE};
    for (int i = 0; i < 3; ++i) {
        _decal_textures[i] = Textures::load(paths[i]);
        contract_check(_decal_textures[i] != nullptr, strf("Missing Stage 5 art: %s", paths[i]));
    }
    // Bound through the virtual operations, as the base binds them.
    if (StageBus* bus = _bus()) {
        bus->stage_ready.connect(this, [this](std::shared_ptr<const StageDefinition> d) { _on_stage_ready(d); });
        bus->combat_event.connect(this, [this](const CombatEvent& e) { _on_combat_event(e); });
        bus->restart_requested.connect(this, [this] { restart_run(); });
    }
}

// The stage comes first because the player and HUD are looked up through it. When the parent is
// not the expected loader, nothing else is set up and no run starts.
void MireCrossingDirector::_on_stage_ready(std::shared_ptr<const StageDefinition> /*definition*/) {
    stage = dynamic_cast<MireCrossingLoader*>(parent());
    if (!contract_check(stage != nullptr, "MireCrossingDirector must be a child of its MireCrossingLoader")) return;
    _ensure_stage_lifecycle();
    player = stage->get_player();
    hud = dynamic_cast<StageHUD*>(stage->child("HUD"));
    if (PlayerController* hero = get_player()) {
        hero->configure_combat(combat_definition);
        // Stage ready may arrive again for the same director; without this flag a second
        // connection would handle one health or life signal twice.
        if (!_hero_connected) {
            hero->health_changed.connect(this, [this](int v) { _on_player_health_changed(v); });
            hero->life_depleted.connect(this, [this] { _on_player_life_depleted(); });
            _hero_connected = true;
        }
    }
    // The run is reset before the entry begins, because restart_run refuses to act while a
    // scripted entry is active.
    _restart_run_for_stage_ready();
    _begin_stage_entry_if_pending();
}

// ---------------------------------------------------------------------------------------------
// Run start and restart

void MireCrossingDirector::restart_run() {
    PlayerController* hero = get_player();
    // A request during the scripted entry, or before stage ready, is dropped and not queued.
    if (!hero || hero->is_scripted_entry_active() || !stage) return;
    _ensure_stage_lifecycle()->cancel();
    StageBus* bus = _bus();
    if (bus) bus->story_run_reset_requested.emit();
    _free_enemies();
    // A restart from inside the gauntlet would otherwise leave the planes, the camera and the hero
    // fenced in while he respawns at the spawn root.
    stage->clear_arena_planes();
    stage->clear_camera_lock();
    hero->clear_runtime_bounds();

    CampaignFlow* campaign = _campaign();
    run_state = RUN_PLAYING;
    health = _max_health();
    const int starting = combat_definition ? combat_definition->player_starting_lives : 3;
    // The campaign's current lives win over the definition's starting count; 3 is used when there
    // is no campaign and no definition.
    lives = campaign ? campaign->current_lives_or_default(starting) : starting;
    // Goes back to the score the campaign holds for entering this stage, so points from the
    // abandoned run are not kept.
    score = campaign ? campaign->stage05_entry_score() : 0;
    run_elapsed_seconds = 0.0;
    active_checkpoint = _definition().spawn_root;
    gauntlet_started = gauntlet_cleared = intro_spawned = finale_spawned = false;
    gauntlet_members.clear();
    spider_sink_depths.clear();
    gauntlet_defeats = 0;
    exit_started = false;
    _opening_story_waiting_for_entry = false;
    _awarded_enemy_ids.clear();
    _life_transition_remaining = 0.0;
    _last_jab_id = -1;
    _jab_hits.clear();
    _body_contact_cycle_id = 0;
    _reset_contacts();

    // The model is emptied and the hero moved before the sync below, which draws from both. The
    // speed is restored here as well, because _update_sink may have left it reduced.
    sink_model.reset();
    hero->run_speed = BASE_RUN_SPEED;
    hero->respawn_at(_definition().spawn_root.to_float(), 0.0);
    _sync_player_sink_presentation();

    if (StageHUD* h = get_hud()) {
        h->hide_outcome();
        h->reset_vitals_for_restart();
    }
    _refresh_hud();
    // Sent after the run's fields are set, so a listener that reads the director sees the new run
    // and not a mix of two.
    if (bus) {
        bus->player_health_changed.emit(health, _max_health());
        bus->player_lives_changed.emit(lives);
        bus->score_changed.emit(score);
        bus->run_state_changed.emit(RUN_PLAYING);
    }
    // The opening story at the end of the frame, once every listener has the stage.
    defer([this] { _dispatch_opening_story(); });
}

// ---------------------------------------------------------------------------------------------
// The physics tick

void MireCrossingDirector::on_tick(double delta) {
    PlayerController* hero = get_player();
    if (!hero || run_state != RUN_PLAYING || hero->is_scripted_entry_active()) return;
    run_elapsed_seconds += delta;
    // While a life is being lost the mud, spiders and triggers stand still, but the run clock
    // above has already counted this tick.
    if (_life_transition_remaining > 0.0) {
        if (count_down(_life_transition_remaining, delta)) _finish_life_transition();
        return;
    }
    _update_sink(delta);
    if (run_state != RUN_PLAYING) return;  // the mud took the last life
    // Spawning comes before the resolve steps, so a spider placed this tick already takes part in
    // them.
    _spawn_route_groups();
    _prune_enemy_handles();
    _apply_enemy_soft_separation();
    _resolve_player_attack();
    _resolve_player_pushes();
    // The only way a spider hurts the hero; its contact profile is the spider definition's.
    _resolve_enemy_body_contacts(delta);
    // Runs after the pushes, so a spider armed this tick on mud starts sinking in the same tick.
    _resolve_environmental_spider_sink(delta);
    _commit_enemy_raster_presentation();
    // exit_started lets this pass once per run. The bonus is awarded before _begin_mire_exit,
    // which formats the score into its text as soon as it is called.
    if (gauntlet_cleared && !exit_started && double(hero->position().x) >= EXIT_TRIGGER_X) {
        exit_started = true;
        _award_score(_definition().stage_completion_score_bonus);
        _begin_mire_exit();
    }
    _refresh_hud();
}

// The narrow bounds hold from the gauntlet's start until it is cleared; before and after, the
// route bounds apply.
Vector2 MireCrossingDirector::_active_arena_planes() const {
    return gauntlet_started && !gauntlet_cleared ? GAUNTLET_BOUNDS : ROUTE_BOUNDS;
}

// ---------------------------------------------------------------------------------------------
// The hero's mud sink

void MireCrossingDirector::_update_sink(double delta) {
    PlayerController* hero = get_player();
    MireCrossingLoader* loader = mire_loader();
    if (!hero || !loader) return;
    const bool grounded = hero->is_grounded();
    const bool on_mud = loader->surface_at_x(double(hero->position().x)) == "mud";
    const Dict snapshot = sink_model.advance(delta, grounded, on_mud);
    // Computed from the base speed each time, so slowdowns do not compound: a multiplier of 0.5 on
    // two ticks gives half speed, not a quarter. A snapshot without the key leaves the speed at
    // its base.
    hero->run_speed = BASE_RUN_SPEED * snapshot.get("move_multiplier", Value(1.0)).as_real();
    _sync_player_sink_presentation();
    // Costs one point of health, then the model starts over so sinking must build up again. The
    // sprite keeps the depth drawn just above until the next sync.
    if (sink_model.consume_lethal_event()) {
        hero->accept_environment_damage(1);
        sink_model.reset();
    }
}

void MireCrossingDirector::_style_sink(std::string_view band) {
    PlayerController* hero = get_player();
    MireCrossingLoader* loader = mire_loader();
    const SinkStyle* style = &SINK_STYLES[0];
    for (const SinkStyle& s : SINK_STYLES)
        if (s.band == band) style = &s;
    if (hero) hero->set_modulate(style->tint);
    Sprite2D* decal = loader ? loader->sink_feedback : nullptr;
    if (!decal) return;
    // The decal follows the hero's x on whole pixels but takes its y from the ground, so it stays
    // on the surface when he jumps.
    if (hero) decal->set_position({float(round_half_away(hero->position().x)), float(_definition().ground_y)});
    decal->set_visible(sink_model.depth_px > DECAL_VISIBLE_DEPTH_PX);
    if (_decal_textures[style->texture]) decal->set_texture(_decal_textures[style->texture]);
    decal->set_offset(style->offset);
}

// The hero's sprite on its whole-pixel root, the sink depth lower; then the decal and the tint.
void MireCrossingDirector::_sync_player_sink_presentation() {
    // Moves the sprite within the hero and leaves the root alone, so rounding and sinking do not
    // affect positions used by triggers and collisions.
    PlayerController* hero = get_player();
    if (!hero || !hero->sprite) return;
    const Vector2 root = hero->position();
    const Vector2 snapped(round_half_away(root.x), round_half_away(root.y));
    // The offset cancels the root's fraction and then adds the rounded depth. With the root at y
    // 200.3 and a depth of 6.6, the snapped y is 200, the offset is -0.3 + 7 = 6.7, and the sprite
    // is drawn at 207.
    hero->sprite->set_position(snapped - root + Vector2(0.0f, float(round_half_away(sink_model.depth_px))));
    const Vector2 drawn = root + hero->sprite->position();
    // Checked with a tolerance because the float subtraction and addition above may miss the whole
    // number slightly.
    contract_check(std::fabs(drawn.x - std::round(drawn.x)) <= SINK_RASTER_TOLERANCE_PX &&
                       std::fabs(drawn.y - std::round(drawn.y)) <= SINK_RASTER_TOLERANCE_PX,
                   "Mire sink presentation produced a fractional player draw root");
    _style_sink(sink_model.feedback_band());
}

// ---------------------------------------------------------------------------------------------
// Route groups and the gauntlet

void MireCrossingDirector::_spawn_route_groups() {
    const PlayerController* hero = get_player();
    if (!hero) return;
    const double x = double(hero->position().x);
    // The flag makes this a single spawn per run; walking back and forth over the trigger adds no
    // more spiders. The comparison is >=, so a hero who passes the exact x in one tick still sets
    // it off.
    if (!intro_spawned && x >= INTRO_TRIGGER_X) {
        intro_spawned = true;
        for (Vector2i root : INTRO_ROOTS) _spawn_spider(root, false);
    }
    if (!gauntlet_started && x >= GAUNTLET_TRIGGER_X) _start_gauntlet();
    // Waits for the gauntlet as well as the position. A hero already beyond the trigger when the
    // gauntlet clears gets this group at the next check.
    if (gauntlet_cleared && !finale_spawned && x >= FINALE_TRIGGER_X) {
        finale_spawned = true;
        for (Vector2i root : FINALE_ROOTS) _spawn_spider(root, false);
    }
}

// Fences planes, camera and hero before the spiders are placed, and moves the checkpoint, so a
// life lost from here on resumes at the gauntlet and not at the spawn root.
void MireCrossingDirector::_start_gauntlet() {
    _request_story_event(1);
    gauntlet_started = true;
    active_checkpoint = GAUNTLET_CHECKPOINT;
    stage->set_arena_planes(GAUNTLET_BOUNDS.x, GAUNTLET_BOUNDS.y);
    stage->set_camera_lock(GAUNTLET_BOUNDS.x, GAUNTLET_BOUNDS.y);
    // The hero's range is narrower than the arena by the inset at both ends.
    if (PlayerController* hero = get_player())
        hero->set_runtime_bounds(GAUNTLET_BOUNDS.x + RUNTIME_BOUNDS_INSET, GAUNTLET_BOUNDS.y - RUNTIME_BOUNDS_INSET);
    for (Vector2i root : GAUNTLET_ROOTS) _spawn_spider(root, true);
    if (StageBus* bus = _bus()) bus->checkpoint_activated.emit(GAUNTLET_ID, GAUNTLET_CHECKPOINT);
}

// Returns null when the scene cannot be loaded or does not hold a MudSpider; nothing is added to
// the lists then.
MudSpider* MireCrossingDirector::_spawn_spider(Vector2i root, bool gauntlet_member) {
    PlayerController* hero = get_player();
    const SceneFile::LoadResult scene = SceneFile::load(enemy_scene);
    std::unique_ptr<MudSpider> spider = scene.ok() ? scene.scene->instantiate_as<MudSpider>() : nullptr;
    if (!contract_check(spider != nullptr, "enemy_scene did not instantiate a MudSpider")) return nullptr;
    // A new serial for every spider made, so no name is ever still held by an earlier one.
    spider->set_name(strf("MudSpider_%02d", ++_spiders_made));
    spider->configure(_spider_definition, hero, gauntlet_member ? GAUNTLET_BOUNDS : ROUTE_BOUNDS);
    spider->set_position(root.to_float());
    spider->set_facing_direction(hero && hero->position().x >= float(root.x));
    // The second value is the number of enemies held before this one is added, so a spider spawned
    // into an empty list gets 0.
    spider->configure_spawn_root(root.to_float(), int(enemies.size()));
    // Ownership passes to the stage root here. The enemies list keeps a plain pointer, which is
    // why on_tick prunes it.
    MudSpider* placed = stage->stage_root->add_owned(std::move(spider));
    enemies.push_back(placed);
    // Membership is kept by id and not by pointer, so it can still be tested without touching the
    // spider.
    if (gauntlet_member) gauntlet_members.insert(placed->object_id());
    return placed;
}

// ---------------------------------------------------------------------------------------------
// Shoves and sinking spiders


void MireCrossingDirector::_resolve_player_pushes() {
    PlayerController* hero = get_player();
    if (!hero) return;
    // One pixel larger than the body, so a spider the hero merely touches counts as within reach,
    // not just one he overlaps.
    const Rect2 reach = hero->get_body_rect().grown(1.0f);
    for (MudSpider* s : _live_spiders()) {
        if (s->state != EnemyActor::STATE_IDLE && s->state != MudSpider::STATE_CHASE &&
            s->state != EnemyActor::STATE_HURT)
            continue;
        if (!reach.meets(s->get_body_rect())) continue;
        const double dx = double(s->position().x) - double(hero->position().x);
        // Points from the hero to the spider: a spider 12 pixels to his left gives -1. At equal x
        // the hero's facing decides, so the direction is never 0.
        const int direction = dx != 0.0 ? sign(dx) : (hero->get_facing_right() ? 1 : -1);
        // Walking into the spider's body stops the hero against it, so its velocity reads 0 on the
        // tick they meet: what counts is the speed it walked in with.
        const bool pushes = !hero->is_grounded() || sign(hero->attempted_velocity_x()) == direction;
        // A hero in the air pushes whichever way he moves; on the ground he has to walk towards
        // the spider, and standing still gives 0, which matches neither direction. The spider is
        // armed only if it accepts the push.
        if (pushes && s->begin_player_push(double(direction))) s->meta().set(ARMED_META, true);
    }
}

// Sinks armed spiders while they are on mud and defeats them at full depth. Depth is kept per
// object id and copied to the spider. One that has just been armed has no entry yet, and the map
// lookup starts it at 0.
void MireCrossingDirector::_resolve_environmental_spider_sink(double delta) {
    MireCrossingLoader* loader = mire_loader();
    if (!loader) return;
    for (MudSpider* s : _live_spiders()) {
        const ObjectId id = s->object_id();
        if (s->state == EnemyActor::STATE_DEFEAT || !is_armed(*s)) {
            spider_sink_depths.erase(id);
            s->mud_sink_depth_px = 0.0;
            continue;
        }
        // Leaving the mud clears the depth but not the mark, so the spider sinks from 0 again if
        // it returns.
        if (loader->surface_at_x(double(s->position().x)) != "mud") {
            spider_sink_depths[id] = 0.0;
            s->mud_sink_depth_px = 0.0;
            continue;
        }
        // Full depth is met on the tick the exact sums of the sinking give.
        const double deeper = spider_sink_depths[id] + SPIDER_SINK_RATE_PX_PER_SECOND * delta;
        // Clamps to full depth, so a long tick cannot push the spider lower than that.
        const double depth = amount_reached(deeper, SPIDER_SINK_DEPTH_PX, SPIDER_SINK_RATE_PX_PER_SECOND)
                                 ? SPIDER_SINK_DEPTH_PX
                                 : deeper;
        spider_sink_depths[id] = depth;
        s->mud_sink_depth_px = depth;
        // If the damage is refused, the depth stays at its maximum and the attempt is repeated
        // next tick for as long as the spider stays armed and on mud.
        if (depth >= SPIDER_SINK_DEPTH_PX && s->apply_jab_damage(1, 0.0))
            _emit_enemy_defeat_if_needed(s, get_player(), SINK_ATTACK_NAME, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Defeats, lives and the exit

void MireCrossingDirector::_on_enemy_counted_defeat(EnemyActor* enemy, int points) {
    // The insert fails for an id already present, so a defeat reported twice is paid once.
    // restart_run empties the set.
    if (!enemy || !_awarded_enemy_ids.insert(enemy->object_id()).second) return;
    _award_score(points);
    StageBus* bus = _bus();
    // The count goes up only for gauntlet members, because && stops before the increment for
    // others. Testing for equality means further member defeats do not pay the clear bonus again.
    if (gauntlet_members.count(enemy->object_id()) && ++gauntlet_defeats == GAUNTLET_CLEAR_DEFEATS) {
        gauntlet_cleared = true;
        _award_score(GAUNTLET_SCORE);
        stage->clear_arena_planes();
        stage->clear_camera_lock();
        if (PlayerController* hero = get_player()) hero->clear_runtime_bounds();
        // Live spiders lose their fence too, not just the hero.
        for (EnemyActor* e : live_enemies()) e->clear_arena_constraints();
        if (bus) bus->encounter_cleared.emit(GAUNTLET_ID, score);
    }
    if (bus) bus->score_changed.emit(score);
}

void MireCrossingDirector::_finish_life_transition() {
    PlayerController* hero = get_player();
    if (!hero) return;
    // The out-of-lives branch leaves the checkpoint and health untouched; with the state no longer
    // playing, on_tick returns early until restart_run sets it back.
    if (lives <= 0) {
        run_state = RUN_GAME_OVER;
        hero->set_controls_locked(true);
        if (StageHUD* h = get_hud()) h->show_game_over();
        if (StageBus* bus = _bus()) bus->run_state_changed.emit(RUN_GAME_OVER);
        return;
    }
    hero->respawn_at(active_checkpoint.to_float(), combat_definition->player_respawn_invulnerability_seconds);
    // Emptied before the sync, so the hero does not reappear at the depth he died at.
    sink_model.reset();
    _sync_player_sink_presentation();
    // The HUD catches up on the next full tick, as on_tick returns right after this call without
    // refreshing it.
    health = _max_health();
}

void MireCrossingDirector::_begin_mire_exit() {
    // The score is padded to three digits and longer ones are kept whole: 45 gives "SCORE 045",
    // 1250 gives "SCORE 1250". The callback looks the HUD up when it runs and does not hold a
    // pointer to it.
    _begin_stage_exit(CampaignFlow::STAGE05_ID, "MIRE CROSSED", strf("SCORE %03d", score), [this] {
        if (StageHUD* h = get_hud()) h->show_outcome("MIRE CROSSED", "CONTINUE");
    });
}

// ---------------------------------------------------------------------------------------------
// HUD

std::string MireCrossingDirector::objective_text() const {
    // Tested first, so the warning to jump replaces the gauntlet and exit texts while the hero is
    // in the impaired band.
    if (sink_model.feedback_band() == MireSinkModel::BAND_IMPAIRED) return "SINKING \u2014 JUMP NOW";
    if (gauntlet_started && !gauntlet_cleared)
        return strf("MIRE GAUNTLET \u2014 DEFEAT: %d", std::max(0, GAUNTLET_CLEAR_DEFEATS - gauntlet_defeats));
    if (gauntlet_cleared) return "REACH THE MIRE EXIT";
    return "KEEP JUMPING THROUGH THE MIRE";
}

void MireCrossingDirector::_refresh_hud() {
    StageHUD* h = get_hud();
    if (!h) return;
    h->update_vitals(health, _max_health(), lives);
    // Without a campaign the coin display is left as it was; vitals and objective are still
    // updated.
    if (CampaignFlow* campaign = _campaign()) h->update_economy(campaign->get_coin_count());
    h->set_objective(objective_text());
}

}  // namespace kel
