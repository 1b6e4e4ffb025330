// DevSettings: each toggle's signal, emitting only on change, and the camera modes.
#include "core/dev_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace kel {
namespace {

// Drives DevSettings through its setters, toggles, camera cycle and reset, checking both the
// stored fields and the signals they send. The fixture ties the signals to one listener node and
// flattens them into strings in a single list, so order across different signals can be compared
// too. Tests that first change settings clear that list before the step they measure. GoogleTest
// builds a new fixture for each test, so changes never carry over.
struct DevSettingsFixture : ::testing::Test {
    DevSettings settings;
    Node listener{"listener"};
    std::vector<std::string> heard;

    void SetUp() override {
        settings.camera_mode_changed.connect(
            &listener, [this](const std::string& m) { heard.push_back("camera:" + m); });
        settings.collision_overlay_changed.connect(
            &listener, [this](bool on) { heard.push_back(std::string("overlay:") + (on ? "on" : "off")); });
        // One signal serves several switches, and the field name it carries becomes the prefix:
        // "hit_stop" with false is heard as "hit_stop:off".
        settings.hit_feel_changed.connect(&listener, [this](const std::string& field, bool on) {
            heard.push_back(field + ":" + (on ? "on" : "off"));
        });
    }
};

TEST_F(DevSettingsFixture, StartsAtTheDefaults) {
    EXPECT_EQ(settings.name(), "DevSettings");
    EXPECT_EQ(settings.camera_mode, "close");
    EXPECT_FALSE(settings.collision_overlay_enabled);
    EXPECT_TRUE(settings.hit_stop_enabled);
    EXPECT_TRUE(settings.damage_flash_enabled);
    EXPECT_TRUE(settings.camera_impulse_enabled);
}

TEST_F(DevSettingsFixture, EachToggleEmitsItsSignalOnChangeOnly) {
    struct Case {
        const char* name;
        std::function<void()> toggle;
        std::function<bool()> read;
        const char* first;   // heard after the first toggle
        const char* second;  // heard after toggling back
    };
    // The overlay starts off and the other three start on, so the first toggle is expected to give
    // "overlay:on" but "hit_stop:off".
    const std::vector<Case> cases = {
        {"overlay", [&] { settings.toggle_collision_overlay(); },
         [&] { return settings.collision_overlay_enabled; }, "overlay:on", "overlay:off"},
        {"hit stop", [&] { settings.toggle_hit_stop(); }, [&] { return settings.hit_stop_enabled; },
         "hit_stop:off", "hit_stop:on"},
        {"damage flash", [&] { settings.toggle_damage_flash(); },
         [&] { return settings.damage_flash_enabled; }, "damage_flash:off", "damage_flash:on"},
        {"impulse", [&] { settings.toggle_camera_impulse(); },
         [&] { return settings.camera_impulse_enabled; }, "camera_impulse:off", "camera_impulse:on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        const bool before = c.read();
        c.toggle();
        EXPECT_EQ(c.read(), !before);
        c.toggle();
        EXPECT_EQ(c.read(), before);
        // Comparing the whole list also catches a doubled signal or one sent by a different
        // toggle.
        EXPECT_EQ(heard, (std::vector<std::string>{c.first, c.second}));
    }

    // Setting the value already held emits nothing.
    heard.clear();
    // These literals match the held values only because each case above toggled twice; a field
    // left flipped would make its setter emit here.
    settings.set_hit_stop(true);
    settings.set_damage_flash(true);
    settings.set_camera_impulse(true);
    settings.set_collision_overlay(false);
    settings.set_camera_mode("close");
    EXPECT_TRUE(heard.empty());
}

TEST_F(DevSettingsFixture, CyclingThreeTimesReturnsToClose) {
    settings.cycle_camera_mode();
    EXPECT_EQ(settings.camera_mode, "moderate");
    settings.cycle_camera_mode();
    settings.cycle_camera_mode();
    EXPECT_EQ(settings.camera_mode, "close");
    // The list also proves the stop at "wide", which is never read from the field.
    EXPECT_EQ(heard, (std::vector<std::string>{"camera:moderate", "camera:wide", "camera:close"}));
}

TEST_F(DevSettingsFixture, InvalidCameraModeReportsTheErrorAndKeepsTheMode) {
    // Starting away from the default tells keeping the mode apart from falling back to "close".
    settings.set_camera_mode("wide");
    heard.clear();
    LogCapture log;
    settings.set_camera_mode("ultra");
    settings.set_camera_mode("");
    // An empty name is reported like any other unknown one, so the second message ends in a space.
    EXPECT_EQ(log.errors(), (std::vector<std::string>{"DevSettings: invalid camera mode ultra",
                                                      "DevSettings: invalid camera mode "}));
    EXPECT_EQ(settings.camera_mode, "wide");
    EXPECT_TRUE(heard.empty());
}

TEST(DevSettingsCamera, CoverageFactorIsTheInverseZoomAndUnknownCountsAsClose) {
    EXPECT_DOUBLE_EQ(DevSettings::camera_coverage_factor("close"), 1.0);
    EXPECT_DOUBLE_EQ(DevSettings::camera_coverage_factor("moderate"), 1.25);
    // As an inverse zoom, 1.6 corresponds to a zoom of 0.625, and 1.25 above to 0.8.
    EXPECT_DOUBLE_EQ(DevSettings::camera_coverage_factor("wide"), 1.6);
    // Names are case sensitive: "Wide" is unknown and gets 1.0, not 1.6.
    EXPECT_DOUBLE_EQ(DevSettings::camera_coverage_factor("Wide"), 1.0);
    EXPECT_TRUE(DevSettings::is_valid_camera_mode("moderate"));
    EXPECT_FALSE(DevSettings::is_valid_camera_mode("MODERATE"));
}

TEST_F(DevSettingsFixture, ResetToDefaultsSetsAllThenEmitsEachChangeInFieldOrder) {
    // The changes are made in a different order from the signals expected below, so that order
    // must come from the reset itself. Damage flash stays at its default and must therefore be
    // absent from the list.
    settings.set_camera_impulse(false);
    settings.set_camera_mode("wide");
    settings.set_collision_overlay(true);
    settings.set_hit_stop(false);
    heard.clear();
    // Every value is already the default when the first signal arrives.
    bool all_defaults_seen = false;
    // The camera signal comes first, so a reset that assigned and emitted one field at a time
    // would still have the overlay on here, and the flag would stay false.
    settings.camera_mode_changed.connect(&listener, [&](const std::string&) {
        all_defaults_seen = !settings.collision_overlay_enabled && settings.hit_stop_enabled &&
                            settings.camera_impulse_enabled;
    });
    settings.reset_to_defaults();
    EXPECT_TRUE(all_defaults_seen);
    EXPECT_EQ(heard,
              (std::vector<std::string>{"camera:close", "overlay:off", "hit_stop:on", "camera_impulse:on"}));
    heard.clear();
    settings.reset_to_defaults();
    EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace kel
