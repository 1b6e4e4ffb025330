#pragma once
// PitHazardCue: the animated marker drawn in a pit gap so the player reads it as a drop: a dark water
// body filling the gap, two slanted ticks at each rim, two downward chevrons and three bubbles that
// rise out of the water in a loop. Drawn entirely in code; it owns no collision and decides nothing.
//
// Its origin lies on the middle of the gap, on the gap's ground line. The builder's art step
// configures it (configure) before adding it under the pit's rim sprite or a node at the gap.
#include <array>
#include <string>
#include <string_view>

#include "engine/core/node2d.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"

namespace kel {

class PitHazardCue : public Node2D {
public:
    static constexpr Color DEEP_WATER{0.012f, 0.035f, 0.027f, 0.86f};
    static constexpr Color INNER_WATER{0.035f, 0.105f, 0.075f, 0.88f};
    static constexpr Color MUD_ACCENT{0.78f, 0.72f, 0.25f, 0.98f};
    static constexpr Color BLACKWATER_ACCENT{0.48f, 0.78f, 0.58f, 0.98f};
    static constexpr Color SHADOW_LINE{0.0f, 0.012f, 0.01f, 1.0f};
    static constexpr double BUBBLE_CYCLE_SECONDS = 1.8;
    static constexpr double MINIMUM_GAP_WIDTH = 48.0;
    static constexpr int DRAW_ORDER = 1;

    struct Bubble {
        Vector2i position;  // whole pixels in the marker's frame
        int size;           // half side of the square
        double alpha;
    };

    explicit PitHazardCue(std::string name = "PitHazardCue");
    ~PitHazardCue() override;

    // Asserts a non-empty id ("PitHazardCue requires a typed hazard id") and a gap of at least 48 px
    // ("PitHazardCue gap must match a traversable typed pit"); a refused call changes nothing.
    // Names the node "<HazardId>GameplayCue" and tags it with hazard_id, gap_width, visual_only and
    // owns_collision.
    void configure(std::string_view value_id, double value_gap_width);
    double get_gap_width() const { return _gap_width; }
    const std::string& hazard_id() const { return _hazard_id; }
    double phase() const { return _phase; }
    // For tests and the frame tools: the bubble phase, wrapped into [0, 1).
    void set_phase(double phase);

    // The blackwater accent for the two blackwater pits, the mud accent for every other.
    Color accent() const;
    // The three bubbles at the current phase.
    std::array<Bubble, 3> bubbles() const;

    void on_enter() override;
    void on_frame(double delta) override;
    void on_draw(Canvas& canvas) override;

private:
    std::string _hazard_id;
    double _gap_width = 64.0;
    double _phase = 0.0;
};

}  // namespace kel
