/*
 * Pins stage 01 to its agreed content: fixed ids, counts, beat durations, story route and coda. It
 * also runs the obstacles' and pits' own validation with this stage's bounds, then tests what a
 * single pit cannot see, its overlap with obstacles and combat arenas. Errors are added to the
 * caller's vector and the checks carry on after a failure, so wrong counts do not hide later
 * messages. An intended change to the stage's content therefore has to be made here as well.
 */
#include "content/stage01_review_contract.h"

#include <set>

#include "content/authored_values.h"
#include "content/pit_hazard_definition.h"
#include "content/stage_definition.h"
#include "content/traversal_obstacle_definition.h"
#include "engine/core/strf.h"
#include "engine/math/rect2.h"

namespace kel {

namespace {

// The three story lists are parallel: index 1 is raider_trail_reveal with its own localization key
// and the marker raider_track_marker. An insertion or reordering has to be made in all three.
const std::vector<std::string> STORY_EVENT_IDS = {"home_ward_missing", "raider_trail_reveal",
                                                  "blackwater_ward_hook"};
const std::vector<std::string> STORY_LOCALIZATION_KEYS = {"story.stage01.home_ward_missing",
                                                          "story.stage01.raider_trail_reveal",
                                                          "story.stage01.blackwater_ward_hook"};
const std::vector<std::string> STORY_MARKER_IDS = {"home_ward_empty_hook", "raider_track_marker",
                                                   "blackwater_ward_glint"};
constexpr const char* NARRATIVE_CONTRACT_PATH = "content/stage01_home_ward.narrative.v1.json";
constexpr const char* CODA_CUE_ID = "music_stage01_homeward_coda";
constexpr const char* CODA_STREAM_PATH = "assets/audio/music/music_stage01_homeward_coda.wav";

}  // namespace

// Each row holds an id with its minimum and maximum seconds. The minimums add up to 96 and the
// maximums to 120, the authored duration required below, so changing one row means adjusting
// another or that total. The table is built on the first call and shared by reference afterwards.
const std::vector<Stage01ReviewContract::Beat>& Stage01ReviewContract::beats() {
    static const std::vector<Beat> b = {
        {"spawn_readability", 10, 13},   {"root_hop_lesson", 16, 20},
        {"spacing_lesson", 18, 23},      {"checkpoint_recovery_backtrack", 10, 13},
        {"fallen_log_transfer", 14, 17}, {"mixed_roles", 20, 25},
        {"stage_complete_exit", 8, 9},
    };
    return b;
}

// Start and end x of each arena on the ground. Pits have to fit outside these spans, for example
// between 2160 and 3280.
const std::vector<std::pair<int, int>>& Stage01ReviewContract::combat_arenas() {
    static const std::vector<std::pair<int, int>> a = {{1360, 2160}, {3280, 4240}};
    return a;
}

void Stage01ReviewContract::append_errors(const StageDefinition& d, std::vector<std::string>& errors) {
    if (d.environment_manifest_id != "swamp_walk_01_assets")
        errors.push_back("environment_manifest_id must remain swamp_walk_01_assets");
    if (d.required_environment_revision_id != "phase08_expanded_continuous_5396x941")
        errors.push_back("Phase 08 reviewed environment revision is required");
    if (d.panel_count != 4)
        errors.push_back("Phase 08 requires the reviewed four-chunk panorama reconstruction");
    // The trigger must lie strictly past the spawn but may sit exactly on the right stage bound.
    if (d.completion_trigger_x <= d.spawn_root.x || d.completion_trigger_x > d.stage_bounds_max_x)
        errors.push_back("completion trigger must remain inside forward stage bounds");
    if (d.target_duration_seconds != Vector2i(90, 120))
        errors.push_back("target duration must remain 90-120 seconds");
    if (d.authored_duration_seconds != Vector2i(96, 120))
        errors.push_back("authored duration must remain 96-120 seconds");
    if (d.encounter_ids.size() != 2) errors.push_back("Stage 01 requires exactly two encounters");
    if (d.traversal_obstacles.size() != 2)
        errors.push_back("Phase 09 requires exactly two traversal obstacles");
    if (d.pit_hazards.size() != 2) errors.push_back("Phase 09 requires exactly two pit hazards");
    if (d.beat_schedule.size() != 7) errors.push_back("Phase 09 requires exactly seven authored beats");

    // Only the pinned rows are compared and summed; rows after the seventh are ignored.
    double sum_min = 0.0, sum_max = 0.0;
    const auto& pinned = beats();
    // The second bound keeps a short schedule from being read past its end. Such a schedule also
    // fails the sum check: without the last beat the totals are 88 and 111 instead of 96 and 120.
    for (size_t i = 0; i < pinned.size() && i < d.beat_schedule.size(); ++i) {
        const Dict& row = d.beat_schedule[i];
        const Beat& beat = pinned[i];
        if (dict_text(row, "beat_id") != beat.beat_id)
            errors.push_back(strf("beat %d id must remain '%s'", int(i), beat.beat_id));
        double lo = 0.0, hi = 0.0;
        dict_pair(row, "duration_seconds", 0.0, 0.0, lo, hi);
        if (lo != beat.min_seconds || hi != beat.max_seconds)
            errors.push_back(strf("beat %s duration must remain %s", beat.beat_id,
                                  pair_text(beat.min_seconds, beat.max_seconds).c_str()));
        // The sums use the values read from the row, not the pinned ones, so the check after the
        // loop tests the loaded data against the loaded total.
        sum_min += lo;
        sum_max += hi;
    }
    if (sum_min != d.authored_duration_seconds.x || sum_max != d.authored_duration_seconds.y)
        errors.push_back("authored beat duration sum must equal authored_duration_seconds");

    const int min_x = d.stage_bounds_min_x, max_x = d.stage_bounds_max_x, ground = d.ground_y;
    std::set<std::string> seen_obstacles;
    for (const auto& obstacle : d.traversal_obstacles) {
        // A null entry still counts toward the required two above, so it needs its own message,
        // and it must be skipped before its id is read.
        if (!obstacle) {
            errors.push_back("traversal obstacle cannot be null");
            continue;
        }
        // insert() reports false in second when the id is already in the set. The repeated
        // obstacle is still validated below, so its own errors appear too.
        if (!seen_obstacles.insert(obstacle->obstacle_id).second)
            errors.push_back(strf("duplicate traversal obstacle '%s'", obstacle->obstacle_id.c_str()));
        // The obstacle's messages do not have to name it; the id is put in front here so that a
        // reader can tell the two obstacles apart.
        for (const std::string& s : obstacle->get_validation_errors(min_x, max_x, ground))
            errors.push_back(strf("obstacle %s: %s", obstacle->obstacle_id.c_str(), s.c_str()));
    }

    std::set<std::string> seen_pits;
    for (const auto& pit : d.pit_hazards) {
        if (!pit) {
            errors.push_back("pit hazard cannot be null");
            continue;
        }
        if (!seen_pits.insert(pit->hazard_id).second)
            errors.push_back(strf("duplicate pit hazard '%s'", pit->hazard_id.c_str()));
        for (const std::string& s : pit->get_validation_errors(min_x, max_x, ground))
            errors.push_back(strf("hazard %s: %s", pit->hazard_id.c_str(), s.c_str()));
        const double gap_start = pit->floor_gap_x.x, gap_end = pit->floor_gap_x.y;
        for (const auto& obstacle : d.traversal_obstacles) {
            // Null obstacles were reported in the loop above and are only passed over here.
            if (!obstacle) continue;
            Rect2 box = obstacle->collision_rect();
            // Only the x spans are compared, so an obstacle at any height above the gap counts as
            // an overlap. Both comparisons are strict, which lets a gap end exactly where an
            // obstacle begins.
            if (gap_start < box.right() && gap_end > box.left())
                errors.push_back(strf("hazard %s overlaps obstacle %s", pit->hazard_id.c_str(),
                                      obstacle->obstacle_id.c_str()));
        }
        for (const auto& [arena_start, arena_end] : combat_arenas()) {
            // The same strict test: a gap from 1296 to 1360 only touches the first arena and
            // passes, while one from 1300 to 1364 overlaps it. The pit's outside_active_combat
            // flag is just an authored value; this is where its position is compared with the
            // arenas.
            if (gap_start < arena_end && gap_end > arena_start)
                errors.push_back(strf("hazard %s overlaps active combat arena", pit->hazard_id.c_str()));
        }
    }

    // Comparing whole vectors covers length, order and spelling at once, so one changed entry
    // gives a single message for its list.
    if (d.story_event_ids != STORY_EVENT_IDS) errors.push_back("Phase 09 story event ids or order changed");
    if (d.story_marker_ids != STORY_MARKER_IDS)
        errors.push_back("Phase 09 story marker ids or order changed");
    if (d.story_localization_keys != STORY_LOCALIZATION_KEYS)
        errors.push_back("Phase 09 localization keys or order changed");
    if (d.narrative_contract_path != NARRATIVE_CONTRACT_PATH)
        errors.push_back("Phase 09 narrative path changed");
    // The cue id and the stream path are pinned together, so replacing either one alone is
    // reported.
    if (d.completion_coda_cue_id != CODA_CUE_ID || d.completion_coda_stream_path != CODA_STREAM_PATH)
        errors.push_back("Phase 09 completion coda route changed");
    if (d.stage02_hazards || d.boss_definition)
        errors.push_back("Stage 01 cannot own Stage 02 hazard or boss resources");
}

}  // namespace kel
