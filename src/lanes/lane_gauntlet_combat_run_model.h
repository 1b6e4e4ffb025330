#pragma once
// LaneGauntletCombatRunModel: the gauntlet run with the warden fight at its end. When the rider
// reaches the activation distance the warden comes into its lane and, while it lives, holds the
// rider's distance there: time, lane changes, jumps and shots go on. Bolts and shells are timed lane
// projectiles, each resolved at the instant it lands with the rider's state of that instant; the
// step is cut into slices at every such moment. After the course end the run waits until no shot
// is in flight before it completes.
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "lanes/lane_gauntlet_combat_definition.h"
#include "lanes/lane_gauntlet_run_model.h"

namespace kel {

// One shot in flight.
struct ProjectileRecord {
    std::string projectile_id;  // "player_shot_001", "boss_shot_002", ...
    int serial = 0;
    std::string owner;
    int lane_index = 0;
    double spawn_time = 0.0;
    double impact_time = 0.0;
    double travel_seconds = 0.0;
    bool boss_targetable = false;
};

// How a shot in flight looks now.
struct ProjectileView {
    std::string projectile_id;
    std::string owner;
    int lane_index = 0;
    double age_seconds = 0.0;
    double progress = 0.0;
    double travel_seconds = 0.0;
};

class LaneGauntletCombatRunModel : public LaneGauntletRunModel {
public:
    static constexpr const char* EVENT_BOSS_ACTIVATED = "boss_activated";
    static constexpr const char* EVENT_PROJECTILE_SPAWNED = "projectile_spawned";
    static constexpr const char* EVENT_PROJECTILE_RESOLVED = "projectile_resolved";
    static constexpr const char* EVENT_BOSS_DEFEATED = "boss_defeated";
    static constexpr const char* OUTCOME_ACTIVE = "active";
    static constexpr const char* OUTCOME_SPAWNED = "spawned";
    static constexpr const char* OUTCOME_HIT = "hit";
    static constexpr const char* OUTCOME_MISSED = "missed";
    static constexpr const char* OUTCOME_GUARDED = "guarded";
    static constexpr const char* OUTCOME_EXPIRED = "expired";
    static constexpr const char* OUTCOME_DEFEATED = "defeated";

    LaneGauntletCombatRunModel() = default;
    explicit LaneGauntletCombatRunModel(std::shared_ptr<const LaneGauntletCourseDefinition> course,
                                        std::shared_ptr<const LaneGauntletCombatDefinition> combat = nullptr,
                                        int start_lane_index = DEFAULT_START_LANE);

    // The given rules, or the defaults when none are given, validated against the course length
    // before the course itself; then the base setup, whose restart is this class's.
    void setup_combat(std::shared_ptr<const LaneGauntletCourseDefinition> course,
                      std::shared_ptr<const LaneGauntletCombatDefinition> combat = nullptr,
                      int start_lane_index = DEFAULT_START_LANE);
    void restart(int start_lane_index = DEFAULT_START_LANE) override;

    bool can_request_shot() const;
    // Fires a bolt from the rider's lane; false (and nothing changed) when no shot is available.
    bool request_shot();
    GauntletStepResult advance(double delta_seconds) override;

    std::vector<ProjectileView> active_projectiles() const;
    const std::vector<ProjectileRecord>& projectiles_in_flight() const { return _in_flight; }
    double player_shot_cooldown_remaining() const;
    bool is_completion_ready() const;
    Dict combat_snapshot() const;
    Dict snapshot() const override;

    const std::shared_ptr<const LaneGauntletCombatDefinition>& combat_definition() const { return _combat; }
    bool course_finished() const { return _course_finished; }
    bool boss_started() const { return _boss_started; }
    bool boss_active() const { return _boss_active; }
    bool boss_defeated() const { return _boss_defeated; }
    int boss_health() const { return _boss_health; }
    int player_shots_fired() const { return _player_shots_fired; }
    int player_shots_hit() const { return _player_shots_hit; }
    int boss_shots_fired() const { return _boss_shots_fired; }
    int boss_shots_hit() const { return _boss_shots_hit; }
    int boss_shots_guarded() const { return _boss_shots_guarded; }
    int boss_shots_missed() const { return _boss_shots_missed; }

private:
    struct Due {
        bool changed = false;
        bool defeated = false;  // the warden was brought down
    };
    // Activation if due, the due fight events, then the completion check.
    Due _process_due(std::vector<WardenEventRecord>& shots);
    bool _activation_due() const;
    // Time until the next scheduled moment of the fight (infinity when none).
    double _next_moment() const;
    void _hold(double s);
    const ProjectileRecord& _spawn(const char* owner, int lane, double spawn_time, double travel, bool targetable);
    WardenEventRecord _record(const char* event, double time, const std::string& projectile_id, const std::string& owner,
                              int lane, const char* outcome) const;
    // Resolves a landed shot; answers whether it brought the warden down.
    bool _resolve(const ProjectileRecord& shot, std::vector<WardenEventRecord>& shots);
    void _fill_state(GauntletStepResult& result) const;

    std::shared_ptr<const LaneGauntletCombatDefinition> _combat;
    bool _course_finished = false;
    bool _boss_active = false;
    bool _boss_defeated = false;
    int _boss_health = 0;
    int _player_shots_fired = 0;
    int _player_shots_hit = 0;
    int _boss_shots_fired = 0;
    int _boss_shots_hit = 0;
    int _boss_shots_guarded = 0;
    int _boss_shots_missed = 0;
    bool _boss_started = false;
    int _boss_pattern_index = 0;
    double _next_boss_fire_time = std::numeric_limits<double>::infinity();
    double _player_cooldown_until = 0.0;
    int _projectile_serial = 0;
    std::vector<ProjectileRecord> _in_flight;  // spawn order
    std::vector<WardenEventRecord> _pending;   // bolts fired since the last step
};

}  // namespace kel
