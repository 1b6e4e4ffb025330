// The pit marker: its configuration checks, name and tags, the accent by hazard id, and the bubble
// loop's positions and fade.
#include <gtest/gtest.h>

#include "engine/core/contract.h"
#include "engine/core/scene_tree.h"
#include "stage_world.h"
#include "stages/pit_hazard_cue.h"

namespace kel::test {
namespace {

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
    cue.configure("sinkhole_gap_01", 48.0);
    EXPECT_EQ(cue.get_gap_width(), 48.0);
    EXPECT_EQ(broken_contract([&] { cue.configure("sinkhole_gap_01", 47.9); }),
              "PitHazardCue gap must match a traversable typed pit");
    EXPECT_EQ(broken_contract([&] { cue.configure("", 64.0); }), "PitHazardCue requires a typed hazard id");
    EXPECT_EQ(cue.get_gap_width(), 48.0);  // a refused call changes nothing
    EXPECT_EQ(cue.hazard_id(), "sinkhole_gap_01");
}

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
    EXPECT_EQ(cue.bubbles()[0].position.y, -30);
    EXPECT_NEAR(cue.bubbles()[0].alpha, 0.35 + 0.03 * 0.55, 1e-9);
    cue.set_phase(1.0);
    EXPECT_EQ(cue.phase(), 0.0);
}

TEST(PitHazardCue, PhaseAdvancesWithFrameTimeAndStaysInTheUnitInterval) {
    SceneTree tree;
    Node* root = tree.set_current_scene(std::make_unique<Node2D>("Scene"));
    auto* cue = root->add<PitHazardCue>();
    cue->configure("sinkhole_gap_01", 64.0);
    EXPECT_EQ(cue->z_index(), PitHazardCue::DRAW_ORDER);
    auto run_frames = [&](int n) {
        for (int i = 0; i < n; ++i) tree.step_frame(SceneTree::TICK_SECONDS);
    };
    run_frames(54);  // 0.9 s: half a bubble cycle
    EXPECT_NEAR(cue->phase(), 0.5, 1e-9);
    run_frames(81);  // 1.35 s more: past the wrap
    EXPECT_NEAR(cue->phase(), 0.25, 1e-9);
}

}  // namespace
}  // namespace kel::test
