#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "engine/core/contract.h"
#include "engine/core/scene_tree.h"
#include "engine/input/widget_router.h"

namespace kel {
namespace {

// One tick's length, so that stepping a fresh tree by it runs one tick and stepping by three of it
// runs three.
constexpr double FRAME = 1.0 / 60.0;

// Turns an event into a short text for the logs, with + for a press and - for a release. Drags and
// motions have no such state and get no sign. Positions are left out, so the logs compare kind,
// order and index but not coordinates.
std::string describe(const InputEvent& e) {
    switch (e.kind()) {
        case InputEventKind::KEY:
            return std::string("key:") + std::string(key_name(e.key_code())) + (e.is_pressed() ? "+" : "-");
        case InputEventKind::TOUCH:
            return "touch" + std::to_string(e.index()) + (e.is_pressed() ? "+" : "-");
        case InputEventKind::DRAG:
            return "drag" + std::to_string(e.index());
        case InputEventKind::POINTER_BUTTON:
            return "button" + std::to_string(e.button()) + (e.is_pressed() ? "+" : "-");
        case InputEventKind::POINTER_MOTION:
            return "motion";
        case InputEventKind::ACTION:
            return e.action_name() + (e.is_pressed() ? "+" : "-");
    }
    return "?";
}

// Logs what it sees in each stage; may consume in one of them.
class Probe : public Node {
public:
    // The log belongs to the test and is shared by several probes; it has to outlive every
    // dispatch that reaches them.
    Probe(std::string name, std::vector<std::string>* log) : Node(std::move(name)), _log(log) {}
    void on_input(InputEvent& e) override {
        // Logged before consuming, so the node that stops an event still appears in the log as the
        // last one of its stage.
        _log->push_back(name() + ".input:" + describe(e));
        if (consume_general) e.consume();
        // Runs even when this probe has just consumed the event, and may inject further events
        // from inside the dispatch.
        if (on_general) on_general(e);
    }
    void on_unhandled_input(InputEvent& e) override {
        _log->push_back(name() + ".unhandled:" + describe(e));
        if (consume_unhandled) e.consume();
    }
    bool consume_general = false;
    bool consume_unhandled = false;
    std::function<void(InputEvent&)> on_general;

private:
    std::vector<std::string>* _log;
};

// Records the action latch in every tick and the frame flag in every frame.
class TickReader : public Node {
public:
    explicit TickReader(std::string action) : Node("Reader"), _action(std::move(action)) {}
    // Each tick adds one entry, so the length of the list also tells how many ticks a frame has
    // run.
    void on_tick(double) override { ticks.push_back(tree()->ext<Input>().pressed_since_tick(_action)); }
    void on_frame(double) override { frames.push_back(tree()->ext<Input>().just_pressed_frame(_action)); }
    std::vector<bool> ticks;
    std::vector<bool> frames;

private:
    std::string _action;
};

// Stands in for the widget stage. It writes to the same log as the probes, which shows its place
// between the general and the unhandled stage.
class FakeWidgets : public WidgetRouter {
public:
    explicit FakeWidgets(std::vector<std::string>* log) : _log(log) {}
    void route(InputEvent& e) override {
        _log->push_back("widgets:" + describe(e));
        if (consume) e.consume();
    }
    // Called in place of route when a node has consumed the event in the general stage, so the
    // widgets still learn of it. The "early:" prefix tells the two calls apart.
    void consumed_before_widgets(const InputEvent& e) override { _log->push_back("early:" + describe(e)); }
    bool consume = false;

private:
    std::vector<std::string>* _log;
};

TEST(InputLatch, PressAndReleaseBetweenTicksCountsOnce) {
    SceneTree tree;
    auto* reader = tree.root()->add<TickReader>("jump");
    Input& input = tree.ext<Input>();
    // Both events are queued before any tick runs. Polling the held state alone would miss this
    // press; the latch keeps it for one tick and the frame flag for one frame.
    input.push_event(InputEvent::key(Key::SPACE, true));
    input.push_event(InputEvent::key(Key::SPACE, false));
    tree.step_frame(FRAME);
    tree.step_frame(FRAME);
    EXPECT_EQ(reader->ticks, (std::vector<bool>{true, false}));
    EXPECT_EQ(reader->frames, (std::vector<bool>{true, false}));
    EXPECT_FALSE(input.pressed("jump"));
}

// On a 120 or 144 Hz display some frames run no tick: a press made before such a frame stays
// latched until the next tick runs, which sees it once.
TEST(InputLatch, PressInAFrameTooShortForATickReachesTheNextTick) {
    for (const double hz : {120.0, 144.0}) {
        SCOPED_TRACE(hz);
        SceneTree tree;
        auto* reader = tree.root()->add<TickReader>("jump");
        Input& input = tree.ext<Input>();
        // At 120 Hz a frame is half a tick, at 144 Hz about 0.42 of one, so this first frame
        // leaves no entry in the list.
        tree.step_frame(1.0 / hz);  // the accumulator is now short of a tick
        ASSERT_TRUE(reader->ticks.empty());
        input.push_event(InputEvent::key(Key::SPACE, true));
        input.push_event(InputEvent::key(Key::SPACE, false));
        // Seven frames in all come to 3.5 ticks at 120 Hz and about 2.9 at 144 Hz, so at least two
        // ticks have run: one to see the press and one to show that it is gone.
        for (int f = 0; f < 6; ++f) tree.step_frame(1.0 / hz);
        ASSERT_GE(reader->ticks.size(), 2u);
        EXPECT_TRUE(reader->ticks[0]);
        EXPECT_EQ(std::count(reader->ticks.begin(), reader->ticks.end(), true), 1);
    }
}

TEST(InputLatch, PressCountsOnlyInFirstCatchUpTick) {
    SceneTree tree;
    auto* reader = tree.root()->add<TickReader>("attack");
    Input& input = tree.ext<Input>();
    input.push_event(InputEvent::key(Key::J, true));
    // One long frame runs three ticks to catch up. If the latch lasted for the whole frame, a
    // single press would count as three attacks.
    tree.step_frame(3 * FRAME);
    EXPECT_EQ(reader->ticks, (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(input.pressed("attack"));  // still held
}

TEST(InputLatch, HeldKeyDoesNotLatchAgainAndEchoesChangeNothing) {
    SceneTree tree;
    auto* reader = tree.root()->add<TickReader>("jump");
    Input& input = tree.ext<Input>();
    input.push_event(InputEvent::key(Key::K, true));
    tree.step_frame(FRAME);
    // A repeat sent by the keyboard while the key stays down must not set the latch again, or
    // holding the key would make a jump at each repeat.
    input.push_event(InputEvent::key(Key::K, true, /*echo=*/true));
    tree.step_frame(FRAME);
    EXPECT_EQ(reader->ticks, (std::vector<bool>{true, false}));
}

TEST(InputActions, InjectedActionIsReadByPollingAtOnce) {
    SceneTree tree;
    std::vector<std::string> log;
    tree.root()->add<Probe>("P", &log);
    Input& input = tree.ext<Input>();
    // No frame has run yet: state and strength change inside the call, and only the event for the
    // nodes is put off.
    input.inject("move_right", true, 0.4);
    EXPECT_TRUE(input.pressed("move_right"));
    EXPECT_DOUBLE_EQ(input.strength("move_right"), 0.4);
    EXPECT_TRUE(log.empty());  // the event waits for the dispatch
    tree.step_frame(FRAME);
    EXPECT_EQ(log, (std::vector<std::string>{"P.input:move_right+", "P.unhandled:move_right+"}));
    // The strength given with a release is ignored: 0.7 is passed and 0 is read.
    input.inject("move_right", false, 0.7);
    EXPECT_FALSE(input.pressed("move_right"));
    EXPECT_DOUBLE_EQ(input.strength("move_right"), 0.0);
}

TEST(InputActions, AnalogStrengthIsClampedAndDeadZoneReleases) {
    SceneTree tree;
    Input& input = tree.ext<Input>();
    struct Case {
        double deadzone, strength;
        bool pressed;
        double read;
    };
    // Strength is cut to at most 1, so 1.7 reads 1.0. Below the dead zone the action counts as
    // released and reads 0, as with 0.3 under 0.5; a strength equal to the dead zone is already a
    // press.
    const Case cases[] = {
        {0.0, 0.05, true, 0.05}, {0.0, 1.7, true, 1.0}, {0.5, 0.3, false, 0.0}, {0.5, 0.5, true, 0.5}};
    for (const Case& c : cases) {
        // The same action is defined anew in each round, and the rows rely on the new dead zone
        // taking the place of the last one.
        input.map().add_action("axis", c.deadzone);
        input.inject("axis", true, c.strength);
        EXPECT_EQ(input.pressed("axis"), c.pressed) << c.deadzone << " " << c.strength;
        EXPECT_DOUBLE_EQ(input.strength("axis"), c.read);
        // Lets go before the next round, so that no press is carried over into it.
        input.inject("axis", false);
    }
}

TEST(InputActions, KeysAndInjectionsMeetAtTheActionLastEventWins) {
    SceneTree tree;
    Input& input = tree.ext<Input>();
    input.push_event(InputEvent::key(Key::LEFT, true));
    tree.step_frame(FRAME);
    EXPECT_TRUE(input.pressed("move_left"));
    input.inject("move_left", false);
    EXPECT_FALSE(input.pressed("move_left"));  // the key is still down, but the touch release came last
    // Now the other way round: the injected press is the earlier event, and the key's release ends
    // it although no injected release came.
    input.inject("move_left", true, 0.3);
    input.push_event(InputEvent::key(Key::LEFT, false));
    tree.step_frame(FRAME);
    EXPECT_FALSE(input.pressed("move_left"));
}

TEST(InputActions, ReleaseAllLetsGoOfEveryHeldActionWithEvents) {
    SceneTree tree;
    std::vector<std::string> log;
    tree.root()->add<Probe>("P", &log);
    Input& input = tree.ext<Input>();
    input.push_event(InputEvent::key(Key::D, true));
    input.inject("jump", true);
    tree.step_frame(FRAME);
    // Drops the lines of the two presses, so that the log compared below holds the releases alone.
    log.clear();
    input.release_all();
    // Polling sees the releases before the next frame; the probes get the matching events only
    // once that frame dispatches them. A key and an injected action are let go of alike.
    EXPECT_FALSE(input.pressed("move_right"));
    EXPECT_FALSE(input.pressed("jump"));
    tree.step_frame(FRAME);
    EXPECT_EQ(log, (std::vector<std::string>{"P.input:jump-", "P.unhandled:jump-", "P.input:move_right-",
                                             "P.unhandled:move_right-"}));
}

TEST(InputActions, UndefinedActionIsAContractAndReadsAsReleased) {
    SceneTree tree;
    Input& input = tree.ext<Input>();
    // Injecting an undefined action is a mistake of the caller and throws, while asking about one
    // just answers no.
    EXPECT_THROW(input.inject("fly", true), ContractViolation);
    EXPECT_FALSE(input.pressed("fly"));
    EXPECT_FALSE(input.defines("fly"));
    EXPECT_TRUE(input.defines("runner_shoot"));
}

TEST(InputEvents, PressOfMatchesActionEventsAndBoundKeys) {
    SceneTree tree;
    std::vector<InputEvent> seen;
    std::vector<std::string> log;
    auto* p = tree.root()->add<Probe>("P", &log);
    // Copies each event, because the reference is only good during the dispatch and the checks run
    // after it.
    p->on_general = [&seen](InputEvent& e) { seen.push_back(e); };
    Input& input = tree.ext<Input>();
    input.push_event(InputEvent::key(Key::SPACE, true));
    input.push_event(InputEvent::key(Key::SPACE, true, true));
    input.push_event(InputEvent::key(Key::F12, true));
    input.inject("ui_accept", true);
    tree.step_frame(FRAME);
    ASSERT_EQ(seen.size(), 4u);
    // One key can be bound to several actions, and its press counts as a press of each of them.
    EXPECT_TRUE(seen[0].is_press_of("jump"));
    EXPECT_TRUE(seen[0].is_press_of("runner_jump"));
    EXPECT_FALSE(seen[0].is_press_of("attack"));
    // The second event is a repeat, which is_press_of turns down unless the caller allows echoes.
    EXPECT_FALSE(seen[1].is_press_of("jump"));
    EXPECT_TRUE(seen[1].is_press_of("jump", /*allow_echo=*/true));
    EXPECT_TRUE(seen[2].is_key_press(Key::F12));
    // F12 drives no action but still reaches the nodes as a plain key event.
    EXPECT_TRUE(input.map().actions_of_key(Key::F12).empty());
    EXPECT_TRUE(seen[3].is_press_of("ui_accept"));
}

// Root children: A, then B with child B1. Reverse pre-order is B1, B, A.
struct StageFixture {
    SceneTree tree;
    std::vector<std::string> log;
    FakeWidgets widgets{&log};
    Probe* a;
    Probe* b;
    Probe* b1;
    StageFixture() {
        a = tree.root()->add<Probe>("A", &log);
        b = tree.root()->add<Probe>("B", &log);
        b1 = b->add<Probe>("B1", &log);
        // Input is handed the address of the router, which has to stay valid for as long as frames
        // are stepped; here both live in the fixture.
        tree.ext<Input>().set_widget_router(&widgets);
    }
};

TEST(InputDispatch, ThreeStagesInReversePreOrderWithConsumptionAtEachStage) {
    struct Case {
        const char* name;
        int consume_at;  // 0 none, 1 general (B), 2 widgets, 3 unhandled (B)
        std::vector<std::string> expected;
    };
    // Each list ends where the event was consumed. When B consumes it in the general stage,
    // neither A nor route sees it, and the router gets the early notice instead. When the widgets
    // or a node in the last stage consume it, nothing more is logged.
    const std::vector<Case> cases = {
        {"none",
         0,
         {"B1.input:touch0+", "B.input:touch0+", "A.input:touch0+", "widgets:touch0+", "B1.unhandled:touch0+",
          "B.unhandled:touch0+", "A.unhandled:touch0+"}},
        {"general", 1, {"B1.input:touch0+", "B.input:touch0+", "early:touch0+"}},
        {"widgets", 2, {"B1.input:touch0+", "B.input:touch0+", "A.input:touch0+", "widgets:touch0+"}},
        {"unhandled",
         3,
         {"B1.input:touch0+", "B.input:touch0+", "A.input:touch0+", "widgets:touch0+", "B1.unhandled:touch0+",
          "B.unhandled:touch0+"}},
    };
    for (const Case& c : cases) {
        StageFixture f;
        f.b->consume_general = c.consume_at == 1;
        f.widgets.consume = c.consume_at == 2;
        f.b->consume_unhandled = c.consume_at == 3;
        // The finger's own id, 7, does not show up in the log: events carry the lowest free index,
        // here 0.
        f.tree.ext<Input>().finger_down(7, {10, 10});
        f.tree.step_frame(FRAME);
        EXPECT_EQ(f.log, c.expected) << c.name;
    }
}

TEST(InputDispatch, InjectedEventsFollowTheCurrentEventInOrderBeforeTheTicks) {
    StageFixture f;
    Input& input = f.tree.ext<Input>();
    auto* reader = f.tree.root()->add<TickReader>("attack");
    // Injects from inside the dispatch of the touch, while the R key is already waiting in the
    // queue.
    f.a->on_general = [&input](InputEvent& e) {
        if (e.is_touch() && e.is_pressed()) {
            input.inject("jump", true);
            input.inject("attack", true);
        }
    };
    input.finger_down(1, {5, 5});
    input.push_event(InputEvent::key(Key::R, true));
    f.tree.step_frame(FRAME);
    std::vector<std::string> general;
    for (auto& line : f.log)
        if (line.rfind("A.input:", 0) == 0) general.push_back(line);
    // Both injected actions come right after the touch that caused them and before the R key that
    // was queued earlier, so what follows from an event is finished before the next one begins.
    EXPECT_EQ(general, (std::vector<std::string>{"A.input:touch0+", "A.input:jump+", "A.input:attack+",
                                                 "A.input:key:R+"}));
    // Dispatch comes before the ticks, so an action injected by a node is latched in time for the
    // tick of the same frame.
    EXPECT_EQ(reader->ticks, (std::vector<bool>{true}));
}

TEST(InputDispatch, HeldTreeReachesOnlyNodesThatKeepRunning) {
    StageFixture f;
    f.a->set_run_mode(RunMode::KEEPS_RUNNING);
    f.tree.set_held(true);
    f.tree.ext<Input>().push_event(InputEvent::key(Key::ENTER, true));
    f.tree.step_frame(FRAME);
    // B and B1 take their mode from the held tree and are left out of both node stages. The widget
    // stage is still passed through.
    EXPECT_EQ(f.log, (std::vector<std::string>{"A.input:key:Enter+", "widgets:key:Enter+",
                                               "A.unhandled:key:Enter+"}));
}

TEST(InputTouch, LowestFreeIndexStableFromDownToLift) {
    StageFixture f;
    Input& input = f.tree.ext<Input>();
    // Finger 100 gets index 0 and 200 gets 1. Lifting 100 frees 0, which goes to 300, while 200
    // keeps 1 until it is lifted itself.
    input.finger_down(100, {1, 1});
    input.finger_down(200, {2, 2});
    input.finger_up(100, {1, 1});
    input.finger_down(300, {3, 3});
    input.finger_move(200, {4, 4});
    input.finger_move(999, {4, 4});  // unknown finger: nothing
    input.finger_up(200, {4, 4});
    f.tree.step_frame(FRAME);
    std::vector<std::string> seen;
    // Every event is logged by several listeners; taking only A's general stage gives one line for
    // each. The 8 is the length of the "A.input:" prefix.
    for (auto& line : f.log)
        if (line.rfind("A.input:", 0) == 0) seen.push_back(line.substr(8));
    EXPECT_EQ(seen,
              (std::vector<std::string>{"touch0+", "touch1+", "touch0-", "touch0+", "drag1", "touch1-"}));
    // A finger that is still down keeps its index after the frame; one that has been lifted, or
    // was never down, gives -1.
    EXPECT_EQ(input.touch_index_of(300), 0);
    EXPECT_EQ(input.touch_index_of(200), -1);
}

TEST(InputTouch, MouseAsTouchTurnsButtonOneIntoTouchZero) {
    StageFixture f;
    Input& input = f.tree.ext<Input>();
    input.set_mouse_as_touch(true);
    // Only button 1 is turned into a touch, and motion becomes a drag only while that button is
    // down. Button 3 passes unchanged, and the motion after the release is plain motion again.
    input.push_event(InputEvent::pointer_button(1, true, {10, 20}));
    input.push_event(InputEvent::pointer_motion({15, 20}));
    input.push_event(InputEvent::pointer_button(3, true, {15, 20}));
    input.push_event(InputEvent::pointer_button(1, false, {15, 20}));
    input.push_event(InputEvent::pointer_motion({16, 20}));
    f.tree.step_frame(FRAME);
    std::vector<std::string> seen;
    for (auto& line : f.log)
        if (line.rfind("A.input:", 0) == 0) seen.push_back(line.substr(8));
    EXPECT_EQ(seen, (std::vector<std::string>{"touch0+", "drag0", "button3+", "touch0-", "motion"}));
}

TEST(InputMapDefaults, EveryKeyDrivesItsGameActionsOnly) {
    const InputMap m = InputMap::default_map();
    const struct {
        Key key;
        std::vector<std::string> actions;  // name order
    } rows[] = {
        {Key::LEFT, {"move_left"}},
        {Key::A, {"move_left"}},
        {Key::RIGHT, {"move_right"}},
        {Key::D, {"move_right"}},
        {Key::DOWN, {"duck", "lane_down"}},
        {Key::S, {"duck", "lane_down"}},
        {Key::UP, {"lane_up"}},
        {Key::W, {"lane_up"}},
        {Key::SPACE, {"jump", "runner_jump"}},
        {Key::K, {"jump", "runner_jump"}},
        {Key::J, {"attack"}},
        {Key::X, {"attack"}},
        {Key::ENTER, {"ui_accept"}},
        {Key::R, {"restart"}},
        {Key::L, {"runner_shoot"}},
        {Key::F12, {}},
    };
    // Compares whole lists, so an extra binding fails the test as much as a lost one, and the
    // actions must come in name order.
    for (const auto& row : rows) EXPECT_EQ(m.actions_of_key(row.key), row.actions) << key_name(row.key);
    for (const char* a : {"move_left", "move_right", "jump", "attack", "duck", "lane_up", "lane_down",
                          "runner_jump", "runner_shoot", "ui_accept", "restart"})
        EXPECT_TRUE(m.defines(a)) << a;
}

TEST(InputMapLoad, ProjectActionsReplaceBindings) {
    InputMap m = InputMap::default_map();
    Dict jump;
    jump.set("deadzone", Value(0.25));
    // A key name that is not known is passed over and does not keep Z in the same list from being
    // bound.
    jump.set("keys", Value(List{Value("Z"), Value("NoSuchKey")}));
    Dict actions;
    actions.set("jump", Value(jump));
    m.load(actions);
    EXPECT_TRUE(m.is_key_bound("jump", Key::Z));
    // Loading an action replaces its keys instead of adding to them: SPACE no longer jumps.
    // Actions that are not named in the loaded data, such as runner_jump, keep their bindings.
    EXPECT_FALSE(m.is_key_bound("jump", Key::SPACE));
    EXPECT_DOUBLE_EQ(m.deadzone("jump"), 0.25);
    EXPECT_TRUE(m.is_key_bound("runner_jump", Key::SPACE));
}

}  // namespace
}  // namespace kel
