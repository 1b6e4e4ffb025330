#include "core/record_file_save.h"

#include "engine/core/log.h"
#include "engine/core/strf.h"
#include "engine/io/atomic_save.h"
#include "engine/io/user_data_folder.h"

namespace kel {

namespace {
// Far more set-aside files than any player's folder will hold; past it the save fails instead.
constexpr int MAX_SET_ASIDE_NAMES = 1000;
}  // namespace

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
    const Error e = fs.read_all(source, read.text);
    read.error = read.from_backup ? restore_error : e;
    if (e != Error::OK) {
        read.found = false;
        read.text.clear();
    }
    return read;
}

std::string free_set_aside_path(FileSystem& fs, const std::string& path) {
    for (int n = 0; n < MAX_SET_ASIDE_NAMES; ++n) {
        std::string candidate = n == 0 ? strf("%s.corrupt", path.c_str()) : strf("%s.corrupt.%d", path.c_str(), n);
        if (!fs.exists(candidate)) return candidate;
    }
    return "";
}

Error save_record_file(FileSystem& fs, const std::string& path, std::string_view bytes, bool set_aside_existing,
                       std::string_view owner) {
    const std::string who(owner);
    std::string aside;
    if (set_aside_existing && fs.exists(path)) {
        aside = free_set_aside_path(fs, path);
        const Error e = aside.empty() ? Error::ALREADY_EXISTS : fs.rename(path, aside);
        if (e != Error::OK) {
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
