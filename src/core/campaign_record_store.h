#pragma once
// CampaignRecordStore: the best campaign record and the completion ids already counted, kept in
// campaign_records.v1.json in the user data folder. A plain object (no scene node) that never
// fails hard on file trouble: it keeps the last file error in last_io_error and goes on with what
// it has.
//
// File layout (keys ascending, two-space indent):
//   {"record": {...the four record keys...}, "schema_version": 1,
//    "submitted_completion_ids": [ids ascending]}
//
// The file keeps the newest completion ids only (MAX_KEPT_COMPLETION_IDS): an id is there so that
// one campaign is never counted twice, and only the campaign being played can be submitted again
// (its id lives in CampaignFlow for that campaign alone), while "completions" counts every campaign
// on its own. So the file stays far below the 1 MiB read cap however many campaigns a player
// finishes; the store never writes a file it would refuse to read.
//
// A record file that exists but cannot be read or parsed (a newer schema, one over 1 MiB, or one
// nested too deep included) is moved aside before the first save, to the first free name of
// "<file>.corrupt", "<file>.corrupt.1", ..., so a save never silently replaces a player's records.
// A failed save is logged with the file and the error code.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/campaign_record.h"
#include "core/record_file_save.h"
#include "engine/core/error.h"
#include "engine/io/file_system.h"

namespace kel {

class CampaignRecordStore {
public:
    static constexpr int SCHEMA_VERSION = 1;
    // A relative path names a file in the user data folder; an absolute one is used as it is.
    static constexpr const char* DEFAULT_STORAGE_PATH = "campaign_records.v1.json";
    // The most completion ids a saved file lists, and the most bytes they take together: those
    // submitted by this store first (latest first), then by the time in "campaign_<ms>_<us>"
    // (newest first), then any other valid id.
    static constexpr size_t MAX_KEPT_COMPLETION_IDS = 256;
    static constexpr size_t MAX_KEPT_COMPLETION_ID_BYTES = size_t(64) << 10;

    explicit CampaignRecordStore(std::string path = DEFAULT_STORAGE_PATH, bool use_in_memory = false,
                                 FileSystem& fs = FileSystem::disk());

    // Stores both, starts from the empty record and no ids, then loads the file unless in memory.
    void configure(std::string path, bool use_in_memory);

    CampaignRecord get_record() const { return _record; }
    // Merges one finished campaign and saves; an id already counted changes and writes nothing.
    // A failed save puts the previous record and ids back. Answers the record after it.
    CampaignRecord submit_completed_campaign(std::string_view completion_id, int campaign_score,
                                             int coin_count, double completion_time);
    bool has_submitted_completion(std::string_view completion_id) const;
    // Empties record and ids and saves; on a failed save puts both back and answers false.
    bool reset_all();

    // Not empty, lower case, first a letter, then letters, digits and underscores.
    static bool is_stable_id(std::string_view id);
    // "campaign_<unix ms>_<µs ticks mod 1000000>", formatted from 64-bit values (Unix milliseconds
    // passed 2^31 in 1970); negative inputs count as 0 so the id always keeps the stable-id rule.
    static std::string make_completion_id(int64_t unix_time_msec, int64_t ticks_usec);

    const std::string& storage_path() const { return _file.storage_path(); }
    bool in_memory() const { return _file.in_memory(); }
    Error last_io_error() const { return _file.last_io_error(); }
    // The absolute file the store reads and writes; empty when the user data folder is unknown.
    const std::string& file_path() const { return _file.file_path(); }
    // Every id counted since the store loaded: the file's and this run's (the file may keep fewer).
    const std::set<std::string>& submitted_completion_ids() const { return _submitted_ids; }

private:
    // Takes the record and the valid ids from a loaded file; false when they are unusable.
    bool _take(const Dict& root);
    // Answers whether the current state reached the file (or the store is in memory).
    bool _save();
    std::string _file_text() const;
    // The ids the file keeps, ascending.
    std::vector<std::string> _kept_ids() const;

    RecordFile _file;
    CampaignRecord _record;
    std::set<std::string> _submitted_ids;  // ordered, so the file lists them ascending
    std::vector<std::string> _submitted_this_run;  // in submission order
};

}  // namespace kel
