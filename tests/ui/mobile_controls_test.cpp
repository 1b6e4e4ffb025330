// MobileControls, the packaged touch layer driven by touch timelines: the stick's radius,
// deflections and duck thresholds, buttons owned by their first finger, the move modes, the
// settings panel with its presets and developer buttons, mute, and letting go of everything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_world.h"

#include "core/dev_settings.h"
#include "engine/core/strf.h"
#include "engine/input/input_event.h"
#include "engine/ui/button.h"
#include "engine/ui/texture_rect.h"
#include "ui/mobile_controls.h"
#include "ui/touch_stick.h"

namespace kel::test {
namespace {

// Records the action events that reach the services, and the touches no one consumed.
struct Probe : Node {
    using Node::Node;
    // Each entry reads "name pressed strength" with four decimals, for example "move_right 1
    // 0.0500", so a test can compare the exact events and their order.
    std::vector<std::string> actions;
    // Holds finger indices of touches only; drags add nothing, so a touch-down followed by a drag
    // of finger 1 leaves a single 1.
    std::vector<int> unhandled_touches;
    void on_input(InputEvent& e) override {
        if (e.is_action()) actions.push_back(strf("%s %d %.4f", e.action_name().c_str(), int(e.is_pressed()), e.strength()));
    }
    void on_unhandled_input(InputEvent& e) override {
        if (e.is_touch()) unhandled_touches.push_back(e.index());
    }
};

// Builds the packaged controls in a small stage and drives them by finger. Results are read in two
// ways: held() and strength() give the input service's current state, and take() gives the action
// events that led to it.
struct Touch : UiWorld {
    MobileControls* controls = nullptr;
    Probe* probe = nullptr;
    DevSettings* dev = nullptr;

    // Separate from SetUp so that a test can reset the tree and build again. It refreshes
    // controls, probe and dev; any widget pointer taken before the reset is dangling afterwards.
    void make() {
        boot();
        // The services are added before the layer enters the tree, so they are already there when
        // the controls start.
        dev = tree->add_service(std::make_unique<DevSettings>());
        probe = tree->add_service(std::make_unique<Probe>("Probe"));
        auto loaded = SceneFile::load(MobileControls::SCENE_PATH);
        // A failure returns from make() with controls still null. When SetUp made the call, gtest
        // then skips the test body.
        ASSERT_TRUE(loaded.ok()) << loaded.message;
        std::string msg;
        auto layer = loaded.scene->instantiate_as<MobileControls>(&msg);
        ASSERT_NE(layer, nullptr) << msg;
        auto root = std::make_unique<Node>("Stage");
        controls = root->add_owned(std::move(layer));
        tree->set_current_scene(std::move(root));
        step();
    }
    void SetUp() override {
        UiWorld::SetUp();
        make();
    }
    template <class T = Control>
    T* part(const std::string& path) {
        // Paths are relative to the controls layer. The check does not stop the test, but it names
        // a wrong path before the caller uses the null pointer.
        T* p = controls->node_at_as<T>(path);
        EXPECT_NE(p, nullptr) << path;
        return p;
    }
    TouchStick* stick() { return part<TouchStick>("SafeArea/BottomBar/LeftArea/MoveStick"); }
    Button* button(const std::string& path) { return part<Button>(path); }
    Vector2 centre_of(Control* c) { return c->global_rect().center(); }
    // stick_origin() is relative to the stick, so the stick's global position is added to get a
    // point that can be touched.
    Vector2 stick_centre() { return stick()->global_position() + controls->stick_origin(); }

    void down(int i, Vector2 at) { input().push_event(InputEvent::touch(i, true, at)), step(); }
    void up(int i, Vector2 at) { input().push_event(InputEvent::touch(i, false, at)), step(); }
    void drag(int i, Vector2 at) { input().push_event(InputEvent::drag(i, at)), step(); }
    bool held(const char* a) { return input().pressed(a); }
    double strength(const char* a) { return input().strength(a); }
    // Returns the events since the last call and empties the list, so each check sees only the
    // step before it.
    std::vector<std::string> take() {
        auto out = probe->actions;
        probe->actions.clear();
        return out;
    }
};

TEST_F(Touch, StickRadiusFollowsItsShorterSideWithAMinimum) {
    struct Case {
        Vector2 size;
        float radius;
    };
    // The radius is half the shorter side but at least 40: 100 by 60 would give 30 and is raised
    // to 40, while 160 by 140 gives 70. The origin stays the true centre, (50, 30) in the first
    // case, whatever the radius.
    for (const Case& c : {Case{{100, 60}, 40}, Case{{160, 140}, 70}, Case{{128, 128}, 64}}) {
        stick()->set_size(c.size);
        const Vector2 at = stick()->global_rect().center();
        down(0, at);
        EXPECT_FLOAT_EQ(controls->stick_radius(), c.radius);
        EXPECT_EQ(controls->stick_origin(), c.size * 0.5f);
        // Lifting before the next size makes each case begin with a new touch on the resized
        // stick.
        up(0, at);
    }
}

TEST_F(Touch, StickDeflectionPressesMovesWithStrengthAndDuckWithItsTwoThresholds) {
    stick()->set_size({80, 80});  // radius 40: one pixel is 0.025
    const Vector2 c = stick()->global_position() + Vector2(40, 40);
    down(0, c);
    // A touch at dead centre reports both moves as released, left first. The full list is
    // compared, so a stray duck event would fail too.
    EXPECT_EQ(take(), (std::vector<std::string>{"move_left 0 0.0000", "move_right 0 0.0000"}));
    drag(0, c + Vector2(2, 0));  // exactly 0.05
    EXPECT_EQ(take(), (std::vector<std::string>{"move_left 0 0.0000", "move_right 1 0.0500"}));
    EXPECT_DOUBLE_EQ(controls->analog_strength, 0.05);
    // 1.96 / 40 is 0.049, just under the 0.05 at which a move is pressed.
    drag(0, c + Vector2(1.96f, 0));  // just below
    EXPECT_FALSE(held("move_right"));
    drag(0, c + Vector2(-30, 0));
    EXPECT_TRUE(held("move_left"));
    // 30 / 40 is 0.75; the sign picks the action and the size becomes its strength.
    EXPECT_DOUBLE_EQ(strength("move_left"), 0.75);
    EXPECT_FALSE(held("move_right"));

    // Duck: pressed at 0.55, kept down to 0.35, released below it.
    drag(0, c + Vector2(0, 21.6f));
    // 21.6 / 40 is 0.54, short of the 0.55 needed to press.
    EXPECT_FALSE(held("duck"));
    drag(0, c + Vector2(0, 22));
    EXPECT_TRUE(held("duck"));
    // 14 / 40 is 0.35. That would not press duck, but it keeps a duck already held; the gap
    // between the limits stops a finger resting near one of them from flickering. 13.6 / 40 is
    // 0.34 and releases.
    drag(0, c + Vector2(0, 14));
    EXPECT_TRUE(held("duck"));
    drag(0, c + Vector2(0, 13.6f));
    EXPECT_FALSE(held("duck"));

    // Beyond the radius: full strength, the knob on the ring.
    drag(0, c + Vector2(100, 0));
    // The raw deflection would be 100 / 40 = 2.5, so it is capped at 1.
    EXPECT_DOUBLE_EQ(controls->analog_strength, 1.0);
    auto* knob = part<Control>("SafeArea/BottomBar/LeftArea/MoveStick/Knob");
    // In the stick's own coordinates the knob sits one radius from the centre: 40 + 40 = 80
    // across, and still 40 down.
    EXPECT_EQ(knob->rect().center(), Vector2(80, 40));
    // The stick's touch lifting anywhere lets go and centres the knob.
    up(0, {600, 20});
    EXPECT_FALSE(held("move_right"));
    EXPECT_FALSE(controls->is_stick_active());
    EXPECT_EQ(knob->rect().center(), Vector2(40, 40));
}

TEST_F(Touch, ASecondFingerOnAHeldStickIsIgnoredAndPassedOn) {
    down(0, stick_centre());
    drag(0, stick_centre() + Vector2(32, 0));
    const double before = controls->analog_strength;
    // This finger pulls the opposite way, so any effect on the stick would change the strength
    // compared below.
    down(1, stick_centre() + Vector2(-32, 0));
    drag(1, stick_centre() + Vector2(-40, 0));
    EXPECT_DOUBLE_EQ(controls->analog_strength, before);
    EXPECT_EQ(probe->unhandled_touches, std::vector<int>{1});
}

TEST_F(Touch, OnlyTheFirstFingerOnAButtonPressesAndItsLiftAnywhereReleases) {
    Button* jump = button("SafeArea/BottomBar/RightArea/BtnJump");
    down(0, centre_of(jump));
    EXPECT_TRUE(held("jump"));
    down(1, centre_of(jump) + Vector2(10, 0));
    up(1, centre_of(jump));
    // The button belongs to finger 0, so the lift of finger 1 must not release it even though it
    // happens on the button.
    EXPECT_TRUE(held("jump"));
    up(0, {300, 100});  // slid off the button
    EXPECT_FALSE(held("jump"));
    EXPECT_TRUE(probe->unhandled_touches.empty());  // every touch on the button is consumed

    Button* attack = button("SafeArea/BottomBar/RightArea/BtnAttack");
    down(2, centre_of(attack));
    EXPECT_TRUE(held("attack"));
    up(2, centre_of(attack));
    EXPECT_FALSE(held("attack"));
}

TEST_F(Touch, TheFallbackModeTradesTheStickMovesForTwoButtons) {
    Button* left = button("SafeArea/BottomBar/LeftArea/BtnLeft");
    Button* right = button("SafeArea/BottomBar/LeftArea/BtnRight");
    EXPECT_FALSE(left->is_visible());
    down(0, stick_centre());
    drag(0, stick_centre() + Vector2(64, 40));  // right and down
    EXPECT_TRUE(held("move_right"));
    EXPECT_TRUE(held("duck"));
    // The switch happens in mid-gesture. It releases duck as well, although duck still works from
    // the stick in this mode, because the whole touch is dropped.
    controls->set_discrete_fallback_enabled(true);
    EXPECT_FALSE(held("move_right"));
    EXPECT_FALSE(held("duck"));
    EXPECT_TRUE(left->is_visible() && right->is_visible());
    EXPECT_TRUE(stick()->is_visible());
    EXPECT_EQ(button("SafeArea/TopLeft/SettingsPanel/BtnMoveMode")->text(), "MOVE\nBUTTONS");
    // The stick still ducks but moves nothing.
    down(1, stick_centre());
    // Finger 0 has not lifted, yet finger 1 can take the stick: the switch also gave up the old
    // owner.
    drag(1, stick_centre() + Vector2(60, 40));
    EXPECT_FALSE(held("move_right"));
    EXPECT_DOUBLE_EQ(controls->analog_strength, 0.0);
    EXPECT_TRUE(held("duck"));
    up(1, stick_centre());
    down(2, centre_of(right));
    EXPECT_TRUE(held("move_right"));
    up(2, {10, 10});
    EXPECT_FALSE(held("move_right"));
    down(3, centre_of(left));
    EXPECT_TRUE(held("move_left"));
    // Finger 3 is still down on the left button, so only the switch can have released the move.
    controls->set_discrete_fallback_enabled(false);  // switching back lets go of the buttons
    EXPECT_FALSE(held("move_left"));
    EXPECT_FALSE(left->is_visible());
}

TEST_F(Touch, SettingsPanelPresetsAndTheirLabels) {
    std::vector<double> volumes;
    std::vector<bool> panel;
    bus->music_volume_requested.connect(&listener, [&](double db) { volumes.push_back(db); });
    bus->settings_visibility_changed.connect(&listener, [&](bool open) { panel.push_back(open); });
    Button* settings = button("SafeArea/TopLeft/BtnSettings");
    // Emitting the signal runs the button's handler directly, without a touch or a hit test.
    settings->pressed.emit();
    EXPECT_TRUE(controls->is_settings_open());
    EXPECT_EQ(settings->text(), "\xC3\x97");
    settings->pressed.emit();
    EXPECT_EQ(settings->text(), "\xE2\x9A\x99");
    EXPECT_EQ(panel, (std::vector<bool>{true, false}));

    Button* volume = button("SafeArea/TopLeft/SettingsPanel/BtnVolume");
    std::vector<std::string> labels;
    for (int i = 0; i < 4; ++i) {
        volume->pressed.emit();
        labels.push_back(volume->text());
    }
    // The first press moves from the third level to the fourth, the second wraps to the first, and
    // the fourth is back at the third. Each press requests the level that its label shows.
    EXPECT_EQ(volumes, (std::vector<double>{-4, -20, -12, -8}));
    EXPECT_EQ(labels, (std::vector<std::string>{"VOL\n4", "VOL\n1", "VOL\n2", "VOL\n3"}));

    Button* opacity = button("SafeArea/TopLeft/SettingsPanel/BtnOpacity");
    // 7 is outside the presets and ends up as index 1. Labels count from one, so that reads 2, and
    // the next press gives index 2 with label 3.
    controls->set_opacity_preset(7);
    EXPECT_EQ(controls->opacity_preset(), 1);
    EXPECT_EQ(opacity->text(), "ALPHA\n2");
    opacity->pressed.emit();
    EXPECT_EQ(opacity->text(), "ALPHA\n3");
    EXPECT_FLOAT_EQ(button("SafeArea/BottomBar/RightArea/BtnJump")->self_tint().a, 0.85f);
    EXPECT_FLOAT_EQ(stick()->self_tint().a, 0.85f);
    EXPECT_FLOAT_EQ(settings->self_tint().a, 0.85f);

    Button* scale = button("SafeArea/TopLeft/SettingsPanel/BtnScale");
    scale->pressed.emit();
    EXPECT_EQ(scale->text(), "SIZE\n3");
    // The size preset scales the jump and left buttons, while the mute button and the stick stay
    // at 1.
    EXPECT_EQ(button("SafeArea/BottomBar/RightArea/BtnJump")->scale(), Vector2(1.15f, 1.15f));
    EXPECT_EQ(button("SafeArea/BottomBar/LeftArea/BtnLeft")->scale(), Vector2(1.15f, 1.15f));
    EXPECT_EQ(button("SafeArea/TopRight/BtnMute")->scale(), Vector2(1, 1));
    EXPECT_EQ(stick()->scale(), Vector2(1, 1));
    // The right controls' rectangles keep their size before scaling.
    const auto rects = controls->get_right_touch_control_rects();
    EXPECT_EQ(rects[0], button("SafeArea/BottomBar/RightArea/BtnJump")->global_rect());
    // The scale is 1.15 at this point, so a scaled 80 px side would measure 92.
    EXPECT_EQ(rects[1].size, Vector2(80, 80));
}

TEST_F(Touch, DeveloperButtonsNeedTheKeyOrTheArgument) {
    for (const char* path : {"BtnCamera", "BtnCollision", "BtnHitStop", "BtnImpulse"})
        EXPECT_FALSE(button(std::string("SafeArea/TopLeft/SettingsPanel/") + path)->is_visible()) << path;
    // The old tree goes first and the argument is set before make(), so the rebuilt controls start
    // with it in place.
    tree.reset();
    OS::get().set_user_arguments({"--show-debug-hud"});
    make();
    Button* camera = button("SafeArea/TopLeft/SettingsPanel/BtnCamera");
    Button* collision = button("SafeArea/TopLeft/SettingsPanel/BtnCollision");
    EXPECT_TRUE(camera->is_visible());
    EXPECT_EQ(camera->text(), "CAM\nCLOSE");
    camera->pressed.emit();
    // The button changes the shared settings service, so both the stored value and the label are
    // checked.
    EXPECT_EQ(dev->camera_mode, "moderate");
    EXPECT_EQ(camera->text(), "CAM\nMODERATE");
    collision->pressed.emit();
    EXPECT_TRUE(dev->collision_overlay_enabled);
    EXPECT_EQ(collision->text(), "COLL\nON");
    button("SafeArea/TopLeft/SettingsPanel/BtnHitStop")->pressed.emit();
    EXPECT_EQ(button("SafeArea/TopLeft/SettingsPanel/BtnHitStop")->text(), "STOP\nOFF");
    button("SafeArea/TopLeft/SettingsPanel/BtnImpulse")->pressed.emit();
    EXPECT_EQ(button("SafeArea/TopLeft/SettingsPanel/BtnImpulse")->text(), "SHAKE\nOFF");
}

TEST_F(Touch, MuteAsksTheMusicServiceAndFollowsItsAnswer) {
    int requests = 0;
    bus->music_mute_requested.connect(&listener, [&] {
        ++requests;
        // The test answers for the music service: odd requests report muted and even ones unmuted.
        // The first tap therefore shows the muted label and the second restores the other.
        bus->music_is_muted_changed.emit(requests % 2 == 1);  // what the music service answers
    });
    Button* mute = button("SafeArea/TopRight/BtnMute");
    down(0, centre_of(mute));
    up(0, centre_of(mute));
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(mute->text(), "\xE2\x99\xAA\xC3\x97");
    down(0, centre_of(mute));
    up(0, centre_of(mute));
    EXPECT_EQ(mute->text(), "\xE2\x99\xAA");
}

TEST_F(Touch, EverythingLetsGoOnReleaseRequestsAndOnNoticesButFocusRegained) {
    // Needs fingers 0, 1 and 2 to be up. The diagonal drag presses move_right and duck together. A
    // failed ASSERT leaves only this lambda, and the test carries on.
    auto hold_everything = [&] {
        down(0, stick_centre());
        drag(0, stick_centre() + Vector2(50, 50));
        down(1, centre_of(button("SafeArea/BottomBar/RightArea/BtnJump")));
        down(2, centre_of(button("SafeArea/BottomBar/RightArea/BtnAttack")));
        for (const char* a : {"move_right", "duck", "jump", "attack"}) ASSERT_TRUE(held(a)) << a;
    };
    hold_everything();
    bus->release_inputs_requested.emit();
    for (const char* a : {"move_left", "move_right", "duck", "jump", "attack"}) EXPECT_FALSE(held(a)) << a;
    // The knob must return to the centre as well, so that the picture matches the released input.
    EXPECT_EQ(part<Control>("SafeArea/BottomBar/LeftArea/MoveStick/Knob")->rect().center(), controls->stick_origin());
    // A finger still down owns nothing until it lifts and touches again.
    drag(0, stick_centre() + Vector2(-50, 0));
    EXPECT_FALSE(held("move_left"));
    // The lifts end the dropped touches, so the next hold_everything() starts from new
    // touch-downs.
    up(0, stick_centre());
    up(1, {0, 0});
    up(2, {0, 0});

    hold_everything();
    tree->send_notice(Notice::FOCUS_REGAINED);
    // Regaining focus leaves the hold alone, so the same gesture is still there for the loss of
    // focus to drop.
    EXPECT_TRUE(held("jump"));
    tree->send_notice(Notice::FOCUS_LOST);
    EXPECT_FALSE(held("jump"));
    EXPECT_FALSE(held("move_right"));
    auto lift_all = [&] {
        up(0, stick_centre());
        up(1, {0, 0});
        up(2, {0, 0});
    };
    lift_all();
    // The scene held or unheld and the application paused or resumed let go too.
    for (Notice notice : {Notice::TREE_HELD, Notice::TREE_UNHELD, Notice::APP_PAUSED, Notice::APP_RESUMED}) {
        SCOPED_TRACE(int(notice));
        hold_everything();
        // Each notice is sent alone on a new hold, so unheld and resumed must release by
        // themselves, without a held or paused before them.
        tree->send_notice(notice);
        for (const char* a : {"move_left", "move_right", "duck", "jump", "attack"}) EXPECT_FALSE(held(a)) << a;
        lift_all();
    }
}

}  // namespace
}  // namespace kel::test
