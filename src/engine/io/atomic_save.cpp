/*
 * Writes the new bytes to a neighbour of the target and then moves it into place by renaming, with
 * a detour through a backup when the direct rename is refused. All disk work goes through the
 * FileSystem passed in. Every error exit after the temporary file has been started drops it before
 * returning.
 */
#include "engine/io/atomic_save.h"

#include "engine/core/log.h"
#include "engine/core/strf.h"

namespace kel {

namespace {

// "a/b.sav" gives "a" and "/b.sav" gives "/". A bare "b.sav" gives an empty string, for which no
// folder is created.
std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

Error write_temp(FileSystem& fs, const std::string& tmp, std::string_view bytes) {
    std::unique_ptr<FileSystem::WriteFile> f;
    if (Error e = fs.open_write(tmp, f); e != Error::OK) return e;
    if (!f) return Error::CANT_OPEN;
    Error e = f->write(bytes);
    if (e == Error::OK) e = f->flush();
    if (e == Error::OK) e = f->error_state();
    // Closed even after a failed step, so the handle is released. The earliest error is the one
    // returned; a close error counts only when all before it went well.
    const Error closed = f->close();
    return e != Error::OK ? e : closed;
}

void sync_folder(FileSystem& fs, const std::string& folder, const std::string& path) {
    if (fs.sync_dir(folder) != Error::OK)
        log_warning(strf("atomic_save: cannot sync the folder of %s", path.c_str()));
}

}  // namespace

std::string temp_path_of(const std::string& path) { return strf("%s.tmp", path.c_str()); }
std::string backup_path_of(const std::string& path) { return strf("%s.bak", path.c_str()); }

Error atomic_save(FileSystem& fs, const std::string& path, std::string_view bytes) {
    if (path.empty()) return Error::INVALID_PARAMETER;
    const std::string folder = folder_of(path);
    const std::string tmp = temp_path_of(path);
    const std::string bak = backup_path_of(path);

    if (!folder.empty()) {
        const Error e = fs.make_dir(folder);
        if (e != Error::OK && e != Error::ALREADY_EXISTS) return e;
    }

    auto drop_temp = [&] {
        if (fs.exists(tmp)) fs.remove(tmp);
    };

    // A temporary file left by an interrupted save, or a link planted in its place, goes first: the
    // new one is always created fresh and never written through whatever stood there.
    if (fs.exists(tmp)) {
        if (Error e = fs.remove(tmp); e != Error::OK) return e;
    }
    if (Error e = write_temp(fs, tmp, bytes); e != Error::OK) {
        drop_temp();
        return e;
    }

    // Must come after the flush and close in write_temp: otherwise a crash could leave the file's
    // name on incomplete content.
    const Error replaced = fs.rename(tmp, path);
    if (replaced == Error::OK) {
        sync_folder(fs, folder, path);
        return Error::OK;
    }
    // With no file at the path there is nothing to rotate, so the first rename's error is final.
    if (!fs.exists(path)) {
        drop_temp();
        return replaced;
    }

    // Rotate through the backup.
    if (fs.exists(bak)) {
        if (Error e = fs.remove(bak); e != Error::OK) {
            drop_temp();
            return e;
        }
    }
    // Between this rename and the next, nothing stands at the path and the backup is the only copy
    // of the old content.
    if (Error e = fs.rename(path, bak); e != Error::OK) {
        drop_temp();
        return e;
    }
    if (Error e = fs.rename(tmp, path); e != Error::OK) {
        // If this fails too, the old content stays under the backup name. The caller still gets
        // the promotion's error, not this one.
        if (fs.rename(bak, path) != Error::OK)
            log_error(strf("atomic_save: cannot move the backup back to %s", path.c_str()));
        drop_temp();
        return e;
    }
    // Synced before the backup goes, so the old copy is not given up ahead of the new entry.
    sync_folder(fs, folder, path);
    if (fs.remove(bak) != Error::OK)
        log_warning(strf("atomic_save: cannot remove the backup of %s", path.c_str()));
    return Error::OK;
}

}  // namespace kel
