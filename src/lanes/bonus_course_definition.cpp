/*
 * Answers questions about a bonus course (lane heights, attainable points, prize rows) and checks
 * its data. The row methods make one pass over tokens and compare each distance with that of the
 * token that opened the current row, so they depend on the tokens being in distance order.
 * get_validation_errors checks that order along with the other fields, and validate turns its
 * findings into a failure. The counting methods skip empty entries, so they also work on a course
 * that has not been validated.
 */
#include "lanes/bonus_course_definition.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "engine/core/contract.h"
#include "engine/core/strf.h"
#include "lanes/lane_rules.h"

namespace kel {

// The one test of row membership, shared by the counting methods and the validator so that they
// agree on where a row ends. The row's opening distance goes first, since the two arguments have
// different roles.
bool BonusCourseDefinition::same_prize_row(double row_distance, double distance) {
    return lanes::approx_equal_by_later(row_distance, distance);
}

// Both checks come before the indexing: lane_y_values is a vector of any length until validated,
// so a good index alone does not prove that the element exists.
double BonusCourseDefinition::lane_y(int lane_index) const {
    if (!contract_check(lane_index >= 0 && lane_index < LANE_COUNT, "lane_index must be 0, 1, or 2")) return 0.0;
    if (!contract_check(lane_y_values.size() == size_t(LANE_COUNT),
                        "lane_y_values must contain exactly three values"))
        return 0.0;
    return lane_y_values[size_t(lane_index)];
}

// Adds every token, including those side by side in one row, so it can exceed what one rider can
// collect; maximum_row_choice_points counts one per row.
int BonusCourseDefinition::maximum_points() const {
    int total = 0;
    for (const auto& t : tokens) {
        if (t) total += t->point_value;
    }
    return total;
}

int BonusCourseDefinition::prize_opportunity_count() const {
    int rows = 0;
    double row_distance = 0.0;
    for (const auto& t : tokens) {
        if (!t) continue;
        // The first token always opens a row, as row_distance means nothing before that. Distances
        // 500, 500 and 800 give two rows.
        if (rows == 0 || !same_prize_row(row_distance, t->distance)) {
            ++rows;
            row_distance = t->distance;
        }
    }
    return rows;
}

// Sums the best single token of each row. With 10 and 30 points at distance 500 and 20 points at
// 800 it answers 50, where maximum_points answers 60.
int BonusCourseDefinition::maximum_row_choice_points() const {
    int total = 0;
    int row_best = 0;
    bool open = false;
    double row_distance = 0.0;
    for (const auto& t : tokens) {
        if (!t) continue;
        if (!open || !same_prize_row(row_distance, t->distance)) {
            // Banks the best of the row just ended; for the very first token this adds 0.
            total += row_best;
            row_best = 0;
            row_distance = t->distance;
            open = true;
        }
        row_best = std::max(row_best, t->point_value);
    }
    // No later token closes the last row, so its best is added here. With no tokens the sum is 0.
    return total + row_best;
}

// An unknown tier is a contract failure, which separates a misspelt name from a known tier that
// merely has no tokens.
int BonusCourseDefinition::prize_count(const std::string& prize_tier) const {
    if (!contract_check(BonusTokenDefinition::tier_index(prize_tier).has_value(), "unknown bonus prize tier"))
        return 0;
    return int(std::count_if(tokens.begin(), tokens.end(),
                             [&](const auto& t) { return t && t->prize_tier == prize_tier; }));
}

int BonusCourseDefinition::maximum_points_for_tier(const std::string& prize_tier) const {
    if (!contract_check(BonusTokenDefinition::tier_index(prize_tier).has_value(), "unknown bonus prize tier"))
        return 0;
    int total = 0;
    for (const auto& t : tokens) {
        if (t && t->prize_tier == prize_tier) total += t->point_value;
    }
    return total;
}

// A linear search that answers the first match, or null when no token has the id. The caller
// shares ownership of the token.
std::shared_ptr<const BonusTokenDefinition> BonusCourseDefinition::get_token(const std::string& token_id) const {
    for (const auto& t : tokens) {
        if (t && t->token_id == token_id) return t;
    }
    return nullptr;
}

// Gathers every problem instead of stopping at the first, so one pass shows an author all that
// needs changing. An empty list means the course is valid.
ValidationErrors BonusCourseDefinition::get_validation_errors() const {
    ValidationErrors errors;
    if (schema_version != 1) errors.push_back("schema_version must be 1");
    if (!lanes::is_stable_id(course_id))
        errors.push_back(strf("course_id '%s' must be lower_snake_case", course_id.c_str()));
    if (lane_y_values.size() != size_t(LANE_COUNT)) {
        errors.push_back("lane_y_values must contain exactly three values");
    } else {
        for (int i = 0; i < LANE_COUNT; ++i) {
            if (!std::isfinite(lane_y_values[size_t(i)])) errors.push_back(strf("lane_y_values[%d] must be finite", i));
            // Written as a negated "greater than" so that equal heights and NaN are reported too.
            if (i > 0 && !(lane_y_values[size_t(i)] > lane_y_values[size_t(i - 1)]))
                errors.push_back("lane_y_values must be strictly ordered from up to down");
        }
    }
    auto positive = [](double v) { return std::isfinite(v) && v > 0.0; };
    if (!positive(speed)) errors.push_back("speed must be finite and greater than zero");
    if (std::string overrun = lanes::course_overrun_error(speed, course_length); !overrun.empty())
        errors.push_back(std::move(overrun));
    if (!positive(course_length)) errors.push_back("course_length must be finite and greater than zero");
    if (!positive(lane_change_seconds)) errors.push_back("lane_change_seconds must be finite and greater than zero");
    // Lanes are one unit apart, so a tolerance below 0.5 keeps a rider between two lanes from
    // being in reach of both. At position 1.5 each neighbour is 0.5 away and neither is reached.
    if (!(positive(token_lane_tolerance) && token_lane_tolerance < 0.5))
        errors.push_back("token_lane_tolerance must be finite and in (0, 0.5)");
    if (tokens.empty()) errors.push_back("tokens must not be empty");

    std::set<std::string> seen_ids;
    std::set<int> row_lanes;
    bool row_open = false;
    double row_distance = 0.0;
    double largest = -std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < tokens.size(); ++i) {
        const auto& t = tokens[i];
        // seen_ids is carried through the whole loop. An entry for which this call answers false
        // takes no part in the row and order checks below.
        if (!BonusTokenDefinition::append_entry_errors(errors, i, t.get(), course_length, seen_ids)) continue;
        if (std::isfinite(t->distance)) {
            if (!row_open || !same_prize_row(row_distance, t->distance)) {
                row_open = true;
                row_distance = t->distance;
                // Lanes need to be unique only within a row, so a new row starts with an empty
                // set.
                row_lanes.clear();
            }
            if (!row_lanes.insert(t->lane_index).second)
                errors.push_back(strf("duplicate prize lane %d at distance %s", t->lane_index,
                                      real_text(t->distance).c_str()));
        }
        // Compared with the largest distance so far, not just the previous one: for 100, 500, 200,
        // 300 both 200 and 300 are reported. Equal distances pass, as a row needs them.
        if (t->distance < largest) errors.push_back("tokens must be authored in nondecreasing distance order");
        if (t->distance > largest) largest = t->distance;
    }
    return errors;
}

void BonusCourseDefinition::validate() const {
    fail_on_validation_errors("BonusCourseDefinition validation failed:\n- ", get_validation_errors());
}

}  // namespace kel
