/*
 * Feeds a small text script of input events into a scene tree and checks which tick sees them,
 * then checks the error text for malformed scripts. A node in the tree records what its tick
 * handler saw, one entry per step.
 */
#include <gtest/gtest.h>

#include "engine/app/input_timeline.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"

namespace kel {
namespace {

// Records whether the jump action was seen pressed by each tick.
class JumpWatcher : public Node {
public:
    std::vector<bool> seen;
    void on_tick(double) override { seen.push_back(tree()->ext<Input>().pressed_since_tick("jump")); }
};

TEST(InputTimeline, EventsReachTheTickTheyNameAndNoOther) {
    SceneTree tree;
    auto* w = static_cast<JumpWatcher*>(tree.set_current_scene(std::make_unique<JumpWatcher>()));
    InputTimeline timeline;
    std::string error;
    ASSERT_TRUE(timeline.parse("# a tap on tick 2\n2 press jump\n2 release jump\n", &error)) << error;
    for (int f = 0; f < 5; ++f) {
        // Feeding comes before the step, so an event named for tick 2 is already there when tick 2
        // runs. Press and release arrive in the same feed, and the tick still sees the press.
        timeline.feed_until(tree, tree.tick_count());
        tree.step_frame(SceneTree::TICK_SECONDS);
    }
    EXPECT_EQ(w->seen, (std::vector<bool>{false, false, true, false, false}));
    EXPECT_TRUE(timeline.done());
}

TEST(InputTimeline, BadLinesNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    for (Case c : {Case{"x press jump", "line 1: expected a tick number"},
                   {"\n4 wiggle", "line 2: unknown event kind"},
                   {"1 key NOPE down", "line 1: unknown key name"},
                   {"1 touch_down 0 10", "line 1: expected: INDEX X Y"},
                   {"-3 press jump", "line 1: tick must not be negative"}}) {
        InputTimeline t;
        std::string error;
        EXPECT_FALSE(t.parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace kel
