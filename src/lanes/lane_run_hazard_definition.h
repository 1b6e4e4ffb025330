#pragma once
// LaneRunHazardDefinition: one hazard of the lane gauntlet: where it lies, its lane and kind, what a
// hit costs and what a jump clear pays.
#include <array>
#include <limits>
#include <string>

#include "content/validation.h"
#include "engine/resource/resource.h"

namespace kel {

class LaneRunHazardDefinition : public Resource {
public:
    static constexpr const char* ROOT_BARRIER = "root_barrier";
    static constexpr const char* PIT_GAP = "pit_gap";
    static constexpr const char* SPORE_TRAP = "spore_trap";
    static constexpr std::array<const char*, 3> KINDS = {ROOT_BARRIER, PIT_GAP, SPORE_TRAP};

    static constexpr double MIN_TELEGRAPH_DISTANCE = 1152.0;
    static constexpr double MIN_BARRIER_CLEARANCE = 44.0;
    static constexpr double MIN_PIT_EXTENT = 336.0;

    std::string hazard_id;
    std::string encounter_id;
    double distance = 0.0;
    int lane_index = 1;
    std::string kind = ROOT_BARRIER;
    int damage = 1;
    int clear_points = 75;
    double required_jump_height = 44.0;
    double longitudinal_extent = 0.0;
    double telegraph_distance = 1152.0;
    std::string hit_cue_id = "sfx_player_hurt";
    std::string clear_cue_id = "sfx_wave_complete";

    bool can_be_jump_cleared() const { return kind == ROOT_BARRIER || kind == PIT_GAP; }
    // Recovery stall of a hit: 0.65 s for a pit gap, 0.35 s for any other kind.
    double recovery_seconds() const { return kind == PIT_GAP ? 0.65 : 0.35; }
    // Whether kind is one of the three.
    static bool is_known_kind(const std::string& kind);

    ValidationErrors get_validation_errors(
        double course_length = std::numeric_limits<double>::infinity()) const;
    void validate(double course_length = std::numeric_limits<double>::infinity()) const;
};

}  // namespace kel
