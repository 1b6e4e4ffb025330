/*
 * Counts the prizes and hazards of a lane course and checks the course as a whole. Validation goes
 * from the course's own settings to the tokens and then the hazards, adding sentences without
 * stopping at the first. The token and hazard types judge their own fields, while repeated ids,
 * shared slots, distance order and encounter grouping are followed here from entry to entry. The
 * counting methods pass over null entries, so they can also run on a list that validation would
 * refuse.
 */
#include "lanes/lane_gauntlet_course_definition.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "engine/core/contract.h"
#include "engine/core/strf.h"
#include "lanes/lane_rules.h"

namespace kel {

double LaneGauntletCourseDefinition::lane_y(int lane_index) const {
    // The size is tested along with the index because the list is plain data and may hold fewer
    // than three values.
    if (!contract_check(lane_index >= 0 && lane_index < LANE_COUNT && lane_y_values.size() == size_t(LANE_COUNT),
                        "LaneGauntletCourseDefinition.lane_y: no such lane"))
        return 0.0;
    return lane_y_values[size_t(lane_index)];
}

int LaneGauntletCourseDefinition::prize_opportunity_count() const {
    int rows = 0;
    double row_distance = 0.0;
    for (const auto& t : tokens) {
        if (!t) continue;
        // Tokens at about the same distance form one row. Each is compared with the row's first
        // token, so small gaps cannot add up and stretch a row. Only neighbours in the list are
        // compared, so the count relies on distance order: 400, 400, 900 give two rows.
        if (rows == 0 || !lanes::approx_equal_by_first(t->distance, row_distance)) {
            ++rows;
            row_distance = t->distance;
        }
    }
    return rows;
}

int LaneGauntletCourseDefinition::maximum_token_points() const {
    int total = 0;
    for (const auto& t : tokens) {
        if (t) total += t->point_value;
    }
    return total;
}

int LaneGauntletCourseDefinition::hazard_encounter_count() const {
    std::set<std::string> ids;
    for (const auto& h : hazards) {
        // Hazards sharing an encounter id count once, so a barrier across three lanes under one id
        // is one encounter.
        if (h) ids.insert(h->encounter_id);
    }
    return int(ids.size());
}

int LaneGauntletCourseDefinition::hazard_count(const std::string& kind) const {
    // A misspelt kind breaks the contract instead of passing for a kind that the course does not
    // use.
    if (!contract_check(LaneRunHazardDefinition::is_known_kind(kind),
                        "LaneGauntletCourseDefinition.hazard_count: unknown hazard kind"))
        return 0;
    return int(std::count_if(hazards.begin(), hazards.end(), [&](const auto& h) { return h && h->kind == kind; }));
}

ValidationErrors LaneGauntletCourseDefinition::get_validation_errors() const {
    ValidationErrors errors;
    if (schema_version != 1) errors.push_back("schema_version must be 1");
    if (!lanes::is_stable_id(course_id)) errors.push_back("course_id must be lower_snake_case");
    if (lane_y_values.size() != size_t(LANE_COUNT)) {
        errors.push_back("lane_y_values must contain exactly three values");
    } else {
        for (size_t i = 0; i < size_t(LANE_COUNT); ++i) {
            if (!std::isfinite(lane_y_values[i])) errors.push_back("lane_y_values must be finite");
            // Equal neighbours are refused as well. The negated form also reports a NaN on either
            // side.
            if (i > 0 && !(lane_y_values[i] > lane_y_values[i - 1]))
                errors.push_back("lane_y_values must be strictly ordered");
        }
    }
    auto positive = [](double v) { return std::isfinite(v) && v > 0.0; };
    if (!positive(speed)) errors.push_back("speed must be finite and positive");
    if (std::string overrun = lanes::course_overrun_error(speed, course_length); !overrun.empty())
        errors.push_back(std::move(overrun));
    if (!positive(course_length)) errors.push_back("course_length must be finite and positive");
    if (!positive(lane_change_seconds)) errors.push_back("lane_change_seconds must be finite and positive");
    // Both tolerances turn on 0.5, the distance from a midway rider to each neighbouring lane. At
    // position 1.5 every allowed token tolerance falls short of lanes 1 and 2, and every allowed
    // hazard tolerance covers both. The negated ranges also refuse NaN.
    if (!(token_lane_tolerance > 0.0 && token_lane_tolerance < 0.5))
        errors.push_back("token_lane_tolerance must be in (0, 0.5)");
    if (!(hazard_lane_tolerance > 0.5 && hazard_lane_tolerance <= 0.75))
        errors.push_back("hazard_lane_tolerance must be in (0.5, 0.75] to prevent lane-transition ghosting");
    if (!(jump_duration > 0.0) || !(jump_peak_height >= LaneRunHazardDefinition::MIN_BARRIER_CLEARANCE) ||
        !(jump_landing_buffer >= 0.0))
        errors.push_back("jump settings must clear the authored root barrier");
    // The rider is drawn at its lane's y less the jump height: a peak above the top lane's y lifts it
    // off the screen (and a peak too large to compute overflows the jump height).
    const bool lanes_known = lane_y_values.size() == size_t(LANE_COUNT) && std::isfinite(lane_y_values[0]);
    // If lane 0 has no usable y, only the finiteness of the peak can be judged, and the sentence
    // gives the y as unknown.
    if (!std::isfinite(jump_peak_height) || (lanes_known && jump_peak_height > double(lane_y_values[0])))
        errors.push_back(strf("jump_peak_height %s lifts the rider off the top of the screen from lane 0 (y %s)",
                              real_text(jump_peak_height).c_str(),
                              lanes_known ? real_text(double(lane_y_values[0])).c_str() : "unknown"));
    if (max_integrity < 1 || !(invulnerability_seconds > 0.0))
        errors.push_back("integrity and invulnerability must be positive");
    if (tokens.empty() || hazards.empty()) errors.push_back("tokens and hazards must not be empty");

    // Starting below every finite distance means the first entry is never out of order, even with
    // a negative distance.
    const double minus_infinity = -std::numeric_limits<double>::infinity();
    {
        std::set<std::string> ids, slots;
        double largest = minus_infinity;
        for (size_t i = 0; i < tokens.size(); ++i) {
            const auto& t = tokens[i];
            // False means a null entry, which must be skipped before t is used below.
            if (!BonusTokenDefinition::append_entry_errors(errors, i, t.get(), course_length, ids)) continue;
            // The slot joins distance and lane, so tokens may share a distance in different lanes
            // but not in the same one.
            const std::string slot = lanes::slot_key(t->distance, t->lane_index);
            if (!slots.insert(slot).second) errors.push_back(strf("duplicate token slot %s", slot.c_str()));
            // The comparison is with the largest distance so far, not the previous entry: in 100,
            // 300, 200, 250 both 200 and 250 are reported.
            if (t->distance < largest) errors.push_back("tokens must be in nondecreasing distance order");
            if (t->distance > largest) largest = t->distance;
        }
    }

    std::set<std::string> ids, slots;
    std::map<std::string, double> encounter_distance;      // encounter id -> distance of its last hazard
    std::map<std::string, std::string> distance_encounter;  // distance key -> encounter id of its last hazard
    double largest = minus_infinity;
    double far_end = 0.0;
    bool any_hazard = false;
    for (size_t i = 0; i < hazards.size(); ++i) {
        const auto& h = hazards[i];
        if (!h) {
            errors.push_back(strf("hazard entry %zu is null", i));
            continue;
        }
        for (const auto& e : h->get_validation_errors(course_length))
            errors.push_back(strf("hazard entry %zu: %s", i, e.c_str()));
        if (!ids.insert(h->hazard_id).second)
            errors.push_back(strf("duplicate hazard_id '%s'", h->hazard_id.c_str()));
        const std::string slot = lanes::slot_key(h->distance, h->lane_index);
        if (!slots.insert(slot).second) errors.push_back(strf("duplicate hazard lane slot %s", slot.c_str()));
        // An encounter's hazards must agree on distance within the tolerance of
        // approx_equal_by_first; the check by distance key further down covers the converse.
        if (auto it = encounter_distance.find(h->encounter_id);
            it != encounter_distance.end() && !lanes::approx_equal_by_first(it->second, h->distance))
            errors.push_back(strf("encounter '%s' must share one distance", h->encounter_id.c_str()));
        // Storing the newest distance even after a mismatch keeps one jump from being reported
        // again: 100, 200, 200 gives one sentence.
        encounter_distance[h->encounter_id] = h->distance;
        const std::string key = lanes::distance_key(h->distance);
        if (auto it = distance_encounter.find(key); it != distance_encounter.end() && it->second != h->encounter_id)
            errors.push_back(strf("hazards at distance %s must share one encounter_id", key.c_str()));
        distance_encounter[key] = h->encounter_id;
        if (h->distance < largest) errors.push_back("hazards must be in nondecreasing distance order");
        if (h->distance > largest) largest = h->distance;
        // The last hazard need not reach farthest: one at 1000 with extent 200 ends at 1200,
        // beyond one at 1100 with extent 50. That is why the largest end is kept.
        const double end = h->distance + h->longitudinal_extent;
        if (!any_hazard || end > far_end) far_end = end;
        any_hazard = true;
    }
    // A hazard ending exactly at the limit passes. With the 1200 named in the message, a course of
    // 36000 needs its hazards to end by 34800.
    if (far_end > course_length - HAZARD_FREE_FINISH)
        errors.push_back("course requires at least 1200 distance of hazard-free finish");
    return errors;
}

void LaneGauntletCourseDefinition::validate() const {
    fail_on_validation_errors("LaneGauntletCourseDefinition validation failed:\n- ", get_validation_errors());
}

}  // namespace kel
