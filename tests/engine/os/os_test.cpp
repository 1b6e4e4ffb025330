/*
 * Checks the process-wide OS object: how it splits the command line, answers settings and
 * safe-area queries, and reads time through a replaceable clock. Its state lives across tests, so
 * the fixture resets it before and after each one. A new command line replaces the previous one,
 * which lets a test set several in turn.
 */
#include "engine/os/os.h"

#include <gtest/gtest.h>

#include "engine/os/headless_clock.h"

namespace kel {
namespace {

class OSTest : public ::testing::Test {
protected:
    void SetUp() override { OS::reset(); }
    void TearDown() override { OS::reset(); }
};

TEST_F(OSTest, UserArgumentsAreThoseTheEngineDoesNotConsume) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> user;
    };
    // Without a separator the engine's own options are dropped, along with the value of one
    // written as two words, so ui/x.scene.json goes with --scene. After -- even an engine option
    // such as --scene=x is passed on, and what stands before it is not, not even the unknown word
    // stray.
    const Case cases[] = {
        {{"--show-debug-hud"}, {"--show-debug-hud"}},
        {{"--data-root=/d", "--headless", "--show-debug-hud", "--mouse-as-touch"}, {"--show-debug-hud"}},
        {{"--scene", "ui/x.scene.json", "extra"}, {"extra"}},
        // With a separator only what follows it belongs to the game.
        {{"--headless", "stray", "--", "--scene=x", "a"}, {"--scene=x", "a"}},
        {{"--"}, {}},
    };
    for (const Case& c : cases) {
        OS::get().set_command_line(c.args);
        EXPECT_EQ(OS::get().user_arguments(), c.user) << c.args.front();
    }
}

TEST_F(OSTest, EngineArgumentsAreRecorded) {
    OS::get().set_command_line(
        {"--data-root=/data", "--user-dir", "/u", "--scene=ui/a.scene.json", "--headless"});
    // Both spellings are accepted: --data-root=/data in one word and --user-dir /u in two.
    EXPECT_EQ(OS::get().data_root_argument().value_or(""), "/data");
    EXPECT_EQ(OS::get().user_dir_argument().value_or(""), "/u");
    EXPECT_EQ(OS::get().scene_argument().value_or(""), "ui/a.scene.json");
    EXPECT_TRUE(OS::get().headless_argument());
    EXPECT_FALSE(OS::get().mouse_as_touch_argument());
    EXPECT_FALSE(OS::get().has_user_argument("--headless"));
}

TEST_F(OSTest, UserArgumentsCompareExactly) {
    OS::get().set_command_line({"--show-debug-hud=1"});
    // The name alone does not match an argument that carries a value.
    EXPECT_FALSE(OS::get().has_user_argument("--show-debug-hud"));
    OS::get().set_command_line({"--show-debug-hud"});
    EXPECT_TRUE(OS::get().has_user_argument("--show-debug-hud"));
}

TEST_F(OSTest, SafeAreaIsTheWholeWindowUnlessSet) {
    OS::get().set_window_size({800, 480});
    EXPECT_EQ(OS::get().safe_area(), Rect2(0, 0, 800, 480));
    OS::get().set_safe_area(Rect2(40, 0, 720, 460));
    EXPECT_EQ(OS::get().safe_area(), Rect2(40, 0, 720, 460));
    OS::get().clear_safe_area();
    EXPECT_EQ(OS::get().safe_area(), Rect2(0, 0, 800, 480));
}

TEST_F(OSTest, ConfigBoolReadsFlatAndNestedKeysAndDefaultsOtherwise) {
    EXPECT_FALSE(OS::get().config_bool("debug/phase02/show_hud", false));
    OS::get().set_setting("debug/phase02/show_hud", true);
    EXPECT_TRUE(OS::get().config_bool("debug/phase02/show_hud", false));

    // The same slash-separated key is found as one flat entry above and as a path through nested
    // dicts here.
    OS::get().set_settings(Dict{{"debug", Dict{{"phase02", Dict{{"show_hud", true}, {"n", 1}}}}}});
    EXPECT_TRUE(OS::get().config_bool("debug/phase02/show_hud", false));
    // A number is not a bool.
    EXPECT_TRUE(OS::get().config_bool("debug/phase02/n", true));
    // Together with the line above this shows that the default is returned, whichever it is; a
    // dict found at the key is treated the same way.
    EXPECT_FALSE(OS::get().config_bool("debug/phase02/n", false));
    EXPECT_FALSE(OS::get().config_bool("debug/phase02", false));
}

TEST_F(OSTest, FlagsAreOverridableAndResetRestoresTheBuildDefaults) {
    // Remembered first because the default depends on how the program was built; the test then
    // flips it, whichever it is.
    const bool built_dev = OS::get().is_development_build();
#ifdef KELVARO_DEVELOPMENT_BUILD
    EXPECT_TRUE(built_dev);
#endif
    OS::get().set_development_build(!built_dev);
    OS::get().set_mobile(true);
    EXPECT_EQ(OS::get().is_development_build(), !built_dev);
    EXPECT_TRUE(OS::get().is_mobile());
    OS::reset();
    EXPECT_EQ(OS::get().is_development_build(), built_dev);
    EXPECT_FALSE(OS::get().is_mobile());
}

TEST_F(OSTest, HeadlessClockMovesOnlyWhenAdvanced) {
    auto clock = std::make_shared<HeadlessClock>(1'700'000'000'000);
    OS::get().set_clock(clock);
    EXPECT_EQ(OS::get().ticks_msec(), 0);
    EXPECT_EQ(OS::get().ticks_usec(), 0);
    EXPECT_EQ(OS::get().unix_time_msec(), 1'700'000'000'000);
    clock->advance_seconds(1.0 / 64.0);
    // 1/64 s is exactly 15625 microseconds. Milliseconds are cut down from that, 15.625 to 15, and
    // the microsecond count keeps the remainder, as the 10'015'625 below shows.
    EXPECT_EQ(OS::get().ticks_usec(), 15625);
    EXPECT_EQ(OS::get().ticks_msec(), 15);
    clock->advance_msec(10'000);
    EXPECT_EQ(OS::get().ticks_msec(), 10'015);
    EXPECT_EQ(OS::get().unix_time_msec(), 1'700'000'010'015);
    clock->advance_usec(-5);  // never backwards
    EXPECT_EQ(OS::get().ticks_usec(), 10'015'625);
}

TEST_F(OSTest, SystemClockIsMonotonic) {
    const int64_t a = OS::get().ticks_usec();
    const int64_t b = OS::get().ticks_usec();
    // Equal readings are allowed, since two calls may fall in the same microsecond.
    EXPECT_LE(a, b);
    // A rough lower bound: a count in seconds, or one starting at zero with the process, would be
    // far below it.
    EXPECT_GT(OS::get().unix_time_msec(), int64_t(1'500'000'000'000));
}

}  // namespace
}  // namespace kel
