/*
 * Loads a JSON settings file from the data root into the OS settings, and checks that a failed
 * load leaves no settings from the earlier one.
 */
#include "engine/io/project_settings.h"

#include <gtest/gtest.h>

#include "engine/io/packaged_data.h"
#include "engine/os/os.h"

namespace kel {
namespace {

TEST(ProjectSettings, LoadsTheProjectFileIntoTheOsSettings) {
    OS::reset();
    PackagedData::set_data_root(std::string(KELVARO_TEST_FIXTURES) + "/io");
    EXPECT_EQ(load_project_settings(), Error::OK);
    EXPECT_TRUE(OS::get().config_bool("debug/phase02/show_hud", false));
    EXPECT_EQ(OS::get().setting("window/title").as_text(), "kelvaro");

    std::string msg;
    EXPECT_EQ(load_project_settings("content/not_object.json", &msg), Error::FILE_CORRUPT);
    // The first load made this true; getting the fallback now shows that the failed load dropped
    // the old value.
    EXPECT_FALSE(OS::get().config_bool("debug/phase02/show_hud", false));
    EXPECT_EQ(load_project_settings("content/none.json"), Error::FILE_NOT_FOUND);
    EXPECT_TRUE(OS::get().settings().empty());
    PackagedData::reset_data_root();
    OS::reset();
}

}  // namespace
}  // namespace kel
