// StageDirector: the combat pass run each tick while a wave is active, and the combat records heard
// on the bus (hit feel, counted defeats).
//
// Every step walks a copy of `enemies` and re-reads each handle before using it: a counted defeat
// heard inside a step can clear the encounter and replace `enemies` with its pruned copy, and an
// enemy freed meanwhile reads as none. Bookkeeping is keyed by object ids, which are never reused.
#include <algorithm>
#include <cmath>

#include "actors/enemies/enemy_actor.h"
#include "actors/player/player_controller.h"
#include "content/attack_definition.h"
#include "content/contact_damage_profile.h"
#include "content/contact_policy.h"
#include "content/difficulty_profile.h"
#include "content/encounter_definition.h"
#include "content/enemy_archetype.h"
#include "content/enemy_definition.h"
#include "content/stage_catalog.h"
#include "core/combat_event.h"
#include "core/dev_settings.h"
#include "core/stage_bus.h"
#include "engine/core/contract.h"
#include "engine/core/scene_tree.h"
#include "engine/core/strf.h"
#include "engine/core/tick_time.h"
#include "engine/math/math_util.h"
#include "engine/resource/scene_file.h"
#include "stages/stage_director.h"
#include "stages/stage_loader.h"

namespace kel {

namespace {

using EnemyList = std::vector<Handle<EnemyActor>>;

// The enemy behind a handle while it is still a live object, else null.
EnemyActor* live(const Handle<EnemyActor>& h) {
    // Both tests count: a handle can still give an object whose freeing has begun, and such an
    // enemy must drop out of every walk that goes through here.
    EnemyActor* e = h.get();
    return e && !e->is_freeing() ? e : nullptr;
}

// A defeated enemy can still be a live object, so a step that should leave it out has to ask this
// as well as live().
bool is_defeated(const EnemyActor& e) { return e.state == EnemyActor::STATE_DEFEAT; }

// These states run from the queue to the end of the swing. "move" is left out, so a moving enemy
// has to win its slot anew in each slot pass, while one in these states keeps it.
bool is_slot_holder_state(const std::string& state) {
    return state == EnemyActor::STATE_QUEUED || state == EnemyActor::STATE_TELL ||
           state == EnemyActor::STATE_ATTACK_ACTIVE || state == EnemyActor::STATE_RECOVERY;
}

// -1 left of the hero, +1 otherwise (equal x counts as +1).
int slot_side(double enemy_x, double hero_x) { return enemy_x < hero_x ? -1 : 1; }

// The attack's own policy, or the default one for an attack authored without.
const ContactPolicy& policy_of(const AttackDefinition& attack) {
    // Static, so the reference returned stays valid after the call. A reference to an attack's own
    // policy is good only while that attack lives, which is one reason the callers hold the attack
    // by shared pointer.
    static const ContactPolicy fallback;
    return attack.contact_policy ? *attack.contact_policy : fallback;
}

// Whether another live enemy, not defeated, passes test(offset, distance, enemy): offset is its root
// x's distance from the attacker's toward the hero, distance the hero's (attacker x != hero x).
template <class Test>
bool any_ally_toward(const EnemyList& enemies, const EnemyActor* attacker, double hero_x, Test test) {
    // Offsets are signed toward the hero, so one test serves both sides. With the attacker at 500
    // and the hero at 300, toward is -1 and distance 200: an ally at 420 gives (420 - 500) * -1 =
    // 80, on the way, and one at 560 gives -60, behind the attacker.
    const double ax = attacker->position().x;
    const double toward = hero_x > ax ? 1.0 : -1.0;
    const double distance = std::fabs(hero_x - ax);
    for (const auto& h : enemies) {
        const EnemyActor* other = live(h);
        if (!other || other == attacker || is_defeated(*other)) continue;
        if (test((double(other->position().x) - ax) * toward, distance, *other)) return true;
    }
    return false;
}

// Whether a root x lies outside the arena pair (min, max).
bool outside_arena(double x, Vector2 arena) { return x < double(arena.x) || x > double(arena.y); }

}  // namespace

// The tracker is keyed by object id, so this has to run while the enemy can still be asked for its
// id. Null is ignored.
void StageDirector::_forget_enemy_contacts(EnemyActor* enemy) {
    if (enemy) _body_contact_tracker.forget(enemy->object_id());
}

void StageDirector::_reset_contacts() { _body_contact_tracker.clear(); }

// The order matters. Spawns come first, so a new enemy can compete for a slot in the same tick.
// The enemies' swings come before body contacts, because a landed swing starts that enemy's
// contact cooldown, which the contact step then has to see. Placement comes last, after every step
// that can move an enemy.
void StageDirector::_run_combat_pass(double delta) {
    _advance_pending_spawns(delta);
    _assign_attack_slots(delta);
    _apply_enemy_soft_separation();
    _resolve_player_attack();
    _resolve_enemy_attacks();
    _resolve_enemy_body_contacts(delta);
    _commit_enemy_raster_presentation();
}

// ---------------------------------------------------------------------------------------------
// Pending spawns

void StageDirector::_advance_pending_spawns(double delta) {
    // All timers run down before any spawn happens, so entries due in the same tick appear
    // together, in list order.
    for (PendingSpawn& p : _pending_spawns) p.remaining -= delta;
    std::vector<PendingSpawn> due;
    std::vector<PendingSpawn> waiting;
    for (const PendingSpawn& p : _pending_spawns) (time_spent(p.remaining) ? due : waiting).push_back(p);
    // The waiting entries are stored before the first spawn, so a due entry has already left the
    // list when it is spawned. If _spawn_pending gives up on it, it is not tried again.
    _pending_spawns = std::move(waiting);
    for (const PendingSpawn& p : due) _spawn_pending(p);
}

void StageDirector::_spawn_pending(const PendingSpawn& entry) {
    // Each failed check below drops this one spawn and leaves `enemies` untouched.
    if (!contract_check(active_encounter != nullptr, "Pending production spawn requires an active encounter")) return;
    const EncounterDefinition& encounter = *active_encounter;
    // The entry's index picks both the enemy id here and the spawn position below, so the
    // encounter's two lists must match in length. at() throws on an index past the end.
    const std::string& enemy_id = encounter.enemy_ids.at(size_t(entry.index));
    const auto archetype = stage_catalog->get_enemy_archetype(enemy_id);
    if (!contract_check(archetype && archetype->definition,
                        strf("Unknown enemy id '%s' in active encounter", enemy_id.c_str())))
        return;
    // The null test below covers both a scene that did not load and one that gave no EnemyActor.
    const SceneFile::LoadResult scene = SceneFile::load(enemy_scene);
    std::unique_ptr<EnemyActor> enemy = scene.ok() ? scene.scene->instantiate_as<EnemyActor>() : nullptr;
    if (!contract_check(enemy != nullptr, "enemy_scene did not instantiate an EnemyActor")) return;
    PlayerController* hero = get_player();
    // This comes before the arena check, because the enemy itself answers that check and gets its
    // arena planes here.
    enemy->configure(archetype->definition, hero, _active_arena_planes());
    const Vector2 spawn = encounter.spawn_positions.at(size_t(entry.index));
    // Returning here destroys the enemy with its unique_ptr: it has not entered the tree or
    // `enemies` yet.
    if (!contract_check(enemy->is_root_inside_arena(spawn.x),
                        strf("Authored spawn %.1f is outside body-inset arena for '%s'", double(spawn.x),
                             enemy_id.c_str())))
        return;
    // The node stands on whole pixels while configure_spawn_root below receives the authored
    // position unrounded: an authored x of 640.5 places the node at 641 and passes on 640.5.
    enemy->set_position({round_half_away(spawn.x), round_half_away(spawn.y)});
    // An enemy spawned exactly on the hero's x faces right, and without a hero it faces left.
    enemy->facing_right = hero && hero->position().x >= spawn.x;
    enemy->configure_spawn_root(spawn, entry.index);
    // A new enemy starts without a slot. _assign_attack_slots, next in the pass, decides whether
    // it gets one. `stage` must be set by now, as it is used without a test here and below.
    enemy->configure_attack_slot(false, 0, stage->difficulty_profile.get());
    // Named by kind and place in the wave, so a wave's spawns never clash.
    enemy->set_name(strf("%s_%d", enemy_id.c_str(), entry.index));
    // The stage root takes ownership and `enemies` keeps only a handle. Appending keeps that list
    // in spawn order, which the hero's attack uses to settle equal distances.
    EnemyActor* placed = stage->stage_root->add_owned(std::move(enemy));
    enemies.push_back(placed);
}

// ---------------------------------------------------------------------------------------------
// Attack slots

void StageDirector::_assign_attack_slots(double delta, bool use_state_check_sample) {
    PlayerController* hero = get_player();
    // Without a hero or a stage the slots stay as they were.
    if (!hero || !stage) return;
    const DifficultyProfile* difficulty = stage->difficulty_profile.get();
    // Without a difficulty profile one enemy may attack at a time.
    const int limit = difficulty ? difficulty->simultaneous_attack_limit : 1;
    const double hero_x = hero->position().x;

    struct Candidate {
        Handle<EnemyActor> enemy;
        int side;
        double age;
        int order;
        double distance;
    };
    std::vector<Candidate> candidates;
    bool occupied_left = false, occupied_right = false;
    auto occupied = [&](int side) -> bool& { return side < 0 ? occupied_left : occupied_right; };
    int holders = 0;

    // First walk: settle the enemies that hold slots, collect the moving ones that may ask for
    // one, and withdraw the slot from the rest. Grants wait until the walk is over, because every
    // holder must be counted before any free place is known.
    const EnemyList snapshot = enemies;
    for (const auto& h : snapshot) {
        EnemyActor* e = live(h);
        if (!e || is_defeated(*e)) continue;
        bool eligible = false;
        if (e->state == EnemyActor::STATE_QUEUED || e->state == EnemyActor::STATE_MOVE) {
            // An ineligible queued enemy drops back to "move" inside this call.
            const std::string reason = _enemy_queue_obstruction_reason(e);
            eligible = e->is_attack_queue_candidate(use_state_check_sample) && reason.empty();
            // The state is read again below because this call can change it. A queued enemy that
            // just became ineligible arrives there as "move" with eligible false, so it reaches
            // the last branch and loses its slot.
            e->set_attack_queue_eligibility(eligible, delta, reason);
        }
        const double x = e->position().x;
        if (is_slot_holder_state(e->state)) {
            // Holders keep their slot whatever the limit, on the side they already hold.
            const int side = e->attack_slot_granted && e->attack_slot_side != 0 ? e->attack_slot_side : slot_side(x, hero_x);
            // The held side stays even if the hero walks past. An enemy at 420 granted the left
            // side with the hero at 500 keeps -1 when the hero moves to 380, though slot_side
            // would now say +1. Only a holder with no granted side takes its present one.
            e->configure_attack_slot(true, side, difficulty);
            occupied(side) = true;
            // Holders are counted even above the limit. With a limit of 1 and two holders, no
            // candidate below is granted a slot until both have let go.
            ++holders;
        } else if (e->state == EnemyActor::STATE_MOVE && eligible) {
            // Loses its slot below unless granted one again.
            candidates.push_back({h, slot_side(x, hero_x), e->attack_queue_age_seconds, e->authored_spawn_order,
                                  std::fabs(x - hero_x)});
        } else {
            e->configure_attack_slot(false, 0, difficulty);
        }
    }

    // Longest queued first (ages within a relative 0.00001 are equal), then spawn order, then the
    // nearer. An insertion sort keeps the order stable and is safe with the tolerant comparison.
    auto before = [](const Candidate& a, const Candidate& b) {
        // The tolerance grows with the age and never falls below 0.00001. Ages 2.0 and 2.00001
        // differ by less than 0.00002 and count as equal, so spawn order decides between them.
        if (std::fabs(a.age - b.age) >= 0.00001 * std::max(1.0, a.age)) return a.age > b.age;
        if (a.order != b.order) return a.order < b.order;
        return a.distance < b.distance;
    };
    for (size_t i = 1; i < candidates.size(); ++i)
        for (size_t j = i; j > 0 && before(candidates[j], candidates[j - 1]); --j)
            std::swap(candidates[j], candidates[j - 1]);

    for (const Candidate& c : candidates) {
        EnemyActor* e = live(c.enemy);
        if (!e) continue;
        // A grant needs room under the limit and a free side. With a limit of 2, no holders and
        // candidates ordered left, left, right, the first left and the right one get slots and the
        // second left is refused. Raising the limit alone therefore never grants two new slots on
        // one side.
        const bool granted = holders < limit && !occupied(c.side);
        // A refused candidate is configured too, which takes away a slot it may still have from an
        // earlier tick.
        e->configure_attack_slot(granted, granted ? c.side : 0, difficulty);
        if (!granted) continue;
        occupied(c.side) = true;
        ++holders;
    }
}

std::string StageDirector::_enemy_queue_obstruction_reason(const EnemyActor* attacker) const {
    const PlayerController* hero = get_player();
    if (!attacker || !hero) return {};
    const double ax = attacker->position().x;
    const double hx = hero->position().x;
    // The obstacle test comes first, so when both an obstacle and an ally are in the way the world
    // reason is the one reported. An empty answer means nothing obstructs, also when there is no
    // hero.
    if (stage && stage->is_obstacle_between_roots(ax, hx)) return WORLD_BODY_OBSTRUCTION;
    if (ax == hx) return {};
    const bool between = any_ally_toward(enemies, attacker, hx, [](double offset, double distance, const EnemyActor&) {
        // Both ends are strict: an ally on the attacker's own x or on the hero's x does not stand
        // between them. The swing test in _enemy_attack_blocked_by_ally differs, as it counts an
        // offset of 0.
        return offset > 0.0 && offset < distance;
    });
    return between ? ALLY_BODY_OBSTRUCTION : std::string();
}

// ---------------------------------------------------------------------------------------------
// Soft separation

void StageDirector::_apply_enemy_soft_separation() {
    const EnemyList snapshot = enemies;
    for (size_t i = 0; i < snapshot.size(); ++i) {
        // Each pair is visited once and pushed both ways, so four enemies make 6 pairs and 12
        // calls. The second call sees whatever the first changed. Only freed enemies are skipped
        // here, not defeated ones.
        for (size_t j = i + 1; j < snapshot.size(); ++j) {
            EnemyActor* a = live(snapshot[i]);
            // Once a is gone the rest of its row has no pair left, so the loop ends, while a
            // missing b costs only that one pair.
            if (!a) break;
            EnemyActor* b = live(snapshot[j]);
            if (!b) continue;
            a->apply_soft_separation_from(b);
            b->apply_soft_separation_from(a);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The hero's attack

bool StageDirector::is_attack_path_blocked_by_obstacle(const EnemyActor* target_enemy) const {
    const PlayerController* hero = get_player();
    // False means not blocked, so callers must have tested for a missing hero or target
    // themselves.
    if (!stage || !target_enemy || !hero) return false;
    return stage->is_obstacle_between_roots(hero->position().x, target_enemy->position().x);
}

std::vector<Handle<EnemyActor>> StageDirector::_enemies_in_attack_order(double source_x, bool facing_right) const {
    struct Ahead {
        Handle<EnemyActor> enemy;
        double distance;
    };
    std::vector<Ahead> ahead;
    for (const auto& h : enemies) {
        const EnemyActor* e = live(h);
        if (!e) continue;
        const double offset = double(e->position().x) - source_x;
        // The sign is turned so that ahead is never negative. Facing left from 500, an enemy at
        // 440 has offset -60, is tested as 60 and is kept at distance 60, while one at 530 is
        // dropped. An enemy exactly at source_x is ahead in both facings.
        if ((facing_right ? offset : -offset) >= 0.0) ahead.push_back({h, std::fabs(offset)});
    }
    // Stable: enemies at the same distance keep spawn order, so runs repeat.
    std::stable_sort(ahead.begin(), ahead.end(), [](const Ahead& a, const Ahead& b) { return a.distance < b.distance; });
    std::vector<Handle<EnemyActor>> out;
    out.reserve(ahead.size());
    for (const Ahead& a : ahead) out.push_back(a.enemy);
    return out;
}

void StageDirector::_resolve_player_attack() {
    PlayerController* hero = get_player();
    if (!hero || !hero->is_attack_active() || !hero->current_attack) return;
    // A new cycle id means a new swing, so its hit list starts empty. Within one swing the list
    // lasts across ticks, which keeps an enemy from being hit again on every tick of the window.
    if (hero->attack_cycle_id != _last_jab_id) {
        _last_jab_id = hero->attack_cycle_id;
        _jab_hits.clear();
    }
    // Held by shared pointer: a handler heard inside the walk may end the attack.
    const std::shared_ptr<const AttackDefinition> attack = hero->current_attack;
    const AttackWindow* window = attack->active_window_at(hero->attack_elapsed);
    const AttackShape* shape = window ? window->first_shape() : nullptr;
    if (!shape) return;
    // Either flag is enough to limit the swing to one hit per target.
    const bool dedupe = attack->per_target_hit_dedupe || window->one_hit_per_target;
    const ContactPolicy& policy = policy_of(*attack);
    const Rect2 previous = hero->previous_attack_rect;
    const Rect2 current = hero->get_active_attack_rect();
    // The broad rectangle only decides whether a body stops the swing. Whether a hit lands is left
    // to resolve_contact and the hurt regions.
    const Rect2 broad = policy.broad_path_rect(previous, current);
    const bool facing_right = hero->attack_facing_right;
    const int cycle = hero->attack_cycle_id;

    for (const auto& h : _enemies_in_attack_order(hero->position().x, facing_right)) {
        EnemyActor* target = live(h);
        if (!target) continue;
        // The list runs nearest first, so an obstacle before this enemy also shields the ones
        // behind it, and the walk ends instead of skipping one.
        if (is_attack_path_blocked_by_obstacle(target)) break;
        // The planes themselves count as inside: with an arena of 100 to 900, an enemy at 900 can
        // be hit and one at 901 ends the walk. The planes are read for each target because a
        // defeat counted earlier in this walk can clear the encounter.
        if (outside_arena(target->position().x, _active_arena_planes())) break;
        // Worked out before the hit is tried, because a body in the path also stops the swing when
        // it was hit earlier or its hurt regions are missed. The enemies behind it then stay out
        // of reach.
        const bool blocks = policy.block_through_movement_bodies && broad.overlaps(target->get_body_rect());
        const ObjectId id = target->object_id();
        if (dedupe && _jab_hits.count(id)) {
            if (blocks) break;
            continue;
        }
        const std::optional<ContactResult> contact =
            policy.resolve_contact(*shape, previous, current, target->get_hurt_regions());
        if (!contact) {
            if (blocks) break;
            continue;
        }
        const double knockback = facing_right ? double(window->knockback.x) : -double(window->knockback.x);
        // A target that refuses the damage is not put on the hit list, so a later tick of the same
        // swing can try it again.
        if (!target->apply_jab_damage(window->damage, knockback)) continue;
        if (dedupe) _jab_hits.insert(id);
        _emit_hit_report(CombatEvent(CombatEvent::HIT_ACCEPTED, hero, target, attack->attack_id, cycle, 0,
                                     target->health, {}, 0, contact->point, shape->shape_id, contact->hurtbox_id,
                                     attack->hit_stop_seconds, attack->camera_impulse_id, attack->contact_marker_id,
                                     attack->hit_sfx_id),
                         window->damage, knockback);
        // The records' handlers may have freed it; a freed enemy has nothing left to count.
        if (EnemyActor* still = live(h)) _emit_enemy_defeat_if_needed(still, hero, attack->attack_id, cycle);
        if (blocks) break;
    }
}

void StageDirector::_emit_hit_report(const CombatEvent& accepted, int amount, double knockback_x) {
    StageBus* bus = _bus();
    // Without a bus no record goes out, though the damage has already been applied by the caller.
    if (!bus) return;
    bus->combat_event.emit(accepted);
    // This record and the next carry no hit stop, camera or marker data. Those travel in the
    // accepted record alone, so one hit gives its feel once.
    bus->combat_event.emit(CombatEvent(CombatEvent::DAMAGE_APPLIED, accepted.source, accepted.target,
                                       accepted.attack_name, accepted.attack_cycle_id, amount, accepted.health_after));
    bus->combat_event.emit(CombatEvent(CombatEvent::KNOCKBACK_APPLIED, accepted.source, accepted.target,
                                       accepted.attack_name, accepted.attack_cycle_id, 0, accepted.health_after,
                                       Vector2(float(knockback_x), 0.0f)));
}

void StageDirector::_emit_enemy_defeat_if_needed(EnemyActor* enemy, Node* source, const std::string& attack_name,
                                                 int attack_cycle_id) {
    // consume_counted_defeat is asked last because it uses something up: an enemy with health left
    // must not reach it. Its answer decides whether the defeat is reported.
    if (!enemy || enemy->health != 0 || !enemy->consume_counted_defeat()) return;
    // The points travel in the record's score and come back through _on_combat_event to
    // _on_enemy_counted_defeat. An enemy without a definition is worth 0.
    const int points = enemy->definition ? enemy->definition->score_on_defeat : 0;
    if (StageBus* bus = _bus())
        bus->combat_event.emit(CombatEvent(CombatEvent::ENEMY_DEFEATED, source, enemy, attack_name, attack_cycle_id,
                                           0, enemy->health, {}, points));
}

// ---------------------------------------------------------------------------------------------
// Enemy attacks and body contacts

void StageDirector::_resolve_enemy_attacks() {
    PlayerController* hero = get_player();
    if (!hero) return;
    // Read once before the walk, so every swing in this step is tested against the same hurt
    // regions and planes.
    const List hurt_regions = hero->get_hurt_regions();
    const Vector2 arena = _active_arena_planes();
    const EnemyList snapshot = enemies;
    for (const auto& h : snapshot) {
        EnemyActor* e = live(h);
        if (!e || !e->is_attack_active() || !e->definition || !e->definition->attack_definition) continue;
        const std::shared_ptr<const AttackDefinition> attack = e->definition->attack_definition;
        const AttackWindow* window = attack->active_window_at(e->attack_elapsed);
        const AttackShape* shape = window ? window->first_shape() : nullptr;
        if (!shape) continue;
        const Rect2 current = e->get_attack_rect();
        // Both fighters must stand within the planes for a swing to land. A swing skipped here is
        // not spent.
        if (outside_arena(e->position().x, arena) || outside_arena(hero->position().x, arena)) continue;
        const ContactPolicy& policy = policy_of(*attack);
        if (policy.block_through_movement_bodies && _enemy_attack_blocked_by_ally(e, *attack, current)) continue;
        const std::optional<ContactResult> contact =
            policy.resolve_contact(*shape, e->previous_attack_rect, current, hurt_regions);
        // A contact the hero cannot take leaves the swing unspent: it may land later in its window.
        if (!contact || e->_attack_hit_consumed || !hero->can_accept_damage()) continue;
        const double knockback = e->attack_facing_right ? double(window->knockback.x) : -double(window->knockback.x);
        // Read before the damage call, since a life loss inside that call may change the enemy,
        // and the records must name the swing that hit.
        const int cycle = e->attack_cycle_id;
        // The damage call may run the life loss before it returns.
        if (!hero->accept_damage(window->damage, knockback)) continue;
        e->consume_attack_hit();
        // A landed swing also starts this enemy's body-contact cooldown, so its touch does not
        // hurt the hero a second time right after the swing.
        if (const auto& profile = e->definition->contact_damage_profile)
            _body_contact_tracker.consume(e->object_id(), profile->source_cooldown_seconds);
        _emit_hit_report(CombatEvent(CombatEvent::HIT_ACCEPTED, e, hero, attack->attack_id, cycle, 0, hero->health,
                                     {}, 0, contact->point, shape->shape_id, contact->hurtbox_id,
                                     attack->hit_stop_seconds, attack->camera_impulse_id, attack->contact_marker_id,
                                     attack->hit_sfx_id),
                         window->damage, knockback);
    }
}

bool StageDirector::_enemy_attack_blocked_by_ally(const EnemyActor* attacker, const AttackDefinition& attack,
                                                  const Rect2& current_rect) const {
    const PlayerController* hero = get_player();
    if (!attacker || !hero) return false;
    const double ax = attacker->position().x;
    const double hx = hero->position().x;
    // On equal x there is no direction toward the hero, so no ally can be in the way.
    if (ax == hx) return false;
    const Rect2 path = policy_of(attack).broad_path_rect(attacker->previous_attack_rect, current_rect);
    return any_ally_toward(enemies, attacker, hx, [&path](double offset, double distance, const EnemyActor& other) {
        // An ally blocks only if it stands nearer than the hero and its body overlaps the swing's
        // path. Offset 0 counts, so one sharing the attacker's x can block, while one level with
        // the hero cannot.
        return offset >= 0.0 && offset < distance && path.overlaps(other.get_body_rect());
    });
}

void StageDirector::_resolve_enemy_body_contacts(double delta) {
    PlayerController* hero = get_player();
    if (!hero) return;
    const EnemyList snapshot = enemies;
    for (const auto& h : snapshot) {
        EnemyActor* e = live(h);
        if (!e || !e->definition || !e->definition->contact_damage_profile) continue;
        // Held by shared pointer: the enemy may be freed by a handler of the records below.
        const std::shared_ptr<const ContactDamageProfile> profile = e->definition->contact_damage_profile;
        const bool active = !is_defeated(*e) && profile->is_state_allowed(e->state);
        // Sampled every tick, so the cooldown runs down even while the enemy cannot hurt.
        const BodyContactTracker::Sample sample = _body_contact_tracker.sample(
            e->object_id(), e->get_body_rect(), hero->get_body_rect(), profile.get(), active, delta);
        if (!sample.triggered) continue;
        const double dx = double(hero->position().x) - double(e->position().x);
        // The push leads away from the enemy. With the hero at 300 and the enemy at 340, dx is -40
        // and a knockback_x of 60 becomes -60. On equal x the enemy's facing decides.
        const double direction = dx > 0.0 ? 1.0 : dx < 0.0 ? -1.0 : (e->facing_right ? 1.0 : -1.0);
        _apply_body_contact_damage(e, *profile, direction * profile->knockback_x, sample.contact_point);
    }
}

bool StageDirector::_apply_body_contact_damage(EnemyActor* source, const ContactDamageProfile& profile,
                                               double knockback_x, Vector2 contact_point) {
    // A triggered contact the hero cannot take is spent all the same: its episode is already closed.
    PlayerController* hero = get_player();
    if (!hero || !hero->can_accept_damage()) return false;
    // Raised before the damage call, so a refusal there still uses up a number: the ids rise from
    // contact to contact but may skip.
    ++_body_contact_cycle_id;
    if (!hero->accept_damage(profile.damage, knockback_x)) return false;
    // A body contact has no attack definition, so the profile's contact_id stands in as attack
    // name, shape id and marker id.
    _emit_hit_report(CombatEvent(CombatEvent::HIT_ACCEPTED, source, hero, profile.contact_id, _body_contact_cycle_id,
                                 0, hero->health, {}, 0, contact_point, profile.contact_id, PLAYER_MOVEMENT_BODY_ID,
                                 profile.hit_stop_seconds, profile.camera_impulse_id, profile.contact_id, {}),
                     profile.damage, knockback_x);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Whole-pixel placement

void StageDirector::_commit_enemy_raster_presentation() {
    for (EnemyActor* e : live_enemies()) e->sync_raster_root_presentation();
}

// ---------------------------------------------------------------------------------------------
// Records heard

void StageDirector::_on_combat_event(const CombatEvent& event) {
    // The damage and knockback records pass through here unused; only accepted hits and defeats
    // have an effect.
    if (event.event_type == CombatEvent::HIT_ACCEPTED) {
        _apply_confirmed_hit_feel(event);
        return;
    }
    if (event.event_type != CombatEvent::ENEMY_DEFEATED) return;
    auto* enemy = dynamic_cast<EnemyActor*>(event.target.get());
    if (!enemy) return;
    // The plain handle is compared, not live(), so a defeat still counts when the enemy's freeing
    // has begun. An enemy that is not in this list is ignored.
    const bool ours = std::any_of(enemies.begin(), enemies.end(), [enemy](const auto& h) { return h.get() == enemy; });
    if (ours) _on_enemy_counted_defeat(enemy, event.score);
}

void StageDirector::_apply_confirmed_hit_feel(const CombatEvent& event) {
    // Without a tree or the settings service there is no hit stop, but the camera impulse below
    // still runs.
    const DevSettings* dev = tree() ? tree()->service<DevSettings>(DevSettings::SERVICE_NAME) : nullptr;
    Node* source = event.source.get();
    Node* target = event.target.get();
    if (dev && dev->hit_stop_enabled && event.hit_stop_seconds > 0.0) {
        // Attacker and target freeze together. A source or target already gone is null, fails both
        // casts and is passed over.
        for (Node* n : {source, target}) {
            if (auto* hero = dynamic_cast<PlayerController*>(n))
                hero->apply_hit_stop(event.hit_stop_seconds);
            else if (auto* e = dynamic_cast<EnemyActor*>(n))
                e->apply_hit_stop(event.hit_stop_seconds);
        }
    }
    // The impulse id serves only as a switch here; the stage receives just the direction.
    if (!stage || event.camera_impulse_id.empty()) return;
    double direction = 1.0;
    auto* from = dynamic_cast<Node2D*>(source);
    auto* to = dynamic_cast<Node2D*>(target);
    if (from && to) {
        const double dx = double(to->global_position().x) - double(from->global_position().x);
        // The camera is pushed from source toward target: 300 to 420 gives 1, the reverse -1 and
        // equal x gives 0. If either one is gone or has no 2D position, the default of 1 stays.
        direction = dx > 0.0 ? 1.0 : dx < 0.0 ? -1.0 : 0.0;
    }
    stage->apply_camera_impulse(direction);
}

}  // namespace kel
