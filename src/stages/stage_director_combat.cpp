// StageDirector: the combat pass run each tick while a wave is active, and the combat records heard
// on the bus (hit feel, counted defeats).
#include <algorithm>
#include <cmath>

#include "actors/enemies/enemy_actor.h"
#include "actors/player/player_controller.h"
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
#include "engine/math/math_util.h"
#include "engine/resource/scene_file.h"
#include "stages/stage_countdown.h"
#include "stages/stage_director.h"
#include "stages/stage_loader.h"

namespace kel {

void StageDirector::_reset_run_hazards() { _reset_contacts(); }
bool StageDirector::_tick_pit_hazards(double /*delta*/) { return false; }
void StageDirector::_forget_enemy_contacts(EnemyActor* /*enemy*/) {}
void StageDirector::_reset_contacts() {}

void StageDirector::_run_combat_pass(double delta) {
    _advance_pending_spawns(delta);
    _resolve_player_attack();
    _commit_enemy_raster_presentation();
}

// ---------------------------------------------------------------------------------------------
// Pending spawns

void StageDirector::_advance_pending_spawns(double delta) {
    for (PendingSpawn& p : _pending_spawns) p.remaining -= delta;
    std::vector<PendingSpawn> due;
    std::vector<PendingSpawn> waiting;
    for (const PendingSpawn& p : _pending_spawns) (countdown_spent(p.remaining) ? due : waiting).push_back(p);
    _pending_spawns = std::move(waiting);
    for (const PendingSpawn& p : due) _spawn_pending(p);
}

void StageDirector::_spawn_pending(const PendingSpawn& entry) {
    if (!contract_check(active_encounter != nullptr, "Pending production spawn requires an active encounter")) return;
    const EncounterDefinition& encounter = *active_encounter;
    const std::string& enemy_id = encounter.enemy_ids.at(size_t(entry.index));
    const auto archetype = stage_catalog->get_enemy_archetype(enemy_id);
    if (!contract_check(archetype && archetype->definition,
                        strf("Unknown enemy id '%s' in active encounter", enemy_id.c_str())))
        return;
    const SceneFile::LoadResult scene = SceneFile::load(enemy_scene);
    std::unique_ptr<EnemyActor> enemy = scene.ok() ? scene.scene->instantiate_as<EnemyActor>() : nullptr;
    if (!contract_check(enemy != nullptr, "enemy_scene did not instantiate an EnemyActor")) return;
    PlayerController* hero = get_player();
    enemy->configure(archetype->definition, hero, _active_arena_planes());
    const Vector2 spawn = encounter.spawn_positions.at(size_t(entry.index));
    if (!contract_check(enemy->is_root_inside_arena(spawn.x),
                        strf("Authored spawn %.1f is outside body-inset arena for '%s'", double(spawn.x),
                             enemy_id.c_str())))
        return;
    enemy->set_position({round_half_away(spawn.x), round_half_away(spawn.y)});
    enemy->facing_right = hero && hero->position().x >= spawn.x;
    enemy->configure_spawn_root(spawn, entry.index);
    enemy->configure_attack_slot(false, 0, stage->difficulty_profile.get());
    // Named by kind and place in the wave, so a wave's spawns never clash.
    enemy->set_name(strf("%s_%d", enemy_id.c_str(), entry.index));
    EnemyActor* placed = stage->stage_root->add_owned(std::move(enemy));
    enemies.push_back(placed);
}

// ---------------------------------------------------------------------------------------------
// The hero's attack (filled in with the rest of the pass)

void StageDirector::_resolve_player_attack() {}

void StageDirector::_emit_enemy_defeat_if_needed(EnemyActor* enemy, Node* source, const std::string& attack_name,
                                                 int attack_cycle_id) {
    if (!enemy || enemy->health != 0 || !enemy->consume_counted_defeat()) return;
    const int points = enemy->definition ? enemy->definition->score_on_defeat : 0;
    if (StageBus* bus = _bus())
        bus->combat_event.emit(CombatEvent(CombatEvent::ENEMY_DEFEATED, source, enemy, attack_name, attack_cycle_id,
                                           0, enemy->health, {}, points));
}

void StageDirector::_commit_enemy_raster_presentation() {
    for (EnemyActor* e : live_enemies()) e->sync_raster_root_presentation();
}

// ---------------------------------------------------------------------------------------------
// Records heard

void StageDirector::_on_combat_event(const CombatEvent& event) {
    if (event.event_type == CombatEvent::HIT_ACCEPTED) {
        _apply_confirmed_hit_feel(event);
        return;
    }
    if (event.event_type != CombatEvent::ENEMY_DEFEATED) return;
    auto* enemy = dynamic_cast<EnemyActor*>(event.target.get());
    if (!enemy) return;
    const bool ours = std::any_of(enemies.begin(), enemies.end(), [enemy](const auto& h) { return h.get() == enemy; });
    if (ours) _on_enemy_counted_defeat(enemy, event.score);
}

void StageDirector::_apply_confirmed_hit_feel(const CombatEvent& event) {
    const DevSettings* dev = tree() ? tree()->service<DevSettings>(DevSettings::SERVICE_NAME) : nullptr;
    Node* source = event.source.get();
    Node* target = event.target.get();
    if (dev && dev->hit_stop_enabled && event.hit_stop_seconds > 0.0) {
        for (Node* n : {source, target}) {
            if (auto* hero = dynamic_cast<PlayerController*>(n))
                hero->apply_hit_stop(event.hit_stop_seconds);
            else if (auto* e = dynamic_cast<EnemyActor*>(n))
                e->apply_hit_stop(event.hit_stop_seconds);
        }
    }
    if (!stage || event.camera_impulse_id.empty()) return;
    double direction = 1.0;
    auto* from = dynamic_cast<Node2D*>(source);
    auto* to = dynamic_cast<Node2D*>(target);
    if (from && to) {
        const double dx = double(to->global_position().x) - double(from->global_position().x);
        direction = dx > 0.0 ? 1.0 : dx < 0.0 ? -1.0 : 0.0;
    }
    stage->apply_camera_impulse(direction);
}

}  // namespace kel
