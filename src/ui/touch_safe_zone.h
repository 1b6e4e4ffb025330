#pragma once
// TouchSafeZone: measures, in screen space, how much of an on-screen subject touch controls hide.
// Class-level functions only; it keeps no state. Rectangles are logical screen pixels, such as the
// touch controls' own control rectangles.
#include <vector>

#include "engine/math/rect2.h"

namespace kel {

class TouchSafeZone {
public:
    static constexpr const char* AUTHORITY = "screen_space_only";

    TouchSafeZone() = delete;

    // Share of the subject (0..1) that the exclusion covers; 0 for a subject without area.
    static double screen_rect_intersection_ratio(const Rect2& subject, const Rect2& exclusion);
    // Share of the subject (0..1) left outside all exclusions; each exclusion's overlap counts on its
    // own, so overlapping exclusions count their shared part once each. 1 for a subject without area.
    static double visible_ratio_outside_exclusions(const Rect2& subject, const std::vector<Rect2>& exclusions);
    // Whether some control rectangle holds the whole subject (edges included).
    static bool complete_silhouette_inside_any_control(const Rect2& subject, const std::vector<Rect2>& controls);
};

}  // namespace kel
