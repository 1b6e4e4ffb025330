/*
 * Carries out the FileSystem operations with POSIX and standard library calls, turning their
 * failures into the engine's error codes. Opening for writing hands back a stream object that owns
 * the descriptor and remembers failures until it is destroyed. Reading is left to the bounded
 * reader.
 */
#include "engine/io/disk_file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "engine/io/bounded_read.h"

namespace fs = std::filesystem;

namespace kel {

namespace {

class DiskWriteFile : public FileSystem::WriteFile {
public:
    explicit DiskWriteFile(FILE* f) : _f(f) {}
    // Closes a stream that was dropped without close(); an error at this point is lost, so callers
    // who need the result must call close() themselves.
    ~DiskWriteFile() override {
        if (_f) std::fclose(_f);
    }

    Error write(std::string_view bytes) override {
        if (!_f) return Error::CANT_WRITE;
        // A short write counts as a failure, and _failed keeps it visible to error_state even
        // after the stream is closed.
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), _f) != bytes.size()) {
            _failed = true;
            return Error::CANT_WRITE;
        }
        return Error::OK;
    }
    Error flush() override {
        if (!_f) return Error::CANT_WRITE;
        // The order matters: fflush hands the stdio buffer to the kernel, and fsync can only push
        // out what the kernel already has.
        if (std::fflush(_f) != 0 || ::fsync(fileno(_f)) != 0) {
            _failed = true;
            return Error::CANT_WRITE;
        }
        return Error::OK;
    }
    Error error_state() const override {
        return (_failed || (_f && std::ferror(_f))) ? Error::CANT_WRITE : Error::OK;
    }
    Error close() override {
        if (!_f) return Error::OK;
        const int rc = std::fclose(_f);
        // fclose gives up the stream even when it fails, so the pointer is cleared either way. A
        // second close answers OK and a later write CANT_WRITE.
        _f = nullptr;
        return rc == 0 ? Error::OK : Error::CANT_WRITE;
    }

private:
    FILE* _f;
    bool _failed = false;
};

}  // namespace

FileSystem& FileSystem::disk() {
    // One shared instance, built on the first call.
    static DiskFileSystem fs;
    return fs;
}

Error DiskFileSystem::make_dir(const std::string& path) {
    std::error_code ec;
    // An existing folder has its own code, which atomic_save accepts as success.
    if (fs::is_directory(path, ec)) return Error::ALREADY_EXISTS;
    if (path.empty()) return Error::CANT_CREATE;
    fs::create_directories(path, ec);
    // The folder is looked up again, so OK means that one really stands at the path.
    if (ec || !fs::is_directory(path, ec)) return Error::CANT_CREATE;
    return Error::OK;
}

Error DiskFileSystem::open_write(const std::string& path, std::unique_ptr<WriteFile>& out) {
    out.reset();
    // Only a new file: whatever stands at the path, a link above all, is never opened, so a write
    // cannot land outside the user data folder.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // An existing entry also ends here because of O_EXCL, so a caller must remove it first, as
    // atomic_save does.
    if (fd < 0) return Error::CANT_OPEN;
    FILE* f = ::fdopen(fd, "wb");
    // A failed fdopen leaves the descriptor open, so it is closed by hand; on success the stream
    // owns it.
    if (!f) {
        ::close(fd);
        return Error::CANT_OPEN;
    }
    out = std::make_unique<DiskWriteFile>(f);
    return Error::OK;
}

Error DiskFileSystem::read_all(const std::string& path, std::string& out, size_t max_bytes) {
    return read_file_bounded(path, max_bytes, out, nullptr, Links::REFUSE);
}

Error DiskFileSystem::rename(const std::string& from, const std::string& to) {
    // POSIX rename replaces an existing file in one step, which atomic_save builds on.
    return std::rename(from.c_str(), to.c_str()) == 0 ? Error::OK : Error::CANT_RENAME;
}

Error DiskFileSystem::remove(const std::string& path) {
    // unlink does not delete folders, whereas std::remove would delete an empty one.
    return ::unlink(path.c_str()) == 0 ? Error::OK : Error::CANT_REMOVE;
}

bool DiskFileSystem::exists(const std::string& path) {
    // The entry itself: a link counts, wherever (or whether) it points.
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

Error DiskFileSystem::sync_dir(const std::string& path) {
    // An empty path means the current folder, matching what atomic_save passes for a bare file
    // name. The sync makes a rename last, since names are stored in the folder.
    const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return Error::FAILED;
    const int rc = ::fsync(fd);
    ::close(fd);
    return rc == 0 ? Error::OK : Error::FAILED;
}

}  // namespace kel
