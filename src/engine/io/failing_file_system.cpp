/*
 * Wraps another FileSystem and makes chosen calls fail, picked by kind of step and by how many
 * such calls have been made. An operation that can fail first asks _next, and only reaches the
 * wrapped system when no rule matches. Files opened for writing are wrapped as well and report to
 * the same counters, so the counts run across all files of one instance.
 */
#include "engine/io/failing_file_system.h"

namespace kel {

namespace {

// Holds a reference to the FailingFileSystem that opened it, so it must not be used after that
// object is gone.
class FailingWriteFile : public FileSystem::WriteFile {
public:
    FailingWriteFile(FailingFileSystem& owner, std::unique_ptr<WriteFile> inner)
        : _owner(owner), _inner(std::move(inner)) {}

    Error write(std::string_view bytes) override {
        if (Error e = _owner._next(FsStep::WRITE); e != Error::OK) {
            // The inner file never sees these bytes, so the error is kept here for error_state to
            // report later.
            _failed = e;
            return e;
        }
        return _inner->write(bytes);
    }
    Error flush() override {
        if (Error e = _owner._next(FsStep::FLUSH); e != Error::OK) {
            _failed = e;
            return e;
        }
        return _inner->flush();
    }
    // An injected error takes precedence over the inner file's own state.
    Error error_state() const override { return _failed != Error::OK ? _failed : _inner->error_state(); }
    Error close() override {
        const Error injected = _owner._next(FsStep::CLOSE);
        const Error real = _inner->close();  // the descriptor is released either way
        return injected != Error::OK ? injected : real;
    }

private:
    FailingFileSystem& _owner;
    std::unique_ptr<WriteFile> _inner;
    Error _failed = Error::OK;
};

}  // namespace

// The codes match those DiskFileSystem gives for the same kinds of failure; SYNC_DIR takes the
// default branch and gives FAILED.
Error FailingFileSystem::default_error(FsStep step) {
    switch (step) {
        case FsStep::MAKE_DIR:
            return Error::CANT_CREATE;
        case FsStep::OPEN:
            return Error::CANT_OPEN;
        case FsStep::WRITE:
        case FsStep::FLUSH:
        case FsStep::CLOSE:
            return Error::CANT_WRITE;
        case FsStep::READ:
            return Error::CANT_READ;
        case FsStep::RENAME:
            return Error::CANT_RENAME;
        case FsStep::REMOVE:
            return Error::CANT_REMOVE;
        default:
            return Error::FAILED;
    }
}

void FailingFileSystem::fail_on(FsStep step, int nth) { fail_on(step, nth, default_error(step)); }
void FailingFileSystem::fail_on(FsStep step, int nth, Error code) {
    // In a rule, nth 0 stands for every call, so smaller values are raised to 1 to keep a single
    // failure from becoming a permanent one.
    if (nth < 1) nth = 1;
    _rules.push_back({step, nth, code});
}
void FailingFileSystem::fail_always(FsStep step) { fail_always(step, default_error(step)); }
void FailingFileSystem::fail_always(FsStep step, Error code) { _rules.push_back({step, 0, code}); }
// The call counts are left as they are: after three renames, a new rule has to name the 4th to hit
// the next one.
void FailingFileSystem::clear_failures() { _rules.clear(); }

Error FailingFileSystem::_next(FsStep step) {
    // Counts every attempt, including those made to fail, starting from 1. With RENAME rules for 1
    // and 3 and an existing file, atomic_save fails its direct rename, moves the file to the
    // backup with call 2, fails the promotion and restores the backup with call 4.
    const int n = ++_calls[size_t(step)];
    for (const Rule& r : _rules) {
        // Rules are tried in the order they were added, and the first match supplies the code. A
        // numbered rule stays in the list after it has fired.
        if (r.step == step && (r.nth == 0 || r.nth == n)) {
            ++_failures;
            return r.code;
        }
    }
    return Error::OK;
}

Error FailingFileSystem::make_dir(const std::string& path) {
    if (Error e = _next(FsStep::MAKE_DIR); e != Error::OK) return e;
    return _inner.make_dir(path);
}

Error FailingFileSystem::open_write(const std::string& path, std::unique_ptr<WriteFile>& out) {
    // Reset before the injected failure can return, so the caller is not left holding an earlier
    // file.
    out.reset();
    if (Error e = _next(FsStep::OPEN); e != Error::OK) return e;
    std::unique_ptr<WriteFile> inner;
    if (Error e = _inner.open_write(path, inner); e != Error::OK) return e;
    out = std::make_unique<FailingWriteFile>(*this, std::move(inner));
    return Error::OK;
}

Error FailingFileSystem::read_all(const std::string& path, std::string& out, size_t max_bytes) {
    // Cleared first for the same reason: an injected read error leaves no old bytes behind.
    out.clear();
    if (Error e = _next(FsStep::READ); e != Error::OK) return e;
    return _inner.read_all(path, out, max_bytes);
}

Error FailingFileSystem::rename(const std::string& from, const std::string& to) {
    if (Error e = _next(FsStep::RENAME); e != Error::OK) return e;
    return _inner.rename(from, to);
}

Error FailingFileSystem::remove(const std::string& path) {
    if (Error e = _next(FsStep::REMOVE); e != Error::OK) return e;
    return _inner.remove(path);
}

// Neither counted nor made to fail, so the checks atomic_save makes between its steps do not shift
// the numbering of rules.
bool FailingFileSystem::exists(const std::string& path) { return _inner.exists(path); }

Error FailingFileSystem::sync_dir(const std::string& path) {
    if (Error e = _next(FsStep::SYNC_DIR); e != Error::OK) return e;
    return _inner.sync_dir(path);
}

}  // namespace kel
