// CampaignRecordStore: merging, the saved file's exact bytes, loading what a player may have on
// disk, and saves that fail at every step without losing anything.
#include "core/campaign_record_store.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/io/bounded_read.h"
#include "engine/io/failing_file_system.h"
#include "engine/io/user_data_folder.h"
#include "support/temp_folder.h"

namespace kel {
namespace {

constexpr const char* FILE_NAME = "campaign_records.v1.json";

// Builds the exact bytes expected on disk: two-space indent, keys in alphabetical order and a
// final newline. The time comes in as text so that a test also pins how the number is printed,
// such as "3.0" and not "3". Ids are written in the order given, so callers must list them already
// sorted.
std::string file_text(int score, int coins, const char* time, int completions,
                      const std::vector<std::string>& ids) {
    // An empty list stays on one line as []; otherwise each id has its own line, with a comma
    // after all but the last.
    std::string list = ids.empty() ? "[]" : "[\n";
    for (size_t i = 0; i < ids.size(); ++i)
        list += "    \"" + ids[i] + "\"" + (i + 1 < ids.size() ? ",\n" : "\n");
    if (!ids.empty()) list += "  ]";
    return "{\n"
           "  \"record\": {\n"
           "    \"best_campaign_score\": " +
           std::to_string(score) +
           ",\n"
           "    \"best_coin_count\": " +
           std::to_string(coins) +
           ",\n"
           "    \"best_completion_time\": " +
           time +
           ",\n"
           "    \"completions\": " +
           std::to_string(completions) +
           "\n"
           "  },\n"
           "  \"schema_version\": 1,\n"
           "  \"submitted_completion_ids\": " +
           list +
           "\n"
           "}\n";
}

// Gives each test its own user data folder, so the store's default path leads to a temporary
// place. The path is global state, which is why TearDown must put it back.
struct StoreFixture : ::testing::Test {
    test::TempFolder dir;
    // Must stay below dir: members are initialised in the order they are declared, and this one
    // asks dir for the path.
    std::string file = dir.file(FILE_NAME);

    void SetUp() override { UserDataFolder::set_path(dir.path()); }
    void TearDown() override { UserDataFolder::reset_path(); }
};

TEST_F(StoreFixture, NoFileAndNoBackupGivesTheEmptyRecordAndWritesNothing) {
    CampaignRecordStore store;
    EXPECT_EQ(store.file_path(), file);
    EXPECT_EQ(store.last_io_error(), Error::OK);
    EXPECT_EQ(store.get_record(), CampaignRecord{});
    // The time is a real 0.0 even when empty, while the three counts are whole numbers.
    EXPECT_EQ(store.get_record().to_dict(), (Dict{{"best_campaign_score", Value(0)},
                                                  {"best_coin_count", Value(0)},
                                                  {"best_completion_time", Value(0.0)},
                                                  {"completions", Value(0)}}));
    EXPECT_FALSE(dir.exists(FILE_NAME));
}

TEST_F(StoreFixture, SavedFileIsByteExactWithIdsSortedWhateverTheSubmissionOrder) {
    CampaignRecordStore store;
    // The ids sort as text, so campaign_10_2 comes before campaign_9_1 although 10 is the larger
    // number. The saved record mixes both runs: score 1200 from the first, coins 410 and time
    // 640.25 from the second.
    store.submit_completed_campaign("campaign_9_1", 1200, 300, 812.5);
    store.submit_completed_campaign("campaign_10_2", 900, 410, 640.25);
    EXPECT_EQ(store.last_io_error(), Error::OK);
    EXPECT_EQ(dir.read(FILE_NAME), file_text(1200, 410, "640.25", 2, {"campaign_10_2", "campaign_9_1"}));
    // A finished save leaves neither its temporary file nor a backup behind.
    EXPECT_FALSE(dir.exists(std::string(FILE_NAME) + ".tmp"));
    EXPECT_FALSE(dir.exists(std::string(FILE_NAME) + ".bak"));

    // Reloading gives back the same record and ids.
    CampaignRecordStore again;
    EXPECT_EQ(again.get_record(), store.get_record());
    EXPECT_TRUE(again.has_submitted_completion("campaign_9_1"));
    EXPECT_TRUE(again.has_submitted_completion("campaign_10_2"));
}

TEST_F(StoreFixture, ResetAllWritesTheEmptyFile) {
    CampaignRecordStore store;
    store.submit_completed_campaign("campaign_1_1", 5, 5, 1.0);
    EXPECT_TRUE(store.reset_all());
    EXPECT_EQ(dir.read(FILE_NAME), file_text(0, 0, "0.0", 0, {}));
    EXPECT_FALSE(store.has_submitted_completion("campaign_1_1"));
}

TEST_F(StoreFixture, MergeKeepsEachBestIndependentlyAndCountsAnIdOnce) {
    FailingFileSystem fs;
    CampaignRecordStore store(CampaignRecordStore::DEFAULT_STORAGE_PATH, false, fs);
    // A stored time of 0.0 means that there is no time yet. Compared as a plain minimum it would
    // beat 0.5 and no real time could ever be recorded.
    CampaignRecord r = store.submit_completed_campaign("campaign_a", 500, 40, 0.5);
    EXPECT_EQ(r.best_completion_time, 0.5);
    // Only the coins improve here: 300 is below 500 and 0.7 is slower than 0.5.
    r = store.submit_completed_campaign("campaign_b", 300, 90, 0.7);
    EXPECT_EQ(r.best_campaign_score, 500);
    EXPECT_EQ(r.best_coin_count, 90);
    EXPECT_EQ(r.best_completion_time, 0.5);
    r = store.submit_completed_campaign("campaign_c", 800, 10, 0.4);
    EXPECT_EQ(r, (CampaignRecord{800, 90, 0.4, 3}));

    // Taken after three saves, so the comparison below sees only what the repeated submission
    // does. Its values would beat each best, which shows that a known id is turned away before any
    // merging.
    const int opens = fs.calls(FsStep::OPEN);
    r = store.submit_completed_campaign("campaign_b", 99999, 99999, 0.001);
    EXPECT_EQ(r, (CampaignRecord{800, 90, 0.4, 3}));
    EXPECT_EQ(fs.calls(FsStep::OPEN), opens);  // the repeat wrote nothing
}

TEST_F(StoreFixture, LeftoverBackupIsRestoredWhenTheFileIsMissing) {
    // A save that stops after moving the old file to the backup, before the new one is in place,
    // leaves this state. Loading renames the backup to the real name, so no record is lost.
    dir.write(std::string(FILE_NAME) + ".bak", file_text(700, 20, "99.5", 1, {"campaign_1_2"}));
    CampaignRecordStore store;
    EXPECT_EQ(store.last_io_error(), Error::OK);
    EXPECT_EQ(store.get_record(), (CampaignRecord{700, 20, 99.5, 1}));
    EXPECT_TRUE(store.has_submitted_completion("campaign_1_2"));
    EXPECT_TRUE(dir.exists(FILE_NAME));
    EXPECT_FALSE(dir.exists(std::string(FILE_NAME) + ".bak"));
}

TEST_F(StoreFixture, BackupBesideAnExistingFileIsLeftAlone) {
    // The two files hold different scores, 1 and 2, so the record shows which one was read. The
    // main file wins and the backup is not removed by loading.
    dir.write(FILE_NAME, file_text(1, 1, "1.0", 1, {}));
    dir.write(std::string(FILE_NAME) + ".bak", file_text(2, 2, "2.0", 2, {}));
    CampaignRecordStore store;
    EXPECT_EQ(store.get_record().best_campaign_score, 1);
    EXPECT_TRUE(dir.exists(std::string(FILE_NAME) + ".bak"));
}

TEST_F(StoreFixture, BackupThatCannotBeRenamedBackIsStillReadAndCarriedIntoTheNextSave) {
    const std::string bak = file_text(700, 20, "99.5", 1, {"campaign_1_2"});
    dir.write(std::string(FILE_NAME) + ".bak", bak);
    FailingFileSystem fs;
    // The second argument is the number of the call counted from the creation of this file system,
    // so 1 is the rename that would restore the backup during construction.
    fs.fail_on(FsStep::RENAME, 1);
    CampaignRecordStore store(CampaignRecordStore::DEFAULT_STORAGE_PATH, false, fs);
    EXPECT_EQ(store.last_io_error(), Error::CANT_RENAME);
    // The rename error is reported, yet the data is read from where it lies. An error code after
    // loading therefore does not mean that the record is empty.
    EXPECT_EQ(store.get_record(), (CampaignRecord{700, 20, 99.5, 1}));
    EXPECT_EQ(dir.read(std::string(FILE_NAME) + ".bak"), bak);

    // The merge starts from the backup's values: score 700 and time 99.5 stay, coins rise from 20
    // to 30 and completions from 1 to 2. Starting from an empty record here would lose the old run
    // for good.
    store.submit_completed_campaign("campaign_3_4", 100, 30, 120.0);
    EXPECT_EQ(store.last_io_error(), Error::OK);
    EXPECT_EQ(dir.read(FILE_NAME), file_text(700, 30, "99.5", 2, {"campaign_1_2", "campaign_3_4"}));
}

struct BadFile {
    const char* name;
    std::string text;
};

// A file counts as corrupt when it does not parse, when a top-level part has the wrong type, or
// when the schema version is missing, not a number or not supported. In each case the player's
// bytes must survive under another name before the path is written again.
TEST_F(StoreFixture, CorruptOrNewerFileIsMovedAsideBeforeTheFirstSave) {
    const std::vector<BadFile> cases = {
        {"not json", "{\"record\": "},
        {"array root", "[1, 2]"},
        {"newer schema",
         R"({"record": {"completions": 4}, "schema_version": 2, "submitted_completion_ids": []})"},
        {"schema as text", R"({"record": {}, "schema_version": "1", "submitted_completion_ids": []})"},
        {"schema as bool", R"({"record": {}, "schema_version": true, "submitted_completion_ids": []})"},
        {"schema missing", R"({"record": {}, "submitted_completion_ids": []})"},
        {"record not object", R"({"record": [], "schema_version": 1, "submitted_completion_ids": []})"},
        {"ids not array", R"({"record": {}, "schema_version": 1, "submitted_completion_ids": "campaign_1"})"},
        {"schema too large for a number",
         R"({"record": {"completions": 4}, "schema_version": 1e999, "submitted_completion_ids": []})"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps the plain .corrupt name free; in a shared one the later
        // files would get numbered names. The fixture's TearDown undoes the last set_path.
        test::TempFolder folder;
        UserDataFolder::set_path(folder.path());
        folder.write(FILE_NAME, c.text);
        LogCapture log;
        CampaignRecordStore store;
        EXPECT_EQ(store.last_io_error(), Error::FILE_CORRUPT);
        EXPECT_EQ(store.get_record(), CampaignRecord{});
        EXPECT_EQ(folder.read(FILE_NAME), c.text);  // loading alone touches nothing

        store.submit_completed_campaign("campaign_1_1", 10, 2, 3.0);
        EXPECT_EQ(store.last_io_error(), Error::OK);
        EXPECT_EQ(folder.read(std::string(FILE_NAME) + ".corrupt"), c.text);
        // Nothing from the refused file is merged, not even the 4 completions of the newer schema,
        // so the count starts at 1.
        EXPECT_EQ(folder.read(FILE_NAME), file_text(10, 2, "3.0", 1, {"campaign_1_1"}));
    }
}

TEST_F(StoreFixture, SchemaVersionIsReadByItsWholePart) {
    // The fraction is cut off and not rounded, so 1.9 still reads as version 1. Text and booleans
    // get no such leniency, as the corrupt cases show.
    for (const char* version : {"1", "1.0", "1.9"}) {
        SCOPED_TRACE(version);
        dir.write(FILE_NAME, std::string(R"({"record": {"completions": 2}, "schema_version": )") + version +
                                 R"(, "submitted_completion_ids": []})");
        CampaignRecordStore store;
        EXPECT_EQ(store.last_io_error(), Error::OK);
        // The id list is empty but the count stays 2: completions may exceed the number of known
        // ids.
        EXPECT_EQ(store.get_record().completions, 2);
    }
}

TEST_F(StoreFixture, UnreadableFileIsNeverReplacedUnlessItCanBeMovedAside) {
    // This file is valid; only reading it fails. The store holds an empty record in memory, and
    // saving that over the file would wipe out a score of 900.
    const std::string old = file_text(900, 9, "9.0", 1, {"campaign_old"});
    dir.write(FILE_NAME, old);
    LogCapture log;
    FailingFileSystem fs;
    fs.fail_on(FsStep::READ, 1);
    CampaignRecordStore store(CampaignRecordStore::DEFAULT_STORAGE_PATH, false, fs);
    // A failed read is told apart from bad content, which gives FILE_CORRUPT, but the next save
    // treats both alike and moves the file aside first.
    EXPECT_EQ(store.last_io_error(), Error::CANT_READ);
    EXPECT_EQ(store.get_record(), CampaignRecord{});

    // Moving it aside fails: no save, the file stays, the submission is not counted.
    fs.fail_on(FsStep::RENAME, fs.calls(FsStep::RENAME) + 1);
    // The failing rename is the one that should move the old file aside. Since the save stops
    // there, the record and the id go back too, which lets the same id be submitted again.
    store.submit_completed_campaign("campaign_new", 10, 1, 2.0);
    EXPECT_EQ(store.last_io_error(), Error::CANT_RENAME);
    EXPECT_EQ(dir.read(FILE_NAME), old);
    EXPECT_FALSE(store.has_submitted_completion("campaign_new"));
    EXPECT_EQ(store.get_record(), CampaignRecord{});

    // The next try moves it aside and saves.
    store.submit_completed_campaign("campaign_new", 10, 1, 2.0);
    EXPECT_EQ(store.last_io_error(), Error::OK);
    EXPECT_EQ(dir.read(std::string(FILE_NAME) + ".corrupt"), old);
    // The old score of 900 is not merged, because it was never read; it lives on only in the file
    // set aside.
    EXPECT_EQ(dir.read(FILE_NAME), file_text(10, 1, "2.0", 1, {"campaign_new"}));
}

TEST_F(StoreFixture, SetAsideFileComesBackWhenALaterStepOfTheSaveFails) {
    dir.write(FILE_NAME, "{broken");
    LogCapture log;
    FailingFileSystem fs;
    CampaignRecordStore store(CampaignRecordStore::DEFAULT_STORAGE_PATH, false, fs);
    ASSERT_EQ(store.last_io_error(), Error::FILE_CORRUPT);
    // Call numbers are absolute, so the calls made so far plus one picks the next open, the one
    // belonging to the save.
    fs.fail_on(FsStep::OPEN, fs.calls(FsStep::OPEN) + 1);
    store.submit_completed_campaign("campaign_new", 10, 1, 2.0);
    EXPECT_EQ(store.last_io_error(), Error::CANT_OPEN);
    EXPECT_EQ(dir.read(FILE_NAME), "{broken") << "the path never loses its file";
    // After the failure the folder looks as it did before the save, with the bad file under its
    // own name. The retry can then set it aside under the same plain name.
    EXPECT_FALSE(dir.exists(std::string(FILE_NAME) + ".corrupt"));
    store.submit_completed_campaign("campaign_new", 10, 1, 2.0);
    EXPECT_EQ(store.last_io_error(), Error::OK);
    EXPECT_EQ(dir.read(std::string(FILE_NAME) + ".corrupt"), "{broken");
}

// A count already at the largest int stays there when one more campaign is counted.
TEST_F(StoreFixture, CompletionsStayAtTheLargestCount) {
    dir.write(
        FILE_NAME,
        R"({"record": {"completions": 2147483647}, "schema_version": 1, "submitted_completion_ids": []})");
    CampaignRecordStore store;
    // Adding one to INT_MAX would overflow a signed int, which is undefined behaviour in C++, so
    // the count has to be held before the addition.
    ASSERT_EQ(store.get_record().completions, INT_MAX);
    EXPECT_EQ(store.submit_completed_campaign("campaign_1", 10, 1, 2.0).completions, INT_MAX);
    // A fresh store reads the file again, so this checks the saved count and not only the one in
    // memory.
    EXPECT_EQ(CampaignRecordStore().get_record().completions, INT_MAX);
}

// A player far into the game: a file written compactly just under the read cap, with 35,000 ids
// (listed one a line, as the store prints them, they would pass the cap).
// One more campaign is saved to a file that loads again, with every best and the count intact: the
// file keeps this run's id and the newest others, and drops the oldest and ids of another form.
TEST_F(StoreFixture, AFileNearTheReadCapTakesOneMoreCampaignAndStillLoads) {
    // An id from id_at has 24 characters, so with quotes and a comma the compact list takes about
    // 27 x 35,000 = 945,000 bytes. Printed one a line, each id needs five more, about 1,120,000 in
    // total.
    constexpr int LOADED = 35000;
    auto id_at = [](int i) {
        return "campaign_" + std::to_string(1700000000000LL + i) + "_" + std::to_string(i % 7);
    };
    // zz_custom is a valid id without the campaign form. It sorts after the campaign ids as text,
    // so simply keeping the end of the sorted set would wrongly save it.
    std::string text = R"({"record":{"best_campaign_score":999999,"best_coin_count":4000,)"
                       R"("best_completion_time":300.5,"completions":999999},"schema_version":1,)"
                       R"("submitted_completion_ids":["zz_custom")";
    for (int i = 0; i < LOADED; ++i) text += ",\"" + id_at(i) + "\"";
    text += "]}";
    // Guards the set-up: a text over the cap would not test a file that loads.
    ASSERT_LT(text.size(), RECORD_FILE_MAX_BYTES);
    dir.write(FILE_NAME, text);

    CampaignRecordStore store;
    ASSERT_EQ(store.last_io_error(), Error::OK);
    ASSERT_EQ(store.get_record().completions, 999999);
    // Made while the clock stood before every loaded id: it is this run's, so it is kept all the same.
    const std::string now = CampaignRecordStore::make_completion_id(1600000000000LL, 5);
    // Score, coins and time are all worse than the loaded ones, so the only change in the record
    // is the count, from 999999 to 1000000.
    store.submit_completed_campaign(now, 10, 1, 400.0);
    ASSERT_EQ(store.last_io_error(), Error::OK);
    // 65,536 bytes, far below the loaded size, which leaves room for later saves to load as well.
    EXPECT_LT(dir.read(FILE_NAME).size(), size_t(64) << 10);

    CampaignRecordStore again;
    EXPECT_EQ(again.last_io_error(), Error::OK);
    CampaignRecord expected;
    expected.best_campaign_score = 999999;
    expected.best_coin_count = 4000;
    expected.best_completion_time = 300.5;
    expected.completions = 1000000;
    EXPECT_EQ(again.get_record(), expected);
    // This run's id takes one of the kept places. The rest are filled from the newest loaded id,
    // number 34999, downwards until the limit is reached.
    std::set<std::string> newest = {now};
    for (int i = LOADED - 1; newest.size() < CampaignRecordStore::MAX_KEPT_COMPLETION_IDS; --i)
        newest.insert(id_at(i));
    // Comparing whole sets also proves that zz_custom is gone.
    EXPECT_EQ(again.submitted_completion_ids(), newest);
    // The campaign just counted is still known to the store that counted it, whatever the file keeps.
    EXPECT_TRUE(store.has_submitted_completion(id_at(0)));
}

// Ids as long as a file allows: the file keeps them up to a total size, this run's first.
TEST_F(StoreFixture, LongIdsAreKeptUpToTheirTotalSize) {
    std::string text = R"({"record": {}, "schema_version": 1, "submitted_completion_ids": [)";
    // Each id is 4000 letters plus its number, about 400,000 bytes for the hundred.
    for (int i = 0; i < 100; ++i)
        text += std::string(i ? "," : "") + "\"" + std::string(4000, 'a') + std::to_string(i) + "\"";
    text += "]}";
    dir.write(FILE_NAME, text);
    CampaignRecordStore store;
    // Loading takes all of them; the size limit is applied when the file is written.
    ASSERT_EQ(store.submitted_completion_ids().size(), 100u);
    store.submit_completed_campaign("campaign_1_1", 10, 1, 4.0);
    ASSERT_EQ(store.last_io_error(), Error::OK);
    const CampaignRecordStore reloaded;
    const std::set<std::string>& kept = reloaded.submitted_completion_ids();
    size_t bytes = 0;
    for (const std::string& id : kept) bytes += id.size();
    EXPECT_LE(bytes, CampaignRecordStore::MAX_KEPT_COMPLETION_ID_BYTES);
    // The lower bound matters as well: a store that kept nothing but this run's id would pass the
    // size check.
    EXPECT_GE(kept.size(), 10u);
    EXPECT_TRUE(kept.count("campaign_1_1"));
}

// Each unreadable file goes aside under a name not yet taken, so a second one never replaces the
// first, and a folder squatting on a name is passed over instead of failing every save.
TEST_F(StoreFixture, SetAsideFilesAreNeverReplaced) {
    LogCapture log;
    // The folder takes the second name in the row. The first bad file gets .corrupt, the second
    // finds that taken, passes over .corrupt.1 and gets .corrupt.2, and the third gets .corrupt.3.
    std::filesystem::create_directories(dir.file(std::string(FILE_NAME) + ".corrupt.1"));
    const std::vector<std::string> bad = {"first {", "second [", "third ("};
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(bad[i]);
        // Overwrites the good file saved by the previous pass, so each new store again starts from
        // an unreadable one.
        dir.write(FILE_NAME, bad[i]);
        CampaignRecordStore store;
        ASSERT_EQ(store.last_io_error(), Error::FILE_CORRUPT);
        store.submit_completed_campaign("campaign_" + std::to_string(i + 1), 10, 1, 2.0);
        EXPECT_EQ(store.last_io_error(), Error::OK);
    }
    const std::string base = std::string(FILE_NAME) + ".corrupt";
    EXPECT_EQ(dir.read(base), "first {");
    EXPECT_TRUE(std::filesystem::is_directory(dir.file(base + ".1")));
    EXPECT_EQ(dir.read(base + ".2"), "second [");
    EXPECT_EQ(dir.read(base + ".3"), "third (");
    // Each pass began with an empty record, so only the third campaign is in the last file.
    EXPECT_EQ(dir.read(FILE_NAME), file_text(10, 1, "2.0", 1, {"campaign_3"}));
}

TEST_F(StoreFixture, AFailedSaveIsLoggedOnceWithTheFileAndTheCode) {
    LogCapture log;
    FailingFileSystem fs;
    CampaignRecordStore store(CampaignRecordStore::DEFAULT_STORAGE_PATH, false, fs);
    fs.fail_on(FsStep::OPEN, fs.calls(FsStep::OPEN) + 1);
    store.submit_completed_campaign("campaign_1", 10, 1, 2.0);
    ASSERT_EQ(store.last_io_error(), Error::CANT_OPEN);
    // One failed save gives one warning. The assertion also protects the index used on the next
    // line.
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_EQ(log.warnings()[0], "CampaignRecordStore: records not saved to " + file + " (CANT_OPEN)");
}

TEST_F(StoreFixture, RecordValuesAreSanitisedWhenRead) {
    // The same JSON text is put into all four fields, so each case states its result once for the
    // whole-number fields and once for the time.
    struct Case {
        const char* json_value;
        int whole;    // as best_campaign_score
        double real;  // as best_completion_time
    };
    // Numbers are clamped and not refused: below zero becomes 0, a fraction is cut for whole
    // fields (12.9 gives 12) but kept for the time, and anything above INT_MAX stops there. Text,
    // booleans and null are not converted, so "12" reads as 0. None of these makes the file
    // corrupt.
    const std::vector<Case> cases = {
        {"-5", 0, 0.0},
        {"\"12\"", 0, 0.0},
        {"true", 0, 0.0},
        {"null", 0, 0.0},
        {"12.9", 12, 12.9},
        {"1e300", INT_MAX, 1e300},
        {"99999999999", INT_MAX, 99999999999.0},
        {"-1e300", 0, 0.0},
        {"18446744073709551615", INT_MAX, 18446744073709551615.0},
        // Too large for a double: the field reads as a missing one, the rest of the file is kept.
        {"1e999", 0, 0.0},
        {"-1e400", 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json_value);
        const std::string v = c.json_value;
        dir.write(FILE_NAME, R"({"record": {"best_campaign_score": )" + v + R"(, "best_coin_count": )" + v +
                                 R"(, "best_completion_time": )" + v + R"(, "completions": )" + v +
                                 R"(}, "schema_version": 1, "submitted_completion_ids": []})");
        CampaignRecordStore store;
        EXPECT_EQ(store.last_io_error(), Error::OK);
        const CampaignRecord r = store.get_record();
        EXPECT_EQ(r.best_campaign_score, c.whole);
        EXPECT_EQ(r.best_coin_count, c.whole);
        EXPECT_EQ(r.completions, c.whole);
        EXPECT_EQ(r.best_completion_time, c.real);
    }
    // Values JSON text cannot carry reach the sanitiser from memory.
    const double inf = std::numeric_limits<double>::infinity();
    // Infinity gives 0 and not INT_MAX, unlike the finite 1e300 above, so the finite check has to
    // come before the clamp. The coin count is left out on purpose of the dictionary's keys and
    // reads as 0.
    const CampaignRecord r = CampaignRecord::sanitised(Value(Dict{
        {"best_campaign_score", Value(inf)},
        {"best_completion_time", Value(std::nan(""))},
        {"completions", Value(-inf)},
    }));
    EXPECT_EQ(r, CampaignRecord{});
    // A value that is not a dictionary gives the empty record instead of an error.
    EXPECT_EQ(CampaignRecord::sanitised(Value(List{})), CampaignRecord{});
}

TEST_F(StoreFixture, CompletionsRiseToTheValidIdsAndInvalidIdsAreSkipped) {
    // Three of the eight entries are valid, and the stored count of 1 is raised to 3 to match. The
    // capital letter, the number, the empty text, the hyphen and the null are skipped one by one
    // without rejecting the file.
    dir.write(FILE_NAME, R"({"record": {"completions": 1}, "schema_version": 1,
        "submitted_completion_ids": ["campaign_1_1", "campaign_2_2", "campaign_3_3", "Campaign_4", 5, "", "x-y", null]})");
    CampaignRecordStore store;
    EXPECT_EQ(store.get_record().completions, 3);
    EXPECT_EQ(store.submitted_completion_ids(),
              (std::set<std::string>{"campaign_1_1", "campaign_2_2", "campaign_3_3"}));
}

TEST_F(StoreFixture, SubmissionContractsNameTheBrokenRule) {
    struct Case {
        const char* id;
        int score;
        int coins;
        double time;
        const char* sentence;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Each entry breaks a single rule, so the sentence does not depend on which check runs first.
    // Zero is allowed for score and coins but not for the time, where it stands for no time yet.
    const std::vector<Case> cases = {
        {"", 1, 1, 1.0, "completion_id must be lower_snake_case"},
        {"Campaign_1", 1, 1, 1.0, "completion_id must be lower_snake_case"},
        {"1campaign", 1, 1, 1.0, "completion_id must be lower_snake_case"},
        {"campaign-1", 1, 1, 1.0, "completion_id must be lower_snake_case"},
        {"campaign_1 ", 1, 1, 1.0, "completion_id must be lower_snake_case"},
        {"campaign_1", -1, 1, 1.0, "campaign_score must be nonnegative"},
        {"campaign_1", 1, -1, 1.0, "coin_count must be nonnegative"},
        {"campaign_1", 1, 1, 0.0, "completion_time must be finite and greater than zero"},
        {"campaign_1", 1, 1, -2.0, "completion_time must be finite and greater than zero"},
        {"campaign_1", 1, 1, inf, "completion_time must be finite and greater than zero"},
        {"campaign_1", 1, 1, std::nan(""), "completion_time must be finite and greater than zero"},
    };
    FailingFileSystem fs;
    CampaignRecordStore store(CampaignRecordStore::DEFAULT_STORAGE_PATH, false, fs);
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // In the mode the tests start in, a broken contract throws. The line after the call is
        // reached only if nothing was thrown.
        try {
            store.submit_completed_campaign(c.id, c.score, c.coins, c.time);
            ADD_FAILURE() << "no contract violation";
        } catch (const ContractViolation& v) {
            EXPECT_EQ(v.sentence(), c.sentence);
        }
        // Released builds go on with the current record and write nothing.
        ContractModeScope go_on(ContractMode::CONTINUE);
        // The mode lasts until the end of this pass, so the next case throws again. The same store
        // serves all the cases, and the empty record shows that none of them left a trace.
        EXPECT_EQ(store.submit_completed_campaign(c.id, c.score, c.coins, c.time), CampaignRecord{});
    }
    EXPECT_EQ(fs.calls(FsStep::OPEN), 0);
    // Looking up an id checks its form too; a malformed one is a broken contract and not simply
    // unknown.
    EXPECT_THROW(store.has_submitted_completion("Not_Stable"), ContractViolation);
}

TEST_F(StoreFixture, CompletionIdKeepsAllDigitsOfUnixMilliseconds) {
    // The clock value is kept whole, though it does not fit in 32 bits, while the second number is
    // cut to its last six digits: 98765432101 gives 432101. Negative inputs become 0, because a
    // minus sign would make the id invalid.
    const std::string id = CampaignRecordStore::make_completion_id(1735689600123, 98765432101);
    EXPECT_EQ(id, "campaign_1735689600123_432101");
    EXPECT_TRUE(CampaignRecordStore::is_stable_id(id));
    EXPECT_EQ(CampaignRecordStore::make_completion_id(-1, -7), "campaign_0_0");

    CampaignRecordStore store;
    store.submit_completed_campaign(id, 1, 1, 1.0);
    CampaignRecordStore again;
    EXPECT_TRUE(again.has_submitted_completion(id));
}

TEST(CampaignRecordStoreConfig, InMemoryStoreNeverTouchesAFile) {
    FailingFileSystem fs;
    // Write, flush and close are not in the list, as they need an open file first. A zero failure
    // count at the end then means that none of the listed steps was tried.
    for (FsStep s : {FsStep::MAKE_DIR, FsStep::OPEN, FsStep::READ, FsStep::RENAME, FsStep::REMOVE})
        fs.fail_always(s);
    CampaignRecordStore store("", true, fs);
    EXPECT_EQ(store.submit_completed_campaign("campaign_1", 5, 6, 7.0), (CampaignRecord{5, 6, 7.0, 1}));
    EXPECT_EQ(store.last_io_error(), Error::OK);
    EXPECT_TRUE(store.reset_all());
    EXPECT_EQ(fs.failures(), 0);
}

TEST(CampaignRecordStoreConfig, PersistentStoreWithoutAPathIsABrokenContract) {
    LogCapture log;
    try {
        // The constructor itself reports the broken rule, so a store without a path and without
        // the memory-only flag is never finished in this mode.
        CampaignRecordStore store("", false);
        ADD_FAILURE() << "no contract violation";
    } catch (const ContractViolation& v) {
        EXPECT_EQ(v.sentence(), "Persistent CampaignRecordStore requires a storage path");
    }
    ContractModeScope go_on(ContractMode::CONTINUE);
    FailingFileSystem fs;
    CampaignRecordStore store("", false, fs);
    // When the program carries on, the store exists but cannot save. The submission is undone like
    // any failed save, and no file is opened at an empty path.
    EXPECT_EQ(store.submit_completed_campaign("campaign_1", 5, 6, 7.0), CampaignRecord{});
    EXPECT_NE(store.last_io_error(), Error::OK);
    EXPECT_EQ(fs.calls(FsStep::OPEN), 0);
}

// A save that fails at any step keeps the previous record and ids, in memory and on disk, and
// leaves no temporary file; once the trouble ends the same submission counts.
struct SaveFailure {
    // Also becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::vector<std::pair<FsStep, int>> failures;  // step and its nth call from the save's start
    // Puts a leftover .bak beside the file, which the save has to remove before it can use that
    // name.
    bool stale_backup;
    Error expected;
};
// Failures and listings print the case by its name, not as raw bytes.
void PrintTo(const SaveFailure& c, std::ostream* os) { *os << c.name; }

class StoreSaveFailure : public StoreFixture, public ::testing::WithParamInterface<SaveFailure> {};

TEST_P(StoreSaveFailure, NothingIsLost) {
    const SaveFailure& c = GetParam();
    const std::string old = file_text(400, 30, "50.0", 1, {"campaign_old"});
    dir.write(FILE_NAME, old);
    if (c.stale_backup) dir.write(std::string(FILE_NAME) + ".bak", "stale");
    FailingFileSystem fs;
    CampaignRecordStore store(CampaignRecordStore::DEFAULT_STORAGE_PATH, false, fs);
    ASSERT_EQ(store.last_io_error(), Error::OK);
    const CampaignRecord before = store.get_record();
    // Calls already made while loading are added, so the numbers in the table count from the start
    // of the save and stay right if loading changes.
    for (auto [step, nth] : c.failures) fs.fail_on(step, fs.calls(step) + nth);

    LogCapture log;
    const CampaignRecord r = store.submit_completed_campaign("campaign_new", 900, 90, 10.0);
    EXPECT_EQ(store.last_io_error(), c.expected);
    EXPECT_EQ(r, before);
    EXPECT_EQ(store.get_record(), before);
    EXPECT_FALSE(store.has_submitted_completion("campaign_new"));
    // This holds for the promotion case too, where the old file has already gone to the backup and
    // must be brought back.
    EXPECT_EQ(dir.read(FILE_NAME), old);
    EXPECT_FALSE(dir.exists(std::string(FILE_NAME) + ".tmp"));

    // Drops any failure that is still armed, so the second attempt runs without trouble.
    fs.clear_failures();
    store.submit_completed_campaign("campaign_new", 900, 90, 10.0);
    EXPECT_EQ(store.last_io_error(), Error::OK);
    EXPECT_EQ(dir.read(FILE_NAME), file_text(900, 90, "10.0", 2, {"campaign_new", "campaign_old"}));
}

// The rename numbers follow the save: the first moves the temporary file straight onto the real
// one. Only if that fails does the store rotate, with the second rename moving the old file to the
// backup and the third promoting the new one. That is why the last three cases also fail rename 1.
// Write, flush and close share one error code.
INSTANTIATE_TEST_SUITE_P(
    EachStep, StoreSaveFailure,
    ::testing::Values(
        SaveFailure{"make_dir", {{FsStep::MAKE_DIR, 1}}, false, Error::CANT_CREATE},
        SaveFailure{"open", {{FsStep::OPEN, 1}}, false, Error::CANT_OPEN},
        SaveFailure{"write", {{FsStep::WRITE, 1}}, false, Error::CANT_WRITE},
        SaveFailure{"flush", {{FsStep::FLUSH, 1}}, false, Error::CANT_WRITE},
        SaveFailure{"close", {{FsStep::CLOSE, 1}}, false, Error::CANT_WRITE},
        SaveFailure{
            "stale_backup_remove", {{FsStep::RENAME, 1}, {FsStep::REMOVE, 1}}, true, Error::CANT_REMOVE},
        SaveFailure{"move_to_backup", {{FsStep::RENAME, 1}, {FsStep::RENAME, 2}}, false, Error::CANT_RENAME},
        SaveFailure{"promotion", {{FsStep::RENAME, 1}, {FsStep::RENAME, 3}}, false, Error::CANT_RENAME}),
    [](const ::testing::TestParamInfo<SaveFailure>& info) { return std::string(info.param.name); });

TEST_F(StoreFixture, RotationThroughTheBackupSavesWhenTheDirectRenameFails) {
    dir.write(FILE_NAME, file_text(400, 30, "50.0", 1, {}));
    FailingFileSystem fs;
    CampaignRecordStore store(CampaignRecordStore::DEFAULT_STORAGE_PATH, false, fs);
    // Only the direct rename fails, so the rotation through the backup runs to its end.
    fs.fail_on(FsStep::RENAME, fs.calls(FsStep::RENAME) + 1);
    store.submit_completed_campaign("campaign_new", 900, 90, 10.0);
    EXPECT_EQ(store.last_io_error(), Error::OK);
    // The old file lists no ids but counts 1 completion, so the new total is 2: the count goes up
    // from the stored number and is not taken from the list.
    EXPECT_EQ(dir.read(FILE_NAME), file_text(900, 90, "10.0", 2, {"campaign_new"}));
    EXPECT_FALSE(dir.exists(std::string(FILE_NAME) + ".bak"));
}

TEST_F(StoreFixture, FailedResetPutsRecordAndIdsBack) {
    FailingFileSystem fs;
    CampaignRecordStore store(CampaignRecordStore::DEFAULT_STORAGE_PATH, false, fs);
    store.submit_completed_campaign("campaign_1", 5, 6, 7.0);
    // The bytes are read back before the reset, so the last check compares with what the store
    // really wrote.
    const std::string saved = dir.read(FILE_NAME);
    fs.fail_on(FsStep::OPEN, fs.calls(FsStep::OPEN) + 1);
    // A reset is subject to the same rule as a submission: if the empty file cannot be written,
    // the memory must match the file that is still there. Otherwise the records would seem gone
    // until the next start and then return.
    EXPECT_FALSE(store.reset_all());
    EXPECT_EQ(store.last_io_error(), Error::CANT_OPEN);
    EXPECT_EQ(store.get_record(), (CampaignRecord{5, 6, 7.0, 1}));
    EXPECT_TRUE(store.has_submitted_completion("campaign_1"));
    EXPECT_EQ(dir.read(FILE_NAME), saved);
}

}  // namespace
}  // namespace kel
