// The pit marker: its configuration checks, name and tags, the accent by hazard id, the bubble loop's
// positions and fade, and its drawing call by call.
#include <gtest/gtest.h>

#include "engine/core/contract.h"
#include "engine/core/scene_tree.h"
#include "engine/render/canvas.h"
#include "stage_world.h"
#include "stages/pit_hazard_cue.h"

namespace kel::test {
namespace {

// Configures the pit marker with a hazard id and a gap width, then checks what follows from them:
// name, tags, accent colour, bubbles and the recorded draw commands. A phase between 0 and 1 moves
// the bubbles; it is set directly in some tests and driven by scene tree frames in the last. The
// drawing test fixes the order of the commands as well as their shapes.
TEST(PitHazardCue, ConfigureNamesAndTagsTheMarkerAndPicksTheAccent) {
    PitHazardCue causeway;
    causeway.configure("collapsed_causeway_gap_01", 80.0);
    EXPECT_EQ(causeway.name(), "CollapsedCausewayGap01GameplayCue");
    EXPECT_EQ(causeway.get_gap_width(), 80.0);
    EXPECT_EQ(causeway.accent(), PitHazardCue::BLACKWATER_ACCENT);
    EXPECT_EQ(causeway.meta().get("hazard_id", Value()).as_text(), "collapsed_causeway_gap_01");
    EXPECT_EQ(causeway.meta().get("gap_width", Value()).as_real(), 80.0);
    EXPECT_EQ(causeway.meta().get("visual_only", Value()), Value(true));
    EXPECT_EQ(causeway.meta().get("owns_collision", Value()), Value(false));

    struct Case {
        const char* id;
        Color accent;
    };
    for (const Case c : {Case{"blackwater_washout_02", PitHazardCue::BLACKWATER_ACCENT},
                         Case{"sinkhole_gap_01", PitHazardCue::MUD_ACCENT}}) {
        PitHazardCue cue;
        cue.configure(c.id, 64.0);
        EXPECT_EQ(cue.accent(), c.accent) << c.id;
    }
}

TEST(PitHazardCue, RefusesAnEmptyIdAndAGapNarrowerThan48) {
    PitHazardCue cue;
    // A good call comes first, at the smallest width allowed, so that the refused calls have a
    // state they could spoil.
    cue.configure("sinkhole_gap_01", 48.0);
    EXPECT_EQ(cue.get_gap_width(), 48.0);
    EXPECT_EQ(broken_contract([&] { cue.configure("sinkhole_gap_01", 47.9); }),
              "PitHazardCue gap must match a traversable typed pit");
    EXPECT_EQ(broken_contract([&] { cue.configure("", 64.0); }), "PitHazardCue requires a typed hazard id");
    EXPECT_EQ(cue.get_gap_width(), 48.0);  // a refused call changes nothing
    EXPECT_EQ(cue.hazard_id(), "sinkhole_gap_01");
}

// The expected figures fit a rise of 48 px from y = 18, with y growing downwards. The alpha is
// 0.35 plus 0.55 times a share that falls near the top: bubble 2 has share 0.96, so 0.35 + 0.528 =
// 0.878.
TEST(PitHazardCue, BubblesRiseAThirdOfACycleApartAndFadeNearTheTop) {
    PitHazardCue cue;
    cue.configure("sinkhole_gap_01", 64.0);
    const auto b = cue.bubbles();
    EXPECT_EQ(b[0].position, Vector2i(-17, 18));
    EXPECT_EQ(b[1].position, Vector2i(14, 2));
    EXPECT_EQ(b[2].position, Vector2i(-3, -15));
    EXPECT_EQ(b[0].size, 1);
    EXPECT_EQ(b[1].size, 2);
    EXPECT_NEAR(b[0].alpha, 0.9, 1e-9);
    EXPECT_NEAR(b[2].alpha, 0.878, 1e-9);

    // Near the end of a rise a bubble is high and faint; then it jumps back to the bottom.
    cue.set_phase(0.99);
    // 18 − 48 × 0.99 = −29.52, which rounds to −30.
    EXPECT_EQ(cue.bubbles()[0].position.y, -30);
    EXPECT_NEAR(cue.bubbles()[0].alpha, 0.35 + 0.03 * 0.55, 1e-9);
    // The end of the cycle is the same as its start, so a phase of 1.0 is kept as 0.0.
    cue.set_phase(1.0);
    EXPECT_EQ(cue.phase(), 0.0);
}

// A 64-px gap at phase 0 with the mud accent, call by call: the water body, the inner strip, the
// shadow line, the rim ticks, the two chevrons and the three bubbles.
TEST(PitHazardCue, DrawsEachShapeAtItsPointsAndColours) {
    PitHazardCue cue;
    cue.configure("sinkhole_gap_01", 64.0);
    Canvas canvas;
    cue.on_draw(canvas);
    const Color shape = PitHazardCue::MUD_ACCENT.with_alpha(0.72f);
    const Color faint = PitHazardCue::MUD_ACCENT.with_alpha(0.46f);
    // An entry fills either points or rect and leaves the other empty, according to its kind.
    struct Want {
        DrawKind kind;
        Color color;
        std::vector<Vector2> points;  // a line's two ends, a polygon's outline
        Rect2 rect;                   // a filled rectangle
    };
    auto line = [](Vector2 a, Vector2 b, Color c) { return Want{DrawKind::LINE, c, {a, b}, {}}; };
    // A bubble's rectangle starts at its position less its size and is twice the size wide:
    // position (14, 2) with size 2 gives (12, 0, 4, 4).
    auto square = [](Rect2 r, double alpha) {
        return Want{DrawKind::RECT, PitHazardCue::MUD_ACCENT.with_alpha(float(alpha)), {}, r};
    };
    // Coordinates are relative to the middle of the gap, so 64 px run from −32 to 32 and the inner
    // strip, 27 px to each side, stops 5 px short of both edges. Later entries are painted over
    // earlier ones.
    const std::vector<Want> want = {
        {DrawKind::POLYGON,
         PitHazardCue::DEEP_WATER,
         {{-32, -11}, {-18.56f, -14}, {-6.4f, -11}, {5.76f, -14}, {18.56f, -10}, {32, -12}, {26, 4}, {19, 17},
          {8, 36}, {-8, 36}, {-19, 17}, {-26, 4}},
         {}},
        {DrawKind::RECT, PitHazardCue::INNER_WATER, {}, {-27, -10, 54, 3}},
        line({-25, -5}, {25, -5}, PitHazardCue::SHADOW_LINE),
        line({-30, -27}, {-24, -19}, shape),
        line({-29, -18}, {-22, -13}, shape),
        line({30, -27}, {24, -19}, shape),
        line({29, -18}, {22, -13}, shape),
        line({-5, 4}, {0, 8}, shape),
        line({0, 8}, {5, 4}, shape),
        line({-5, 15}, {0, 19}, faint),
        line({0, 19}, {5, 15}, faint),
        square({-18, 17, 2, 2}, 0.9),
        square({12, 0, 4, 4}, 0.9),
        square({-4, -16, 2, 2}, 0.878),
    };
    const auto& got = canvas.commands();
    // Stops the test on a different count, since the loop below indexes both lists together.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "call " << i);
        EXPECT_EQ(got[i].kind, want[i].kind);
        // Alpha gets a tolerance because it passes through float; the other channels are compared
        // exactly, with alpha set to zero on both sides.
        EXPECT_NEAR(got[i].color.a, want[i].color.a, 1e-6);
        EXPECT_EQ(got[i].color.with_alpha(0.0f), want[i].color.with_alpha(0.0f));
        // Holds for all the commands, so the polygon and the rectangles must carry a width of 1
        // too.
        EXPECT_EQ(got[i].width, 1.0f);
        ASSERT_EQ(got[i].points.size(), want[i].points.size());
        for (size_t k = 0; k < want[i].points.size(); ++k) {
            EXPECT_NEAR(got[i].points[k].x, want[i].points[k].x, 1e-4) << "point " << k;
            EXPECT_NEAR(got[i].points[k].y, want[i].points[k].y, 1e-4) << "point " << k;
        }
        if (want[i].kind == DrawKind::RECT) {
            EXPECT_EQ(got[i].rect, want[i].rect);
        }
    }
}

TEST(PitHazardCue, PhaseAdvancesWithFrameTimeAndStaysInTheUnitInterval) {
    SceneTree tree;
    // The tree owns the scene and the marker; both pointers are good only while it lives.
    Node* root = tree.set_current_scene(std::make_unique<Node2D>("Scene"));
    auto* cue = root->add<PitHazardCue>();
    cue->configure("sinkhole_gap_01", 64.0);
    EXPECT_EQ(cue->z_index(), PitHazardCue::DRAW_ORDER);
    auto run_frames = [&](int n) {
        for (int i = 0; i < n; ++i) tree.step_frame(SceneTree::TICK_SECONDS);
    };
    // A cycle lasts 1.8 s, so 54 frames of 1/60 s give 0.9 / 1.8 = 0.5.
    run_frames(54);  // 0.9 s: half a bubble cycle
    EXPECT_NEAR(cue->phase(), 0.5, 1e-9);
    // 0.5 + 1.35 / 1.8 = 1.25, which wraps to 0.25.
    run_frames(81);  // 1.35 s more: past the wrap
    EXPECT_NEAR(cue->phase(), 0.25, 1e-9);
}

}  // namespace
}  // namespace kel::test
