#pragma once
// The load and save steps a record store takes around its file, shared by the record stores.
//
// Load: a file over RECORD_FILE_MAX_BYTES is refused unread (FILE_CORRUPT). A save interrupted between moving the file to "<file>.bak" and promoting the new one leaves
// the records only in the backup, so a lone backup is renamed to the file first (and read where it
// lies when that rename fails).
// Save: a file the store found unreadable is first moved aside to a name no earlier set-aside
// holds ("<file>.corrupt", "<file>.corrupt.1", ..., see set_aside_file), then the new bytes go through atomic_save; when
// a later step fails the set-aside file is moved back, so the path never loses its file.
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/error.h"
#include "engine/core/value.h"
#include "engine/io/file_system.h"

namespace kel {

// One record store's file, with the steps every store takes around it: configuring the path,
// loading (a lone backup restored, the JSON object and its "schema_version" checked) and saving
// (an unusable file moved aside first). The store keeps its records and reads them out of the
// checked object; this keeps where the file is, the last file error, and whether the file on disk
// must go aside before the next save.
class RecordFile {
public:
    // owner names the store in assertions and log lines ("CampaignRecordStore").
    RecordFile(FileSystem& fs, std::string owner) : _fs(fs), _owner(std::move(owner)) {}

    // Stores path and flag, sets last_io_error to OK and forgets any unusable file. A persistent
    // store without a path is a broken contract ("Persistent <owner> requires a storage path"),
    // and one whose user data folder is unknown is UNAVAILABLE. Answers whether to load the file.
    bool configure(std::string storage_path, bool in_memory);

    // Reads the file and hands its JSON object to take once the object's "schema_version", cut
    // toward zero, is schema_version; take answers false when the rest of the object is unusable.
    // No file leaves last_io_error as it is; a file that cannot be read, is not such an object, or
    // is refused by take sets its code (FILE_CORRUPT for the contents) and is set aside by the next
    // save. Numbers too large for a double read as null (see parse_record_json).
    void load(int schema_version, const std::function<bool(const Dict& root)>& take);

    // Writes the store's file (in memory: nothing, OK). Answers whether the text reached the file;
    // last_io_error keeps the outcome.
    bool save(const std::function<std::string()>& text);

    const std::string& storage_path() const { return _storage_path; }
    bool in_memory() const { return _in_memory; }
    Error last_io_error() const { return _last_io_error; }
    // The absolute file; empty when in memory or the user data folder is unknown.
    const std::string& file_path() const { return _file_path; }

private:
    FileSystem& _fs;
    std::string _owner;
    std::string _storage_path;
    std::string _file_path;
    bool _in_memory = false;
    Error _last_io_error = Error::OK;
    // The file on disk could not be read or understood; it goes aside before anything replaces it.
    bool _unreadable_file_on_disk = false;
};

}  // namespace kel
