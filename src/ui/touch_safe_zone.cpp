/*
 * Compares rectangles by area in double precision. Both ratios divide overlap by the subject's own
 * area, so a subject without area returns early, before the division.
 */
#include "ui/touch_safe_zone.h"

#include <algorithm>

namespace kel {

namespace {

double area(const Rect2& r) { return r.has_area() ? double(r.size.x) * double(r.size.y) : 0.0; }

// Area the two share; 0 when they only touch or miss.
double overlap_area(const Rect2& a, const Rect2& b) { return a.overlaps(b) ? area(a.intersection(b)) : 0.0; }

}  // namespace

double TouchSafeZone::screen_rect_intersection_ratio(const Rect2& subject, const Rect2& exclusion) {
    const double whole = area(subject);
    if (whole <= 0.0) return 0.0;
    const double shared = overlap_area(subject, exclusion);
    if (shared <= 0.0) return 0.0;
    return std::clamp(shared / whole, 0.0, 1.0);
}

double TouchSafeZone::visible_ratio_outside_exclusions(const Rect2& subject, const std::vector<Rect2>& exclusions) {
    const double whole = area(subject);
    if (whole <= 0.0) return 1.0;
    double covered = 0.0;
    for (const Rect2& e : exclusions) covered += overlap_area(subject, e);
    // Overlaps are summed, so the total can exceed the subject: two exclusions covering the same
    // 60 of 100 square pixels give 1 - 1.2 = -0.2, which the clamp turns into 0.
    return std::clamp(1.0 - covered / whole, 0.0, 1.0);
}

bool TouchSafeZone::complete_silhouette_inside_any_control(const Rect2& subject, const std::vector<Rect2>& controls) {
    // An empty control list gives false.
    return std::any_of(controls.begin(), controls.end(), [&](const Rect2& c) { return c.encloses(subject); });
}

}  // namespace kel
