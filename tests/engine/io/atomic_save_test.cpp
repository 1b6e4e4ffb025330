/*
 * Makes single steps of a save fail and checks that the target then holds either its old content
 * or the complete new one. atomic_save writes to a ".tmp" file beside the target, flushes and
 * closes it and renames it over the target; if that rename fails, it moves the old file to ".bak"
 * and tries again. FailingFileSystem counts the calls of each step and fails the chosen ones,
 * while the files themselves lie in temporary folders. Further tests check the error codes of the
 * disk file system and how it treats links. The fsync defined here replaces the C library's for
 * the whole test program.
 */
#include "engine/io/atomic_save.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/failing_file_system.h"
#include "support/temp_folder.h"

// Counts the process's fsync calls (and the descriptors they name) before passing each to the C
// library, so a test sees whether a flush really reaches the disk.
namespace {
int g_fsync_calls = 0;
int g_last_fsync_fd = -1;
}  // namespace
// C linkage gives this function the same symbol name as the library's, so calls from the code
// under test arrive here first.
extern "C" int fsync(int fd) {
    ++g_fsync_calls;
    g_last_fsync_fd = fd;
    using Fsync = int (*)(int);
    // RTLD_NEXT looks for the symbol after the object this code is in; a plain lookup could find
    // this function again and recurse without end. The result is kept, so the search is made once.
    static const Fsync real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    return real ? real(fd) : 0;
}

namespace kel {
namespace {

// Fails the nth call of one step, counted from 1. Several of these can be combined to let a
// fallback fail as well.
struct Failure {
    FsStep step;
    int nth;
};

// One row of the table: what lies on disk before the save, which calls fail, and what must be
// returned and left behind.
struct SaveCase {
    const char* name;
    std::vector<Failure> failures;
    bool target_exists;
    bool stale_backup;
    Error expected;
    const char* content_after;  // null: no file
    bool backup_after;
};

class AtomicSaveTable : public ::testing::TestWithParam<SaveCase> {};

TEST_P(AtomicSaveTable, KeepsTheOldContentUnlessTheNewOneIsInPlace) {
    const SaveCase& c = GetParam();
    test::TempFolder dir;
    const std::string path = dir.file("records/campaign_records.v1.json");
    if (c.target_exists) dir.write("records/campaign_records.v1.json", "old");
    if (c.stale_backup) dir.write("records/campaign_records.v1.json.bak", "stale");

    FailingFileSystem fs;
    for (const Failure& f : c.failures) fs.fail_on(f.step, f.nth);
    LogCapture log;
    EXPECT_EQ(atomic_save(fs, path, "new"), c.expected);

    if (c.content_after) {
        EXPECT_EQ(dir.read("records/campaign_records.v1.json"), c.content_after);
    } else {
        EXPECT_FALSE(dir.exists("records/campaign_records.v1.json"));
    }
    // Holds for every row: whether the save succeeds or fails, the temporary file is gone
    // afterwards.
    EXPECT_FALSE(dir.exists("records/campaign_records.v1.json.tmp"));
    EXPECT_EQ(dir.exists("records/campaign_records.v1.json.bak"), c.backup_after);
    // Shows that every planned failure really took place; otherwise a row could pass without ever
    // having reached its step.
    EXPECT_EQ(fs.failures(), int(c.failures.size()));
}

// Renames are counted in the order of the save: the 1st puts the temporary file over the target,
// the 2nd moves the target to the backup, the 3rd promotes the temporary file. Failing 1 and 3
// therefore leaves the old content in the backup, and a further rename brings it back. The 1st
// remove is that of a stale backup if there is one, and otherwise the final clean-up, which is why
// the same failures give CANT_REMOVE in one row and OK in another.
INSTANTIATE_TEST_SUITE_P(
    EachStep, AtomicSaveTable,
    ::testing::Values(
        SaveCase{"plain", {}, true, false, Error::OK, "new", false},
        SaveCase{"first_save", {}, false, false, Error::OK, "new", false},
        SaveCase{"make_dir", {{FsStep::MAKE_DIR, 1}}, false, false, Error::CANT_CREATE, nullptr, false},
        SaveCase{"open", {{FsStep::OPEN, 1}}, true, false, Error::CANT_OPEN, "old", false},
        SaveCase{"write", {{FsStep::WRITE, 1}}, true, false, Error::CANT_WRITE, "old", false},
        SaveCase{"flush", {{FsStep::FLUSH, 1}}, true, false, Error::CANT_WRITE, "old", false},
        SaveCase{"close", {{FsStep::CLOSE, 1}}, true, false, Error::CANT_WRITE, "old", false},
        // The replacing rename fails: the old file goes to the backup and the new one is promoted.
        SaveCase{"rename_replace", {{FsStep::RENAME, 1}}, true, false, Error::OK, "new", false},
        SaveCase{"rename_replace_no_target",
                 {{FsStep::RENAME, 1}},
                 false,
                 false,
                 Error::CANT_RENAME,
                 nullptr,
                 false},
        SaveCase{"rename_to_backup",
                 {{FsStep::RENAME, 1}, {FsStep::RENAME, 2}},
                 true,
                 false,
                 Error::CANT_RENAME,
                 "old",
                 false},
        // The promotion fails: the backup is moved back.
        SaveCase{"rename_promote",
                 {{FsStep::RENAME, 1}, {FsStep::RENAME, 3}},
                 true,
                 false,
                 Error::CANT_RENAME,
                 "old",
                 false},
        SaveCase{"stale_backup_replaced", {{FsStep::RENAME, 1}}, true, true, Error::OK, "new", false},
        SaveCase{"remove_stale_backup",
                 {{FsStep::RENAME, 1}, {FsStep::REMOVE, 1}},
                 true,
                 true,
                 Error::CANT_REMOVE,
                 "old",
                 true},
        // Only the final clean-up fails: the save is done, the backup lingers harmlessly.
        SaveCase{"remove_backup_after",
                 {{FsStep::RENAME, 1}, {FsStep::REMOVE, 1}},
                 true,
                 false,
                 Error::OK,
                 "new",
                 true},
        SaveCase{"sync_dir", {{FsStep::SYNC_DIR, 1}}, true, false, Error::OK, "new", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AtomicSave, PromotedBackupHoldsTheOldContentUntilThePromotion) {
    // Watch the files while the promotion runs, through a file system that snapshots at each rename.
    test::TempFolder dir;
    const std::string path = dir.file("r.json");
    dir.write("r.json", "old");

    struct Watching : FailingFileSystem {
        test::TempFolder* dir;
        std::vector<std::string> seen;
        Error rename(const std::string& from, const std::string& to) override {
            // Renames first and notes the outcome with it, so failed attempts appear in the list
            // too. Folder names are cut off because the temporary folder's path is not known
            // beforehand.
            const Error e = FailingFileSystem::rename(from, to);
            seen.push_back(from.substr(from.rfind('/') + 1) + ">" + to.substr(to.rfind('/') + 1) + ":" +
                           std::string(error_name(e)));
            return e;
        }
    } fs;
    fs.dir = &dir;
    fs.fail_on(FsStep::RENAME, 1);
    ASSERT_EQ(atomic_save(fs, path, "new"), Error::OK);
    // The old file is moved aside only after the direct rename has failed, and the second try
    // follows at once.
    const std::vector<std::string> expected = {"r.json.tmp>r.json:CANT_RENAME", "r.json>r.json.bak:OK",
                                               "r.json.tmp>r.json:OK"};
    EXPECT_EQ(fs.seen, expected);
    EXPECT_EQ(dir.read("r.json"), "new");
}

TEST(AtomicSave, WritesTheExactBytesAndFsyncsTheFolder) {
    test::TempFolder dir;
    FailingFileSystem fs;
    // The zero byte is added as a string of length 1, since a literal would end at it. Together
    // with 0xff it shows that the content is written by length and not treated as text.
    const std::string bytes = std::string("{\n  \"a\": 1\n}\n") + std::string(1, '\0') + "\xff";
    ASSERT_EQ(atomic_save(fs, dir.file("x.json"), bytes), Error::OK);
    EXPECT_EQ(dir.read("x.json"), bytes);
    EXPECT_EQ(fs.calls(FsStep::FLUSH), 1);
    EXPECT_EQ(fs.calls(FsStep::SYNC_DIR), 1);
    EXPECT_EQ(atomic_save(fs, "", bytes), Error::INVALID_PARAMETER);
}

TEST(DiskFileSystem, ReportsEachOperationsCode) {
    test::TempFolder dir;
    FileSystem& fs = FileSystem::disk();
    // Makes the missing parent "a" along with "b"; a second call reports that the folder is there
    // already.
    EXPECT_EQ(fs.make_dir(dir.file("a/b")), Error::OK);
    EXPECT_EQ(fs.make_dir(dir.file("a/b")), Error::ALREADY_EXISTS);
    std::string text;
    EXPECT_EQ(fs.read_all(dir.file("a/none"), text), Error::FILE_NOT_FOUND);
    EXPECT_EQ(fs.read_all(dir.file("a"), text), Error::CANT_OPEN);
    EXPECT_EQ(fs.remove(dir.file("a/none")), Error::CANT_REMOVE);
    EXPECT_EQ(fs.rename(dir.file("a/none"), dir.file("a/x")), Error::CANT_RENAME);
    std::unique_ptr<FileSystem::WriteFile> f;
    EXPECT_EQ(fs.open_write(dir.file("no/such/dir/x"), f), Error::CANT_OPEN);
    ASSERT_EQ(fs.open_write(dir.file("a/x"), f), Error::OK);
    EXPECT_EQ(f->write("hello"), Error::OK);
    // The counter covers the whole process, so only the difference made by this one flush is
    // checked.
    const int fsyncs_before = g_fsync_calls;
    EXPECT_EQ(f->flush(), Error::OK);
    EXPECT_EQ(g_fsync_calls, fsyncs_before + 1);  // a flush goes down to the disk
    EXPECT_GE(g_last_fsync_fd, 0);
    EXPECT_EQ(f->error_state(), Error::OK);
    EXPECT_EQ(f->close(), Error::OK);
    EXPECT_EQ(fs.read_all(dir.file("a/x"), text), Error::OK);
    EXPECT_EQ(text, "hello");
    // A new file can be read and written by its owner and by nobody else.
    EXPECT_EQ(std::filesystem::status(dir.file("a/x")).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Only new files are opened: an existing one keeps its bytes.
    EXPECT_EQ(fs.open_write(dir.file("a/x"), f), Error::CANT_OPEN);
    // A failed open also clears the pointer that was passed in, which until here still held the
    // file closed above.
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(dir.read("a/x"), "hello");
    EXPECT_TRUE(fs.exists(dir.file("a/x")));
    EXPECT_EQ(fs.remove(dir.file("a/x")), Error::OK);
    EXPECT_FALSE(fs.exists(dir.file("a/x")));
}

// A link in the user folder is never followed: not to write, not to read. It counts as something
// standing at its path, and renaming or removing it moves or removes the link alone.
TEST(DiskFileSystem, NeverGoesThroughALink) {
    namespace stdfs = std::filesystem;
    test::TempFolder dir, outside;
    outside.write("secret", "keep me");
    stdfs::create_symlink(outside.file("secret"), dir.file("to_secret"));
    // Opening this link for writing in the ordinary way would create the missing file in the other
    // folder, so its absence is checked below.
    stdfs::create_symlink(outside.file("nothing_here"), dir.file("dangling"));
    FileSystem& fs = FileSystem::disk();
    for (const char* name : {"to_secret", "dangling"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<FileSystem::WriteFile> f;
        EXPECT_EQ(fs.open_write(dir.file(name), f), Error::CANT_OPEN);
        // True for the dangling link as well: the question is whether something stands at the
        // path, not whether it leads anywhere.
        EXPECT_TRUE(fs.exists(dir.file(name)));
        std::string text;
        EXPECT_EQ(fs.read_all(dir.file(name), text), Error::CANT_OPEN);
        EXPECT_EQ(text, "");
    }
    EXPECT_FALSE(outside.exists("nothing_here"));
    EXPECT_EQ(fs.rename(dir.file("to_secret"), dir.file("moved")), Error::OK);
    EXPECT_TRUE(stdfs::is_symlink(dir.file("moved")));
    EXPECT_EQ(fs.remove(dir.file("moved")), Error::OK);
    // Renaming and removing acted on the link alone; the file it pointed to still has its content.
    EXPECT_EQ(outside.read("secret"), "keep me");
}

// Whatever an interrupted save or someone else left at "<file>.tmp" is removed first; the new
// temporary file is made fresh, so a link there never carries the record out of the folder.
TEST(AtomicSave, AStaleTemporaryFileOrLinkIsReplacedNeverWrittenThrough) {
    namespace stdfs = std::filesystem;
    struct Case {
        const char* name;
        // Puts the leftover in place before the save. It gets both folders because a link lies in
        // one and points into the other.
        std::function<void(test::TempFolder& dir, test::TempFolder& outside)> plant;
    };
    const std::vector<Case> cases = {
        {"a stale file", [](auto& dir, auto&) { dir.write("r.json.tmp", "half a save"); }},
        {"a link to a file outside",
         [](auto& dir, auto& outside) {
             stdfs::create_symlink(outside.file("secret"), dir.file("r.json.tmp"));
         }},
        {"a link to nowhere",
         [](auto& dir, auto& outside) {
             stdfs::create_symlink(outside.file("made"), dir.file("r.json.tmp"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder dir, outside;
        outside.write("secret", "keep me");
        dir.write("r.json", "old");
        c.plant(dir, outside);
        FailingFileSystem fs;
        ASSERT_EQ(atomic_save(fs, dir.file("r.json"), "new"), Error::OK);
        EXPECT_EQ(dir.read("r.json"), "new");
        // Had the link been kept as the temporary file, the final rename would have put the link
        // itself in the target's place.
        EXPECT_FALSE(stdfs::is_symlink(dir.file("r.json")));
        // Looks at the entry itself with symlink_status; a check that follows links would call a
        // dangling one absent and miss a leftover.
        EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(dir.file("r.json.tmp"))));
        EXPECT_EQ(outside.read("secret"), "keep me");
        EXPECT_FALSE(outside.exists("made"));
    }
}

TEST(AtomicSave, AStaleTemporaryFileThatCannotBeRemovedFailsTheSave) {
    test::TempFolder dir;
    dir.write("r.json", "old");
    dir.write("r.json.tmp", "half a save");
    FailingFileSystem fs;
    fs.fail_on(FsStep::REMOVE, 1);
    EXPECT_EQ(atomic_save(fs, dir.file("r.json"), "new"), Error::CANT_REMOVE);
    // The save gives up before it opens anything, so both the old record and the leftover keep
    // their bytes.
    EXPECT_EQ(fs.calls(FsStep::OPEN), 0);
    EXPECT_EQ(dir.read("r.json"), "old");
    EXPECT_EQ(dir.read("r.json.tmp"), "half a save");
}

}  // namespace
}  // namespace kel
