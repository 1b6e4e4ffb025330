/*
 * Opens a file, checks through the open descriptor what it is and how large, then reads it in
 * blocks up to the cap. Every failure leaves through one helper, which empties the output, so a
 * caller never sees partial content.
 */
#include "engine/io/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/core/strf.h"

namespace kel {

namespace {

Error fail(Error e, std::string* problem, std::string why, std::string& out) {
    out.clear();
    if (problem) *problem = std::move(why);
    return e;
}

}  // namespace

// Only whole multiples are shown as MiB: 1048576 gives "1 MiB", 1048577 gives "1048577 bytes".
std::string describe_size(size_t bytes) {
    if (bytes >= (size_t(1) << 20) && bytes % (size_t(1) << 20) == 0) return strf("%zu MiB", bytes >> 20);
    return strf("%zu bytes", bytes);
}

Error read_file_bounded(const std::string& path, size_t max_bytes, std::string& out, std::string* problem,
                        Links links) {
    out.clear();
    // O_NOFOLLOW concerns only the last part of the path; links among the parent folders are still
    // followed.
    const int no_follow = links == Links::REFUSE ? O_NOFOLLOW : 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | no_follow);
    if (fd < 0) {
        // Saved at once, since later calls may change errno.
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) return fail(Error::FILE_NOT_FOUND, problem, "missing", out);
        if (err == ELOOP && links == Links::REFUSE)
            return fail(Error::CANT_OPEN, problem, "a symbolic link", out);
        if (err == ELOOP) return fail(Error::CANT_OPEN, problem, "symlink loop", out);
        if (err == EISDIR) return fail(Error::CANT_OPEN, problem, "not a regular file", out);
        return fail(Error::CANT_OPEN, problem, "cannot be opened", out);
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks the descriptor, not the path, so the file checked is the file read even if the path is
    // replaced meanwhile.
    if (::fstat(fd, &st) != 0) return fail(Error::CANT_READ, problem, "cannot be read", out);
    if (!S_ISREG(st.st_mode)) return fail(Error::CANT_OPEN, problem, "not a regular file", out);
    const std::string too_large = strf("larger than the %s limit", describe_size(max_bytes).c_str());
    // The sign is tested first because the cast would turn a negative size into a huge one. A file
    // exactly at the cap passes.
    if (st.st_size < 0 || uint64_t(st.st_size) > max_bytes)
        return fail(Error::FILE_CORRUPT, problem, too_large, out);
    out.reserve(size_t(st.st_size));
    char buf[65536];
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before any data came; it is simply tried again.
            if (errno == EINTR) continue;
            return fail(Error::CANT_READ, problem, "cannot be read", out);
        }
        // Tested before appending, so out never exceeds the cap: with a cap of 100000, 65536 bytes
        // fit, but 40000 more would make 105536 and fail.
        if (out.size() + size_t(n) > max_bytes) return fail(Error::FILE_CORRUPT, problem, too_large, out);
        out.append(buf, size_t(n));
    }
    return Error::OK;
}

}  // namespace kel
