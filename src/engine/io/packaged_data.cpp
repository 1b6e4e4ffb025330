#include "engine/io/packaged_data.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/core/strf.h"
#include "engine/io/bounded_read.h"
#include "engine/io/user_data_folder.h"
#include "engine/os/os.h"

namespace fs = std::filesystem;

namespace kel {

namespace {

// What resolving learnt of the file itself: its lstat, when no symlink led there.
struct PackagedLeaf {
    bool known = false;  // false: behind a symlink (stat() it) or not looked at
    bool exists = false;
    struct stat st {};
};

std::optional<std::string>& override_root() {
    static std::optional<std::string> r;
    return r;
}

std::string absolute_dir(const std::string& dir) {
    std::error_code ec;
    auto abs = fs::absolute(dir, ec);
    std::string out = ec ? dir : abs.lexically_normal().string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The reason a path is refused, or empty when its form is acceptable.
std::string form_problem(std::string_view path) {
    if (path.empty()) return "empty path";
    if (path.find('\0') != std::string_view::npos) return "NUL byte in path";
    if (path.find('\\') != std::string_view::npos) return "backslash in path";
    if (path.front() == '/') return "absolute path";
    if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') return "drive letter in path";
    size_t start = 0;
    bool first = true;
    while (true) {
        const size_t slash = path.find('/', start);
        const std::string_view seg =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (seg.empty()) return "empty segment in path";
        if (seg == "." || seg == "..") return "'.' or '..' segment in path";
        // "res://x", "file:x", "http://x": a scheme is a first segment holding a colon.
        if (first && seg.find(':') != std::string_view::npos) return "scheme in path";
        first = false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return "";
}

// Whether p lies in (or is) folder, comparing whole segments of the normalised paths.
bool lies_in(const fs::path& p, const fs::path& folder) {
    auto pi = p.begin();
    for (auto fi = folder.begin(); fi != folder.end(); ++fi, ++pi) {
        if (fi->empty()) continue;  // trailing separator
        if (pi == p.end() || *pi != *fi) return false;
    }
    return true;
}

fs::path canonical_or_lexical(const std::string& s) {
    std::error_code ec;
    fs::path c = fs::weakly_canonical(s, ec);
    return ec ? fs::path(s).lexically_normal() : c;
}

// A folder's real path (every symlink followed), worked out once for each text it is given as: the
// data root and the user folder stay put for a run, so resolving a path does not walk them again.
// One memo a thread, so worker threads never share it.
const fs::path& real_folder(const std::string& dir, bool user) {
    struct Memo {
        std::string given;
        fs::path real;
        bool known = false;
    };
    thread_local Memo memos[2];
    Memo& m = memos[user ? 1 : 0];
    if (!m.known || m.given != dir) {
        m.real = canonical_or_lexical(dir);
        m.given = dir;
        m.known = true;
    }
    return m.real;
}

// What lstat() found along a path below the data root.
enum class Walk {
    PLAIN,     // no symlink on the way: the real path is the root's real path plus the packaged path
    SYMLINK,   // a symlink (or a failure other than "not there"): follow it the long way
};

// Looks at each existing part of root/path in turn without following links. A part that is not
// there ends the walk (the rest cannot be a link either). The leaf keeps the last part's lstat, so
// callers that want the file's type or size need no second look.
Walk walk_below_root(const std::string& root, std::string_view path, PackagedLeaf* leaf) {
    std::string at = root;
    at.reserve(root.size() + 1 + path.size());
    size_t start = 0;
    PackagedLeaf ignored;
    PackagedLeaf& out = leaf ? *leaf : ignored;
    out = PackagedLeaf{};
    while (true) {
        const size_t slash = path.find('/', start);
        at += '/';
        at.append(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno != ENOENT && errno != ENOTDIR) return Walk::SYMLINK;
            out.known = true;  // not there
            return Walk::PLAIN;
        }
        if (S_ISLNK(st.st_mode)) return Walk::SYMLINK;
        if (slash == std::string_view::npos) {
            out.known = out.exists = true;
            out.st = st;
            return Walk::PLAIN;
        }
        if (!S_ISDIR(st.st_mode)) {
            out.known = true;  // the rest is not there
            return Walk::PLAIN;
        }
        start = slash + 1;
    }
}

// Where a packaged path really leads, following every symlink: the reason it is refused (it lands
// in the user data folder, loops, or really lies outside the data root), or empty when it stays
// inside. The root and the user folder are resolved once; only the packaged part is looked at.
std::string real_path_problem(const std::string& root, std::string_view path, const std::string& full,
                              const std::string& user, PackagedLeaf* leaf) {
    const fs::path& real_root = real_folder(root, false);
    const bool has_user = !user.empty();
    if (walk_below_root(root, path, leaf) == Walk::PLAIN) {
        // No link on the way and no "." or ".." segment: the real path is plain text.
        if (has_user && lies_in(real_root / fs::path(path), real_folder(user, true)))
            return "path lands in the user data folder";
        return "";
    }
    if (leaf) *leaf = PackagedLeaf{};  // behind a link: the caller looks again
    if (has_user && lies_in(canonical_or_lexical(full), real_folder(user, true)))
        return "path lands in the user data folder";
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(full, ec);
    if (ec)
        return ec == std::errc::too_many_symbolic_link_levels ? "symlink loop" : "path cannot be resolved";
    if (!lies_in(real, real_root)) return "path leaves the data root";
    return "";
}

// The data root for an argument or the built-in default: made absolute once for each text.
const std::string& absolute_dir_once(const std::string& dir) {
    thread_local std::string given, absolute;
    thread_local bool known = false;
    if (!known || given != dir) {
        absolute = absolute_dir(dir);
        given = dir;
        known = true;
    }
    return absolute;
}

}  // namespace

std::string PackagedData::data_root() {
    if (override_root()) return *override_root();
    if (const auto& arg = OS::get().data_root_argument(); arg && !arg->empty()) return absolute_dir_once(*arg);
#ifdef KELVARO_DEFAULT_DATA_ROOT
    return absolute_dir_once(KELVARO_DEFAULT_DATA_ROOT);
#else
    return absolute_dir_once("data");
#endif
}

void PackagedData::set_data_root(std::string dir) { override_root() = absolute_dir(dir); }

void PackagedData::reset_data_root() { override_root().reset(); }

namespace {

Error resolve_with_leaf(std::string_view path, std::string& absolute, std::string* reason, PackagedLeaf* leaf) {
    std::string problem = form_problem(path);
    std::string full;
    if (problem.empty()) {
        const std::string root = PackagedData::data_root();
        full = root + "/" + std::string(path);
        problem = real_path_problem(root, path, full, UserDataFolder::path(), leaf);
    }
    if (!problem.empty()) {
        if (reason)
            *reason =
                strf("Refused packaged path '%.*s': %s", int(path.size()), path.data(), problem.c_str());
        absolute.clear();
        return Error::INVALID_PARAMETER;
    }
    absolute = std::move(full);
    return Error::OK;
}

}  // namespace

Error PackagedData::resolve(std::string_view path, std::string& absolute, std::string* reason) {
    return resolve_with_leaf(path, absolute, reason, nullptr);
}

bool PackagedData::is_valid_path(std::string_view path, std::string* reason) {
    std::string abs;
    return resolve(path, abs, reason) == Error::OK;
}

bool PackagedData::has_kind_extension(std::string_view path, FileKind kind) {
    switch (kind) {
        case FileKind::JSON:
            return ends_with(path, ".json");
        case FileKind::RESOURCE:
            return ends_with(path, ".res.json");
        case FileKind::SCENE:
            return ends_with(path, ".scene.json");
        case FileKind::TEXTURE:
            return ends_with(path, ".png");
        case FileKind::SOUND:
            return ends_with(path, ".wav");
        default:
            return true;
    }
}

bool PackagedData::exists(std::string_view path, FileKind kind) {
    if (!has_kind_extension(path, kind)) return false;
    std::string abs;
    PackagedLeaf leaf;
    if (resolve_with_leaf(path, abs, nullptr, &leaf) != Error::OK) return false;
    if (!leaf.known) {
        // Behind a symlink: the followed status.
        leaf.exists = ::stat(abs.c_str(), &leaf.st) == 0;
    }
    if (!leaf.exists) return false;
    if (kind == FileKind::DIRECTORY) return S_ISDIR(leaf.st.st_mode);
    return S_ISREG(leaf.st.st_mode);
}

namespace {

// Files read lately and not read again yet, most recent last, keyed by their absolute path and
// checked against the file's identity and size when taken.
struct RecentFile {
    std::string file;
    dev_t dev;
    ino_t ino;
    off_t size;
    struct timespec changed;
    std::shared_ptr<const std::string> bytes;
};

struct RecentFiles {
    std::mutex mutex;
    std::vector<RecentFile> files;
    size_t total = 0;
};

RecentFiles& recent_files() {
    static RecentFiles r;
    return r;
}

bool same_file(const RecentFile& f, const struct stat& st) {
    return f.dev == st.st_dev && f.ino == st.st_ino && f.size == st.st_size &&
           f.changed.tv_sec == st.st_ctim.tv_sec && f.changed.tv_nsec == st.st_ctim.tv_nsec;
}

// Turns read_file_bounded's outcome into the packaged reader's message.
std::string read_message(Error e, const std::string& abs, const std::string& problem) {
    switch (e) {
        case Error::OK:
            return "";
        case Error::FILE_NOT_FOUND:
            return strf("Missing packaged file: %s", abs.c_str());
        case Error::FILE_CORRUPT:
            return strf("Packaged file too large: %s (%s)", abs.c_str(), problem.c_str());
        default:
            if (problem == "not a regular file") return strf("Not a regular file: %s", abs.c_str());
            return strf("Cannot read packaged file: %s (%s)", abs.c_str(), problem.c_str());
    }
}

}  // namespace

void PackagedData::forget_recent_files() {
    RecentFiles& r = recent_files();
    std::lock_guard lock(r.mutex);
    r.files.clear();
    r.total = 0;
}

BytesRead PackagedData::read_bytes(std::string_view path, size_t max_bytes) {
    BytesRead out;
    std::string abs;
    PackagedLeaf leaf;
    if (resolve_with_leaf(path, abs, &out.message, &leaf) != Error::OK) {
        out.error = Error::INVALID_PARAMETER;
        return out;
    }
    if (!leaf.known) leaf.exists = ::stat(abs.c_str(), &leaf.st) == 0;
    RecentFiles& recent = recent_files();
    const bool keep = leaf.exists && S_ISREG(leaf.st.st_mode) && uint64_t(leaf.st.st_size) <= RECENT_FILE_MAX &&
                      uint64_t(leaf.st.st_size) <= max_bytes;
    if (keep) {
        std::lock_guard lock(recent.mutex);
        for (size_t i = 0; i < recent.files.size(); ++i) {
            if (recent.files[i].file != abs) continue;
            // Taken by this read: the next one looks at the file again.
            const bool same = same_file(recent.files[i], leaf.st);
            recent.total -= recent.files[i].bytes->size();
            if (same) out.bytes = std::move(recent.files[i].bytes);
            recent.files.erase(recent.files.begin() + std::ptrdiff_t(i));
            if (same) return out;
            break;
        }
    }
    auto bytes = std::make_shared<std::string>();
    std::string problem;
    out.error = read_file_bounded(abs, max_bytes, *bytes, &problem);
    if (!out.ok()) {
        out.message = read_message(out.error, abs, problem);
        if (out.error == Error::FILE_CORRUPT) out.error = Error::CANT_READ;  // too large: refused unread
        return out;
    }
    out.bytes = bytes;
    // Kept for the next read only when the file read is the one looked at.
    if (keep && bytes->size() == size_t(leaf.st.st_size)) {
        std::lock_guard lock(recent.mutex);
        recent.files.push_back(
            RecentFile{abs, leaf.st.st_dev, leaf.st.st_ino, leaf.st.st_size, leaf.st.st_ctim, std::move(bytes)});
        recent.total += recent.files.back().bytes->size();
        while (recent.total > RECENT_FILES_BUDGET && !recent.files.empty()) {
            recent.total -= recent.files.front().bytes->size();
            recent.files.erase(recent.files.begin());
        }
    }
    return out;
}

TextRead PackagedData::read_text(std::string_view path, size_t max_bytes) {
    TextRead out;
    std::string abs;
    if (resolve(path, abs, &out.message) != Error::OK) {
        out.error = Error::INVALID_PARAMETER;
        return out;
    }
    std::string problem;
    out.error = read_file_bounded(abs, max_bytes, out.text, &problem);
    out.message = read_message(out.error, abs, problem);
    // Too large: refused before reading, as a file that cannot be read.
    if (out.error == Error::FILE_CORRUPT) out.error = Error::CANT_READ;
    return out;
}

}  // namespace kel
