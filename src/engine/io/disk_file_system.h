#pragma once
// DiskFileSystem: the real FileSystem over POSIX (flush is fflush plus fsync). It never follows a
// link at the path it is given: open_write makes only a new file, read_all refuses a link, exists
// answers for the entry itself, and rename and remove act on the link, not on what it points at.
#include "engine/io/file_system.h"

namespace kel {

class DiskFileSystem : public FileSystem {
public:
    Error make_dir(const std::string& path) override;
    Error open_write(const std::string& path, std::unique_ptr<WriteFile>& out) override;
    Error read_all(const std::string& path, std::string& out, size_t max_bytes = SIZE_MAX) override;
    Error rename(const std::string& from, const std::string& to) override;
    Error remove(const std::string& path) override;
    bool exists(const std::string& path) override;
    Error sync_dir(const std::string& path) override;
};

}  // namespace kel
