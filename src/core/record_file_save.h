#pragma once
// The load and save steps a record store takes around its file, shared by the record stores.
//
// Load: a file over RECORD_FILE_MAX_BYTES is refused unread (FILE_CORRUPT). A save interrupted between moving the file to "<file>.bak" and promoting the new one leaves
// the records only in the backup, so a lone backup is renamed to the file first (and read where it
// lies when that rename fails).
// Save: a file the store found unreadable is first moved aside to a name no earlier set-aside
// holds ("<file>.corrupt", "<file>.corrupt.1", ..., see set_aside_file), then the new bytes go through atomic_save; when
// a later step fails the set-aside file is moved back, so the path never loses its file.
#include <string>
#include <string_view>

#include "engine/core/error.h"
#include "engine/io/file_system.h"

namespace kel {

// The absolute file a store's storage path names: an absolute path as it is, a relative one in the
// user data folder; empty when the user data folder is unknown (nowhere safe to keep records).
std::string record_file_path(const std::string& storage_path);

struct RecordFileRead {
    // OK when there is no file; else the read's code, or the failed restore's code when the lone
    // backup had to be read where it lies.
    Error error = Error::OK;
    bool found = false;        // text holds a file's bytes
    bool from_backup = false;  // the bytes are the lone backup's, which could not be renamed back
    std::string text;
};

RecordFileRead read_record_file(FileSystem& fs, const std::string& path);

// Writes bytes to path. With set_aside_existing, an existing file is moved aside first (the save
// fails with that rename's code when it cannot be). owner names the store in the log lines: a
// set-aside and a failed save are each logged once, with the file and the code.
Error save_record_file(FileSystem& fs, const std::string& path, std::string_view bytes, bool set_aside_existing,
                       std::string_view owner);

}  // namespace kel
