/*
 * Draws the lane track from scratch for each redraw, back to front: band, lane lines with their
 * dashes, then streaks. Setting the course or the distance only stores the value and requests a
 * redraw. Positions are computed from the total distance and not stepped per frame, so the same
 * distance gives the same picture and nothing drifts.
 */
#include "stages/blackwater_bonus_run_01/bonus_track_renderer.h"

#include <algorithm>

#include "engine/core/contract.h"
#include "engine/core/scene_tree.h"
#include "engine/math/math_util.h"
#include "engine/render/canvas.h"
#include "engine/render/renderer.h"
#include "lanes/lane_course.h"

namespace kel {

namespace {
constexpr double BAND_MARGIN = 38.0;
constexpr double DASH_DROP = 29.0;
constexpr double DASH_PERIOD = 92.0;
constexpr double DASH_LENGTH = 42.0;
constexpr double DASH_LANE_SHIFT = 23.0;
constexpr double PIXELS_PER_DISTANCE = 0.5;
constexpr double STREAK_WRAP_MARGIN = 220.0;
constexpr double STREAK_LEFT = 110.0;
constexpr double STREAK_TOP = 92.0;
}  // namespace

BonusTrackRenderer::BonusTrackRenderer(std::string name) : Node2D(std::move(name)) {}

void BonusTrackRenderer::configure(const LaneCourse* course) {
    // A null course is refused and the one set before stays in use.
    if (!contract_check(course != nullptr, "BonusTrackRenderer.configure: a course offering lane_y is required"))
        return;
    _course = course;
    request_redraw();
}

void BonusTrackRenderer::set_distance(double value) {
    _distance = value;
    request_redraw();
}

// Outside a tree, or in a tree without a Renderer, the fixed logical size stands in, so drawing
// has a usable width and height.
Vector2 BonusTrackRenderer::_screen_size() const {
    if (tree()) {
        if (const auto* r = tree()->find_ext<Renderer>()) {
            const Vector2i size = r->logical_size();
            return {float(size.x), float(size.y)};
        }
    }
    return {float(Renderer::LOGICAL_WIDTH), float(Renderer::LOGICAL_HEIGHT)};
}

void BonusTrackRenderer::on_draw(Canvas& canvas) {
    if (!_course) return;
    ++_draw_count;
    const Vector2 screen = _screen_size();
    const double w = screen.x, h = screen.y;
    // Lane 0 has to be the uppermost and lane 2 the lowest, or the band's height would come out
    // wrong.
    const double top = _course->lane_y(0) - BAND_MARGIN;
    const double bottom = _course->lane_y(2) + BAND_MARGIN;
    canvas.draw_rect(Rect2(0.0f, float(top), float(w), float(bottom - top)), BAND_COLOR);
    for (int i = 0; i < 3; ++i) {
        const float y = float(_course->lane_y(i));
        canvas.draw_line({0.0f, y}, {float(w), y}, LANE_LINE_COLOR, 2.0f);
        // At distance 100 the offsets are 50, 73 and 4 (96 wrapped at 92), which staggers the
        // dashes between lanes.
        const double offset = fposmod(_distance * PIXELS_PER_DISTANCE + DASH_LANE_SHIFT * i, DASH_PERIOD);
        // Starting up to one period left of the screen and running one past its right edge leaves
        // no gap at either side while scrolling.
        for (double x = -offset; x < w + DASH_PERIOD; x += DASH_PERIOD) {
            canvas.draw_line({float(x), y + float(DASH_DROP)}, {float(x + DASH_LENGTH), y + float(DASH_DROP)},
                             DASH_COLOR, 2.0f);
        }
    }
    // At least 1, so that the wrap below never divides by zero or a negative height on a very low
    // screen.
    const double streak_band = std::max(1.0, h - STREAK_LEFT);
    for (int k = 0; k < STREAK_COUNT; ++k) {
        const double rate = 0.58 + 0.07 * (k % 3);
        // x runs from -110 to just under w + 110. The longest streak is 73 px, so the jump from
        // one end to the other happens off screen.
        const double x = fposmod(137.0 * k - _distance * rate, w + STREAK_WRAP_MARGIN) - STREAK_LEFT;
        const double y = STREAK_TOP + fposmod(47.0 * k, streak_band);
        const double length = 34.0 + 13.0 * (k % 4);
        const Color color{0.82f, 0.92f, 0.58f, float(0.12 + 0.05 * (k % 3))};
        canvas.draw_line({float(x), float(y)}, {float(x + length), float(y)}, color, float(1 + k % 2));
    }
}

}  // namespace kel
