#pragma once
// FailingFileSystem: a test double that passes every call to an inner file system (the disk by
// default, under a test folder) except the chosen ones, which fail with the step's code without
// touching anything.
//
//   FailingFileSystem fs;
//   fs.fail_on(FsStep::RENAME, 2);        // the second rename from now fails
//   fs.fail_always(FsStep::REMOVE);       // every remove fails
#include <array>
#include <vector>

#include "engine/io/file_system.h"

namespace kel {

enum class FsStep { MAKE_DIR, OPEN, WRITE, FLUSH, CLOSE, READ, RENAME, REMOVE, SYNC_DIR, COUNT };

class FailingFileSystem : public FileSystem {
public:
    explicit FailingFileSystem(FileSystem& inner = FileSystem::disk()) : _inner(inner) {}

    // The nth call (1-based, counted from the first call ever made) of the step fails.
    void fail_on(FsStep step, int nth = 1);
    void fail_on(FsStep step, int nth, Error code);
    void fail_always(FsStep step);
    void fail_always(FsStep step, Error code);
    void clear_failures();
    // Calls made so far of the step (failed ones included).
    int calls(FsStep step) const { return _calls[size_t(step)]; }
    int failures() const { return _failures; }
    // The code a failing step gives unless told otherwise.
    static Error default_error(FsStep step);

    Error make_dir(const std::string& path) override;
    Error open_write(const std::string& path, std::unique_ptr<WriteFile>& out) override;
    Error read_all(const std::string& path, std::string& out, size_t max_bytes = SIZE_MAX) override;
    Error rename(const std::string& from, const std::string& to) override;
    Error remove(const std::string& path) override;
    bool exists(const std::string& path) override;
    Error sync_dir(const std::string& path) override;

    // Counts the call and answers the injected failure, or OK to pass it on (used by open files).
    Error _next(FsStep step);

private:
    struct Rule {
        FsStep step;
        int nth;  // 0: always
        Error code;
    };
    FileSystem& _inner;
    std::vector<Rule> _rules;
    std::array<int, size_t(FsStep::COUNT)> _calls{};
    int _failures = 0;
};

}  // namespace kel
