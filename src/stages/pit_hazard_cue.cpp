/*
 * Draws the pit marker from two inputs, the gap width and a looping phase. The frame step advances
 * the phase through set_phase, which wraps it and asks for a redraw; drawing then derives the
 * bubbles afresh, so no bubble keeps state of its own. The hazard id chooses the accent colour.
 * Positions are relative to the node's origin, with negative y above the ground line.
 */
#include "stages/pit_hazard_cue.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/contract.h"
#include "engine/math/math_util.h"
#include "engine/render/canvas.h"
#include "engine/text/text_util.h"

namespace kel {

namespace {

constexpr double BUBBLE_X_FACTORS[3] = {-0.27, 0.22, -0.04};
// The three bubbles run a third of a cycle apart.
constexpr double BUBBLE_STAGGER = 0.34;
constexpr double SHAPE_ACCENT_ALPHA = 0.72;
constexpr double FAINT_ACCENT_ALPHA = 0.46;

// Wraps into [0, 1), negatives included: -0.25 gives 0.75. For a tiny negative input the
// subtraction can round up to exactly 1.0, which the last line turns into 0.
double wrap_unit(double v) {
    double w = v - std::floor(v);
    return w >= 1.0 ? 0.0 : w;
}

}  // namespace

PitHazardCue::PitHazardCue(std::string name) : Node2D(std::move(name)) {}
PitHazardCue::~PitHazardCue() = default;

void PitHazardCue::configure(std::string_view value_id, double value_gap_width) {
    if (!contract_check(!value_id.empty(), "PitHazardCue requires a typed hazard id")) return;
    // A NaN width fails this comparison too. Both checks come before the first assignment, so a
    // refused call leaves the old state whole.
    if (!contract_check(value_gap_width >= MINIMUM_GAP_WIDTH, "PitHazardCue gap must match a traversable typed pit"))
        return;
    _hazard_id = std::string(value_id);
    _gap_width = value_gap_width;
    set_name(pascal_case(_hazard_id) + "GameplayCue");
    meta().set("hazard_id", Value(_hazard_id));
    meta().set("gap_width", Value(_gap_width));
    meta().set("visual_only", Value(true));
    meta().set("owns_collision", Value(false));
    request_redraw();
}

void PitHazardCue::set_phase(double phase) {
    _phase = wrap_unit(phase);
    request_redraw();
}

Color PitHazardCue::accent() const {
    // Matches whole ids, so a new blackwater pit needs its id added here or it gets the mud
    // accent.
    const bool blackwater = _hazard_id == "blackwater_washout_02" || _hazard_id == "collapsed_causeway_gap_01";
    return blackwater ? BLACKWATER_ACCENT : MUD_ACCENT;
}

std::array<PitHazardCue::Bubble, 3> PitHazardCue::bubbles() const {
    std::array<Bubble, 3> out{};
    for (int i = 0; i < 3; ++i) {
        const double progress = wrap_unit(_phase + BUBBLE_STAGGER * i);
        // Opacity stays full for the first two thirds of the rise, then falls: alpha goes from 0.9
        // towards 0.35, and the bubble restarts at the bottom.
        const double fade = std::min(1.0, (1.0 - progress) * 3.0);
        // At phase 0 the progress values are 0, 0.34 and 0.68, giving y 18, 2 and -15. In a 100 px
        // gap the x values are -27, 22 and -4.
        out[size_t(i)] = {{int(round_half_away(BUBBLE_X_FACTORS[i] * _gap_width)),
                           int(round_half_away(18.0 - progress * 48.0))},
                          i == 1 ? 2 : 1,
                          0.35 + fade * 0.55};
    }
    return out;
}

void PitHazardCue::on_enter() {
    // Drawn above the rim art it sits in; the renderer samples nearest everywhere.
    set_z_index(DRAW_ORDER);
}

// One full cycle takes 1.8 s, so a 0.45 s frame adds 0.25 to the phase.
void PitHazardCue::on_frame(double delta) { set_phase(_phase + delta / BUBBLE_CYCLE_SECONDS); }

void PitHazardCue::on_draw(Canvas& canvas) {
    // The insets below are fixed pixels. At the 48 px minimum, half is 24 and the lower side
    // points lie at 11, still outside the bottom corners at 8.
    const float half = float(_gap_width * 0.5);
    const Color base = accent();
    const Color shape_accent = base.with_alpha(float(SHAPE_ACCENT_ALPHA));
    const Color faint_accent = base.with_alpha(float(FAINT_ACCENT_ALPHA));

    // A wavy water line a little above the ground line; the sides slope in to a bottom 36 px down.
    canvas.draw_polygon({{-half, -11},
                         {-0.58f * half, -14},
                         {-0.2f * half, -11},
                         {0.18f * half, -14},
                         {0.58f * half, -10},
                         {half, -12},
                         {half - 6, 4},
                         {half - 13, 17},
                         {8, 36},
                         {-8, 36},
                         {-half + 13, 17},
                         {-half + 6, 4}},
                        DEEP_WATER);
    canvas.draw_rect(Rect2(-half + 5, -10, float(_gap_width) - 10, 3), INNER_WATER);
    canvas.draw_line({-half + 7, -5}, {half - 7, -5}, SHADOW_LINE);

    // The sign s mirrors the ticks: with half at 24, the upper right one runs from x 22 to 16 and
    // the left one from -22 to -16.
    for (float s : {-1.0f, 1.0f}) {
        const float rim = s * half;
        canvas.draw_line({rim - 2 * s, -27}, {rim - 8 * s, -19}, shape_accent);
        canvas.draw_line({rim - 3 * s, -18}, {rim - 10 * s, -13}, shape_accent);
    }

    const std::pair<float, Color> chevrons[] = {{4.0f, shape_accent}, {15.0f, faint_accent}};
    for (const auto& [y, color] : chevrons) {
        canvas.draw_line({-5, y}, {0, y + 4}, color);
        canvas.draw_line({0, y + 4}, {5, y}, color);
    }

    // Drawn last, so the bubbles lie over the water and chevrons.
    for (const Bubble& b : bubbles()) {
        const float side = float(2 * b.size);
        canvas.draw_rect(Rect2(float(b.position.x - b.size), float(b.position.y - b.size), side, side),
                         base.with_alpha(float(b.alpha)));
    }
}

}  // namespace kel
