/*
 * Runs a small fight between the hero and one enemy that is replaced after each defeat. Each tick
 * first revives a fallen hero, then either counts down to a new enemy or settles the live one: its
 * attack slot, the hero's hit, the enemy's hit, and last its presentation. The helpers use the
 * hero without a null check and rely on the tick having made it. Both hit passes need an active
 * attack window and an overlap between the attacker's swept rectangle and a hurt region.
 */
#include "arena_sparring.h"

#include <algorithm>

#include "actors/enemies/enemy_actor.h"
#include "actors/player/player_controller.h"
#include "content/attack_definition.h"
#include "content/difficulty_profile.h"
#include "content/enemy_definition.h"
#include "engine/core/node2d.h"

namespace kel {

namespace {

bool keeps_slot(const std::string& s) {
    return s == EnemyActor::STATE_QUEUED || s == EnemyActor::STATE_TELL || s == EnemyActor::STATE_ATTACK_ACTIVE ||
           s == EnemyActor::STATE_RECOVERY;
}

// True at the first region touched; an empty list gives false.
bool any_overlap(const Rect2& attack, const List& regions) {
    for (const Value& r : regions)
        if (attack.overlaps(r.as_dict().get("rect", Value()).as_rect2())) return true;
    return false;
}

}  // namespace

// The hero must already stand at its start, because its position here becomes the respawn point.
ArenaSparring::ArenaSparring(std::shared_ptr<const EnemyDefinition> definition, PlayerController* hero,
                             Node2D* stage_root, float min_x, float max_x)
    : Node("ArenaSparring"),
      _definition(std::move(definition)),
      _difficulty(std::make_shared<DifficultyProfile>()),
      _hero(hero),
      _stage_root(stage_root),
      _min_x(min_x),
      _max_x(max_x),
      _hero_spawn(hero ? hero->position() : Vector2()) {}

ArenaSparring::~ArenaSparring() = default;

EnemyActor* ArenaSparring::enemy() const { return _enemy.get(); }

void ArenaSparring::on_ready() { _spawn(); }

// The director's spawn steps: configure, root, facing, spawn root, a revoked slot, then the tree.
void ArenaSparring::_spawn() {
    PlayerController* hero = _hero.get();
    if (!hero || !_definition || !_stage_root) return;
    auto e = std::make_unique<EnemyActor>(_definition->enemy_id);
    e->configure(_definition, hero, {_min_x, _max_x});
    // Measured from where the hero is now: in a 0 to 1000 arena, a hero at 300 gets an enemy at
    // 500, and one at 900 gets it at 960 instead of 1100. The bounds must be at least 80 px apart,
    // as std::clamp needs its low limit not above its high one.
    const float x = std::clamp(hero->position().x + SPAWN_DISTANCE_PX, _min_x + 40.0f, _max_x - 40.0f);
    const Vector2 root(std::round(x), hero->position().y);
    e->set_position(root);
    e->facing_right = hero->position().x >= root.x;
    e->configure_spawn_root(root, 0);
    e->configure_attack_slot(false, 0, _difficulty.get());
    _enemy = _stage_root->add_owned(std::move(e));
}

void ArenaSparring::on_tick(double delta) {
    PlayerController* hero = _hero.get();
    EnemyActor* e = _enemy.get();
    if (!hero) return;
    if (hero->state == PlayerController::STATE_DEFEATED) {
        _hero_down_for += delta;
        if (_hero_down_for >= HERO_RESPAWN_SECONDS) {
            _hero_down_for = 0.0;
            hero->respawn_at(_hero_spawn, HERO_RESPAWN_INVULNERABLE_SECONDS);
        }
    }
    if (!e || e->is_freeing()) {
        // The first tick without an enemy arms the one-second delay and later ticks run it down.
        // It stays at or below zero after the spawn, ready to be armed again.
        _respawn_in = _respawn_in > 0.0 ? _respawn_in - delta : RESPAWN_DELAY_SECONDS;
        if (_respawn_in <= 0.0) _spawn();
        return;
    }
    if (e->state == EnemyActor::STATE_DEFEAT) return;
    _arbitrate(*e, delta);
    _hero_attack(*e);
    _enemy_attack(*e);
    e->sync_raster_root_presentation();
}

void ArenaSparring::_arbitrate(EnemyActor& e, double delta) {
    if (e.state == EnemyActor::STATE_MOVE || e.state == EnemyActor::STATE_QUEUED)
        e.set_attack_queue_eligibility(e.is_attack_queue_candidate(true), delta, "outside_range_band");
    const bool wants = e.uses_attack_queue() ? e.attack_queue_eligible : true;
    // An attack under way keeps its slot even if eligibility lapses; a new grant needs the move
    // state. Eligibility is refreshed above so that this reads the current sample.
    const bool granted = keeps_slot(e.state) || (e.state == EnemyActor::STATE_MOVE && wants);
    const PlayerController* hero = _hero.get();
    e.configure_attack_slot(granted, e.position().x >= hero->position().x ? 1 : -1, _difficulty.get());
}

void ArenaSparring::_hero_attack(EnemyActor& e) {
    PlayerController* hero = _hero.get();
    if (!hero->is_attack_active() || hero->attack_cycle_id == _hero_cycle_hit || !hero->current_attack) return;
    const AttackWindow* window = hero->current_attack->active_window_at(hero->attack_elapsed);
    if (!window || !any_overlap(hero->get_attack_swept_rect(), e.get_hurt_regions())) return;
    // Marked before the damage call, so a refused hit also uses up this attack cycle.
    _hero_cycle_hit = hero->attack_cycle_id;
    const double knockback = double(window->knockback.x) * (hero->attack_facing_right ? 1.0 : -1.0);
    if (!e.apply_jab_damage(window->damage, knockback)) return;
    const double stop = hero->current_attack->hit_stop_seconds;
    hero->apply_hit_stop(stop);
    e.apply_hit_stop(stop);
    e.consume_counted_defeat();
}

void ArenaSparring::_enemy_attack(EnemyActor& e) {
    PlayerController* hero = _hero.get();
    if (!e.is_attack_active() || e._attack_hit_consumed) return;
    const AttackDefinition& attack = *e.definition->attack_definition;
    const AttackWindow* window = attack.active_window_at(e.attack_elapsed);
    if (!window || !any_overlap(e.get_attack_swept_rect(), hero->get_hurt_regions())) return;
    const double knockback = double(window->knockback.x) * (e.attack_facing_right ? 1.0 : -1.0);
    // Unlike the hero's pass, a refusal returns before the attack is consumed, so the same attack
    // can try again on a later tick.
    if (!hero->accept_damage(window->damage, knockback)) return;
    e.consume_attack_hit();
    hero->apply_hit_stop(attack.hit_stop_seconds);
    e.apply_hit_stop(attack.hit_stop_seconds);
}

}  // namespace kel
