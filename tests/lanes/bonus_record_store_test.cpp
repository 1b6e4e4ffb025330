// BonusRecordStore: merging, the saved file's exact bytes, what a player may have on disk, and saves
// that fail at every step without losing the file.
#include "lanes/bonus_record_store.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/io/failing_file_system.h"
#include "engine/io/user_data_folder.h"
#include "lane_builders.h"
#include "lanes/bonus_run_model.h"
#include "support/temp_folder.h"

namespace kel {
namespace {

using test::violation_sentence;

constexpr const char* FILE_NAME = "bonus_records.v1.json";
constexpr const char* COURSE = "rootway_token_run";

// Wraps a records body in the exact bytes the store writes: sorted keys, two-space indents and a
// final newline. Tests compare whole files with it, so a change to the store's output format must
// be matched here. An empty body gives "records": {}.
std::string record_file(const std::string& records_body) {
    return "{\n  \"records\": {" + records_body + "},\n  \"schema_version\": 1\n}\n";
}
// Builds a file with one course. The numbers are passed as text so that a test fixes their
// spelling, such as "10.0". The arguments run tokens, points, time, while the file holds the keys
// sorted: points, time, tokens.
std::string one_record(const char* course, const std::string& tokens, const std::string& points,
                       const std::string& time) {
    return record_file(std::string("\n    \"") + course + "\": {\n      \"best_points\": " + points +
                       ",\n      \"best_time\": " + time + ",\n      \"best_tokens\": " + tokens + "\n    }\n  ");
}

// Reads in binary so that line ends stay as stored. A fixture that cannot be opened reads as an
// empty string and shows up as a mismatch in the comparison.
std::string fixture(const char* name) {
    std::ifstream in(std::string(KELVARO_TEST_FIXTURES) + "/lanes/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct LaneStoreFixture : ::testing::Test {
    test::TempFolder dir;
    // Built from dir, so dir has to stay declared above it.
    std::string file = dir.file(FILE_NAME);

    // The user data folder is process-wide: a store made with the default path finds its file in
    // this test's folder, and TearDown must reset it for the tests that follow.
    void SetUp() override { UserDataFolder::set_path(dir.path()); }
    void TearDown() override { UserDataFolder::reset_path(); }
};

TEST_F(LaneStoreFixture, MergeKeepsEachBestAndWritesTheExactFile) {
    dir.write(FILE_NAME, one_record(COURSE, "5", "850", "10.0"));
    BonusRecordStore store;
    ASSERT_EQ(store.last_io_error(), Error::OK);
    EXPECT_EQ(store.get_record(COURSE), (BonusRecord{5, 850, 10.0}));
    // Each field is merged on its own: tokens max(5, 4) = 5, points max(850, 900) = 900, time
    // min(10.0, 9.98) = 9.98. The record can therefore mix values from different runs.
    EXPECT_EQ(store.submit_completed_run(COURSE, 4, 900, 9.98), (BonusRecord{5, 900, 9.98}));
    EXPECT_EQ(store.last_io_error(), Error::OK);
    EXPECT_EQ(dir.read(FILE_NAME), fixture("bonus_records_merged.v1.json"));
    EXPECT_FALSE(dir.exists(std::string(FILE_NAME) + ".tmp"));
    // Now only the tokens improve: 6 beats 5, while 100 points and 12.0 seconds lose to 900 and
    // 9.98.
    EXPECT_EQ(store.submit_completed_run(COURSE, 6, 100, 12.0), (BonusRecord{6, 900, 9.98}));
}

TEST_F(LaneStoreFixture, NoFileReadsEmptyAndTheFirstRunCreatesFolderAndFile) {
    const std::string nested = dir.file("deeper/still/" + std::string(FILE_NAME));
    BonusRecordStore store(nested);
    EXPECT_EQ(store.last_io_error(), Error::OK);
    EXPECT_EQ(store.get_record(COURSE), BonusRecord{});
    // Resetting a course without a record returns false and saves nothing, so the folder still
    // does not exist afterwards.
    EXPECT_FALSE(store.reset_course(COURSE));
    EXPECT_FALSE(dir.exists("deeper"));

    auto course = test::make_bonus_course({test::make_token("t", 450.0)});
    // The model's course_id is the key its record is stored under, so it has to be COURSE for the
    // checks below.
    course->course_id = COURSE;
    BonusRunModel run(course);
    EXPECT_EQ(violation_sentence([&] { store.submit_model(&run); }), "only completed bonus runs can update records");
    // The run finishes partway through this step: the record gets the 10.0 seconds the course
    // needs, not the 20.0 advanced. The one token at 450 gives the 100 points.
    run.advance(20.0);
    EXPECT_EQ(store.submit_model(&run), (BonusRecord{1, 100, 10.0}));
    EXPECT_EQ(dir.read("deeper/still/" + std::string(FILE_NAME)), one_record(COURSE, "1", "100", "10.0"));

    BonusRecordStore again(nested);
    EXPECT_EQ(again.get_record(COURSE), (BonusRecord{1, 100, 10.0}));
    EXPECT_TRUE(again.reset_course(COURSE));
    // Removing the last record saves a file with an empty records object; the file itself stays.
    EXPECT_EQ(dir.read("deeper/still/" + std::string(FILE_NAME)), record_file(""));
}

// What the file held, the record and code it loads as, and the file after the next run's save.
struct LoadCase {
    // Also becomes the test's name through the generator at the end of the suite, so it must be
    // unique and use only letters, digits and underscores.
    const char* name;
    std::string stored;
    BonusRecord loaded;
    Error error;
    std::string after;  // the file after submitting {1, 100, 20.0} for COURSE
};
// Failures and listings print the case by its name, not as raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LaneStoreLoad : public LaneStoreFixture, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LaneStoreLoad, ReadsAsTheRulesSay) {
    const LoadCase& c = GetParam();
    // The file has to be in place before the store is built, because the error code is checked
    // straight after construction.
    dir.write(FILE_NAME, c.stored);
    BonusRecordStore store;
    EXPECT_EQ(store.last_io_error(), c.error);
    EXPECT_EQ(store.get_record(COURSE), c.loaded);
    store.submit_completed_run(COURSE, 1, 100, 20.0);
    // A successful save replaces the error left by the load, so even a corrupt file ends in OK
    // here.
    EXPECT_EQ(store.last_io_error(), Error::OK);
    EXPECT_EQ(dir.read(FILE_NAME), c.after);
    // A file that could not be used is kept beside the new one, byte for byte.
    if (c.error == Error::FILE_CORRUPT) {
        EXPECT_EQ(dir.read(std::string(FILE_NAME) + ".corrupt"), c.stored);
    } else {
        EXPECT_FALSE(dir.exists(std::string(FILE_NAME) + ".corrupt"));
    }
}

// The file expected when the stored one gave COURSE nothing that survives the merge with {1, 100,
// 20.0}.
const std::string ONLY_NEW = one_record(COURSE, "1", "100", "20.0");

// A bad whole (broken JSON, a wrong or absent schema, records that are no object) is FILE_CORRUPT,
// while a bad field or member only loses itself and the load stays OK. In counts_cut_and_clamped
// 3.7 is cut to 3, 1e300 is clamped to INT_MAX and -1 reads as 0.0. A best time of 0.0 means no
// time yet, so the submitted 20.0 replaces it rather than losing to it as the larger. In
// negative_and_text the stored 9.5 is a real time and stays.
INSTANTIATE_TEST_SUITE_P(
    Files, LaneStoreLoad,
    ::testing::Values(
        LoadCase{"schema_2", "{\"records\": {\"rootway_token_run\": {\"best_tokens\": 9}}, \"schema_version\": 2}", {},
                 Error::FILE_CORRUPT, ONLY_NEW},
        LoadCase{"not_json", "{\"records\": ", {}, Error::FILE_CORRUPT, ONLY_NEW},
        LoadCase{"no_schema", "{\"records\": {}}", {}, Error::FILE_CORRUPT, ONLY_NEW},
        LoadCase{"over_the_size_cap", std::string((size_t(1) << 20) + 1, ' '), {}, Error::FILE_CORRUPT, ONLY_NEW},
        LoadCase{"records_a_list", "{\"records\": [], \"schema_version\": 1}", {}, Error::FILE_CORRUPT, ONLY_NEW},
        LoadCase{"no_records_member", "{\"schema_version\": 1}", {}, Error::OK, ONLY_NEW},
        LoadCase{"counts_cut_and_clamped",
                 "{\"records\": {\"rootway_token_run\": {\"best_tokens\": 3.7, \"best_points\": 1e300, "
                 "\"best_time\": -1}}, \"schema_version\": 1}",
                 {3, INT_MAX, 0.0}, Error::OK, one_record(COURSE, "3", "2147483647", "20.0")},
        LoadCase{"negative_and_text",
                 "{\"records\": {\"rootway_token_run\": {\"best_tokens\": -2, \"best_points\": \"x\", "
                 "\"best_time\": 9.5, \"extra\": 1}}, \"schema_version\": 1.0}",
                 {0, 0, 9.5}, Error::OK, one_record(COURSE, "1", "100", "9.5")},
        LoadCase{"bools_null_lists",
                 "{\"records\": {\"rootway_token_run\": {\"best_tokens\": true, \"best_points\": null, "
                 "\"best_time\": [1]}}, \"schema_version\": 1}",
                 {0, 0, 0.0}, Error::OK, ONLY_NEW},
        // A number no double can hold reads as that field's fallback; every other record is kept.
        LoadCase{"a_number_too_large_for_a_double",
                 "{\"records\": {\"other_run\": {\"best_tokens\": 1e400, \"best_points\": 250, "
                 "\"best_time\": 1e400}, \"rootway_token_run\": {\"best_tokens\": 5, \"best_points\": 850, "
                 "\"best_time\": 10.0}}, \"schema_version\": 1}",
                 {5, 850, 10.0}, Error::OK,
                 record_file("\n    \"other_run\": {\n      \"best_points\": 250,\n      \"best_time\": 0.0,"
                             "\n      \"best_tokens\": 0\n    },\n    \"rootway_token_run\": {\n      "
                             "\"best_points\": 850,\n      \"best_time\": 10.0,\n      "
                             "\"best_tokens\": 5\n    }\n  ")},
        LoadCase{"bad_members_dropped",
                 "{\"records\": {\"Bad-Id\": {\"best_tokens\": 1}, \"listed\": [1, 2], \"other_run\": "
                 "{\"best_tokens\": 2, \"best_points\": 250, \"best_time\": 30.0}}, \"schema_version\": 1}",
                 {}, Error::OK,
                 record_file("\n    \"other_run\": {\n      \"best_points\": 250,\n      \"best_time\": 30.0,\n"
                             "      \"best_tokens\": 2\n    },\n    \"rootway_token_run\": {\n      \"best_points\": "
                             "100,\n      \"best_time\": 20.0,\n      \"best_tokens\": 1\n    }\n  ")}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST_F(LaneStoreFixture, LoneBackupIsRestoredAndABackupBesideTheFileIgnored) {
    dir.write(std::string(FILE_NAME) + ".bak", one_record(COURSE, "2", "200", "11.0"));
    BonusRecordStore store;
    // With no main file the backup is used, and it is moved rather than copied: the main name
    // exists afterwards and the .bak is gone.
    EXPECT_EQ(store.get_record(COURSE), (BonusRecord{2, 200, 11.0}));
    EXPECT_TRUE(dir.exists(FILE_NAME));
    EXPECT_FALSE(dir.exists(std::string(FILE_NAME) + ".bak"));

    // The main file exists again by now, so this backup must lose although each of its values is
    // better.
    dir.write(std::string(FILE_NAME) + ".bak", one_record(COURSE, "9", "900", "1.0"));
    BonusRecordStore beside;
    EXPECT_EQ(beside.get_record(COURSE), (BonusRecord{2, 200, 11.0}));
}

TEST_F(LaneStoreFixture, EachSetAsideTakesAFreeName) {
    dir.write(std::string(FILE_NAME) + ".corrupt", "first");
    dir.write(FILE_NAME, "second");
    {
        BonusRecordStore store;
        EXPECT_EQ(store.last_io_error(), Error::FILE_CORRUPT);
        // Loading only reports the corrupt file; this save is what moves it aside. As .corrupt is
        // taken, it goes to .corrupt.1 and the earlier file keeps its bytes.
        store.submit_completed_run(COURSE, 1, 100, 20.0);
    }
    EXPECT_EQ(dir.read(std::string(FILE_NAME) + ".corrupt"), "first");
    EXPECT_EQ(dir.read(std::string(FILE_NAME) + ".corrupt.1"), "second");
    EXPECT_EQ(dir.read(FILE_NAME), ONLY_NEW);
}

TEST_F(LaneStoreFixture, UnreadableFileIsSetAsideByTheNextSave) {
    dir.write(FILE_NAME, ONLY_NEW);
    FailingFileSystem fs;
    // Only the first read fails. The bytes on disk are good, but the store never saw them, so the
    // next save has to keep them aside instead of replacing them.
    fs.fail_on(FsStep::READ, 1);
    BonusRecordStore store(BonusRecordStore::DEFAULT_STORAGE_PATH, false, fs);
    EXPECT_EQ(store.last_io_error(), FailingFileSystem::default_error(FsStep::READ));
    store.submit_completed_run("other_run", 2, 200, 30.0);
    EXPECT_EQ(store.last_io_error(), Error::OK);
    EXPECT_EQ(dir.read(std::string(FILE_NAME) + ".corrupt"), ONLY_NEW);
}

// A save failing at one step: that step's code, the old file in place (moved back where it had
// been moved), no temporary file, and the merged record kept in memory for the next save.
struct SaveFailure {
    const char* name;
    bool corrupt_old_file;                         // the loaded file was unusable, so the save sets it aside
    std::vector<std::pair<FsStep, int>> failures;  // step and its nth call from the save's start
    // Puts a .bak beside the file before the store loads, so that the save has an old backup to
    // remove.
    bool stale_backup;
    Error expected;
};
// Failures and listings print the case by its name, not as raw bytes.
void PrintTo(const SaveFailure& c, std::ostream* os) { *os << c.name; }

class LaneStoreSaveFailure : public LaneStoreFixture, public ::testing::WithParamInterface<SaveFailure> {};

TEST_P(LaneStoreSaveFailure, TheFileIsNeverLost) {
    const SaveFailure& c = GetParam();
    const std::string old = c.corrupt_old_file ? "{broken" : one_record(COURSE, "5", "850", "10.0");
    dir.write(FILE_NAME, old);
    if (c.stale_backup) dir.write(std::string(FILE_NAME) + ".bak", "stale");
    FailingFileSystem fs;
    BonusRecordStore store(BonusRecordStore::DEFAULT_STORAGE_PATH, false, fs);
    // Loading may already have used some of these steps, so the count starts from the calls made
    // so far. With one RENAME made before, nth = 2 would fail the third call overall.
    for (auto [step, nth] : c.failures) fs.fail_on(step, fs.calls(step) + nth);

    // Opened after the store is built, so a warning from loading the broken file cannot satisfy
    // the check on the save's own warning.
    LogCapture log;
    // A corrupt file adds nothing to the merge, so the submitted 4 tokens stand; otherwise the
    // stored 5 beat them.
    const BonusRecord merged = c.corrupt_old_file ? BonusRecord{4, 900, 9.98} : BonusRecord{5, 900, 9.98};
    EXPECT_EQ(store.submit_completed_run(COURSE, 4, 900, 9.98), merged);
    EXPECT_EQ(store.last_io_error(), c.expected);
    EXPECT_EQ(store.get_record(COURSE), merged);
    EXPECT_EQ(dir.read(FILE_NAME), old);
    EXPECT_FALSE(dir.exists(std::string(FILE_NAME) + ".tmp"));
    // Where the old file was already set aside when the save failed, it must have been moved back,
    // leaving no .corrupt copy.
    EXPECT_FALSE(dir.exists(std::string(FILE_NAME) + ".corrupt"));
    EXPECT_FALSE(log.warnings().empty());

    fs.clear_failures();
    // This run improves nothing: 0 tokens, 0 points and a slower time. The file checked below can
    // thus only come from the record kept in memory after the failed save.
    store.submit_completed_run(COURSE, 0, 0, 50.0);
    EXPECT_EQ(store.last_io_error(), Error::OK);
    EXPECT_EQ(dir.read(FILE_NAME), one_record(COURSE, std::to_string(merged.best_tokens), "900", "9.98"));
    if (c.corrupt_old_file) {
        EXPECT_EQ(dir.read(std::string(FILE_NAME) + ".corrupt"), old);
    }
}

// The RENAME counts follow the save's own order. With a usable old file, rename 1 puts the
// temporary file straight over it; if that fails, a stale backup is removed, rename 2 moves the
// old file to the backup and rename 3 promotes the temporary file. That is why the last three
// cases fail rename 1 as well as the step they are about. With a corrupt old file, rename 1 is the
// set-aside and rename 2 the promotion. Reordering the store's renames means renumbering these
// cases.
INSTANTIATE_TEST_SUITE_P(
    EachStep, LaneStoreSaveFailure,
    ::testing::Values(
        SaveFailure{"folder", false, {{FsStep::MAKE_DIR, 1}}, false, Error::CANT_CREATE},
        SaveFailure{"set_aside", true, {{FsStep::RENAME, 1}}, false, Error::CANT_RENAME},
        SaveFailure{"open", false, {{FsStep::OPEN, 1}}, false, Error::CANT_OPEN},
        SaveFailure{"write", false, {{FsStep::WRITE, 1}}, false, Error::CANT_WRITE},
        SaveFailure{"flush", false, {{FsStep::FLUSH, 1}}, false, Error::CANT_WRITE},
        SaveFailure{"open_after_set_aside", true, {{FsStep::OPEN, 1}}, false, Error::CANT_OPEN},
        SaveFailure{"rename_with_no_file", true, {{FsStep::RENAME, 2}}, false, Error::CANT_RENAME},
        SaveFailure{"backup_removal", false, {{FsStep::RENAME, 1}, {FsStep::REMOVE, 1}}, true, Error::CANT_REMOVE},
        SaveFailure{"rename_to_backup", false, {{FsStep::RENAME, 1}, {FsStep::RENAME, 2}}, false, Error::CANT_RENAME},
        SaveFailure{"promotion", false, {{FsStep::RENAME, 1}, {FsStep::RENAME, 3}}, false, Error::CANT_RENAME}),
    [](const ::testing::TestParamInfo<SaveFailure>& info) { return std::string(info.param.name); });

TEST(LaneStoreInMemory, EverySaveIsOkAndNoFileAppears) {
    test::TempFolder dir;
    // This test does not use the fixture, so it sets the folder itself and has to reset it at the
    // end.
    UserDataFolder::set_path(dir.path());
    FailingFileSystem fs;
    // Any attempt to open a file for writing would now fail, so an OK from the save shows that
    // none was made.
    fs.fail_always(FsStep::OPEN);
    BonusRecordStore store(BonusRecordStore::DEFAULT_STORAGE_PATH, true, fs);
    EXPECT_EQ(store.submit_completed_run(COURSE, 3, 300, 12.5), (BonusRecord{3, 300, 12.5}));
    EXPECT_EQ(store.last_io_error(), Error::OK);
    store.reset_all();
    EXPECT_EQ(store.last_io_error(), Error::OK);
    EXPECT_EQ(store.get_record(COURSE), BonusRecord{});
    // The calls are summed because none of the three may happen, not even a read when the store is
    // built.
    EXPECT_EQ(fs.calls(FsStep::OPEN) + fs.calls(FsStep::MAKE_DIR) + fs.calls(FsStep::READ), 0);
    EXPECT_FALSE(dir.exists(FILE_NAME));
    UserDataFolder::reset_path();
}

TEST(LaneStoreContracts, MisuseNamesTheBrokenRule) {
    // An empty path is accepted here because the store is in memory; the same path with false
    // breaks the contract below.
    BonusRecordStore store("", true);
    EXPECT_EQ(violation_sentence([] { BonusRecordStore bad("", false); }),
              "Persistent BonusRecordStore requires a storage path");
    EXPECT_EQ(violation_sentence([&] { store.get_record("Bad"); }), "course_id must be lower_snake_case");
    EXPECT_EQ(violation_sentence([&] { store.reset_course("a-b"); }), "course_id must be lower_snake_case");
    // Each of these calls has a single bad argument, so the sentence that comes back belongs to
    // that rule alone. Zero tokens and points are allowed, a zero time is not.
    EXPECT_EQ(violation_sentence([&] { store.submit_completed_run("x", -1, 0, 1.0); }), "tokens must be nonnegative");
    EXPECT_EQ(violation_sentence([&] { store.submit_completed_run("x", 0, -1, 1.0); }), "points must be nonnegative");
    EXPECT_EQ(violation_sentence([&] { store.submit_completed_run("x", 0, 0, 0.0); }),
              "completion_time must be finite and greater than zero");
    EXPECT_EQ(violation_sentence([&] { store.submit_model(nullptr); }), "submit_model requires a configured run");
    // A model built without a course is refused with the same sentence as a null pointer.
    BonusRunModel bare;
    EXPECT_EQ(violation_sentence([&] { store.submit_model(&bare); }), "submit_model requires a configured run");
}

}  // namespace
}  // namespace kel
