// Hostile files, as a player's disk, a modder or a script would give them, through the real loaders:
// each gets its sentence or its recovery, nothing crashes or hangs, no user file is lost, and a file
// over its cap is refused before it is read, so memory stays bounded.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "content/content_types.h"
#include "core/campaign_record_store.h"
#include "engine/core/log.h"
#include "engine/io/packaged_data.h"
#include "engine/io/user_data_folder.h"
#include "engine/resource/resource_loader.h"
#include "engine/resource/scene_file.h"
#include "engine/text/string_table.h"
#include "lanes/bonus_record_store.h"
#include "support/process_state.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

std::string nested(int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); }

// A valid string table of about the given size, written in chunks so the test itself stays small.
void write_large_table(const std::string& file, size_t bytes) {
    std::ofstream out(file, std::ios::binary);
    out << R"({"type": "StringTable", "locale": "en", "messages": {"k": ")";
    const std::string chunk(1 << 20, 'x');
    for (size_t written = 0; written < bytes; written += chunk.size()) out << chunk;
    out << "\"}}";
}

// Peak resident memory in KiB since the last reset (Linux: writing 5 to clear_refs resets it).
long peak_kib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}
long current_kib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}
bool reset_peak() { return bool(std::ofstream("/proc/self/clear_refs") << "5"); }

struct HostileFiles : ::testing::Test {
    TempFolder root;     // the data root
    TempFolder outside;  // a folder beside it
    TempFolder user;

    void SetUp() override {
        register_content_types();
        PackagedData::set_data_root(root.path());
        UserDataFolder::set_path(user.path());
        outside.write("secret.res.json", R"({"type": "StringTable", "locale": "en", "messages": {}})");
        outside.write("secret.scene.json", R"({"type": "Node"})");
    }
    void TearDown() override { reset_process_state(); }

    void link(const std::string& target, const std::string& name) {
        fs::create_directories(fs::path(root.file(name)).parent_path());
        fs::create_symlink(target, root.file(name));
    }
};

enum class Loader { RESOURCE, STRING_TABLE, SCENE };

TEST_F(HostileFiles, PackagedFilesGetTheirSentence) {
    struct Case {
        const char* name;
        Loader loader;
        const char* path;
        std::function<void(HostileFiles&)> make;
        const char* sentence;  // a part of the loader's message
    };
    const std::vector<Case> cases = {
        {"50,000 nested arrays", Loader::RESOURCE, "deep.res.json",
         [](HostileFiles& t) { t.root.write("deep.res.json", nested(50000)); },
         "deep.res.json: JSON nested deeper than 256 levels"},
        {"a deep string table", Loader::STRING_TABLE, "strings.res.json",
         [](HostileFiles& t) {
             t.root.write("strings.res.json",
                          R"({"type": "StringTable", "messages": {"k": )" + nested(300) + "}}");
         },
         "strings.res.json: JSON nested deeper than 256 levels"},
        {"a deep scene", Loader::SCENE, "deep.scene.json",
         [](HostileFiles& t) {
             t.root.write("deep.scene.json", "{\"type\": \"Node\", \"props\": " + nested(100000) + "}");
         },
         "deep.scene.json: JSON nested deeper than 256 levels"},
        {"a symlink out of the root", Loader::RESOURCE, "content/leak.res.json",
         [](HostileFiles& t) { t.link(t.outside.file("secret.res.json"), "content/leak.res.json"); },
         "Refused packaged path 'content/leak.res.json': path leaves the data root"},
        {"a folder symlinked out of the root", Loader::SCENE, "linked/secret.scene.json",
         [](HostileFiles& t) { t.link(t.outside.path(), "linked"); },
         "Refused packaged path 'linked/secret.scene.json': path leaves the data root"},
        {"a symlink loop", Loader::RESOURCE, "loop_a.res.json",
         [](HostileFiles& t) {
             t.link("loop_b.res.json", "loop_a.res.json");
             t.link("loop_a.res.json", "loop_b.res.json");
         },
         "Refused packaged path 'loop_a.res.json': symlink loop"},
        {"a FIFO", Loader::RESOURCE, "pipe.res.json",
         [](HostileFiles& t) { ASSERT_EQ(::mkfifo(t.root.file("pipe.res.json").c_str(), 0600), 0); },
         "Not a regular file:"},
        {"a folder named like a scene", Loader::SCENE, "folder.scene.json",
         [](HostileFiles& t) { fs::create_directories(t.root.file("folder.scene.json")); },
         "Not a regular file:"},
        {"a $ref through a symlink out of the root", Loader::RESOURCE, "refers.res.json",
         [](HostileFiles& t) {
             t.link(t.outside.file("secret.res.json"), "leak.res.json");
             t.root.write("refers.res.json",
                          R"({"type": "StageCatalog", "definitions": [{"$ref": "leak.res.json"}]})");
         },
         "path leaves the data root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(*this);
        LogCapture log;
        std::string message;
        bool loaded = false;
        switch (c.loader) {
            case Loader::RESOURCE:
            case Loader::STRING_TABLE: {
                ResourceLoadResult r = ResourceLoader::load(c.path);
                loaded = r.ok() &&
                         (c.loader == Loader::RESOURCE || dynamic_cast<const StringTable*>(r.resource.get()));
                message = r.message;
                break;
            }
            case Loader::SCENE: {
                SceneFile::LoadResult r = SceneFile::load(c.path);
                loaded = r.scene != nullptr;
                message = r.message;
                break;
            }
        }
        EXPECT_FALSE(loaded);
        EXPECT_NE(message.find(c.sentence), std::string::npos) << message;
    }
}

// A 30 MB resource is refused on its size alone: memory does not grow by anything like the file.
TEST_F(HostileFiles, AnOversizeResourceIsRefusedBeforeItIsRead) {
    write_large_table(root.file("huge.res.json"), size_t(30) << 20);
    if (!reset_peak()) GTEST_SKIP() << "no way to reset the peak memory figure here";
    const long before = current_kib();
    ResourceLoadResult r = ResourceLoader::load("huge.res.json");
    const long growth_kib = peak_kib() - before;
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.message.find("Packaged file too large:"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("(larger than the 16 MiB limit)"), std::string::npos) << r.message;
    EXPECT_LT(growth_kib, 4 * 1024);
}

// The player's record file, however bad, is set aside whole and the next save goes on.
TEST_F(HostileFiles, RecordFilesAreSetAsideWholeAndSavesGoOn) {
    const std::string file = user.file(CampaignRecordStore::DEFAULT_STORAGE_PATH);
    const std::string aside = file + ".corrupt";
    struct Case {
        const char* name;
        std::function<void()> make;
        Error load_error;
        std::function<bool()> kept;  // the set-aside file is what the player had
    };
    const std::string deep = nested(50000);
    // Valid JSON, padded past the 1 MiB cap.
    const std::string padded = R"({"record": {}, "schema_version": 1, "submitted_completion_ids": []})" +
                               std::string((size_t(1) << 20), ' ');
    auto holds = [&](const std::string& bytes) {
        return [&, bytes] {
            std::ifstream in(aside, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {}) == bytes;
        };
    };
    const std::vector<Case> cases = {
        {"50,000 nested arrays", [&] { user.write(CampaignRecordStore::DEFAULT_STORAGE_PATH, deep); },
         Error::FILE_CORRUPT, holds(deep)},
        {"over 1 MiB", [&] { user.write(CampaignRecordStore::DEFAULT_STORAGE_PATH, padded); },
         Error::FILE_CORRUPT, holds(padded)},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, Error::CANT_OPEN,
         [&] { return fs::is_fifo(aside); }},
        {"a folder", [&] { fs::create_directories(file + "/inside"); }, Error::CANT_OPEN,
         [&] { return fs::is_directory(aside + "/inside"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove_all(file, ec);
        fs::remove_all(aside, ec);
        c.make();
        LogCapture log;
        CampaignRecordStore store;
        EXPECT_EQ(store.last_io_error(), c.load_error);
        EXPECT_EQ(store.get_record(), CampaignRecord{});
        store.submit_completed_campaign("campaign_1", 40, 3, 12.5);
        EXPECT_EQ(store.last_io_error(), Error::OK);
        EXPECT_TRUE(c.kept());
        EXPECT_EQ(CampaignRecordStore().get_record().best_campaign_score, 40);
    }
}

// Links planted in the user folder, at the record file, its temporary file or its backup, for both
// record stores: no save writes, renames or removes through one, so the file a link points at
// keeps its bytes, and the records are saved to a real file and load again.
TEST_F(HostileFiles, RecordSavesNeverGoThroughALink) {
    struct Store {
        const char* file_name;
        std::function<Error()> save;    // one finished run or campaign; answers last_io_error
        std::function<bool()> reloads;  // a fresh store reads what was saved
    };
    const std::vector<Store> stores = {
        {CampaignRecordStore::DEFAULT_STORAGE_PATH,
         [] {
             CampaignRecordStore store;
             store.submit_completed_campaign("campaign_1", 40, 3, 12.5);
             return store.last_io_error();
         },
         [] { return CampaignRecordStore().get_record().best_campaign_score == 40; }},
        {BonusRecordStore::DEFAULT_STORAGE_PATH,
         [] {
             BonusRecordStore store;
             store.submit_completed_run("rootway_token_run", 3, 500, 12.5);
             return store.last_io_error();
         },
         [] { return BonusRecordStore().get_record("rootway_token_run").best_points == 500; }},
    };
    struct Case {
        const char* name;
        const char* link;    // what is linked beside the record file
        bool target_exists;  // the link points at a file (else nowhere)
        bool record_exists;  // a good record file stands beside the link
    };
    const std::vector<Case> cases = {
        {"the temporary file, to a file outside", ".tmp", true, true},
        {"the temporary file, to nowhere", ".tmp", false, false},
        {"a lone backup, to a file outside", ".bak", true, false},
        {"a backup beside the file, to a file outside", ".bak", true, true},
        {"the record file itself, to a file outside", "", true, false},
        {"the record file itself, to nowhere", "", false, false},
    };
    const std::string outside_bytes =
        R"({"record": {}, "schema_version": 1, "submitted_completion_ids": []})";
    for (const Store& store : stores) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(store.file_name) + ": " + c.name);
            const std::string file = user.file(store.file_name);
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(user.path())) fs::remove_all(entry.path(), ec);
            fs::remove(outside.file("target"), ec);
            if (c.target_exists) outside.write("target", outside_bytes);
            if (c.record_exists) {
                ASSERT_EQ(store.save(), Error::OK);
            }
            fs::create_symlink(outside.file("target"), file + c.link);
            LogCapture log;
            EXPECT_EQ(store.save(), Error::OK);
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
            EXPECT_TRUE(store.reloads());
            if (c.target_exists) {
                EXPECT_EQ(TempFolder::read_file(outside.file("target")), outside_bytes);
            } else {
                EXPECT_FALSE(fs::exists(fs::symlink_status(outside.file("target"))));
            }
            // A link found at the record file is set aside whole, as the link it is.
            if (std::string(c.link).empty()) {
                EXPECT_TRUE(fs::is_symlink(file + ".corrupt"));
            }
        }
    }
}

// The content check over a data root full of trouble: a sentence for each, exit status 1, no abort.
TEST_F(HostileFiles, TheContentCheckNamesEveryBadFile) {
    root.write("deep.res.json", nested(50000));
    link(outside.file("secret.res.json"), "leak.res.json");
    link("loop_b.res.json", "loop_a.res.json");
    link("loop_a.res.json", "loop_b.res.json");
    ASSERT_EQ(::mkfifo(root.file("pipe.res.json").c_str(), 0600), 0);
    fs::create_directories(root.file("folder.res.json"));
    const CommandResult r = run_command(program("kelvaro-content-check") + " --data-root=" + root.path());
    EXPECT_FALSE(r.killed_by_signal);
    EXPECT_EQ(r.exit_status, 1) << r.out << r.err;
    for (const char* line : {
             "production/content/catalogs/kelvaro_stage_catalog.res.json: the stage catalog is missing\n",
             "loop_a.res.json: symlink loop\n",
             "loop_b.res.json: symlink loop\n",
             "pipe.res.json: not a regular file\n",
             "folder.res.json: a folder named like a data file\n",
             "leak.res.json: Refused packaged path 'leak.res.json': path leaves the data root\n",
             "deep.res.json: JSON nested deeper than 256 levels\n",
         })
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin:\n" << r.out;
}

}  // namespace
}  // namespace kel::test
