/*
 * Finds the mud span under a root x and checks that the spans cover the walkable ground without a
 * break. The lookups take the first matching row and do not verify the layout themselves, so they
 * rely on the contiguous order that validation enforces. Validation adds the stage 5 rules to the
 * base definition's list.
 */
#include "content/stage05/mire_crossing_stage_definition.h"

#include "content/authored_values.h"
#include "content/validation.h"
#include "engine/core/strf.h"
#include "engine/math/math_util.h"

namespace kel {

int MireCrossingStageDefinition::span_at_x(double root_x) const {
    for (size_t i = 0; i < mud_spans.size(); ++i) {
        double start = 0.0, end = 0.0;
        dict_pair(mud_spans[i], "x_range", 0.0, 0.0, start, end);
        const bool last = i + 1 == mud_spans.size();
        // The half-open test gives a shared edge to the span on its right. With spans 198..1000
        // and 1000..3718, x = 1000 yields index 1, while 3718 is held only through the extra test
        // for the last span.
        if ((start <= root_x && root_x < end) || (last && root_x == end)) return int(i);
    }
    return -1;
}

std::string MireCrossingStageDefinition::surface_at_x(double root_x) const {
    const int i = span_at_x(root_x);
    if (i < 0) return "safe";
    const Value* surface = mud_spans[size_t(i)].find("surface");
    // A surface that is not text also falls back to "safe". Other text is returned as it stands,
    // since only validation limits it to the two known words.
    return surface && surface->is_text() ? surface->as_text() : std::string("safe");
}

std::vector<std::string> MireCrossingStageDefinition::get_validation_errors() const {
    std::vector<std::string> errors = base_validation_errors();
    if (stage_id != "mire_crossing_05") errors.push_back("Stage 5 id must be mire_crossing_05");
    if (logical_width != 640 || logical_height != 360)
        errors.push_back("Stage 5 logical resolution must be 640x360");
    if (stage_bounds_min_x != 198 || stage_bounds_max_x != 3718)
        errors.push_back("Stage 5 walkable bounds must remain 198..3718");
    if (camera_textures_min_x != 0 || camera_textures_max_x != 3916)
        errors.push_back("Stage 5 texture bounds must remain 0..3916");
    if (spawn_root != Vector2i(320, 704) || ground_y != 704)
        errors.push_back("Stage 5 spawn/root line drifted");
    if (target_duration_seconds != Vector2i(60, 90) || authored_duration_seconds != Vector2i(64, 80))
        errors.push_back("Stage 5 route duration contract drifted");
    if (completion_trigger_x != 3520 || stage_completion_score_bonus != 220 || max_success_score != 1240)
        errors.push_back("Stage 5 completion/score contract drifted");

    if (mud_spans.empty()) {
        errors.push_back("Stage 5 mud spans are required");
    } else {
        // Holds the x at which the next span must begin, starting from the left root bound.
        double expected_start = stage_bounds_min_x;
        for (size_t i = 0; i < mud_spans.size(); ++i) {
            double start = 0.0, end = 0.0;
            dict_pair(mud_spans[i], "x_range", 0.0, 0.0, start, end);
            // Writing the test as !(end > start) also rejects a NaN end, which end <= start would
            // let through.
            if (!approx_equal(expected_start, start) || !(end > start))
                errors.push_back(strf("mud span %d creates a gap, overlap, or empty range", int(i)));
            const std::string surface = dict_text(mud_spans[i], "surface");
            if (surface != "mud" && surface != "safe")
                errors.push_back(strf("mud span %d has invalid surface", int(i)));
            // Continuing from the row's actual end keeps one mistake from spreading. For 198..1000
            // followed by 1100..3718, only span 1 is reported, and the final end check still
            // passes.
            expected_start = end;
        }
        if (!approx_equal(stage_bounds_max_x, expected_start))
            errors.push_back("mud spans must end at the Stage 5 maximum root x");
    }

    double sum_min = 0.0, sum_max = 0.0;
    for (const Dict& row : beat_schedule) {
        double lo = 0.0, hi = 0.0;
        dict_pair(row, "duration_seconds", 0.0, 0.0, lo, hi);
        sum_min += lo;
        sum_max += hi;
    }
    // An empty schedule sums to 0 and 0, so it fails here against the required 64 and 80.
    if (sum_min != authored_duration_seconds.x || sum_max != authored_duration_seconds.y)
        errors.push_back("Stage 5 beat sums must equal authored duration");
    return errors;
}

void MireCrossingStageDefinition::validate() const {
    fail_on_validation_errors("MireCrossingStageDefinition failed:\n- ", get_validation_errors());
}

}  // namespace kel
