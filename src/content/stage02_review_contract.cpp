/*
 * Compares a stage definition with the pinned stage 02 tables and constants, appending a sentence
 * for each group of values that differs. It is reached from the base stage checks when the stage
 * id is swamp_walk_02. No rule returns early, so a missing hazard set or boss still leaves the
 * beats checked.
 */
#include "content/stage02_review_contract.h"

#include "content/authored_values.h"
#include "content/boss_definition.h"
#include "content/stage02_hazard_set.h"
#include "content/stage_definition.h"
#include "engine/core/strf.h"
#include "engine/math/math_util.h"

namespace kel {

const std::vector<Stage02ReviewContract::Beat>& Stage02ReviewContract::beats() {
    // The minimums add up to 101 and the maximums to 137, the authored duration pinned in
    // append_errors. Changing a range here therefore means changing that pair as well, or no
    // schedule can pass both rules.
    static const std::vector<Beat> b = {
        {"blackwater_arrival", 6, 9},   {"collapsed_causeway", 10, 13},     {"hound_relay", 12, 16},
        {"homeward_checkpoint", 7, 10}, {"spore_vent_timing", 10, 13},      {"rootheart_gate_pair", 14, 18},
        {"boss_approach", 6, 8},        {"bogroot_matriarch_boss", 30, 42}, {"final_completion", 6, 8},
    };
    return b;
}

const std::vector<std::string>& Stage02ReviewContract::encounter_ids() {
    static const std::vector<std::string> ids = {"swamp_walk_02__hound_relay_01",
                                                 "swamp_walk_02__gate_pair_02",
                                                 "swamp_walk_02__bogroot_matriarch_boss_03"};
    return ids;
}

void Stage02ReviewContract::append_errors(const StageDefinition& d, std::vector<std::string>& errors) {
    if (d.environment_manifest_id != "swamp_walk_02_assets" ||
        d.required_environment_revision_id != "swamp_walk_02_blackwater_reach_6396x941")
        errors.push_back("Stage 02 environment authority drifted");
    // The root bounds lie 198 units inside the texture bounds at both ends: 0 + 198 = 198 and 6396
    // - 198 = 6198.
    if (d.panel_count != 4 || d.stage_bounds_min_x != 198 || d.stage_bounds_max_x != 6198 ||
        d.camera_textures_min_x != 0 || d.camera_textures_max_x != 6396)
        errors.push_back("Stage 02 reviewed four-chunk world bounds drifted");
    if (d.completion_trigger_x != 6160 || d.recovery_checkpoint_root != Vector2i(2600, 704))
        errors.push_back("Stage 02 completion anchor or recovery checkpoint drifted");
    if (!approx_equal(2.0, d.stage_complete_within_seconds) || d.stage_completion_score_bonus != 200 ||
        d.max_success_score != 3500)
        errors.push_back("Stage 02 completion/score contract drifted");
    if (d.completion_coda_cue_id != "music_stage02_victory_reprise" ||
        d.completion_coda_stream_path != "assets/audio/stage02/music_stage02_victory_reprise.wav")
        errors.push_back("Stage 02 victory reprise route drifted");
    if (d.target_duration_seconds != Vector2i(100, 145) || d.authored_duration_seconds != Vector2i(101, 137))
        errors.push_back("Stage 02 duration contract drifted");
    if (d.encounter_ids != encounter_ids()) errors.push_back("Stage 02 encounter ids/order drifted");
    if (!d.traversal_obstacles.empty() || !d.pit_hazards.empty())
        errors.push_back("Stage 02 typed hazards must not use Stage 01 obstacle/pit arrays");

    // The set is judged against this definition's own bounds and ground line, not against the
    // pinned numbers above.
    if (!d.stage02_hazards) {
        errors.push_back("Stage 02 hazard resource is required");
    } else {
        for (const std::string& s :
             d.stage02_hazards->get_validation_errors(d.stage_bounds_min_x, d.stage_bounds_max_x, d.ground_y))
            errors.push_back(s);
    }
    if (!d.boss_definition) {
        errors.push_back("Stage 02 boss resource is required");
    } else {
        for (const std::string& s : d.boss_definition->get_validation_errors()) errors.push_back(s);
    }

    if (d.beat_schedule.size() != 9) errors.push_back("Stage 02 requires exactly nine authored beats");
    double sum_min = 0.0, sum_max = 0.0;
    const auto& pinned = beats();
    // Stopping at the shorter list keeps both indexes in range. Rows past the ninth are reported
    // by the count alone and do not enter the sums.
    for (size_t i = 0; i < pinned.size() && i < d.beat_schedule.size(); ++i) {
        const Dict& row = d.beat_schedule[i];
        double lo = 0.0, hi = 0.0;
        dict_pair(row, "duration_seconds", 0.0, 0.0, lo, hi);
        if (dict_text(row, "beat_id") != pinned[i].beat_id || lo != pinned[i].min_seconds ||
            hi != pinned[i].max_seconds)
            errors.push_back(strf("Stage 02 beat %d drifted", int(i)));
        sum_min += lo;
        sum_max += hi;
    }
    // The sums come from the schedule's rows, not the pinned table. If the final beat is missing
    // they reach only 95 and 129, so the count rule and this one both report it. Exact comparison
    // works because whole seconds are held exactly in a double.
    if (sum_min != d.authored_duration_seconds.x || sum_max != d.authored_duration_seconds.y)
        errors.push_back("Stage 02 beat duration sum must equal authored duration");
}

}  // namespace kel
