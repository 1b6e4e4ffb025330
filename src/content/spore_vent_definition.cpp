/*
 * Answers two questions about a vent, whether a point lies in its area and which phase it is in at
 * a given time, and checks its authored data. Both answers are computed from the definition and
 * the arguments alone, so no state advances between calls and times may be asked in any order.
 */
#include "content/spore_vent_definition.h"

#include <cmath>
#include <cstdint>

#include "engine/core/strf.h"
#include "engine/math/math_util.h"

namespace kel {

bool SporeVentDefinition::contains_player_root(Vector2 root_position) const {
    // Rounding comes before the edge tests. With a left edge at 968 and a right edge at 1032, x =
    // 967.5 becomes 968 and is inside, while 1031.5 becomes 1032 and is outside.
    const float x = round_half_away(root_position.x);
    const float y = round_half_away(root_position.y);
    return affect_rect.left() <= x && x < affect_rect.right() && affect_rect.top() <= y &&
           y < affect_rect.bottom();
}

// The negated comparisons in the first test also send a NaN time or period to dormant with
// activation 0.
SporeVentPhase SporeVentDefinition::phase_at(double vent_seconds) const {
    // A period that is not positive has no cycle to run (validation refuses it).
    if (!(vent_seconds >= sequence_offset_seconds) || !(cycle_period_seconds > 0.0))
        return {STATE_DORMANT, 0};
    const double shifted = vent_seconds - sequence_offset_seconds;
    const int activation = int(trunc_to_int64(std::floor(shifted / cycle_period_seconds), 0)) + 1;
    // With the default timings and offset 1.9, time 3.0 gives local 1.1 in activation 1, which is
    // active (0.8 up to 1.15). Time 6.0 gives shifted 4.1, so activation 2 with local 0.3, a tell.
    // Recovery ends at 1.55 and the rest of the 3.8 is dormant.
    const double local = fposmod(shifted, cycle_period_seconds);
    if (local < tell_seconds) return {STATE_TELL, activation};
    if (local < tell_seconds + active_seconds) return {STATE_ACTIVE, activation};
    if (local < tell_seconds + active_seconds + recovery_seconds) return {STATE_RECOVERY, activation};
    return {STATE_DORMANT, activation};
}

ValidationErrors SporeVentDefinition::get_validation_errors(int stage_min_x, int stage_max_x,
                                                            int ground_y) const {
    ValidationErrors errors;
    if (schema_version != 1) errors.push_back("schema_version must be 1");
    if (hazard_id.empty() || beat_id != "spore_vent_timing")
        errors.push_back("Stage 02 vent requires a stable id and spore_vent_timing beat");
    if (root.x < stage_min_x || root.x > stage_max_x || root.y != ground_y)
        errors.push_back("vent root must use the authored ground line");
    // A root at (1000, 752) needs the rectangle's position at (968, 672). The subtraction is done
    // in 64 bits so that a root near the int limits cannot overflow.
    if (affect_rect.size != Vector2(64.0f, 80.0f) ||
        affect_rect.position != Vector2(float(int64_t(root.x) - 32), float(int64_t(root.y) - 80)))
        errors.push_back("vent affect_rect must match the reviewed 32x40 half extents");
    // The offset must be exactly 0 or 1.9, half a period; the other timings allow a small
    // tolerance. Two vents on one clock with these two offsets take turns, since the first ends
    // its recovery at 1.55.
    if ((sequence_offset_seconds != 0.0 && sequence_offset_seconds != 1.9) ||
        !approx_equal(cycle_period_seconds, 3.8) || !approx_equal(tell_seconds, 0.8) ||
        !approx_equal(active_seconds, 0.35) || !approx_equal(recovery_seconds, 0.4))
        errors.push_back("vent cycle timings drifted from Phase 10 authority");
    if (damage != 1 || !approx_equal(knockback_px, 48.0) || !approx_equal(knockback_seconds, 0.18) ||
        !approx_equal(source_cooldown_seconds, 0.65) || !approx_equal(player_invulnerability_seconds, 1.0))
        errors.push_back(
            "vent must deal one damage with 0.65s source cooldown and one second player invulnerability");
    if (retry_reset_state != "dormant" || tell_cue_id != "sfx_boss_mire_mark")
        errors.push_back("vent retry state or approved tell cue reuse drifted");
    if (asset_prefix.empty()) errors.push_back("vent asset_prefix is required");
    return errors;
}

void SporeVentDefinition::validate(int stage_min_x, int stage_max_x, int ground_y) const {
    fail_on_validation_errors(strf("SporeVentDefinition '%s' failed:\n- ", hazard_id.c_str()),
                              get_validation_errors(stage_min_x, stage_max_x, ground_y));
}

}  // namespace kel
