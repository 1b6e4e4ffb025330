// The story banner of a run: emphasis, collapse and dismissal by the authored hold, input that
// collapses it, what holds its clock back, the strict order of the route, the completion layout,
// the run reset, and the banner rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "story_world.h"

#include "engine/input/input_event.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"

namespace kel::test {
namespace {

struct Banner : StoryWorld {
    std::vector<std::string> presented;

    // Stage 01 with its first two holds set as given.
    void start(double hold0 = 2.0, double hold1 = 2.6) {
        edit_contract01([&](Dict&, List& e) {
            event(e, 0).set("max_hold_seconds", Value(hold0));
            event(e, 1).set("max_hold_seconds", Value(hold1));
        });
        write_stage01_markers();
        make(profile());
        ASSERT_EQ(ready(stage01()), "");
        bus->story_event_presented.connect(&listener, [this](const std::string& id, const std::string&, const std::string&) {
            presented.push_back(id);
        });
    }
    static const char* key(int i) {
        static const char* keys[] = {"story.stage01.home_ward_missing", "story.stage01.raider_trail_reveal",
                                     "story.stage01.blackwater_ward_hook"};
        return keys[i];
    }
    static const char* id(int i) {
        static const char* ids[] = {"home_ward_missing", "raider_trail_reveal", "blackwater_ward_hook"};
        return ids[i];
    }
    static const char* marker(int i) {
        static const char* markers[] = {"home_ward_empty_hook", "raider_track_marker", "blackwater_ward_glint"};
        return markers[i];
    }
    std::string request(int i) {
        return broken_contract([&] { bus->story_event_requested.emit(id(i), key(i), marker(i)); });
    }
    std::string state() { return presenter()->get_state_name(); }
    bool shown() { return presenter()->is_visible(); }
    // Frames of 1/64 s until the given time since the presentation (frames already stepped: done).
    void until(double seconds, int& done) {
        const int frames = int(seconds * 64 + 1e-9);
        step(frames - done);
        done = frames;
    }
};

TEST_F(Banner, AnAuthoredHoldCollapsesAndDismissesOnTime) {
    struct Case {
        double hold;
        double last_full;   // last frame time before the collapse begins
        double collapsing;  // first frame time of the collapse
        double gone;        // dismissed at
    };
    for (const Case& c : {Case{2.0, 1.84375, 1.859375, 2.0}, Case{0.5, 0.34375, 0.359375, 0.5}}) {
        SCOPED_TRACE(c.hold);
        tree.reset();
        start(c.hold);
        ASSERT_EQ(request(0), "");
        EXPECT_EQ(state(), P::EMPHASIZED);
        EXPECT_TRUE(shown());
        EXPECT_NEAR(presenter()->backplate_alpha(), 235 / 255.0f, 1e-6);
        int done = 0;
        until(c.last_full, done);
        EXPECT_DOUBLE_EQ(presenter()->collapse_remaining(), 0.0);
        until(c.collapsing, done);
        EXPECT_GT(presenter()->collapse_remaining(), 0.0);
        EXPECT_LT(presenter()->backplate_alpha(), 235 / 255.0f);
        until(c.gone - 1.0 / 64, done);
        EXPECT_EQ(state(), P::EMPHASIZED);
        until(c.gone, done);
        EXPECT_EQ(state(), P::DISMISSED);
        EXPECT_EQ(presenter()->get_event_state(id(0)), P::DISMISSED);
        EXPECT_FALSE(shown());
        EXPECT_EQ(hud->part<Label>("StoryPresenter/StoryLabel")->text(), "");
    }
}

// At 60 frames a second the banner's times fall on whole frames: an authored 2.0 s hold starts its
// collapse on the 111th frame (1.85 s) and, with the 0.15 s collapse counted from that frame on, is
// dismissed on the 119th; the shortest hold, 0.5 s, collapses on the 21st; a held touch collapses
// the banner on the 21st frame (0.35 s), not before.
TEST_F(Banner, AtSixtyFramesASecondItsTimesEndOnTheirExactFrames) {
    const auto frames_until = [&](const std::function<bool()>& done) {
        int frames = 0;
        while (!done() && frames < 400) {
            step();
            ++frames;
        }
        return frames;
    };
    const auto collapsing = [&] { return presenter()->collapse_remaining() > 0.0; };
    {
        start(2.0);
        frame_seconds = 1.0 / 60.0;
        request(0);
        EXPECT_EQ(frames_until(collapsing), 111);
        EXPECT_EQ(frames_until([&] { return state() == P::DISMISSED; }), 8);
    }
    {
        tree.reset();
        frame_seconds = FRAME;
        start(0.5);  // the shortest hold: collapsing from 0.35 s, the 21st frame
        frame_seconds = 1.0 / 60.0;
        request(0);
        EXPECT_EQ(frames_until(collapsing), 21);
        EXPECT_EQ(frames_until([&] { return state() == P::DISMISSED; }), 8);
    }
    {
        tree.reset();
        frame_seconds = FRAME;
        start(2.6);
        frame_seconds = 1.0 / 60.0;
        request(0);
        input().push_event(InputEvent::touch(1, true, {320, 300}));
        EXPECT_EQ(frames_until(collapsing), 21);
        input().push_event(InputEvent::touch(1, false, {320, 300}));
    }
}

TEST_F(Banner, ATapIsForgottenBeforeTheMinimumButAHeldTouchCollapses) {
    start(2.6);
    request(0);
    int done = 0;
    until(0.203125, done);
    input().push_event(InputEvent::touch(0, true, {320, 300}));
    input().push_event(InputEvent::touch(0, false, {320, 300}));
    until(0.5, done);
    EXPECT_DOUBLE_EQ(presenter()->collapse_remaining(), 0.0);  // the tap came too early

    tree.reset();
    start(2.6);
    request(0);
    done = 0;
    until(0.203125, done);
    input().push_event(InputEvent::touch(1, true, {320, 300}));
    until(0.34375, done);
    EXPECT_DOUBLE_EQ(presenter()->collapse_remaining(), 0.0);
    until(0.359375, done);  // the first frame at or after 0.35 s
    EXPECT_GT(presenter()->collapse_remaining(), 0.0);
    input().push_event(InputEvent::touch(1, false, {320, 300}));
    until(0.6, done);
    EXPECT_EQ(state(), P::DISMISSED);

    // A touch that lifts while the settings panel is open is forgotten with the panel's change, so
    // it does not hold the banner down once the panel closes.
    tree.reset();
    start(2.6);
    request(0);
    done = 0;
    until(0.203125, done);
    input().push_event(InputEvent::touch(2, true, {320, 300}));
    until(0.25, done);
    bus->settings_visibility_changed.emit(true);
    input().push_event(InputEvent::touch(2, false, {320, 300}));
    step(8);
    bus->settings_visibility_changed.emit(false);
    step(64);
    EXPECT_EQ(state(), P::EMPHASIZED);
    EXPECT_DOUBLE_EQ(presenter()->collapse_remaining(), 0.0);
}

TEST_F(Banner, AHeldGameplayActionCollapsesButDuckDoesNot) {
    start(2.6);
    input().inject("move_right", true);
    step();
    request(0);
    int done = 0;
    until(0.34375, done);
    EXPECT_DOUBLE_EQ(presenter()->collapse_remaining(), 0.0);
    until(0.359375, done);
    EXPECT_GT(presenter()->collapse_remaining(), 0.0);
    input().inject("move_right", false);

    tree.reset();
    start(2.6);
    input().inject("duck", true);
    request(0);
    done = 0;
    until(1.5, done);
    EXPECT_DOUBLE_EQ(presenter()->collapse_remaining(), 0.0);
    EXPECT_EQ(state(), P::EMPHASIZED);
}

TEST_F(Banner, TheSettingsPanelHidesAndFreezesFocusLossOnlyFreezes) {
    start(2.0);
    request(0);
    int done = 0;
    until(1.0, done);
    bus->settings_visibility_changed.emit(true);
    EXPECT_FALSE(shown());
    step(64);
    EXPECT_DOUBLE_EQ(presenter()->get_emphasis_elapsed_seconds(), 1.0);
    bus->settings_visibility_changed.emit(false);
    EXPECT_TRUE(shown());
    step(63);
    EXPECT_EQ(state(), P::EMPHASIZED);
    step(1);  // about 1.0 s after closing
    EXPECT_EQ(state(), P::DISMISSED);

    // Focus loss and an application pause freeze it and leave it showing.
    for (auto [lost, back] : {std::pair{Notice::FOCUS_LOST, Notice::FOCUS_REGAINED},
                              std::pair{Notice::APP_PAUSED, Notice::APP_RESUMED}}) {
        SCOPED_TRACE(int(lost));
        tree.reset();
        start(2.0);
        request(0);
        step(32);
        tree->send_notice(lost);
        step(200);
        EXPECT_TRUE(shown());
        EXPECT_DOUBLE_EQ(presenter()->get_emphasis_elapsed_seconds(), 0.5);
        tree->send_notice(back);
        step(96);
        EXPECT_EQ(state(), P::DISMISSED);
    }
}

TEST_F(Banner, TheRouteGoesStrictlyInOrderAndRepeatsAreIgnored) {
    start();
    EXPECT_EQ(request(0), "");
    const std::string text = hud->part<Label>("StoryPresenter/StoryLabel")->text();
    EXPECT_EQ(text, StringTables::lookup(key(0)));
    EXPECT_EQ(request(0), "");  // already presented in this run
    EXPECT_EQ(presented, std::vector<std::string>{id(0)});
    EXPECT_EQ(presenter()->get_present_count(id(0)), 1);
    EXPECT_EQ(request(2), "Narrative event order failed closed: expected 1, got 2");
    EXPECT_EQ(broken_contract([&] { bus->story_event_requested.emit("stray_event", key(0), marker(0)); }),
              "StageDirector requested an unknown narrative event");
    EXPECT_NE(broken_contract([&] { bus->story_event_requested.emit(id(1), key(0), marker(1)); }), "");

    // The next event supersedes the current one at once.
    EXPECT_EQ(request(1), "");
    EXPECT_EQ(presenter()->get_event_state(id(0)), P::SUPERSEDED);
    EXPECT_EQ(presenter()->get_current_event_id(), id(1));
    EXPECT_EQ(state(), P::EMPHASIZED);

    // A run reset accepts order 0 again.
    bus->story_run_reset_requested.emit();
    EXPECT_EQ(state(), P::UNSEEN);
    EXPECT_FALSE(shown());
    EXPECT_EQ(presenter()->get_event_state(id(1)), P::UNSEEN);
    EXPECT_EQ(request(0), "");
    EXPECT_EQ(presenter()->get_present_count(id(0)), 2);
}

TEST_F(Banner, TheCompletionEventWithoutRenderingHidesTheBanner) {
    start();
    request(0);
    request(1);
    EXPECT_TRUE(shown());
    hud->part<Label>("Outcome/Panel/VBox/Hook")->set_text("stale");
    EXPECT_EQ(request(2), "");
    EXPECT_EQ(state(), P::COMPLETION_PERSISTENT);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(presenter()->is_completion_layout_active());
    EXPECT_EQ(hud->part<Label>("Outcome/Panel/VBox/Hook")->text(), "");
    step(600);  // it stays until the run resets
    EXPECT_EQ(state(), P::COMPLETION_PERSISTENT);
}

TEST_F(Banner, AMarkerlessCompletionShowsInItsOwnRectangle) {
    std::string msg;
    auto def = ResourceLoader::load_as<StageDefinition>("content/bonus/blackwater_bonus_run_01_stage_definition.res.json", &msg);
    ASSERT_NE(def, nullptr) << msg;
    make(profile(HudProfile::STATUS_MOTOR_ROW));
    ASSERT_EQ(ready(def), "");
    auto ask = [&](size_t i) {
        bus->story_event_requested.emit(def->story_event_ids[i], def->story_localization_keys[i], def->story_marker_ids[i]);
    };
    ask(0);
    auto* label = hud->part<Label>("StoryPresenter/StoryLabel");
    EXPECT_FALSE(hud->part<TextureRect>("StoryPresenter/Marker")->is_visible());
    EXPECT_FLOAT_EQ(label->offset(SIDE_LEFT), P::MARKERLESS_STORY_LEFT_OFFSET);
    EXPECT_EQ(presenter()->rect(), Rect2(72, 68, 496, 56));
    ask(1);
    EXPECT_EQ(state(), P::COMPLETION_PERSISTENT);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(presenter()->is_completion_layout_active());
    EXPECT_EQ(presenter()->rect(), Rect2(100, 168, 440, 44));
    EXPECT_NEAR(presenter()->backplate_alpha(), 196 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(label->offset(SIDE_TOP), -4.0f);
    // Its backplate keeps a gap below the lifecycle's completion banner (screen y 70 to 166), which
    // shows above it at the same time, and still holds the text.
    auto* plate = hud->part<ColorRect>("StoryPresenter/Backplate");
    const float plate_top = presenter()->rect().top() + plate->offset(SIDE_TOP);
    EXPECT_GE(plate_top, 166.0f + P::COMPLETION_PLATE_GAP);
    const float line = measure_lines(label->text(), label->font_size()).y;
    const float box = label->offset(SIDE_TOP) + label->offset(SIDE_BOTTOM);  // top + bottom edge
    const float text_top = presenter()->rect().top() + (box - line) / 2;      // centred in its box
    EXPECT_GE(text_top, plate_top);
    // The settings panel hides it; closing brings it back.
    bus->settings_visibility_changed.emit(true);
    EXPECT_FALSE(shown());
    bus->settings_visibility_changed.emit(false);
    EXPECT_TRUE(shown());
    // The HUD treats it as an overlay.
    EXPECT_FALSE(shows("CombatHUD/VitalsPlate"));
    bus->story_run_reset_requested.emit();
    EXPECT_FALSE(presenter()->is_completion_layout_active());
    EXPECT_EQ(presenter()->rect(), Rect2(72, 68, 496, 56));
    EXPECT_EQ(plate->offset(SIDE_TOP), 0.0f) << "the story banner's plate fills it";
    EXPECT_TRUE(shows("CombatHUD/VitalsPlate"));
}

// The HUD hides the banner when it shows an outcome panel; opening and closing the settings panel
// over the outcome must not bring it back, for a transient event as for a shown completion.
TEST_F(Banner, TheSettingsPanelBringsNoBannerBackOverAnOutcomePanel) {
    start(2.0);
    request(0);
    step(8);
    hud->show_game_over();
    ASSERT_FALSE(shown());
    bus->settings_visibility_changed.emit(true);
    bus->settings_visibility_changed.emit(false);
    EXPECT_FALSE(shown());
    EXPECT_TRUE(hud->is_outcome_visible());
    EXPECT_EQ(state(), P::EMPHASIZED) << "the presenter's own state stays as it is";

    tree.reset();
    std::string msg;
    auto def = ResourceLoader::load_as<StageDefinition>("content/bonus/blackwater_bonus_run_01_stage_definition.res.json", &msg);
    ASSERT_NE(def, nullptr) << msg;
    make(profile(HudProfile::STATUS_MOTOR_ROW));
    ASSERT_EQ(ready(def), "");
    for (size_t i = 0; i < 2; ++i)
        bus->story_event_requested.emit(def->story_event_ids[i], def->story_localization_keys[i], def->story_marker_ids[i]);
    ASSERT_TRUE(shown());  // the completion, in its own rectangle
    hud->show_outcome("MIRE CROSSED", "CONTINUE");
    ASSERT_FALSE(shown());
    bus->settings_visibility_changed.emit(true);
    bus->settings_visibility_changed.emit(false);
    step(64);
    EXPECT_FALSE(shown());
    EXPECT_EQ(state(), P::COMPLETION_PERSISTENT);
}

// On a phone with a bottom inset the completion banner rises under the lifecycle's completion
// banner (screen y 70 to 166): its text keeps to one line at the banner's bottom, below that banner.
TEST_F(Banner, ARaisedCompletionKeepsItsTextOnOneLineBelowTheLifecycleBanner) {
    struct OsReset {
        ~OsReset() { OS::reset(); }
    } os_reset;
    std::string msg;
    auto def = ResourceLoader::load_as<StageDefinition>("content/bonus/blackwater_bonus_run_01_stage_definition.res.json", &msg);
    ASSERT_NE(def, nullptr) << msg;
    OS& os = OS::get();
    os.set_mobile(true);
    os.set_window_size({1280, 720});
    os.set_safe_area(Rect2(80, 0, 1120, 690));  // insets 40, 0, 40, 15 on the logical screen
    make(profile(HudProfile::STATUS_MOTOR_ROW));
    ASSERT_EQ(ready(def), "");
    auto* label = hud->part<Label>("StoryPresenter/StoryLabel");
    const int scene_font = label->font_size();
    for (size_t i = 0; i < 2; ++i)
        bus->story_event_requested.emit(def->story_event_ids[i], def->story_localization_keys[i], def->story_marker_ids[i]);
    ASSERT_TRUE(presenter()->is_completion_layout_active());
    EXPECT_EQ(presenter()->rect(), Rect2(140, 153, 360, 44));
    EXPECT_EQ(label->text().find('\n'), std::string::npos) << label->text();
    EXPECT_EQ(label->v_align(), VAlign::BOTTOM);
    EXPECT_LE(label->font_size(), scene_font);
    EXPECT_GE(label->font_size(), P::COMPLETION_MIN_FONT_SIZE);
    const float room = presenter()->size().x - label->offset(SIDE_LEFT) + label->offset(SIDE_RIGHT);
    EXPECT_LE(measure_lines(label->text(), label->font_size()).x, room);
    const float text_top = presenter()->rect().bottom() + label->offset(SIDE_BOTTOM) - presenter()->size().y -
                           measure_lines(label->text(), label->font_size()).y;
    EXPECT_GE(text_top, 166.0f);
    // The backplate starts a gap below the lifecycle's banner, above the text.
    auto* plate = hud->part<ColorRect>("StoryPresenter/Backplate");
    const float plate_top = presenter()->rect().top() + plate->offset(SIDE_TOP);
    EXPECT_EQ(plate_top, 166.0f + P::COMPLETION_PLATE_GAP);
    EXPECT_GE(text_top, plate_top);
    // The run reset gives the scene's font and alignment back.
    bus->story_run_reset_requested.emit();
    bus->story_event_requested.emit(def->story_event_ids[0], def->story_localization_keys[0], def->story_marker_ids[0]);
    EXPECT_EQ(label->font_size(), scene_font);
    EXPECT_EQ(label->v_align(), VAlign::CENTER);
}

TEST_F(Banner, ATexturedEventShowsItsMarkerBesideTheText) {
    start();
    request(0);
    auto* picture = hud->part<TextureRect>("StoryPresenter/Marker");
    EXPECT_TRUE(picture->is_visible());
    EXPECT_EQ(picture->texture(), presenter()->marker_texture(marker(0)));
    EXPECT_FLOAT_EQ(hud->part<Label>("StoryPresenter/StoryLabel")->offset(SIDE_LEFT), P::TEXTURED_STORY_LEFT_OFFSET);
}

TEST_F(Banner, AKeyMissingFromTheTablesShowsTheFallbackText) {
    edit_contract01([](Dict&, List& e) { event(e, 0).set("fallback_text", Value("The stone is gone.")); });
    write_stage01_markers();
    make(profile());
    auto def = stage01();
    def->story_localization_keys[0] = "story.stage01.untranslated";
    edit_contract01([](Dict&, List& e) {
        event(e, 0).set("localization_key", Value("story.stage01.untranslated"));
        event(e, 0).set("fallback_text", Value("The stone is gone."));
    });
    ASSERT_EQ(ready(def), "");
    bus->story_event_requested.emit(id(0), "story.stage01.untranslated", marker(0));
    EXPECT_EQ(hud->part<Label>("StoryPresenter/StoryLabel")->text(), "The stone is gone.");
}

TEST_F(Banner, ALongLineBreaksBetweenWordsToFitTheBanner) {
    auto def = stage01();
    write_stage01_markers();
    const std::string text = "Raider tracks lead east into the swamp, past the sunken bridge and the heron stones.";
    data.write("content/localization/stage01_home_ward.en.res.json",
               R"({"type": "StringTable", "locale": "en", "messages": {"story.stage01.raider_trail_reveal": ")" + text + R"("}})");
    make(profile());
    ASSERT_EQ(ready(def), "");
    request(0);
    request(1);
    auto* label = hud->part<Label>("StoryPresenter/StoryLabel");
    const std::string shown_text = label->text();
    ASSERT_NE(shown_text.find('\n'), std::string::npos) << shown_text;
    std::string joined = shown_text;
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    EXPECT_EQ(joined, text);
    const float room = presenter()->size().x - label->offset(SIDE_LEFT) + label->offset(SIDE_RIGHT);
    size_t start = 0;
    while (start <= shown_text.size()) {
        const size_t end = std::min(shown_text.find('\n', start), shown_text.size());
        EXPECT_LE(measure_lines(shown_text.substr(start, end - start), label->font_size()).x, room);
        start = end + 1;
    }
}

TEST(StoryBannerRect, FollowsTheScreenAndTheInsets) {
    struct Case {
        Vector2 size;
        SafeInsets insets;
        Rect2 story;
        Rect2 completion;
    };
    const Case cases[] = {
        {{640, 360}, {}, {72, 68, 496, 56}, {100, 168, 440, 44}},
        {{640, 360}, {40, 0, 40, 20}, {112, 68, 416, 56}, {140, 148, 360, 44}},
        {{640, 250}, {}, {72, 42, 496, 56}, {100, 58, 440, 44}},
        {{640, 360}, {0, 30, 0, 0}, {72, 98, 496, 56}, {100, 168, 440, 44}},
        {{120, 360}, {}, {72, 68, 0, 56}, {100, 168, 0, 44}},
        {{640, 360}, {-10, -10, -10, -10}, {72, 68, 496, 56}, {100, 168, 440, 44}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StageNarrativePresenter::compute_story_rect(c.size, c.insets), c.story);
        EXPECT_EQ(StageNarrativePresenter::compute_completion_story_rect(c.size, c.insets), c.completion);
    }
}

}  // namespace
}  // namespace kel::test
