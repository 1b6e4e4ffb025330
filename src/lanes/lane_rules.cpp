#include "lanes/lane_rules.h"

#include <cmath>

#include "engine/core/strf.h"

namespace kel::lanes {

namespace {
constexpr double TOLERANCE = 0.00001;

bool within(double a, double b, double scale) {
    if (a == b) return true;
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

std::string slot_key(double distance, int lane_index) { return strf("%.3f:%d", distance, lane_index); }

std::string distance_key(double distance) { return strf("%.3f", distance); }

}  // namespace kel::lanes
