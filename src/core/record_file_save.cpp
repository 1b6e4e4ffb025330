#include "core/record_file_save.h"

#include "engine/core/log.h"
#include "engine/core/strf.h"
#include "engine/io/atomic_save.h"
#include "engine/io/bounded_read.h"
#include "engine/io/set_aside.h"
#include "engine/io/user_data_folder.h"

namespace kel {

std::string record_file_path(const std::string& storage_path) {
    if (storage_path.empty()) return "";
    std::string resolved = storage_path.front() == '/' ? storage_path : UserDataFolder::file_path(storage_path);
    if (resolved.empty() || resolved.front() != '/') return "";
    return resolved;
}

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

}  // namespace kel
