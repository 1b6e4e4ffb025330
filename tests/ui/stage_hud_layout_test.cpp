// StageHUD geometry: every element rectangle and reserved area as a function of the logical size
// and the safe insets (the row thresholds, short screens and insets), and the insets taken from the
// display's safe area on a mobile device only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/math/rect2.h"
#include "engine/os/os.h"
#include "ui/stage_hud.h"

namespace kel::test {
namespace {

using H = StageHUD;

enum class El { VITALS, ECONOMY, STRIP, STRIP_SLOT, BOSS, LABEL_BOSS, ALERT, DEBUG, DEBUG_SLOT, RESERVE, SETTINGS, BAND };

Rect2 compute(El el, Vector2 size, const SafeInsets& in) {
    switch (el) {
        case El::VITALS: return H::compute_vitals_plate_rect(size, in);
        case El::ECONOMY: return H::compute_economy_plate_rect(size, in);
        case El::STRIP: return H::compute_status_strip_rect(size, in);
        case El::STRIP_SLOT: return H::compute_status_strip_rect(size, in, true);
        case El::BOSS: return H::compute_boss_bar_rect(size, in);
        case El::LABEL_BOSS: return H::compute_label_boss_rect(size, in);
        case El::ALERT: return H::compute_alert_rect(size, in);
        case El::DEBUG: return H::compute_debug_readout_rect(size, in);
        case El::DEBUG_SLOT: return H::compute_debug_readout_rect(size, in, true);
        case El::RESERVE: return H::compute_top_right_reserve_rect(size, in);
        case El::SETTINGS: return H::compute_settings_button_rect(in);
        case El::BAND: return H::compute_touch_control_band_rect(size, in);
    }
    return {};
}

TEST(StageHudLayout, RectanglesFollowTheScreenSizeAndTheInsets) {
    struct Case {
        const char* what;
        Vector2 size;
        SafeInsets insets;
        El el;
        Rect2 want;
    };
    const Vector2 REF{640, 360};
    const SafeInsets NONE{};
    const SafeInsets SIDES{80, 0, 80, 0};
    const std::vector<Case> cases = {
        // The reference screen.
        {"vitals", REF, NONE, El::VITALS, {8, 6, 248, 56}},
        {"economy", REF, NONE, El::ECONOMY, {408, 8, 144, 42}},
        {"strip", REF, NONE, El::STRIP, {8, 66, 544, 30}},
        {"strip beside the settings slot", REF, NONE, El::STRIP_SLOT, {68, 66, 484, 30}},
        {"segmented boss on the strip row", REF, NONE, El::BOSS, {210, 66, 220, 44}},
        {"label boss", REF, NONE, El::LABEL_BOSS, {140, 100, 360, 25}},
        {"alert", REF, NONE, El::ALERT, {180, 132, 280, 32}},
        {"debug", REF, NONE, El::DEBUG, {8, 168, 544, 24}},
        {"debug beside the settings slot", REF, NONE, El::DEBUG_SLOT, {68, 168, 484, 24}},
        {"top-right reserve", REF, NONE, El::RESERVE, {560, 6, 72, 56}},
        {"settings slot", REF, NONE, El::SETTINGS, {12, 66, 48, 48}},
        {"touch band", REF, NONE, El::BAND, {0, 216, 640, 144}},
        // The economy plate's row threshold.
        {"496 keeps the first row", {496, 360}, NONE, El::ECONOMY, {264, 8, 144, 42}},
        {"495 drops to the second row", {495, 360}, NONE, El::ECONOMY, {263, 66, 144, 42}},
        {"495 pushes the strip down", {495, 360}, NONE, El::STRIP, {8, 112, 399, 30}},
        // The boss bar's row threshold.
        {"740 lifts the boss bar", {740, 360}, NONE, El::BOSS, {260, 8, 220, 44}},
        {"739 keeps it on the strip row", {739, 360}, NONE, El::BOSS, {259, 66, 220, 44}},
        {"780 economy", {780, 360}, NONE, El::ECONOMY, {548, 8, 144, 42}},
        {"780 strip", {780, 360}, NONE, El::STRIP, {8, 66, 684, 30}},
        {"780 boss", {780, 360}, NONE, El::BOSS, {280, 8, 220, 44}},
        {"780 alert", {780, 360}, NONE, El::ALERT, {250, 132, 280, 32}},
        {"780 debug", {780, 360}, NONE, El::DEBUG, {8, 168, 684, 24}},
        {"780 reserve", {780, 360}, NONE, El::RESERVE, {700, 6, 72, 56}},
        // Side insets of 80.
        {"sides economy", REF, SIDES, El::ECONOMY, {328, 66, 144, 42}},
        {"sides strip", REF, SIDES, El::STRIP, {88, 112, 384, 30}},
        {"sides boss", REF, SIDES, El::BOSS, {210, 112, 220, 44}},
        {"sides alert", REF, SIDES, El::ALERT, {180, 160, 280, 32}},
        {"sides debug", REF, SIDES, El::DEBUG, {88, 184, 384, 24}},
        {"sides band", REF, SIDES, El::BAND, {80, 216, 480, 144}},
        {"sides settings", REF, SIDES, El::SETTINGS, {92, 66, 48, 48}},
        // A bottom inset raises the band; the alert and readout still clear it.
        {"bottom band", REF, {0, 0, 0, 8}, El::BAND, {0, 208, 640, 144}},
        {"bottom alert", REF, {0, 0, 0, 8}, El::ALERT, {180, 132, 280, 32}},
        {"bottom debug", REF, {0, 0, 0, 8}, El::DEBUG, {8, 168, 544, 24}},
        // A short screen pulls the alert and readout up.
        {"short alert", {640, 300}, NONE, El::ALERT, {180, 116, 280, 32}},
        {"short debug", {640, 300}, NONE, El::DEBUG, {8, 124, 544, 24}},
        // A top inset moves the first rows down; negative insets count as 0.
        {"top vitals", REF, {0, 20, 0, 0}, El::VITALS, {8, 26, 248, 56}},
        {"negative insets", REF, {-5, -5, -5, -5}, El::ECONOMY, {408, 8, 144, 42}},
        // A safe width of 16 or less leaves the centred slots no width.
        {"narrow alert", {16, 360}, NONE, El::ALERT, {8, 160, 0, 32}},
        {"narrow label boss", {16, 360}, NONE, El::LABEL_BOSS, {8, 100, 0, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect2 got = compute(c.el, c.size, c.insets);
        EXPECT_EQ(got, c.want) << got.position.x << "," << got.position.y << " " << got.size.x << "x" << got.size.y;
    }
}

class SafeInsetsTest : public ::testing::Test {
protected:
    void SetUp() override { OS::reset(); }
    void TearDown() override { OS::reset(); }
};

TEST_F(SafeInsetsTest, OnlyAMobileDeviceReportsInsetsScaledToTheLogicalScreen) {
    OS& os = OS::get();
    os.set_window_size({1280, 720});
    os.set_safe_area(Rect2(80, 0, 1120, 690));
    os.set_mobile(false);
    EXPECT_EQ(H::logical_safe_insets({640, 360}), SafeInsets{});

    os.set_mobile(true);
    EXPECT_EQ(H::logical_safe_insets({640, 360}), (SafeInsets{40, 0, 40, 15}));
    // Per axis: a logical screen of 800 x 360 in the same window.
    EXPECT_EQ(H::logical_safe_insets({800, 360}), (SafeInsets{50, 0, 50, 15}));
    // The safe area is read relative to the window's position and clamped into the window.
    os.set_window_position({100, 0});
    os.set_safe_area(Rect2(0, -50, 1600, 800));
    EXPECT_EQ(H::logical_safe_insets({640, 360}), SafeInsets{});
    // An empty logical size or window gives none.
    EXPECT_EQ(H::logical_safe_insets({0, 360}), SafeInsets{});
    os.set_window_size({0, 720});
    EXPECT_EQ(H::logical_safe_insets({640, 360}), SafeInsets{});
}

}  // namespace
}  // namespace kel::test
