#pragma once
// FloorGapPit: what the stage builder and the directors need of any gap in the ground that the hero
// can fall into — the stage-01 pits and the stage-02 causeway alike. Each pit record supplies its
// id, gap and fall line; the fall and safe-side rules are shared.
#include <string>

#include "engine/math/vector2.h"

namespace kel {

class FloorGapPit {
public:
    virtual ~FloorGapPit() = default;

    virtual const std::string& get_hazard_id() const = 0;
    // (start x, end x) of the gap, in root x.
    virtual Vector2i get_floor_gap_x() const = 0;
    // A fall counts once the root is at or below this y.
    virtual int get_fall_minimum_root_y() const = 0;

    // end - start; taken in 64 bits and held to the int range so extreme loaded edges cannot wrap.
    int gap_width() const;
    // -1 at or left of the gap's start, +1 at or right of its end, 0 strictly inside.
    int safe_side_for_grounded_root(double root_x) const;
    // Airborne, moving down, root x within the gap (edges included) and root y on or below the fall line.
    bool accepted_fall(Vector2 root, double velocity_y, bool grounded) const;
};

}  // namespace kel
