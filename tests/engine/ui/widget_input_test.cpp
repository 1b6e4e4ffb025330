/*
 * Drives touches, pointer presses, keys and injected actions through a running tree and checks who
 * receives them. An event passes the general on_input stage, then the widgets, then the unhandled
 * stage, and consuming it keeps it from the later stages. A touch-down consumed at a widget gives
 * that widget the capture until the lift or a cancel. The tests read the order of delivery from a
 * shared string log and the button signals from ButtonLog counters. Pushed input needs a stepped
 * frame before its results are read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/render/canvas_layer.h"
#include "engine/resource/node_type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/control.h"
#include "engine/ui/gui.h"

namespace kel {
namespace {

constexpr double FRAME = 1.0 / 60.0;

// The number is the touch index, not the finger id given to Ui::touch: finger 9 on an idle screen
// is logged as down0, and so is finger 2 once finger 1 has lifted. An event that matches none of
// the checks is taken to be an action and logged by its name.
std::string describe(const InputEvent& e) {
    if (e.is_touch()) return std::string(e.is_pressed() ? "down" : "up") + std::to_string(e.index());
    if (e.is_drag()) return "drag" + std::to_string(e.index());
    if (e.is_pointer_button()) return std::string(e.is_pressed() ? "press" : "release");
    if (e.is_pointer_motion()) return "motion";
    if (e.is_key()) return "key";
    return e.action_name();
}

// A plain widget that logs its widget input and may consume touch-downs.
class Pad : public Control {
public:
    Pad(std::string name, std::vector<std::string>* log, bool consume)
        : Control(std::move(name)), _log(log), _consume(consume) {}
    // Logs before consuming, so the entry appears either way. Pointer presses are not touch-like,
    // which leaves them to the mouse filter.
    void on_widget_input(InputEvent& e) override {
        _log->push_back(name() + ":" + describe(e));
        if (_consume && e.is_touch_like()) e.consume();
    }
    void on_capture_cancelled() override { _log->push_back(name() + ":cancel"); }

private:
    std::vector<std::string>* _log;
    bool _consume;
};

// Records what reaches the unhandled stage.
class Tail : public Node {
public:
    explicit Tail(std::vector<std::string>* log) : Node("Tail"), _log(log) {}
    // An entry from here means that no earlier stage consumed the event.
    void on_unhandled_input(InputEvent& e) override { _log->push_back("unhandled:" + describe(e)); }

private:
    std::vector<std::string>* _log;
};

// Root: Overlay (a service that swallows all input while active), then the scene with a UI layer.
class Overlay : public Node {
public:
    Overlay() : Node("Overlay") {}
    void on_input(InputEvent& e) override {
        if (active) e.consume();
    }
    void on_unhandled_input(InputEvent& e) override {
        if (active) e.consume();
    }
    bool active = false;
};

// Sees every lift in the general stage, before widgets, and never consumes (like a touch layer).
class LiftWatcher : public Node {
public:
    explicit LiftWatcher(std::vector<std::string>* log) : Node("Watcher"), _log(log) {}
    void on_input(InputEvent& e) override {
        if (e.is_touch() && !e.is_pressed()) _log->push_back("watcher:" + describe(e));
    }

private:
    std::vector<std::string>* _log;
};

// Member order matters: tree is built before the members that reach into it, and scene before
// layer. Tail keeps a pointer to log, so a Ui must not be copied or moved.
struct Ui {
    std::vector<std::string> log;  // outlives the tree: widgets may log while it is torn down
    SceneTree tree;
    Overlay* overlay = tree.add_service(std::make_unique<Overlay>());
    Node* scene = tree.set_current_scene(std::make_unique<Node>("Scene"));
    CanvasLayer* layer = scene->add<CanvasLayer>("Ui");
    Input& input = tree.ext<Input>();
    Gui& gui = tree.ext<Gui>();

    Ui() { scene->add<Tail>(&log); }

    // Builds a T from args under parent, then sets r, which is in the parent's coordinates.
    template <class T, class... A>
    T* place(Node* parent, Rect2 r, A&&... args) {
        T* c = parent->add<T>(std::forward<A>(args)...);
        c->set_rect(r);
        return c;
    }
    // Steps a frame so that the event has been delivered when the call returns; drag and pointer
    // do the same.
    void touch(int64_t finger, bool down, Vector2 p) {
        if (down)
            input.finger_down(finger, p);
        else
            input.finger_up(finger, p);
        tree.step_frame(FRAME);
    }
    void drag(int64_t finger, Vector2 p) {
        input.finger_move(finger, p);
        tree.step_frame(FRAME);
    }
    void pointer(bool down, Vector2 p) {
        input.push_event(InputEvent::pointer_button(1, down, p));
        tree.step_frame(FRAME);
    }
};

struct ButtonLog {
    int down = 0, up = 0, pressed = 0;
    // The slots capture this, so a ButtonLog must stay at one address while the button can emit. A
    // full click gives one of each signal; a cancel gives down and up without pressed.
    void watch(Button* b) {
        b->button_down.connect(b, [this] { ++down; });
        b->button_up.connect(b, [this] { ++up; });
        b->pressed.connect(b, [this] { ++pressed; });
    }
};

TEST(WidgetCapture, DragAndLiftGoToTheWidgetThatTookTheTouchDown) {
    Ui ui;
    ui.place<Pad>(ui.layer, {0, 0, 100, 100}, "Pad", &ui.log, true);
    ui.place<Pad>(ui.layer, {200, 0, 100, 100}, "Other", &ui.log, true);
    // The drag and the lift both happen over Other at x = 250, yet Pad receives them because it
    // consumed the down at x = 50. The lift is delivered before the capture is let go, and finger
    // 2 then reuses index 0.
    ui.touch(1, true, {50, 50});
    ui.drag(1, {250, 50});
    ui.touch(1, false, {250, 50});
    EXPECT_EQ(ui.log, (std::vector<std::string>{"Pad:down0", "Pad:drag0", "Pad:up0"}));
    EXPECT_EQ(ui.gui.touch_capture(0), nullptr);
    // Without a capture the next touch goes where it lands.
    ui.touch(2, true, {250, 50});
    EXPECT_EQ(ui.log.back(), "Other:down0");
}

TEST(WidgetCapture, UnconsumedTouchDownCapturesNothing) {
    Ui ui;
    ui.place<Pad>(ui.layer, {0, 0, 100, 100}, "Watch", &ui.log, false)->set_mouse_filter(MouseFilter::PASS);
    ui.place<Pad>(ui.layer, {200, 0, 100, 100}, "Other", &ui.log, true);
    // Watch sees the down but leaves it unconsumed, so it reaches the unhandled stage and no
    // capture is made. The drag is then hit-tested at its own position and goes to Other, which
    // had no down.
    ui.touch(1, true, {50, 50});
    ui.drag(1, {250, 50});
    EXPECT_EQ(ui.log, (std::vector<std::string>{"Watch:down0", "unhandled:down0", "Other:drag0"}));
}

TEST(WidgetCapture, OverlayConsumingTheLiftCancelsTheHeldButton) {
    Ui ui;
    ui.scene->add<LiftWatcher>(&ui.log);
    auto* jump = ui.place<Button>(ui.layer, {500, 250, 80, 80}, "Jump", "JUMP");
    ButtonLog b;
    b.watch(jump);
    ui.touch(9, true, {540, 290});
    EXPECT_TRUE(jump->is_held_down());
    EXPECT_EQ(ui.gui.touch_capture(0), jump);

    ui.overlay->active = true;  // a fade starts while the finger is down
    // The overlay consumes the lift before the widget stage, so the button cannot get it as a
    // normal up. The capture has to be cancelled instead, or the button would stay held with no
    // finger on it.
    ui.touch(9, false, {540, 290});
    EXPECT_EQ(ui.log, (std::vector<std::string>{"watcher:up0"}));  // the touch layer still saw the lift
    EXPECT_FALSE(jump->is_held_down());
    EXPECT_EQ(b.down, 1);
    EXPECT_EQ(b.up, 1);
    EXPECT_EQ(b.pressed, 0);
    EXPECT_EQ(ui.gui.touch_capture(0), nullptr);

    // While the overlay runs a fresh touch presses nothing either.
    ui.touch(9, true, {540, 290});
    ui.touch(9, false, {540, 290});
    EXPECT_EQ(b.down, 1);
    EXPECT_EQ(b.pressed, 0);
}

TEST(WidgetCapture, HidingOrRemovingTheCapturingButtonCancels) {
    for (bool remove : {false, true}) {
        Ui ui;
        auto* box = ui.place<Control>(ui.layer, {0, 0, 200, 200}, "Box");
        auto* btn = ui.place<Button>(box, {10, 10, 80, 40}, "B", "OK");
        ButtonLog b;
        b.watch(btn);
        ui.touch(1, true, {20, 20});
        ASSERT_TRUE(btn->is_held_down());
        if (remove) {
            auto gone = box->remove_child(btn);
            EXPECT_EQ(b.up, 1);
            EXPECT_EQ(b.pressed, 0);
        } else {
            box->hide();  // an ancestor hides
            EXPECT_EQ(b.up, 1);
            EXPECT_EQ(b.pressed, 0);
            // Shown again before the lift, so the finger comes up over a visible button and inside
            // its box. It still must not press, because the hide ended the capture.
            box->show();
            ui.touch(1, false, {20, 20});
            EXPECT_EQ(b.pressed, 0);  // the lift no longer belongs to it
            EXPECT_EQ(b.up, 1);
        }
        EXPECT_EQ(ui.gui.touch_capture(0), nullptr);
    }
}

TEST(WidgetButton, PointerPressReleaseAndActionModes) {
    struct Case {
        Button::ActionMode mode;
        Vector2 release_at;
        int pressed_after_down, pressed_after_up;
    };
    // In RELEASE mode the lift decides: inside the 100 by 40 box it presses, at 300, 300 it does
    // not. In PRESS mode the down already counts and the release adds nothing. The capture brings
    // the release back to the button in all three cases, so button_up fires once each time.
    const Case cases[] = {
        {Button::ActionMode::RELEASE, {20, 20}, 0, 1},
        {Button::ActionMode::RELEASE, {300, 300}, 0, 0},  // slid off: lets go without acting
        {Button::ActionMode::PRESS, {300, 300}, 1, 1},
    };
    for (const Case& c : cases) {
        Ui ui;
        auto* btn = ui.place<Button>(ui.layer, {0, 0, 100, 40}, "B", "GO");
        btn->set_action_mode(c.mode);
        ButtonLog b;
        b.watch(btn);
        ui.pointer(true, {20, 20});
        EXPECT_EQ(b.pressed, c.pressed_after_down);
        EXPECT_EQ(ui.gui.pointer_capture(), btn);
        ui.pointer(false, c.release_at);
        EXPECT_EQ(b.pressed, c.pressed_after_up);
        EXPECT_EQ(b.up, 1);
        EXPECT_TRUE(btn->has_focus());  // click focus
    }
}

TEST(WidgetFocus, FocusedButtonPressesOnUiAcceptAndConsumesIt) {
    Ui ui;
    auto* play = ui.place<Button>(ui.layer, {0, 0, 100, 40}, "Play", "PLAY");
    auto* other = ui.place<Button>(ui.layer, {0, 50, 100, 40}, "Other", "OTHER");
    ButtonLog p, o;
    p.watch(play);
    o.watch(other);
    play->take_focus();
    EXPECT_TRUE(play->has_focus());
    // All three events are delivered in one frame. ENTER acts as ui_accept, and just the fresh
    // press counts, so a held key does not press again through its echo.
    ui.input.push_event(InputEvent::key(Key::ENTER, true));
    ui.input.push_event(InputEvent::key(Key::ENTER, true, /*echo=*/true));
    ui.input.push_event(InputEvent::key(Key::ENTER, false));
    ui.tree.step_frame(FRAME);
    EXPECT_EQ(p.pressed, 1);
    EXPECT_EQ(o.pressed, 0);
    // The press was consumed; the echo and the release went on.
    EXPECT_EQ(ui.log, (std::vector<std::string>{"unhandled:key", "unhandled:key"}));

    ui.input.inject("ui_accept", true);  // touch layers and pads send actions
    ui.tree.step_frame(FRAME);
    EXPECT_EQ(p.pressed, 2);

    // A disabled button keeps its focus but does not consume ui_accept, so the action goes on to
    // the unhandled stage.
    play->set_disabled(true);
    ui.input.inject("ui_accept", true);
    ui.tree.step_frame(FRAME);
    EXPECT_EQ(p.pressed, 2);
    EXPECT_EQ(ui.log.back(), "unhandled:ui_accept");

    // With FocusMode::NONE, take_focus does nothing and the current owner stays. Hiding the owner
    // does take its focus away.
    other->set_focus_mode(FocusMode::NONE);
    other->take_focus();
    EXPECT_TRUE(play->has_focus());
    play->hide();
    EXPECT_FALSE(play->has_focus());
}

TEST(WidgetFocus, MovingFocusSendsUiAcceptToTheNewOwnerOnly) {
    Ui ui;
    auto* first = ui.place<Button>(ui.layer, {0, 0, 100, 40}, "First", "FIRST");
    auto* second = ui.place<Button>(ui.layer, {0, 50, 100, 40}, "Second", "SECOND");
    ButtonLog f, s;
    f.watch(first);
    s.watch(second);
    std::vector<std::string> focus_log;
    for (Button* b : {first, second}) {
        b->focus_entered.connect(b, [&focus_log, b] { focus_log.push_back(b->name() + ":in"); });
        b->focus_exited.connect(b, [&focus_log, b] { focus_log.push_back(b->name() + ":out"); });
    }
    first->take_focus();
    second->take_focus();
    EXPECT_FALSE(first->has_focus());
    EXPECT_TRUE(second->has_focus());
    EXPECT_EQ(ui.gui.focus_owner(), second);
    // The old owner's exit is emitted before the new owner's entry.
    EXPECT_EQ(focus_log, (std::vector<std::string>{"First:in", "First:out", "Second:in"}));
    ui.input.inject("ui_accept", true);
    ui.input.inject("ui_accept", false);
    ui.tree.step_frame(FRAME);
    EXPECT_EQ(f.pressed, 0);
    EXPECT_EQ(s.pressed, 1);

    second->drop_focus();
    EXPECT_EQ(ui.gui.focus_owner(), nullptr);
    ui.input.inject("ui_accept", true);
    ui.tree.step_frame(FRAME);
    EXPECT_EQ(s.pressed, 1) << "no owner, no press";
    EXPECT_EQ(ui.log.back(), "unhandled:ui_accept");
}

TEST(WidgetFilter, StopPassAndIgnore) {
    Ui ui;
    // Neither pad consumes, so the filters alone decide. Back keeps its default filter, which
    // stops the bubbled pointer press; that is why the PASS case ends at Back:press and nothing
    // reaches the unhandled stage.
    auto* back = ui.place<Pad>(ui.layer, {0, 0, 200, 200}, "Back", &ui.log, false);
    auto* front = ui.place<Pad>(back, {0, 0, 100, 100}, "Front", &ui.log, false);
    struct Case {
        MouseFilter front_filter;
        bool touch;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {MouseFilter::STOP, false, {"Front:press"}},                     // stop consumes pointer events
        {MouseFilter::STOP, true, {"Front:down0", "unhandled:down0"}},   // but passes touches on
        {MouseFilter::PASS, false, {"Front:press", "Back:press"}},       // pass bubbles to the parent
        {MouseFilter::IGNORE, true, {"Back:down0", "unhandled:down0"}},  // ignore is never hit
    };
    int finger = 0;
    for (const Case& c : cases) {
        ui.log.clear();
        front->set_mouse_filter(c.front_filter);
        if (c.touch) {
            // Each touch is lifted again, so the next case starts without a capture and its new
            // finger gets index 0 as well.
            ui.touch(++finger, true, {10, 10});
            ui.touch(finger, false, {10, 10});
        } else {
            ui.pointer(true, {10, 10});
            ui.pointer(false, {10, 10});
        }
        // Lifts and releases are dropped because the cases describe downs. The match is on plain
        // text, so a pad with "up" in its name would lose all its entries.
        std::vector<std::string> downs;
        for (auto& l : ui.log)
            if (l.find("up") == std::string::npos && l.find("release") == std::string::npos)
                downs.push_back(l);
        EXPECT_EQ(downs, c.expected) << int(c.front_filter) << c.touch;
    }
}

TEST(WidgetHit, LayerThenZThenTreeOrderAndScaledBox) {
    Ui ui;
    auto* top_layer = ui.scene->add<CanvasLayer>("Top");
    top_layer->set_layer(5);
    auto* a = ui.place<ColorRect>(ui.layer, {0, 0, 100, 100}, "A");
    auto* b = ui.place<ColorRect>(ui.layer, {0, 0, 100, 100}, "B");
    EXPECT_EQ(ui.gui.control_at({50, 50}), b);  // later in tree order
    a->set_z_index(1);
    EXPECT_EQ(ui.gui.control_at({50, 50}), a);  // z beats tree order
    auto* c = ui.place<ColorRect>(top_layer, {0, 0, 100, 100}, "C");
    c->set_z_index(-10);
    EXPECT_EQ(ui.gui.control_at({50, 50}), c);  // the layer beats z
    top_layer->hide();
    EXPECT_EQ(ui.gui.control_at({50, 50}), a);

    // Scaled about its centre to half size: the box now spans 25..75.
    a->set_pivot_offset({50, 50});
    // Half scale about the pivot leaves 50 - 25 to 50 + 25, so 30 is inside and 10 falls through
    // to B. global_rect keeps the unscaled box, so it cannot stand in for the hit test.
    a->set_scale({0.5f, 0.5f});
    EXPECT_EQ(ui.gui.control_at({30, 30}), a);
    EXPECT_EQ(ui.gui.control_at({10, 10}), b);
    EXPECT_EQ(a->global_rect(), Rect2(0, 0, 100, 100));
}

TEST(WidgetHit, HeldTreeSkipsWidgetsThatStop) {
    Ui ui;
    // The button follows the run mode of its ancestors: the scene's mode stops it while the tree
    // is held, until the layer, which is nearer, is set to KEEPS_RUNNING.
    ui.scene->set_run_mode(RunMode::STOPS_WHEN_HELD);
    auto* btn = ui.place<Button>(ui.layer, {0, 0, 100, 40}, "B", "GO");
    ButtonLog b;
    b.watch(btn);
    ui.tree.set_held(true);
    ui.pointer(true, {20, 20});
    ui.pointer(false, {20, 20});
    EXPECT_EQ(b.down, 0);
    ui.layer->set_run_mode(RunMode::KEEPS_RUNNING);
    ui.pointer(true, {20, 20});
    ui.pointer(false, {20, 20});
    EXPECT_EQ(b.pressed, 1);

    // Held while a finger is down on a widget that stops: the capture ends with a cancel.
    ui.layer->set_run_mode(RunMode::FROM_PARENT);
    ui.tree.set_held(false);
    ui.touch(1, true, {20, 20});
    ASSERT_TRUE(btn->is_held_down());
    ui.tree.set_held(true);
    // The cancel is checked after a frame has run. pressed stays at the 1 from the earlier click,
    // so losing the capture did not act as a press.
    ui.tree.step_frame(FRAME);
    EXPECT_FALSE(btn->is_held_down());
    EXPECT_EQ(b.pressed, 1);
    EXPECT_EQ(ui.gui.touch_capture(0), nullptr);
}

}  // namespace
}  // namespace kel

namespace kel {
namespace {

// The landing screen's pattern: a listener on a button takes the touch-down before the button does.
TEST(WidgetInputSignal, ListenerConsumesTouchDownBeforeTheButtonAndKeepsTheCapture) {
    Ui ui;
    auto* btn = ui.place<Button>(ui.layer, {0, 0, 100, 40}, "Stage01Button", "01");
    ButtonLog b;
    b.watch(btn);
    std::vector<std::string> heard;
    // This listener hears the event before the button's own handling. Consuming the down keeps
    // button_down from firing but still gives the button the capture, so the lift at 300, 300, far
    // outside the box, is heard too. With no down taken, that lift does not press.
    btn->widget_input.connect(btn, [&heard](InputEvent& e) {
        heard.push_back(describe(e));
        if (e.is_touch() && e.is_pressed()) e.consume();
    });
    ui.touch(1, true, {10, 10});
    EXPECT_EQ(b.down, 0);
    EXPECT_EQ(ui.gui.touch_capture(0), btn);
    ui.touch(1, false, {300, 300});
    EXPECT_EQ(heard, (std::vector<std::string>{"down0", "up0"}));
    EXPECT_EQ(b.pressed, 0);
}

TEST(WidgetSceneProps, RegisteredTypesTakeTheirProps) {
    Gui::register_types();
    auto node = NodeTypeRegistry::create("Button");
    auto* btn = dynamic_cast<Button*>(node.get());
    ASSERT_NE(btn, nullptr);
    EXPECT_TRUE(btn->set_prop("text", Value("PLAY")));
    EXPECT_TRUE(btn->set_prop("size", Value(Vector2(120, 40))));
    EXPECT_TRUE(btn->set_prop("position", Value(Vector2(10, 20))));
    EXPECT_TRUE(btn->set_prop("mouse_filter", Value("pass")));
    EXPECT_TRUE(btn->set_prop("action_mode", Value("press")));
    // A refused value returns false and leaves the property alone: mouse_filter still reads PASS
    // below. An unknown property name is refused the same way.
    EXPECT_FALSE(btn->set_prop("mouse_filter", Value("sometimes")));
    EXPECT_FALSE(btn->set_prop("no_such_prop", Value(1)));
    EXPECT_EQ(btn->text(), "PLAY");
    EXPECT_EQ(btn->rect(), Rect2(10, 20, 120, 40));
    EXPECT_EQ(btn->mouse_filter(), MouseFilter::PASS);
    for (const char* type : {"Label", "Panel", "ColorRect", "TextureRect", "ProgressBar", "MarginContainer",
                             "VBoxContainer", "HBoxContainer", "SafeAreaContainer", "Control"})
        EXPECT_TRUE(NodeTypeRegistry::has(type)) << type;
}

}  // namespace
}  // namespace kel
