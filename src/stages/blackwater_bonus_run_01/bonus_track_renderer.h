#pragma once
// BonusTrackRenderer: the track of both lane stages, drawn in code: a dark band behind the three
// lanes, a faint line along each lane, dashes under each lane that scroll with the run at the
// rate of the course items (0.5 px per unit), and eighteen light streaks that sweep faster. The
// picture depends only on the scroll distance, the lanes and the screen size; it is redrawn only
// after a change (several changes in one frame give one drawing).
#include "engine/core/node2d.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"

namespace kel {

class LaneCourse;

class BonusTrackRenderer : public Node2D {
public:
    static constexpr Color BAND_COLOR{0.01f, 0.07f, 0.075f, 0.62f};
    static constexpr Color LANE_LINE_COLOR{0.27f, 0.72f, 0.68f, 0.18f};
    static constexpr Color DASH_COLOR{0.94f, 0.73f, 0.24f, 0.34f};
    static constexpr int STREAK_COUNT = 18;

    explicit BonusTrackRenderer(std::string name = "TrackRenderer");

    // The course is kept, not owned: the director holds it for the scene's life.
    void configure(const LaneCourse* course);
    void set_distance(double value);
    double distance() const { return _distance; }
    // Drawings made so far (each served redraw request counts once).
    int draw_count() const { return _draw_count; }

    void on_draw(Canvas& canvas) override;

private:
    Vector2 _screen_size() const;

    const LaneCourse* _course = nullptr;
    double _distance = 0.0;
    int _draw_count = 0;
};

}  // namespace kel
