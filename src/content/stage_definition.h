#pragma once
// StageDefinition: the data record of one stage (bounds, spawn, ground line, camera tuning, encounter
// ids, beats, story route, completion rules) and, on the swamp stages, the obstacle, pit, hazard and
// boss records that live inside it. Shared read-only once loaded; handed out with stage_ready.
//
// Every field defaults to its stage-01 value; the lists of encounters, obstacles, pits and beats
// default to empty.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.h"
#include "engine/math/vector2.h"
#include "engine/resource/resource.h"

namespace kel {

class TraversalObstacleDefinition;
class PitHazardDefinition;
class Stage02HazardSet;
class BossDefinition;

// The stages that have a definition, in campaign order.
inline constexpr std::array<std::string_view, 5> SUPPORTED_STAGE_IDS = {
    "swamp_walk_01", "swamp_walk_02", "blackwater_bonus_run_01", "rootway_gauntlet_04", "mire_crossing_05"};

bool is_supported_stage_id(std::string_view stage_id);

class StageDefinition : public Resource {
public:
    int schema_version = 3;
    std::string stage_id = "swamp_walk_01";
    std::string display_name = "Swamp Walk 01";
    int logical_width = 640;
    int logical_height = 360;
    Vector2i target_duration_seconds{90, 120};
    Vector2i authored_duration_seconds{96, 120};
    std::vector<std::string> encounter_ids;
    std::vector<std::shared_ptr<const TraversalObstacleDefinition>> traversal_obstacles;
    std::vector<std::shared_ptr<const PitHazardDefinition>> pit_hazards;
    std::shared_ptr<const Stage02HazardSet> stage02_hazards;
    std::shared_ptr<const BossDefinition> boss_definition;
    // Rows {"beat_id", "duration_seconds": [min, max], "guidance"}; a row without a duration counts
    // as (0, 0).
    std::vector<Dict> beat_schedule;
    // Story route: three parallel lists, index i is story event i; the last is the completion event.
    std::vector<std::string> story_event_ids{"home_ward_missing", "raider_trail_reveal",
                                             "blackwater_ward_hook"};
    std::vector<std::string> story_marker_ids{"home_ward_empty_hook", "raider_track_marker",
                                              "blackwater_ward_glint"};
    std::vector<std::string> story_localization_keys{"story.stage01.home_ward_missing",
                                                     "story.stage01.raider_trail_reveal",
                                                     "story.stage01.blackwater_ward_hook"};
    std::string narrative_contract_path = "content/stage01_home_ward.narrative.v1.json";
    std::string completion_coda_cue_id = "music_stage01_homeward_coda";
    std::string completion_coda_stream_path = "assets/audio/music/music_stage01_homeward_coda.wav";
    int completion_trigger_x = 5000;
    Vector2i recovery_checkpoint_root{2280, 704};
    double stage_complete_within_seconds = 1.0;
    int stage_completion_score_bonus = 100;
    int max_success_score = 800;
    std::string environment_manifest_id = "swamp_walk_01_assets";
    std::string required_environment_revision_id = "phase08_expanded_continuous_5396x941";
    std::vector<std::string> difficulty_profile_ids{"normal"};
    int stage_bounds_min_x = 198;
    int stage_bounds_max_x = 5198;
    int ground_y = 704;
    Vector2i spawn_root{320, 704};
    int camera_center_y = 564;
    int camera_safe_view_min_y = 384;
    int camera_safe_view_max_y = 744;
    int camera_textures_min_x = 0;
    int camera_textures_max_x = 5396;
    int panel_count = 4;
    std::string camera_mode = "follow_player_x_clamped";
    int camera_dead_zone_px = 112;
    int camera_lookahead_px = 90;
    double camera_lookahead_max_speed_px_per_second = 240.0;
    double camera_lookahead_acceleration_px_per_second_squared = 960.0;

    int player_min_x() const { return stage_bounds_min_x; }
    int player_max_x() const { return stage_bounds_max_x; }
    int ground_root_y() const { return ground_y; }
    double camera_dead_zone_half() const { return camera_dead_zone_px * 0.5; }
    // The lookahead clamped to 60..120 px, whatever the field holds.
    double camera_lookahead() const;

    // Every broken rule as a sentence, in check order: the common rules, the stage's review
    // contract, then the narrative check (which reads the story contract and probes the coda).
    virtual std::vector<std::string> get_validation_errors() const;
    // Throws ContractViolation "StageDefinition '<id>' failed:\n- ..." on a non-empty list.
    virtual void validate() const;

protected:
    std::vector<std::string> base_validation_errors() const;
};

}  // namespace kel
