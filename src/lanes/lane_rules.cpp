/*
 * Stateless checks and key formats for course data; both relative comparisons go through one
 * helper and differ only in which argument sets the scale.
 */
#include "lanes/lane_rules.h"

#include <cmath>

#include "engine/core/strf.h"

namespace kel::lanes {

namespace {
constexpr double TOLERANCE = 0.00001;

bool within(double a, double b, double scale) {
    // Equal infinities pass here; their difference is NaN and would fail the test below.
    if (a == b) return true;
    // At scale 960 the limit is 0.0096; below scale 1 it stays at 0.00001.
    return std::fabs(a - b) < std::fmax(TOLERANCE, TOLERANCE * std::fabs(scale));
}
}  // namespace

bool is_stable_id(std::string_view id) {
    if (id.empty() || id[0] < 'a' || id[0] > 'z') return false;
    for (char c : id) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

bool approx_equal_by_later(double earlier, double later) { return within(earlier, later, later); }

bool approx_equal_by_first(double first, double second) { return within(first, second, first); }

bool approx_zero(double x) { return std::fabs(x) < TOLERANCE; }

std::string course_overrun_error(double speed, double course_length) {
    const bool measurable = std::isfinite(speed) && speed > 0.0 && std::isfinite(course_length) && course_length > 0.0;
    // With a course of 100, speed 1000 covers exactly 100 in one step and passes, while 1001 is
    // refused.
    if (!measurable || speed * MAX_RUN_STEP_SECONDS <= course_length) return "";
    return strf("speed %s crosses the whole course (%s) in one run step of %s s", real_text(speed).c_str(),
                real_text(course_length).c_str(), strf("%g", MAX_RUN_STEP_SECONDS).c_str());
}

// Distances that round to the same three decimals share a key, so 960.0004 in lane 2 also gives
// "960.000:2".
std::string slot_key(double distance, int lane_index) { return strf("%.3f:%d", distance, lane_index); }

std::string distance_key(double distance) { return strf("%.3f", distance); }

}  // namespace kel::lanes
