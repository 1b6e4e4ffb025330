/*
 * Steps a scene tree by hand and checks which values a tween hands to its setter, on which frame
 * it ends and how often it reports that. The fixture collects every value and counts the finished
 * signals, so a test makes a tween, calls step_frame a known number of times and compares the two
 * records. The start value arrives during creation, before any frame, and therefore heads each
 * list. One test calls ease_progress directly and needs no tree.
 */
#include "engine/core/tween.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/core/tween_runner.h"

namespace kel {
namespace {

// A power of two keeps sums and quotients of steps exact, so value lists can be compared with ==
// instead of a tolerance.
constexpr double STEP = 1.0 / 64.0;  // binary-exact frame time

// The setter and the finished callback both hold this fixture's address, so it must stay in place
// while its tree can still step. The owner is made from the tree and has to be declared after it.
struct TweenFixture {
    SceneTree tree;
    Node* owner = tree.root()->add<Node>("Owner");
    std::vector<double> values;
    int finished = 0;
    Tween* make(double from, double to, double duration, Ease ease = Ease::LINEAR) {
        Tween* t = Tween::create(
            *owner, from, to, duration, [this](double v) { values.push_back(v); }, ease);
        t->finished.connect(owner, [this] { ++finished; });
        return t;
    }
};

TEST(Tween, StartValueAtCreationThenOneAdvancePerFramePassAndFinishedOnce) {
    TweenFixture f;
    // A handle is kept because the tween is dropped once finished, and a plain pointer could not
    // be asked afterwards whether it still lives.
    Handle<Tween> t = f.make(1.0, 0.0, 4 * STEP);
    EXPECT_EQ(f.values, (std::vector<double>{1.0}));
    // Four frames use up the length; the two more show that neither a value nor a second finished
    // signal follows.
    for (int i = 0; i < 6; ++i) f.tree.step_frame(STEP);
    EXPECT_EQ(f.values, (std::vector<double>{1.0, 0.75, 0.5, 0.25, 0.0}));
    EXPECT_EQ(f.finished, 1);
    EXPECT_FALSE(t.alive());  // the runner drops finished tweens
}

// At 60 frames a second a 0.25 s tween (the scene change's fade) ends on its 15th frame, although
// fifteen sixtieths add up a hair below 0.25.
TEST(Tween, EndsOnTheFrameItsLengthGivesAtSixtyFrames) {
    TweenFixture f;
    f.make(0.0, 1.0, 0.25);
    for (int i = 0; i < 14; ++i) f.tree.step_frame(1.0 / 60.0);
    EXPECT_EQ(f.finished, 0);
    f.tree.step_frame(1.0 / 60.0);
    EXPECT_EQ(f.finished, 1);
    EXPECT_EQ(f.values.back(), 1.0);
}

TEST(Tween, MadeDuringAFrameFirstMovesInTheNextFrame) {
    TweenFixture f;
    struct Starter : Node {
        TweenFixture* fx = nullptr;
        bool started = false;
        void on_frame(double) override {
            if (!started) fx->make(0.0, 1.0, 2 * STEP);
            started = true;
        }
    };
    auto* s = f.tree.root()->add<Starter>();
    s->fx = &f;
    f.tree.step_frame(STEP);
    EXPECT_EQ(f.values, (std::vector<double>{0.0}));
    f.tree.step_frame(STEP);
    EXPECT_EQ(f.values, (std::vector<double>{0.0, 0.5}));
}

TEST(Tween, FinishesWhileTheTreeIsHeldOnlyWhenAskedOrItsOwnerKeepsRunning) {
    struct Case {
        bool runs_while_held;
        RunMode owner_mode;
        int finished;
    };
    const Case cases[] = {{true, RunMode::FROM_PARENT, 1},
                          {false, RunMode::FROM_PARENT, 0},
                          {false, RunMode::KEEPS_RUNNING, 1}};
    for (const Case& c : cases) {
        TweenFixture f;
        f.owner->set_run_mode(c.owner_mode);
        f.make(0.0, 1.0, 0.25)->set_runs_while_held(c.runs_while_held);
        f.tree.set_held(true);
        // 16 steps of 1/64 make 0.25 s, so 17 frames are enough for any tween that is allowed to
        // run.
        for (int i = 0; i < 17; ++i) f.tree.step_frame(STEP);
        EXPECT_EQ(f.finished, c.finished) << c.runs_while_held;
        EXPECT_EQ(f.values.back(), c.finished ? 1.0 : 0.0);
    }
}

TEST(Tween, KillAndOwnerFreeEndItSilently) {
    TweenFixture f;
    Handle<Tween> killed = f.make(0.0, 1.0, 0.25);
    f.tree.step_frame(STEP);
    killed->kill();
    f.tree.step_frame(STEP);
    // The start value and one step of 1/16 are all that arrived: kill neither jumps to the end
    // value nor lets another step through.
    EXPECT_EQ(f.values.size(), 2u);
    EXPECT_FALSE(killed.alive());

    TweenFixture g;
    Handle<Tween> orphan = g.make(0.0, 1.0, 0.25);
    g.owner->free_later();
    for (int i = 0; i < 20; ++i) g.tree.step_frame(STEP);
    EXPECT_EQ(g.values, (std::vector<double>{0.0}));
    EXPECT_EQ(g.finished, 0);
    EXPECT_FALSE(orphan.alive());
}

TEST(Tween, EasingCurves) {
    struct Case {
        Ease ease;
        double t, expected;
    };
    // The last row passes a progress beyond 1 and expects it to be held at the end of the curve.
    const Case cases[] = {{Ease::LINEAR, 0.3, 0.3},         {Ease::QUAD_IN, 0.5, 0.25},
                          {Ease::QUAD_OUT, 0.5, 0.75},      {Ease::QUAD_IN_OUT, 0.25, 0.125},
                          {Ease::QUAD_IN_OUT, 0.75, 0.875}, {Ease::QUAD_OUT, 1.5, 1.0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(ease_progress(c.ease, c.t), c.expected);
}

TEST(Tween, DrivesColoursThroughTheSetter) {
    SceneTree tree;
    Node* owner = tree.root()->add<Node>();
    Color seen;
    Tween::create(*owner, Color(1, 1, 1, 1), Color(1, 0.5f, 0, 0), 2 * STEP, [&seen](Color c) { seen = c; });
    tree.step_frame(STEP);
    // Halfway, green is between 1 and 0.5 and alpha between 1 and 0, so each channel moves by
    // itself.
    EXPECT_FLOAT_EQ(seen.g, 0.75f);
    EXPECT_FLOAT_EQ(seen.a, 0.5f);
}

}  // namespace
}  // namespace kel
