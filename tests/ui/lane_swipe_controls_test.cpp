// LaneSwipeControls: one lane step per touch once the drag is long and vertical enough, measured
// from the touch-down point, and the ways a gesture is dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_world.h"

#include "engine/input/input_event.h"
#include "ui/lane_swipe_controls.h"

namespace kel::test {
namespace {

// Pushes touch events through the input service, one frame each, at a swipe zone that fills the
// screen. Lane steps the zone emits collect in the fixture's list, while this probe, a service
// outside the stage, notes the touch events that nobody consumed. Read together, the two lists
// tell whether the zone acted on an event, swallowed it or passed it on. Both lists only grow, so
// a test that runs several cases clears them in between.
struct Probe : Node {
    using Node::Node;
    std::vector<std::string> seen;
    void on_unhandled_input(InputEvent& e) override {
        if (e.is_touch_like()) seen.push_back(e.is_drag() ? "drag" : e.is_pressed() ? "down" : "up");
    }
};

struct Swipe : UiWorld {
    // These pointers are borrowed: the tree owns the nodes once SetUp has handed them over.
    LaneSwipeControls* zone = nullptr;
    Node* holder = nullptr;
    Probe* probe = nullptr;
    std::vector<int> steps;
    const Vector2 O{200, 200};

    void SetUp() override {
        UiWorld::SetUp();
        boot();
        probe = tree->add_service(std::make_unique<Probe>("Probe"));
        auto root = std::make_unique<Node>("Stage");
        auto* layer = root->add<CanvasLayer>("MotorControls");
        zone = layer->add<LaneSwipeControls>();
        zone->set_layout_preset(LayoutPreset::FULL_RECT);
        // Kept as a plain Node; the "parent hidden" case casts it back to the CanvasLayer it is.
        holder = layer;
        tree->set_current_scene(std::move(root));
        zone->lane_step_requested.connect(&listener, [this](int d) { steps.push_back(d); });
        step();
    }
    // Each helper runs a frame after its event, so the zone has handled it before the next one is
    // pushed.
    void down(int i, Vector2 at) { input().push_event(InputEvent::touch(i, true, at)), step(); }
    void up(int i, Vector2 at) { input().push_event(InputEvent::touch(i, false, at)), step(); }
    void drag(int i, Vector2 at) { input().push_event(InputEvent::drag(i, at)), step(); }
};

TEST_F(Swipe, OneStepPerTouchOnceTheDragIsLongAndSteepEnough) {
    struct Case {
        const char* what;
        std::vector<Vector2> drags;
        std::vector<int> want;
    };
    // Drags are offsets from the touch-down point, with negative y upwards. The height must be at
    // least 1.25 times the width: 32 across needs 40, which 40 meets; 33 across needs 41.25, so 40
    // waits and 42 steps; 40 across needs 50, so 45 fails. In the last case the finger travels 55
    // px up from its lowest point but ends only 35 px above the start, so nothing steps.
    const std::vector<Case> cases = {
        {"36 px up steps once, dragging on adds nothing", {{0, -20}, {0, -36}, {0, -90}}, {LaneSwipeControls::UP}},
        {"35 px never steps", {{0, -35}, {0, -35}, {1, -35}}, {}},
        {"40 up and 32 across: exactly 1.25", {{32, -40}}, {LaneSwipeControls::UP}},
        {"40 up and 33 across waits for a steeper drag", {{33, -40}, {33, -42}}, {LaneSwipeControls::UP}},
        {"too shallow throughout", {{33, -40}, {40, -45}}, {}},
        {"50 px down", {{0, 50}}, {LaneSwipeControls::DOWN}},
        {"measured from the touch-down point", {{0, 20}, {0, -20}, {0, -35}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        steps.clear();
        down(0, O);
        for (Vector2 d : c.drags) drag(0, O + d);
        EXPECT_EQ(steps, c.want);
        // The lift ends this touch, so the next case starts with a new one and its own single
        // step.
        up(0, O);
    }
    // A new touch may step again.
    steps.clear();
    down(0, O);
    drag(0, O + Vector2(0, -36));
    up(0, O);
    down(0, O);
    drag(0, O + Vector2(0, 36));
    up(0, O);
    EXPECT_EQ(steps, (std::vector<int>{LaneSwipeControls::UP, LaneSwipeControls::DOWN}));
    EXPECT_TRUE(probe->seen.empty());  // the tracked touch's events were all consumed
}

TEST_F(Swipe, ASecondFingerIsPassedOn) {
    down(0, O);
    down(1, O + Vector2(50, 0));
    // 60 px straight up would be a step if this finger were tracked; finger 0 holds the zone and
    // has not moved.
    drag(1, O + Vector2(50, -60));
    up(1, O);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"down", "drag", "up"}));
}

TEST_F(Swipe, DisablingHidingOrAReleaseDropsTheGestureForGood) {
    struct Case {
        const char* what;
        std::function<void(Swipe&)> drop;
        std::function<void(Swipe&)> undo;
    };
    const std::vector<Case> cases = {
        {"disabled", [](Swipe& s) { s.zone->set_swipe_enabled(false); }, [](Swipe& s) { s.zone->set_swipe_enabled(true); }},
        {"hidden", [](Swipe& s) { s.zone->set_swipe_visible(false); }, [](Swipe& s) { s.zone->set_swipe_visible(true); }},
        {"parent hidden", [](Swipe& s) { static_cast<CanvasLayer*>(s.holder)->hide(); },
         [](Swipe& s) { static_cast<CanvasLayer*>(s.holder)->show(); }},
        {"released on the bus", [](Swipe& s) { s.bus->release_inputs_requested.emit(); }, [](Swipe&) {}},
        {"focus lost", [](Swipe& s) { s.tree->send_notice(Notice::FOCUS_LOST); }, [](Swipe&) {}},
        {"focus regained", [](Swipe& s) { s.tree->send_notice(Notice::FOCUS_REGAINED); }, [](Swipe&) {}},
        {"application paused", [](Swipe& s) { s.tree->send_notice(Notice::APP_PAUSED); }, [](Swipe&) {}},
        {"application resumed", [](Swipe& s) { s.tree->send_notice(Notice::APP_RESUMED); }, [](Swipe&) {}},
        {"scene held", [](Swipe& s) { s.tree->send_notice(Notice::TREE_HELD); }, [](Swipe&) {}},
        {"scene unheld", [](Swipe& s) { s.tree->send_notice(Notice::TREE_UNHELD); }, [](Swipe&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        steps.clear();
        probe->seen.clear();
        down(0, O);
        // 10 px is too short to step, so the gesture is in progress but unspent when it is
        // dropped.
        drag(0, O + Vector2(0, -10));
        c.drop(*this);
        // Checked before undo, so the drop itself must have let go of the finger.
        EXPECT_EQ(zone->active_pointer(), LaneSwipeControls::NO_POINTER);
        c.undo(*this);
        drag(0, O + Vector2(0, -60));  // the same finger owns nothing now
        up(0, O);
        EXPECT_TRUE(steps.empty());
        // The first down and drag are absent because the zone still owned the finger and consumed
        // them; what follows the drop reaches the probe.
        EXPECT_EQ(probe->seen, (std::vector<std::string>{"drag", "up"}));
    }
    // A touch down while swipes are off is left for others.
    probe->seen.clear();
    zone->set_swipe_enabled(false);
    down(3, O);
    EXPECT_EQ(probe->seen, std::vector<std::string>{"down"});
    EXPECT_FALSE(zone->is_swipe_enabled());
}

TEST_F(Swipe, ItKeepsWorkingWhileTheSceneIsHeld) {
    down(0, O);
    tree->set_held(true);  // the hold notice drops the gesture in progress
    drag(0, O + Vector2(0, -60));
    EXPECT_TRUE(steps.empty());
    up(0, O);
    down(1, O);
    // The scene is still held here, so this step proves that a new touch works during the hold.
    drag(1, O + Vector2(0, -60));
    EXPECT_EQ(steps, std::vector<int>{LaneSwipeControls::UP});
}

TEST_F(Swipe, TheSceneMayTuneTheThresholdsWithinTheirRanges) {
    EXPECT_TRUE(zone->set_prop("swipe_threshold", Value(48)));
    EXPECT_DOUBLE_EQ(zone->swipe_threshold, 48.0);
    EXPECT_FALSE(zone->set_prop("swipe_threshold", Value(12)));
    EXPECT_FALSE(zone->set_prop("vertical_axis_dominance", Value(3.5)));
    EXPECT_TRUE(zone->set_prop("vertical_axis_dominance", Value(1.5)));
    down(0, O);
    // 47 px would step at the usual 36, so the wait shows that 48 was stored and that the refused
    // 12 changed nothing.
    drag(0, O + Vector2(0, -47));
    EXPECT_TRUE(steps.empty());
    drag(0, O + Vector2(0, -48));
    EXPECT_EQ(steps, std::vector<int>{LaneSwipeControls::UP});
}

}  // namespace
}  // namespace kel::test
