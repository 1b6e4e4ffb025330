// The boss's attack instances: two root waves that run along the ground after the slam, and the
// mire drop (a marker under the hero, then the impact). Four effect sprites and their records are
// made once in configure; the fight only changes the records and the sprites.
#include <algorithm>
#include <cmath>

#include "actors/enemies/bogroot_matriarch.h"
#include "actors/player/player_controller.h"
#include "content/boss_definition.h"
#include "engine/core/contract.h"
#include "engine/core/strf.h"
#include "engine/core/tick_time.h"
#include "engine/math/math_util.h"
#include "engine/render/sprite2d.h"
#include "engine/render/textures.h"

namespace kel {

// The boss owns the returned node, which stays hidden until an attack shows it. Without a texture
// the node is still made, so the records never hold a null node and the attack still runs.
Sprite2D* BogrootMatriarch::_make_effect_sprite(const std::string& name, const std::shared_ptr<Texture>& texture,
                                                Vector2 cell, Vector2 pivot) {
    auto* node = add<Sprite2D>(name);
    if (texture) node->set_texture(texture);
    node->set_centered(true);
    // Puts the pivot pixel of the cell on the node's position. For a 64x32 cell with its pivot at
    // (32, 30) the offset is (0, -14): the centred cell then starts at (-32, -30), and the pivot
    // lands on 0.
    node->set_offset(cell * 0.5f - pivot);
    node->set_z_index(EFFECT_Z_INDEX);
    node->hide();
    _show_effect_frame(node, cell, 0);
    return node;
}

// Going through this twice would add a second set of sprites under the boss, so a repeated call
// goes no further than the check.
void BogrootMatriarch::_prewarm_effect_pool() {
    if (!contract_check(!_pool_prewarmed, "Bogroot effect pool may only be prewarmed once")) return;
    _pool_prewarmed = true;
    const auto load = [](std::string_view path, Vector2 cell) {
        auto texture = Textures::load(std::string(path));
        // The strip must match exactly, for example 256x32 for four 64x32 cells. One of another
        // size is dropped instead of being cut into wrong frames.
        const bool sized = texture && texture->width() == int(cell.x) * EFFECT_FRAMES &&
                           texture->height() == int(cell.y);
        contract_check(sized, strf("Bogroot effect texture %.*s must be four %dx%d cells in one row",
                                   int(path.size()), path.data(), int(cell.x), int(cell.y)));
        return sized ? texture : nullptr;
    };
    const auto wave_texture = load(ROOT_WAVE_TEXTURE, ROOT_WAVE_CELL);
    for (int i = 0; i < 2; ++i) {
        _root_wave_states[size_t(i)] = RootWaveRecord{};
        _root_wave_states[size_t(i)].node =
            _make_effect_sprite(strf("RootWaveEffect%d", i), wave_texture, ROOT_WAVE_CELL, ROOT_WAVE_PIVOT);
    }
    _mire_marker_state = MireEffectRecord{};
    _mire_marker_state.node = _make_effect_sprite("MireMarkerEffect", load(MIRE_MARKER_TEXTURE, MIRE_MARKER_CELL),
                                                  MIRE_MARKER_CELL, MIRE_MARKER_PIVOT);
    _mire_impact_state = MireEffectRecord{};
    // Set once and not changed by the fight: this flag is how _update_attack_instances tells the
    // impact from the marker when it picks cell, frame rate and damage.
    _mire_impact_state.active = true;
    _mire_impact_state.node = _make_effect_sprite("MireImpactEffect", load(MIRE_IMPACT_TEXTURE, MIRE_IMPACT_CELL),
                                                  MIRE_IMPACT_CELL, MIRE_IMPACT_PIVOT);
    _root_waves.clear();
    // The list holds pointers into _root_wave_states, so those records must stay where they are
    // while a wave is listed.
    _root_waves.reserve(2);
    _mire_effect = nullptr;
}

void BogrootMatriarch::_show_effect_frame(Sprite2D* node, Vector2 cell, int frame) {
    // Frame 2 of a 64 px wide cell starts at x = 128.
    node->set_region(AtlasRegion(node->texture(), Rect2(cell.x * float(frame), 0.0f, cell.x, cell.y)));
}

// Only the sprite is rounded to whole pixels (10.5 becomes 11, -10.5 becomes -11). The wave's own
// root keeps its fraction, so slow movement is not lost.
void BogrootMatriarch::_place_effect(Sprite2D* node, Vector2 world) {
    node->set_global_position(Vector2(round_half_away(world.x), round_half_away(world.y)));
}

void BogrootMatriarch::_spawn_root_wave() {
    // The launch count doubles as the index of the next free record; entering the root wave state
    // sets it back to 0.
    const int index = _root_wave_launch_count;
    if (!contract_check(index < 2, "Bogroot root-wave pool exhausted")) return;
    RootWaveRecord& wave = _root_wave_states[size_t(index)];
    if (!contract_check(!wave.in_use, "Bogroot attempted to reuse an active root-wave effect")) return;
    // Both waves of a sweep start at one point, from where the boss stood at its tell.
    const Vector2 start(float(_root_snapshot_x + _root_direction * definition->root_wave_launch_offset_px),
                        float(definition->root.y));
    wave.in_use = true;
    wave.root = start;
    // Starting both positions at one point keeps the first swept box from stretching back to where
    // the record's last wave ended.
    wave.previous_root = start;
    wave.direction = float(_root_direction);
    wave.elapsed = 0.0;
    wave.recoil_elapsed = 0.0;
    wave.damage_enabled = true;
    wave.damage_consumed = false;
    _place_effect(wave.node, start);
    wave.node->set_mirror_x(wave.direction < 0.0f);
    wave.node->show();
    _show_effect_frame(wave.node, ROOT_WAVE_CELL, 0);
    _root_waves.push_back(&wave);
    _root_wave_launch_count += 1;
    // Sent last, so a listener finds the wave complete and already listed.
    root_wave_launched.emit(tell_sequence_id, index);
}

// False shows the harmless marker of the tell, true the impact that does damage. The effect before
// it is cleared first, so at most one of the two is live.
void BogrootMatriarch::_spawn_mire_effect(bool active) {
    _clear_mire_effect();
    MireEffectRecord& effect = active ? _mire_impact_state : _mire_marker_state;
    if (!contract_check(!effect.in_use, "Bogroot attempted to reuse an active mire effect")) return;
    effect.in_use = true;
    effect.elapsed = 0.0;
    effect.damage_consumed = false;
    // The impact lands where the marker stood, even if the hero has moved since the tell.
    _place_effect(effect.node, Vector2(float(_mire_target_x), float(definition->root.y)));
    effect.node->show();
    _show_effect_frame(effect.node, active ? MIRE_IMPACT_CELL : MIRE_MARKER_CELL, 0);
    _mire_effect = &effect;
}

void BogrootMatriarch::_update_attack_instances(double delta) {
    if (!definition) return;
    const BossDefinition& d = *definition;
    // By index: a damage request may end the hero's life and clear the list mid-step.
    for (size_t i = 0; i < _root_waves.size(); ++i) {
        RootWaveRecord& wave = *_root_waves[i];
        wave.elapsed += delta;
        if (wave.damage_enabled) {
            wave.previous_root = wave.root;
            // At 240 px per second and a tick of 1/60 s the wave moves 4 px.
            wave.root.x += float(double(wave.direction) * d.root_wave_speed_px_per_second * delta);
            _place_effect(wave.node, wave.root);
            _show_effect_frame(wave.node, ROOT_WAVE_CELL,
                               int(time_steps(wave.elapsed, ROOT_WAVE_FPS)) % EFFECT_FRAMES);
            // Old age or an arena plane ends the run. In that tick the wave recoils and no longer
            // tests for damage.
            if (time_reached(wave.elapsed, d.root_wave_max_lifetime_seconds) || wave.root.x < float(d.arena_planes_x.x) ||
                wave.root.x > float(d.arena_planes_x.y))
                _begin_root_wave_recoil(wave);
            else
                _test_root_wave_damage(wave);
        } else {
            // The strip plays backwards from frame 3 to 0 and then holds 0 until the wave is
            // cleared; the wave itself no longer moves.
            wave.recoil_elapsed += delta;
            _show_effect_frame(wave.node, ROOT_WAVE_CELL,
                               std::max(0, 3 - int(time_steps(wave.recoil_elapsed, ROOT_WAVE_FPS))));
        }
    }
    // Read only after the wave loop, since a hit in there may have cleared the mire effect.
    if (MireEffectRecord* effect = _mire_effect) {
        effect->elapsed += delta;
        const double rate = effect->active ? MIRE_IMPACT_FPS : MIRE_MARKER_FPS;
        _show_effect_frame(effect->node, effect->active ? MIRE_IMPACT_CELL : MIRE_MARKER_CELL,
                           int(time_steps(effect->elapsed, rate)) % EFFECT_FRAMES);
        if (effect->active) _test_mire_damage(*effect);
    }
}

void BogrootMatriarch::_begin_root_wave_recoil(RootWaveRecord& wave) {
    wave.damage_enabled = false;
    wave.recoil_elapsed = 0.0;
    // Takes back the overshoot of the last step: with a plane at 600, a wave that reached 603
    // recoils from 600. For one that ended by age inside the planes this changes nothing.
    wave.root.x = std::clamp(wave.root.x, float(definition->arena_planes_x.x), float(definition->arena_planes_x.y));
    _place_effect(wave.node, wave.root);
    _show_effect_frame(wave.node, ROOT_WAVE_CELL, 3);
}

// Two flags limit the damage: one for this wave, and one shared by the sweep, so a pair of waves
// can hurt the hero once at most.
void BogrootMatriarch::_test_root_wave_damage(RootWaveRecord& wave) {
    PlayerController* hero = player.get();
    // A wave that finds the hero unable to take damage is not used up.
    if (_wave_cycle_damage_consumed || wave.damage_consumed || !hero || !hero->can_accept_damage()) return;
    const BossDefinition& d = *definition;
    const Vector2 half = d.root_wave_half_extents.to_float();
    const float y = float(d.root_wave_world_center_y);
    // The whole stretch the wave covered in this tick.
    const Rect2 swept = Rect2::from_center({wave.root.x, y}, half).merge(Rect2::from_center({wave.previous_root.x, y}, half));
    // With a half width of 10 and a step from 100 to 104 the box spans 90 to 114, so a fast wave
    // cannot jump over the hero between two ticks.
    if (!swept.meets(hero->get_body_rect())) return;
    // Marked before the signal goes out, because whoever answers it may clear the attacks at once.
    wave.damage_consumed = true;
    _wave_cycle_damage_consumed = true;
    player_damage_requested.emit("root_sweep", 1, double(wave.direction) * ROOT_WAVE_KNOCKBACK_PX);
}

// Runs on each tick of the impact until it lands, so a hero who walks into the box late is still
// hit, but only once.
void BogrootMatriarch::_test_mire_damage(MireEffectRecord& impact) {
    PlayerController* hero = player.get();
    if (impact.damage_consumed || !hero || !hero->can_accept_damage()) return;
    const BossDefinition& d = *definition;
    const Rect2 box = Rect2::from_center({float(_mire_target_x), float(d.mire_world_center_y)}, d.mire_half_extents.to_float());
    if (!box.meets(hero->get_body_rect())) return;
    impact.damage_consumed = true;
    player_damage_requested.emit("mire_drop", 1, 0.0);
}

// Releases the records for the next sweep. The sprites are hidden and kept, as the pool is not
// built again.
void BogrootMatriarch::_clear_root_waves() {
    for (RootWaveRecord* wave : _root_waves) {
        wave->in_use = false;
        wave->damage_enabled = false;
        wave->node->hide();
    }
    _root_waves.clear();
}

void BogrootMatriarch::_clear_mire_effect() {
    if (!_mire_effect) return;
    _mire_effect->in_use = false;
    _mire_effect->node->hide();
    _mire_effect = nullptr;
}

void BogrootMatriarch::_clear_attack_instances() {
    _clear_root_waves();
    _clear_mire_effect();
    // Shuts off wave damage until the next root wave state opens a new cycle.
    _wave_cycle_damage_consumed = true;
}

// Recoiling waves and the marker do no damage and are left out. One running and one recoiling wave
// give 1 here, but 2 in get_active_attack_instance_count.
int BogrootMatriarch::get_active_damage_instance_count() const {
    int count = 0;
    for (const RootWaveRecord* wave : _root_waves)
        if (wave->damage_enabled) ++count;
    if (_mire_effect == &_mire_impact_state) ++count;
    return count;
}

int BogrootMatriarch::get_active_attack_instance_count() const {
    return int(_root_waves.size()) + (_mire_effect ? 1 : 0);
}

}  // namespace kel
