#pragma once
// BogrootMatriarch: the two-phase boss at the end of stage 02. It walks toward the hero inside its
// stretch of the arena, tells and performs its attacks, then opens its core for a short window in
// which the hero's attacks can damage it. Phase 1 is the root sweep alone; from the phase shift at
// half health each cycle opens with a mire drop, then a root sweep with a shorter tell and two waves.
//
// The boss judges hits itself both ways: the stage-02 director hands it the hero's attack rectangle
// (resolve_player_attack) and turns the answer into combat records; the boss tests its root waves
// and mire drop against the hero's body and asks the director, by player_damage_requested, to hurt
// the hero. It knows nothing of the bus, the HUD, the score or the sounds.
//
// One physics tick (on_tick): clocks, walking or facing, the attack instances, the exposure clock,
// the phase-2 second wave, then the state's exit once its time runs out. Every state entry sets the
// state and zeroes the elapsed time and velocity, sets the remaining time, runs its entry actions,
// starts its animation and emits state_changed last, so an entry action's signals come first.
//
// Attack instances (bogroot_attack_instances.cpp): a pool of four effect sprites made once in
// configure, two root-wave records and two mire records; launching and removing only change the
// records and the sprites' visibility, place and frame, so nothing is created during the fight.
#include <array>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/math/rect2.h"
#include "engine/physics/kinematic_body_2d.h"

namespace kel {

class AnimatedSprite2D;
class BossDefinition;
class PlayerController;
class Sprite2D;
class Texture;

// What resolve_player_attack answers: ignored (neither flag), guarded, or accepted with the health
// left. `point` is the centre of the overlap of the attack and the region hit.
struct BossHitResult {
    bool guarded = false;
    bool accepted = false;
    Vector2 point;
    int health = 0;
    bool ignored() const { return !guarded && !accepted; }
};

class BogrootMatriarch : public KinematicBody2D {
public:
    // --- states ---
    static constexpr const char* STATE_DORMANT = "dormant";
    static constexpr const char* STATE_INTRO = "intro";
    static constexpr const char* STATE_LUMBER = "lumber";
    static constexpr const char* STATE_CYCLE_READ = "cycle_read";
    static constexpr const char* STATE_ROOT_TELL = "root_tell";
    static constexpr const char* STATE_ROOT_SLAM = "root_slam";
    static constexpr const char* STATE_ROOT_WAVE = "root_wave";
    static constexpr const char* STATE_MIRE_TELL = "mire_tell";
    static constexpr const char* STATE_MIRE_DROP = "mire_drop";
    static constexpr const char* STATE_MIRE_RECOVERY = "mire_recovery";
    static constexpr const char* STATE_CORE_EXPOSED = "core_exposed";
    static constexpr const char* STATE_EXPOSED_HIT_REACT = "exposed_hit_react";
    static constexpr const char* STATE_RECOVERY = "recovery";
    static constexpr const char* STATE_PHASE_SHIFT = "phase_shift";
    static constexpr const char* STATE_DEFEAT = "defeat";
    // "lumber" ends by the walking step, never by time.
    static constexpr double LUMBER_SECONDS = 9999.0;

    // The only hero attacks that can touch the boss.
    static constexpr std::array<std::string_view, 3> AUTHORED_PLAYER_ATTACK_IDS = {
        "player_jab", "player_tackle", "player_duck_jab"};

    // --- effect art: four cells side by side in one row ---
    static constexpr std::string_view ROOT_WAVE_TEXTURE = "assets/effects/bogroot/bogroot_root_wave.png";
    static constexpr Vector2 ROOT_WAVE_CELL{128.0f, 64.0f};
    static constexpr Vector2 ROOT_WAVE_PIVOT{64.0f, 56.0f};
    static constexpr std::string_view MIRE_MARKER_TEXTURE = "assets/effects/bogroot/bogroot_mire_marker.png";
    static constexpr Vector2 MIRE_MARKER_CELL{128.0f, 64.0f};
    static constexpr Vector2 MIRE_MARKER_PIVOT{64.0f, 56.0f};
    static constexpr std::string_view MIRE_IMPACT_TEXTURE = "assets/effects/bogroot/bogroot_mire_impact.png";
    static constexpr Vector2 MIRE_IMPACT_CELL{128.0f, 96.0f};
    static constexpr Vector2 MIRE_IMPACT_PIVOT{64.0f, 88.0f};
    static constexpr double ROOT_WAVE_FPS = 12.0;  // travelling and recoiling
    static constexpr double MIRE_MARKER_FPS = 8.0;
    static constexpr double MIRE_IMPACT_FPS = 12.0;
    static constexpr int EFFECT_FRAMES = 4;
    static constexpr int EFFECT_Z_INDEX = 4;  // relative to the boss
    static constexpr double ROOT_WAVE_KNOCKBACK_PX = 48.0;

    explicit BogrootMatriarch(std::string name = "BogrootMatriarch");
    ~BogrootMatriarch() override;

    // --- state read from outside ---
    std::shared_ptr<const BossDefinition> definition;
    Handle<PlayerController> player;
    AnimatedSprite2D* sprite = nullptr;  // child "Sprite"; the movement shape is the body's shape 0
    std::string state = STATE_DORMANT;
    int phase = 1;
    int health = 0;
    bool facing_right = false;
    double state_elapsed_seconds = 0.0;
    double state_remaining_seconds = 0.0;
    double exposure_remaining_seconds = 0.0;
    int exposure_hits = 0;
    int tell_sequence_id = 0;

    // --- signals, in declaration order ---
    Signal<int, int> health_changed;                                      // current, maximum
    Signal<int> phase_changed;                                            // phase
    Signal<const std::string&> state_changed;                             // state
    Signal<const std::string&, int> attack_tell_started;                  // attack_id, sequence_id
    Signal<int, int> root_wave_launched;                                  // sequence_id, launch_index
    Signal<const std::string&, int, double> player_damage_requested;      // attack_id, damage, knockback_x
    Signal<const std::string&, int> guarded_player_attack;                // attack_id, attack_cycle_id
    Signal<const std::string&, int, int> accepted_player_attack;          // attack_id, cycle, remaining_health
    Signal<int> defeated;                                                 // points

    // --- interface ---
    // Once, after the boss is in the scene: validates the definition, full health, root and body
    // from it, the animation set, the effect pool, facing toward the hero, then "dormant" and
    // health_changed(health, max_health).
    void configure(std::shared_ptr<const BossDefinition> boss_definition, PlayerController* target);
    void start_battle();
    BossHitResult resolve_player_attack(Rect2 attack_rect, std::string_view attack_id, int attack_cycle_id);
    // Removes every attack instance, stops the boss and its clocks; hits are still judged.
    void cancel_for_player_life_loss();
    void resume_after_retry();
    bool is_halted() const { return _halted; }
    void sync_raster_root_presentation();

    Rect2 get_movement_body_rect() const;
    Rect2 get_guarded_region_rect() const;
    Rect2 get_exposed_core_rect() const;
    int get_active_damage_instance_count() const;
    int get_active_attack_instance_count() const;
    const std::string& get_state_name() const { return state; }
    double get_state_time_remaining() const { return state_remaining_seconds; }
    bool is_core_exposed() const { return state == STATE_CORE_EXPOSED; }

    // --- attack-instance records, read by tests and the review frames ---
    struct RootWaveRecord {
        Sprite2D* node = nullptr;
        bool in_use = false;
        Vector2 root;
        Vector2 previous_root;
        float direction = 0.0f;
        double elapsed = 0.0;
        double recoil_elapsed = 0.0;
        bool damage_enabled = false;
        bool damage_consumed = false;
    };
    struct MireEffectRecord {
        Sprite2D* node = nullptr;
        bool in_use = false;
        bool active = false;  // the impact (can hurt), not the marker
        double elapsed = 0.0;
        bool damage_consumed = false;
    };
    const RootWaveRecord& root_wave_record(int index) const { return _root_wave_states[size_t(index)]; }
    const MireEffectRecord& mire_marker_record() const { return _mire_marker_state; }
    const MireEffectRecord& mire_impact_record() const { return _mire_impact_state; }
    // The mire effect shown now (null: none).
    const MireEffectRecord* current_mire_effect() const { return _mire_effect; }
    int launched_root_wave_count() const { return int(_root_waves.size()); }
    double mire_target_x() const { return _mire_target_x; }

    // --- node ---
    void on_enter() override;
    void on_tick(double delta) override;

private:
    // Tests reach the pool's guards, which the state machine itself never trips.
    friend struct BogrootMatriarchProbe;

    // state machine (bogroot_matriarch.cpp)
    void _enter_state(const char* to, bool resume_exposure = false);
    void _on_state_time_out();
    void _walking_step(double delta);
    void _face_player();
    void _set_facing(bool right);
    void _play(const char* animation);
    bool _player_present() const;
    double _player_x() const;
    Vector2 _root() const { return global_position(); }

    // attack instances (bogroot_attack_instances.cpp)
    void _prewarm_effect_pool();
    Sprite2D* _make_effect_sprite(const std::string& name, const std::shared_ptr<Texture>& texture,
                                  Vector2 cell, Vector2 pivot);
    void _spawn_root_wave();
    void _spawn_mire_effect(bool active);
    void _update_attack_instances(double delta);
    void _clear_root_waves();
    void _clear_mire_effect();
    void _clear_attack_instances();
    void _begin_root_wave_recoil(RootWaveRecord& wave);
    void _test_root_wave_damage(RootWaveRecord& wave);
    void _test_mire_damage(MireEffectRecord& impact);
    static void _show_effect_frame(Sprite2D* node, Vector2 cell, int frame);
    static void _place_effect(Sprite2D* node, Vector2 world);

    double _root_snapshot_x = 0.0;
    double _root_direction = -1.0;
    double _mire_target_x = 0.0;
    bool _phase_two_wave_two_launched = false;
    bool _phase_two_mire_complete = false;
    std::set<int> _player_attack_dedupe;
    bool _defeat_emitted = false;
    bool _phase_shift_after_hit_react = false;
    bool _halted = false;

    bool _pool_prewarmed = false;
    std::array<RootWaveRecord, 2> _root_wave_states;
    std::vector<RootWaveRecord*> _root_waves;  // launched and not yet removed, in launch order
    int _root_wave_launch_count = 0;
    MireEffectRecord _mire_marker_state;
    MireEffectRecord _mire_impact_state;
    MireEffectRecord* _mire_effect = nullptr;
    bool _wave_cycle_damage_consumed = false;
};

}  // namespace kel
