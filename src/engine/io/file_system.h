#pragma once
// FileSystem: every user-data operation goes through this seam, so tests can fail a chosen step
// (FailingFileSystem) and record stores keep whatever code the failing step gave.
// Paths are absolute file-system paths in the user data folder.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/error.h"

namespace kel {

class FileSystem {
public:
    // A file open for writing. Destroying an unclosed file closes it.
    class WriteFile {
    public:
        virtual ~WriteFile() = default;
        virtual Error write(std::string_view bytes) = 0;  // CANT_WRITE
        virtual Error flush() = 0;                        // fflush + fsync; CANT_WRITE
        virtual Error error_state() const = 0;            // OK, or CANT_WRITE after a failed write
        virtual Error close() = 0;                        // CANT_WRITE when closing loses data
    };

    virtual ~FileSystem() = default;

    // Creates the folder with its parents; ALREADY_EXISTS when it was there, CANT_CREATE on failure.
    virtual Error make_dir(const std::string& path) = 0;
    // Creates a new file for writing, readable by the owner alone; CANT_OPEN when anything stands at
    // the path already (a link included: nothing is ever written through one) or on failure.
    virtual Error open_write(const std::string& path, std::unique_ptr<WriteFile>& out) = 0;
    // Whole file; FILE_NOT_FOUND, CANT_OPEN (not a regular file, a link included), CANT_READ, or
    // FILE_CORRUPT when it is larger than max_bytes (refused before it is read).
    virtual Error read_all(const std::string& path, std::string& out, size_t max_bytes = SIZE_MAX) = 0;
    // Replaces the target where the platform allows it; CANT_RENAME on failure.
    virtual Error rename(const std::string& from, const std::string& to) = 0;
    // CANT_REMOVE on failure (a missing file included).
    virtual Error remove(const std::string& path) = 0;
    // Whether anything stands at the path: a file, a folder, or a link (even one that points nowhere).
    virtual bool exists(const std::string& path) = 0;
    // fsync of a folder, so a rename in it survives a power loss; FAILED on failure.
    virtual Error sync_dir(const std::string& path) = 0;

    // The process's real file system.
    static FileSystem& disk();
};

}  // namespace kel
