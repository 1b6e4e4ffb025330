// The HUD's outcome panel: its boxes, labels and actions, the `restart` grace, touches on the
// button, and the two routes of a press (a registered callback, else the bus).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud_world.h"

#include "engine/input/input_event.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"

namespace kel::test {
namespace {

// Sees the unhandled input that reaches the services after the scene.
struct Probe : Node {
    using Node::Node;
    int restarts = 0;
    void on_unhandled_input(InputEvent& e) override {
        // Counts a press that nothing before the services has taken, so an unchanged count after a
        // press means the HUD consumed it.
        if (e.is_press_of("restart")) ++restarts;
    }
};

// Fixture with a booted world and a HUD made from the profile. The three bus signals land in one
// ordered list, so comparing the whole list catches a missing, extra or misrouted request.
struct Outcome : HudWorld {
    std::vector<std::string> requests;
    void SetUp() override {
        HudWorld::SetUp();
        // The listeners are connected before the HUD is made, so a request sent while it is being
        // made would show up in the list too.
        boot();
        bus->continue_requested.connect(&listener, [this] { requests.push_back("continue"); });
        bus->restart_requested.connect(&listener, [this] { requests.push_back("restart"); });
        bus->restart_campaign_requested.connect(&listener, [this] { requests.push_back("restart_campaign"); });
        make(profile());
    }
    Button* button() { return part<Button>("Outcome/Panel/VBox/Restart"); }
    Label* title() { return part<Label>("Outcome/Panel/VBox/Title"); }
    Label* stats() { return part<Label>("Outcome/Panel/VBox/Stats"); }
    // Press and release use the same touch index and point and are queued before one step, so the
    // whole tap falls into a single frame.
    void tap(Vector2 at) {
        input().push_event(InputEvent::touch(0, true, at));
        input().push_event(InputEvent::touch(0, false, at));
        step();
    }
};

TEST_F(Outcome, EachShowingSetsItsBoxLabelsAndAction) {
    struct Case {
        const char* what;
        std::function<void(StageHUD&)> show;
        const char* title;
        bool title_shown;
        const char* stats;
        const char* button;
        const char* action;
        Rect2 box;
        Rect2 button_rect;
    };
    // Both boxes centre on (320, 180): 194 + 252 / 2 = 320 and 132 + 96 / 2 = 180. The compact
    // button is centred in its box with 20 above and below; the wide one sits lower, ending at
    // 234, 18 above the box's bottom edge at 252.
    const Rect2 COMPACT{194, 132, 252, 96}, COMPACT_BUTTON{218, 152, 204, 56};
    const Rect2 WIDE{140, 108, 360, 144}, WIDE_BUTTON{208, 178, 224, 56};
    // The cases run in order on one HUD, so a label or box left over from one would fail the next.
    // An empty title hides its label with show_outcome, but show_game_over keeps it visible.
    const std::vector<Case> cases = {
        {"continue", [](StageHUD& h) { h.show_outcome("MIRE CROSSED", "CONTINUE"); }, "MIRE CROSSED", true, "",
         "CONTINUE", "continue", COMPACT, COMPACT_BUTTON},
        {"only the exact text continues", [](StageHUD& h) { h.show_outcome("", "continue"); }, "", false, "", "RETRY",
         "restart", COMPACT, COMPACT_BUTTON},
        {"retry with a detail", [](StageHUD& h) { h.show_retry("RUN FAILED", "2 LIVES LEFT"); }, "RUN FAILED", true,
         "2 LIVES LEFT", "RETRY", "restart", COMPACT, COMPACT_BUTTON},
        {"game over", [](StageHUD& h) { h.show_game_over(); }, "GAME OVER", true, "", "START FROM STAGE 1",
         "restart_campaign", WIDE, WIDE_BUTTON},
        {"game over without a title keeps the line", [](StageHUD& h) { h.show_game_over("", ""); }, "", true, "",
         "START FROM STAGE 1", "restart_campaign", WIDE, WIDE_BUTTON},
        {"stage 02 complete", [](StageHUD& h) { h.show_stage02_complete(4321); }, "", false, "", "CONTINUE",
         "start_bonus", COMPACT, COMPACT_BUTTON},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.show(*hud);
        step();
        EXPECT_TRUE(hud->is_outcome_visible());
        EXPECT_TRUE(hud->is_overlay_visible());
        EXPECT_EQ(title()->text(), c.title);
        EXPECT_EQ(title()->is_visible(), c.title_shown);
        EXPECT_EQ(stats()->text(), c.stats);
        // The stats label is shown exactly when it has text. The std::string makes this a
        // comparison of contents; two bare char pointers would compare addresses.
        EXPECT_EQ(stats()->is_visible(), std::string(c.stats) != "");
        EXPECT_FALSE(part<Label>("Outcome/Panel/VBox/Hook")->is_visible());
        EXPECT_FALSE(part<Button>("Outcome/Panel/VBox/Secondary")->is_visible());
        EXPECT_EQ(button()->text(), c.button);
        EXPECT_EQ(hud->primary_action(), c.action);
        EXPECT_EQ(part<Control>("Outcome/Panel")->global_rect(), c.box);
        EXPECT_EQ(button()->global_rect(), c.button_rect);
        EXPECT_TRUE(button()->has_focus());  // given at the end of the frame it showed
        // The overlay hides the plates.
        EXPECT_FALSE(shows("CombatHUD/VitalsPlate"));
        // No step follows, so hiding must take effect within the call: focus, labels and plates
        // are all checked at once.
        hud->hide_outcome();
        EXPECT_FALSE(hud->is_outcome_visible());
        EXPECT_FALSE(button()->has_focus());
        EXPECT_FALSE(title()->is_visible());
        EXPECT_EQ(stats()->text(), "");
        EXPECT_TRUE(shows("CombatHUD/VitalsPlate"));
    }
    // The wide box places its title inside.
    hud->show_game_over();
    // 18 in from either side (158 - 140 and 500 - 482) and 12 below the top edge at 108.
    EXPECT_EQ(title()->global_rect(), Rect2(158, 120, 324, 38));
}

TEST_F(Outcome, WithoutACallbackAPressGoesOutOnTheBusAndThePanelStays) {
    struct Case {
        std::function<void(StageHUD&)> show;
        const char* request;
    };
    // The bus name can differ from the panel's action: stage 02's "start_bonus" goes out as
    // "continue".
    for (const Case& c : {Case{[](StageHUD& h) { h.show_outcome("", "CONTINUE"); }, "continue"},
                          Case{[](StageHUD& h) { h.show_stage02_complete(10); }, "continue"},
                          Case{[](StageHUD& h) { h.show_retry(); }, "restart"},
                          Case{[](StageHUD& h) { h.show_game_over(); }, "restart_campaign"}}) {
        SCOPED_TRACE(c.request);
        requests.clear();
        c.show(*hud);
        step();
        // Emitting the signal directly bypasses input and its grace. The second emit shows that a
        // press neither closes the panel nor disarms the button.
        button()->pressed.emit();
        button()->pressed.emit();
        EXPECT_EQ(requests, (std::vector<std::string>{c.request, c.request}));
        EXPECT_TRUE(hud->is_outcome_visible());
    }
}

TEST_F(Outcome, RestartWaitsOutItsGraceWhileATouchPressesAtOnce) {
    auto* probe = tree->add_service(std::make_unique<Probe>("Probe"));
    press("restart");  // no panel: left to other listeners
    EXPECT_EQ(probe->restarts, 1);
    EXPECT_TRUE(requests.empty());

    hud->show_retry();
    // Steps run at 64 a second, so 12 / 64 = 0.1875. The 11 further steps below give at least 23 /
    // 64 = 0.359, just past the grace.
    step(12);  // 0.1875 s
    press("restart");  // at about 0.2 s: inside the grace
    EXPECT_TRUE(requests.empty());
    // A press inside the grace is passed on and not swallowed, so the probe counts it.
    EXPECT_EQ(probe->restarts, 2);
    step(11);  // past 0.35 s
    press("restart");
    EXPECT_EQ(requests, std::vector<std::string>{"restart"});
    EXPECT_EQ(probe->restarts, 2);  // taken by the HUD

    requests.clear();
    hud->show_game_over();
    step(6);  // 0.1 s: a touch on the button does not wait
    tap(button()->global_rect().center());
    EXPECT_EQ(requests, std::vector<std::string>{"restart_campaign"});
}

TEST_F(Outcome, ACallbackTakesTheActionUntilItsOwnerIsGone) {
    std::vector<std::string> actions;
    {
        // The inner scope destroys the owner at its closing brace, while the captured list is
        // declared outside and outlives the callback.
        Node owner("LaneDirector");
        hud->set_outcome_action_callback(&owner, [&](const std::string& a) { actions.push_back(a); });
        hud->show_game_over();
        button()->pressed.emit();
        EXPECT_EQ(actions, std::vector<std::string>{"restart_campaign"});
        EXPECT_TRUE(requests.empty());
        // The secondary button goes out on the bus even with a callback.
        part<Button>("Outcome/Panel/VBox/Secondary")->pressed.emit();
        EXPECT_EQ(requests, std::vector<std::string>{"restart_campaign"});
    }
    requests.clear();
    button()->pressed.emit();  // the owner is freed: back to the bus
    EXPECT_EQ(requests, std::vector<std::string>{"restart_campaign"});
    EXPECT_EQ(actions.size(), 1u);

    Node owner("Other");
    hud->set_outcome_action_callback(&owner, [&](const std::string& a) { actions.push_back(a); });
    // This owner is still alive, so it is the empty function that drops the callback here.
    hud->set_outcome_action_callback(&owner, {});  // an empty callback is none
    button()->pressed.emit();
    EXPECT_EQ(actions.size(), 1u);
    // One request from after the first owner went and one from this press, as the list was not
    // cleared in between.
    EXPECT_EQ(requests.size(), 2u);
}

TEST_F(Outcome, ShowingHidesTheStoryBannerAndHidingDoesNotBringItBack) {
    Control* story = part<Control>("StoryPresenter");
    // The story banner alone counts as an overlay, so the last check needs both it and the panel
    // to be gone.
    story->show();
    EXPECT_TRUE(hud->is_overlay_visible());
    hud->show_outcome("", "CONTINUE");
    EXPECT_FALSE(story->is_visible());
    hud->hide_outcome();
    EXPECT_FALSE(story->is_visible());
    EXPECT_FALSE(hud->is_overlay_visible());
}

}  // namespace
}  // namespace kel::test
