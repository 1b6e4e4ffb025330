#include "engine/io/packaged_data.h"

#include <gtest/gtest.h>

#include "engine/io/user_data_folder.h"
#include "engine/os/os.h"
#include "support/temp_folder.h"

namespace kel {
namespace {

const std::string FIXTURES = std::string(KELVARO_TEST_FIXTURES) + "/io";

class PackagedDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        OS::reset();
        PackagedData::set_data_root(FIXTURES);
        UserDataFolder::set_path(_user.path());
    }
    void TearDown() override {
        PackagedData::reset_data_root();
        UserDataFolder::reset_path();
        OS::reset();
    }
    test::TempFolder _user;
};

TEST_F(PackagedDataTest, ResolverRefusesUnsafeForms) {
    struct Case {
        const char* path;
        bool accepted;
    };
    const Case cases[] = {
        {"content/abc.txt", true},       {"content/a..b/x.json", true},  // whole segments only
        {"content/.../x.json", true},    {"content/.hidden.json", true}, {"", false},
        {"/etc/passwd", false},          {"C:/data/x.json", false},      {"c:x.json", false},
        {"res://content/x.json", false}, {"file:content/x.json", false}, {"content\\x.json", false},
        {"content//x.json", false},      {"content/x.json/", false},     {"./content/x.json", false},
        {"content/./x.json", false},     {"../main/x.json", false},      {"content/../../x.json", false},
        {"content/..", false},
    };
    for (const Case& c : cases) {
        std::string abs, why;
        const Error e = PackagedData::resolve(c.path, abs, &why);
        EXPECT_EQ(e == Error::OK, c.accepted) << "'" << c.path << "': " << why;
        if (c.accepted) {
            EXPECT_EQ(abs, FIXTURES + "/" + c.path);
        } else {
            EXPECT_EQ(e, Error::INVALID_PARAMETER);
            EXPECT_NE(why.find(c.path), std::string::npos) << why;
        }
    }
    std::string abs;
    EXPECT_EQ(PackagedData::resolve(std::string_view("a\0b", 3), abs), Error::INVALID_PARAMETER);
}

TEST_F(PackagedDataTest, ResolverRefusesPathsLandingInTheUserDataFolder) {
    UserDataFolder::set_path(FIXTURES + "/content/sub");
    EXPECT_FALSE(PackagedData::is_valid_path("content/sub/inner.res.json"));
    EXPECT_FALSE(PackagedData::is_valid_path("content/sub"));
    // A sibling whose name merely starts with the folder's name is outside it.
    EXPECT_TRUE(PackagedData::is_valid_path("content/subway.json"));
    EXPECT_TRUE(PackagedData::is_valid_path("content/abc.txt"));
}

TEST_F(PackagedDataTest, ReadTextTellsMissingFromEmpty) {
    TextRead t = PackagedData::read_text("content/abc.txt");
    EXPECT_EQ(t.error, Error::OK);
    EXPECT_EQ(t.text, "abc");
    t = PackagedData::read_text("content/empty.txt");
    EXPECT_EQ(t.error, Error::OK);
    EXPECT_EQ(t.text, "");
    t = PackagedData::read_text("content/missing.txt");
    EXPECT_EQ(t.error, Error::FILE_NOT_FOUND);
    EXPECT_EQ(PackagedData::read_text("../io/content/abc.txt").error, Error::INVALID_PARAMETER);
    EXPECT_NE(PackagedData::read_text("content/sub").error, Error::OK);
}

TEST_F(PackagedDataTest, ExistsChecksTheKind) {
    EXPECT_TRUE(PackagedData::exists("content/abc.txt", FileKind::TEXT));
    EXPECT_TRUE(PackagedData::exists("content/sample.json", FileKind::JSON));
    EXPECT_FALSE(PackagedData::exists("content/sample.json", FileKind::RESOURCE));
    EXPECT_TRUE(PackagedData::exists("content/sub/inner.res.json", FileKind::RESOURCE));
    EXPECT_TRUE(PackagedData::exists("content/sub/inner.res.json", FileKind::JSON));
    EXPECT_FALSE(PackagedData::exists("content/sub/inner.res.json", FileKind::SCENE));
    EXPECT_TRUE(PackagedData::exists("content/sub", FileKind::DIRECTORY));
    EXPECT_FALSE(PackagedData::exists("content/sub", FileKind::FILE));
    EXPECT_FALSE(PackagedData::exists("content/missing.txt"));
    EXPECT_FALSE(PackagedData::exists("content/../content/abc.txt"));
}

TEST_F(PackagedDataTest, DataRootComesFromOverrideThenArgumentThenDefault) {
    PackagedData::reset_data_root();
    EXPECT_EQ(PackagedData::data_root(), std::string(KELVARO_DEFAULT_DATA_ROOT));
    OS::get().set_command_line({"--data-root=" + FIXTURES});
    EXPECT_EQ(PackagedData::data_root(), FIXTURES);
    EXPECT_EQ(PackagedData::read_text("content/abc.txt").text, "abc");
    PackagedData::set_data_root("/elsewhere");
    EXPECT_EQ(PackagedData::data_root(), "/elsewhere");
}

TEST(UserDataFolder, FollowsOverrideArgumentXdgAndHome) {
    OS::reset();
    UserDataFolder::reset_path();
    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    const std::string saved_xdg = old_xdg ? old_xdg : "";
    const char* old_home = std::getenv("HOME");
    const std::string saved_home = old_home ? old_home : "";

    ::setenv("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ(UserDataFolder::path(), "/xdg/kelvaro");
    ::setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored
    ::setenv("HOME", "/home/p", 1);
    EXPECT_EQ(UserDataFolder::path(), "/home/p/.local/share/kelvaro");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(UserDataFolder::file_path("campaign_records.v1.json"),
              "/home/p/.local/share/kelvaro/campaign_records.v1.json");
    OS::get().set_command_line({"--user-dir=/u/d"});
    EXPECT_EQ(UserDataFolder::path(), "/u/d");
    UserDataFolder::set_path("/t");
    EXPECT_EQ(UserDataFolder::path(), "/t");

    // With no folder known, file paths are empty, so a save fails instead of writing to the
    // working directory.
    UserDataFolder::reset_path();
    OS::reset();
    ::unsetenv("HOME");
    EXPECT_EQ(UserDataFolder::path(), "");
    EXPECT_EQ(UserDataFolder::file_path("campaign_records.v1.json"), "");

    if (old_xdg) ::setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
    if (old_home) ::setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
}  // namespace kel
