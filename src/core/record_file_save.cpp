#include "core/record_file_save.h"

#include <cmath>
#include <optional>

#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/core/strf.h"
#include "engine/io/atomic_save.h"
#include "engine/io/bounded_read.h"
#include "engine/io/json_value.h"
#include "engine/io/set_aside.h"
#include "engine/io/user_data_folder.h"

namespace kel {

namespace {

// The absolute file a store's storage path names: an absolute path as it is, a relative one in the
// user data folder; empty when the user data folder is unknown (nowhere safe to keep records).
std::string record_file_path(const std::string& storage_path) {
    if (storage_path.empty()) return "";
    std::string resolved = storage_path.front() == '/' ? storage_path : UserDataFolder::file_path(storage_path);
    if (resolved.empty() || resolved.front() != '/') return "";
    return resolved;
}

struct RecordFileRead {
    // OK when there is no file; else the read's code, or the failed restore's code when the lone
    // backup had to be read where it lies.
    Error error = Error::OK;
    bool found = false;        // text holds a file's bytes
    bool from_backup = false;  // the bytes are the lone backup's, which could not be renamed back
    std::string text;
};

RecordFileRead read_record_file(FileSystem& fs, const std::string& path) {
    RecordFileRead read;
    const std::string bak = backup_path_of(path);
    Error restore_error = Error::OK;
    if (!fs.exists(path) && fs.exists(bak)) restore_error = fs.rename(bak, path);
    read.from_backup = restore_error != Error::OK;
    const std::string& source = read.from_backup ? bak : path;
    if (!fs.exists(source)) return read;
    read.found = true;
    const Error e = fs.read_all(source, read.text, RECORD_FILE_MAX_BYTES);
    read.error = read.from_backup ? restore_error : e;
    if (e != Error::OK) {
        read.found = false;
        read.text.clear();
    }
    return read;
}

// Writes bytes to path. With set_aside_existing, an existing file is moved aside first (the save
// fails with that rename's code when it cannot be). owner names the store in the log lines: a
// set-aside and a failed save are each logged once, with the file and the code.
Error save_record_file(FileSystem& fs, const std::string& path, std::string_view bytes, bool set_aside_existing,
                       std::string_view owner) {
    const std::string who(owner);
    std::string aside;
    if (set_aside_existing && fs.exists(path)) {
        if (const Error e = set_aside_file(fs, path, aside); e != Error::OK) {
            aside.clear();
            // Rather no save than one that destroys what could not be read.
            log_warning(strf("%s: records not saved: the unreadable %s could not be moved aside (%s)", who.c_str(),
                             path.c_str(), std::string(error_name(e)).c_str()));
            return e;
        }
        log_warning(strf("%s: unreadable record file moved aside to %s", who.c_str(), aside.c_str()));
    }
    const Error saved = atomic_save(fs, path, bytes);
    if (saved != Error::OK) {
        if (!aside.empty() && !fs.exists(path) && fs.rename(aside, path) != Error::OK)
            log_error(strf("%s: cannot move %s back to %s", who.c_str(), aside.c_str(), path.c_str()));
        log_warning(strf("%s: records not saved to %s (%s)", who.c_str(), path.c_str(),
                         std::string(error_name(saved)).c_str()));
    }
    return saved;
}

}  // namespace

bool RecordFile::configure(std::string storage_path, bool in_memory) {
    _storage_path = std::move(storage_path);
    _in_memory = in_memory;
    _last_io_error = Error::OK;
    _unreadable_file_on_disk = false;
    _file_path.clear();
    if (!contract_check(_in_memory || !_storage_path.empty(),
                        strf("Persistent %s requires a storage path", _owner.c_str()))) {
        _last_io_error = Error::INVALID_PARAMETER;
        return false;
    }
    if (_in_memory) return false;
    _file_path = record_file_path(_storage_path);
    if (_file_path.empty()) {
        _last_io_error = Error::UNAVAILABLE;
        return false;
    }
    return true;
}

void RecordFile::load(int schema_version, const std::function<bool(const Dict& root)>& take) {
    if (_file_path.empty()) return;
    const RecordFileRead read = read_record_file(_fs, _file_path);
    _last_io_error = read.error;
    // A file at the path that cannot be used is kept until a save moves it aside; a backup read in
    // place is not, since the save's own rotation takes care of it (and its code is the failed
    // restore's, already in last_io_error).
    auto unusable = [&](Error e) {
        if (read.from_backup) return;
        _last_io_error = e;
        _unreadable_file_on_disk = true;
    };
    if (!read.found) {
        if (read.error != Error::OK) unusable(read.error);
        return;
    }
    Value root;
    if (!parse_record_json(read.text, root) || !root.is_dict()) return unusable(Error::FILE_CORRUPT);
    const Dict& d = root.as_dict();
    const Value* schema = d.find("schema_version");
    const std::optional<double> version = schema ? json_number(*schema) : std::nullopt;
    if (!version || std::trunc(*version) != double(schema_version) || !take(d)) unusable(Error::FILE_CORRUPT);
}

bool RecordFile::save(const std::function<std::string()>& text) {
    if (_in_memory) {
        _last_io_error = Error::OK;
        return true;
    }
    if (_file_path.empty()) {
        if (_last_io_error == Error::OK) _last_io_error = Error::UNAVAILABLE;
        return false;
    }
    _last_io_error = save_record_file(_fs, _file_path, text(), _unreadable_file_on_disk, _owner);
    if (_last_io_error == Error::OK) _unreadable_file_on_disk = false;
    return _last_io_error == Error::OK;
}

}  // namespace kel
