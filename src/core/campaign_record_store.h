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
// A record file that exists but cannot be read or parsed (a newer schema, one over 1 MiB, or one
// nested too deep included) is moved aside before the first save, to the first free name of
// "<file>.corrupt", "<file>.corrupt.1", ..., so a save never silently replaces a player's records.
// A failed save is logged with the file and the error code.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "core/campaign_record.h"
#include "engine/core/error.h"
#include "engine/io/file_system.h"

namespace kel {

class CampaignRecordStore {
public:
    static constexpr int SCHEMA_VERSION = 1;
    // A relative path names a file in the user data folder; an absolute one is used as it is.
    static constexpr const char* DEFAULT_STORAGE_PATH = "campaign_records.v1.json";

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

    const std::string& storage_path() const { return _storage_path; }
    bool in_memory() const { return _in_memory; }
    Error last_io_error() const { return _last_io_error; }
    // The absolute file the store reads and writes; empty when the user data folder is unknown.
    const std::string& file_path() const { return _file_path; }
    const std::set<std::string>& submitted_completion_ids() const { return _submitted_ids; }

private:
    void _load();
    // Answers whether the current state reached the file (or the store is in memory).
    bool _save();
    std::string _file_text() const;

    FileSystem& _fs;
    std::string _storage_path;
    std::string _file_path;
    bool _in_memory = false;
    Error _last_io_error = Error::OK;
    CampaignRecord _record;
    std::set<std::string> _submitted_ids;  // ordered, so the file lists them ascending
    // The file on disk could not be read or understood; it goes aside before anything replaces it.
    bool _unreadable_file_on_disk = false;
};

}  // namespace kel
