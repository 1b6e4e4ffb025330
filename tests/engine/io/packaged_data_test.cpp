/*
 * Checks how a relative packaged path becomes a file under the data root: resolve first judges the
 * path's form and where its links lead, and the text, byte and existence calls give an error or
 * false for what it refuses. The data root and the user data folder are static and shared by the
 * whole process, and a path leading into the user folder is refused, so the fixture sets both
 * before each of its tests and resets them afterwards. The last two tests cover where the two
 * folders come from: override, then command line, then environment or default.
 */
#include "engine/io/packaged_data.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/user_data_folder.h"
#include "engine/os/os.h"
#include "support/temp_folder.h"

namespace kel {
namespace {

const std::string FIXTURES = std::string(KELVARO_TEST_FIXTURES) + "/io";

// Gives each test the fixture data root and a fresh, separate user folder, so that results do not
// depend on the real user's folder. OS is reset on both sides because a command line left behind
// could supply either path.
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
    // Dots are refused only when they make up a whole segment: a..b, ... and .hidden.json pass,
    // while ., .. and empty segments do not, even where the path would end up inside the root.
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
            // An accepted path is joined to the root as written, without tidying.
            EXPECT_EQ(abs, FIXTURES + "/" + c.path);
        } else {
            EXPECT_EQ(e, Error::INVALID_PARAMETER);
            EXPECT_NE(why.find(c.path), std::string::npos) << why;
        }
    }
    std::string abs;
    // The explicit length keeps the zero byte in the view; from the bare literal the view would
    // end after "a", which has nothing wrong with it.
    EXPECT_EQ(PackagedData::resolve(std::string_view("a\0b", 3), abs), Error::INVALID_PARAMETER);
}

TEST_F(PackagedDataTest, ResolverRefusesPathsLandingInTheUserDataFolder) {
    // Replaces the fixture's folder with one inside the data root, so that a well-formed path can
    // lead into it.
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
    // This would lead back to an existing file, but the .. is refused by form, so the error is
    // about the path and not about the file.
    EXPECT_EQ(PackagedData::read_text("../io/content/abc.txt").error, Error::INVALID_PARAMETER);
    EXPECT_NE(PackagedData::read_text("content/sub").error, Error::OK);
}

// One file can be of several kinds: inner.res.json is both a resource and JSON, but not a scene. A
// folder is not a FILE, and a refused path simply gives false.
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

// The resolver works the data root and the user folder out once and looks only at the packaged
// part of each path: links inside that part are still followed to where they really lead.
TEST_F(PackagedDataTest, LinksBelowTheRootAreFollowedToWhereTheyLead) {
    namespace fs = std::filesystem;
    test::TempFolder real_root, outside, user;
    const std::string root_link = outside.file("root_link");
    fs::create_symlink(real_root.path(), root_link);  // the root itself reached through a link
    real_root.write("art/a.png", "png");
    real_root.write("art/deep/b.png", "png");
    outside.write("secret.png", "secret");
    // The user folder sits inside the root here, so it can be reached both by its own name and
    // through the saves link.
    fs::create_directories(real_root.file("user"));
    fs::create_symlink(real_root.file("art"), real_root.file("art_again"));
    // A relative link target counts from the link's own folder, so this leads to art/a.png.
    fs::create_symlink("../a.png", real_root.file("art/deep/up.png"));
    fs::create_symlink(outside.path(), real_root.file("out"));
    fs::create_symlink(outside.file("secret.png"), real_root.file("art/leak.png"));
    fs::create_symlink(real_root.file("user"), real_root.file("saves"));
    // Each link names the other, so following them never ends. Creating the first works because a
    // link's target need not exist yet.
    fs::create_symlink("loop2", real_root.file("loop1"));
    fs::create_symlink("loop1", real_root.file("loop2"));
    fs::create_symlink(real_root.file("missing.png"), real_root.file("dangling.png"));
    PackagedData::set_data_root(root_link);
    UserDataFolder::set_path(real_root.file("user"));

    struct Case {
        const char* path;
        const char* refusal;  // "" when accepted
        bool exists;          // as a regular file
    };
    const Case cases[] = {
        {"art/a.png", "", true},
        {"art/deep/b.png", "", true},
        {"art_again/deep/b.png", "", true},  // a folder link that stays inside
        {"art/deep/up.png", "", true},       // a file link that stays inside
        {"art/none.png", "", false},
        {"art/a.png/under.png", "", false},  // a file taken for a folder
        {"dangling.png", "", false},
        {"out/secret.png", "path leaves the data root", false},
        {"art/leak.png", "path leaves the data root", false},
        {"user/x.json", "path lands in the user data folder", false},
        {"saves/x.json", "path lands in the user data folder", false},
        {"loop1", "symlink loop", false},
        {"loop1/x.png", "symlink loop", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string abs, why;
        const Error e = PackagedData::resolve(c.path, abs, &why);
        if (*c.refusal) {
            EXPECT_EQ(e, Error::INVALID_PARAMETER);
            EXPECT_EQ(why, std::string("Refused packaged path '") + c.path + "': " + c.refusal);
        } else {
            EXPECT_EQ(e, Error::OK) << why;
            // The result keeps the root link and any links in the path as spelled; where they
            // really lead is used only for the check.
            EXPECT_EQ(abs, root_link + "/" + c.path);
        }
        EXPECT_EQ(PackagedData::exists(c.path, FileKind::TEXTURE), c.exists);
    }
    EXPECT_TRUE(PackagedData::exists("art_again/deep", FileKind::DIRECTORY));

    // A new root or user folder is worked out afresh.
    PackagedData::set_data_root(outside.path());
    // The file refused above as out/secret.png is now inside the root, while the path through
    // root_link leads outside it. Keeping the earlier root's location would give both answers the
    // wrong way round.
    EXPECT_TRUE(PackagedData::exists("secret.png", FileKind::TEXTURE));
    EXPECT_FALSE(PackagedData::exists("root_link/art/a.png", FileKind::TEXTURE));  // leads out of it
    UserDataFolder::set_path(outside.path());
    // With the user folder equal to the root, a path inside the root is inside the user folder
    // too.
    EXPECT_FALSE(PackagedData::is_valid_path("secret.png"));
}

// A file is read once for a digest check and the decoding after it: the next read shares the bytes,
// later ones look at the file again, and a file changed in between is read again.
TEST_F(PackagedDataTest, TheNextReadOfAFileSharesItsBytes) {
    test::TempFolder root;
    root.write("art/a.png", "first");
    PackagedData::set_data_root(root.path());
    const BytesRead one = PackagedData::read_bytes("art/a.png");
    ASSERT_TRUE(one.ok()) << one.message;
    EXPECT_EQ(*one.bytes, "first");
    // Comparing pointers shows that the buffer itself is shared. This read uses up the sharing, so
    // the third gets a new buffer although the text is still the same.
    EXPECT_EQ(PackagedData::read_bytes("art/a.png").bytes.get(), one.bytes.get());
    const BytesRead third = PackagedData::read_bytes("art/a.png");
    EXPECT_NE(third.bytes.get(), one.bytes.get());
    EXPECT_EQ(*third.bytes, "first");
    // The new text has 14 bytes instead of 5, so the change shows in the file's size even if its
    // time stamp has not moved.
    root.write("art/a.png", "second, longer");
    EXPECT_EQ(*PackagedData::read_bytes("art/a.png").bytes, "second, longer");
    EXPECT_EQ(*one.bytes, "first");  // what was handed out stays as it was

    EXPECT_EQ(PackagedData::read_bytes("art/none.png").error, Error::FILE_NOT_FOUND);
    EXPECT_EQ(PackagedData::read_bytes("../a.png").error, Error::INVALID_PARAMETER);
    EXPECT_EQ(PackagedData::read_bytes("art").error, Error::CANT_OPEN);
    // The limit of 4 is below the file's 14 bytes, and the read fails instead of returning a
    // shortened text.
    EXPECT_EQ(PackagedData::read_bytes("art/a.png", 4).error, Error::CANT_READ);
    PackagedData::forget_recent_files();
}

TEST_F(PackagedDataTest, DataRootComesFromOverrideThenArgumentThenDefault) {
    // SetUp has put an override in place, which would hide both the default and the argument.
    PackagedData::reset_data_root();
    EXPECT_EQ(PackagedData::data_root(), std::string(KELVARO_DEFAULT_DATA_ROOT));
    OS::get().set_command_line({"--data-root=" + FIXTURES});
    EXPECT_EQ(PackagedData::data_root(), FIXTURES);
    EXPECT_EQ(PackagedData::read_text("content/abc.txt").text, "abc");
    // The argument is still set at this point, so this shows that the override wins over it.
    PackagedData::set_data_root("/elsewhere");
    EXPECT_EQ(PackagedData::data_root(), "/elsewhere");
}

TEST(UserDataFolder, FollowsOverrideArgumentXdgAndHome) {
    OS::reset();
    UserDataFolder::reset_path();
    // The values are copied at once because setenv may invalidate what getenv returned; afterwards
    // the pointers serve only to tell whether each variable was set.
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
    // Drops the --user-dir argument; with the override and both variables gone as well, no source
    // is left.
    OS::reset();
    ::unsetenv("HOME");
    EXPECT_EQ(UserDataFolder::path(), "");
    EXPECT_EQ(UserDataFolder::file_path("campaign_records.v1.json"), "");

    // Both variables are unset by now, so one that was absent at the start stays absent.
    if (old_xdg) ::setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
    if (old_home) ::setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
}  // namespace kel
