#pragma once
// MemoryFileSystem: a FileSystem of whole files in memory, so a fuzz target can load and save a
// record file thousands of times a second without touching the disk (no fsync). Folders are implied
// by the files in them; make_dir always succeeds.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/io/file_system.h"

namespace kel::fuzz {

class MemoryFileSystem : public FileSystem {
public:
    std::map<std::string, std::string> files;

    Error make_dir(const std::string&) override { return Error::OK; }
    // As on disk: only a new file is opened.
    Error open_write(const std::string& path, std::unique_ptr<WriteFile>& out) override {
        if (files.count(path)) return Error::CANT_OPEN;
        out = std::make_unique<File>(files[path]);
        return Error::OK;
    }
    Error read_all(const std::string& path, std::string& out, size_t max_bytes) override {
        out.clear();
        auto it = files.find(path);
        if (it == files.end()) return Error::FILE_NOT_FOUND;
        if (it->second.size() > max_bytes) return Error::FILE_CORRUPT;
        out = it->second;
        return Error::OK;
    }
    Error rename(const std::string& from, const std::string& to) override {
        auto it = files.find(from);
        if (it == files.end()) return Error::CANT_RENAME;
        std::string bytes = std::move(it->second);
        files.erase(it);
        files[to] = std::move(bytes);
        return Error::OK;
    }
    Error remove(const std::string& path) override { return files.erase(path) ? Error::OK : Error::CANT_REMOVE; }
    bool exists(const std::string& path) override { return files.count(path) != 0; }
    Error sync_dir(const std::string&) override { return Error::OK; }

private:
    class File : public WriteFile {
    public:
        explicit File(std::string& bytes) : _bytes(bytes) {}
        Error write(std::string_view bytes) override {
            _bytes.append(bytes);
            return Error::OK;
        }
        Error flush() override { return Error::OK; }
        Error error_state() const override { return Error::OK; }
        Error close() override { return Error::OK; }

    private:
        std::string& _bytes;
    };
};

}  // namespace kel::fuzz
