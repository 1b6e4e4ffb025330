#pragma once
// PackagedData: the read-only data root and the packaged paths under it.
//
// A packaged path is relative, '/'-separated text ("content/difficulties/normal.res.json"). The
// resolver refuses an empty path, an absolute one, a drive letter or scheme ("C:", "res://"), a
// backslash, a NUL byte, an empty, "." or ".." segment (whole segments: "a..b" is fine), and
// anything landing in the user data folder, and one whose real path (every symlink followed) leaves
// the data root or loops ("path leaves the data root", "symlink loop"). Then exists() checks that
// something of the expected kind is there.
//
// The root: set_data_root() (tests), else --data-root, else the repository's data/ folder.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/error.h"
#include "engine/io/bounded_read.h"

namespace kel {

enum class FileKind {
    FILE,  // any regular file
    DIRECTORY,
    TEXT,      // a regular file (any content)
    JSON,      // "*.json"
    RESOURCE,  // "*.res.json"
    SCENE,     // "*.scene.json"
    TEXTURE,   // "*.png"
    SOUND,     // "*.wav"
};

struct TextRead {
    Error error =
        Error::OK;  // OK (text may be empty), INVALID_PARAMETER, FILE_NOT_FOUND, CANT_OPEN, CANT_READ
    std::string text;
    std::string message;  // why it failed, naming the path
    bool ok() const { return error == Error::OK; }
};

struct BytesRead {
    Error error = Error::OK;  // as TextRead
    std::shared_ptr<const std::string> bytes;  // the file's bytes when OK
    std::string message;
    bool ok() const { return error == Error::OK; }
};

class PackagedData {
public:
    static std::string data_root();
    static void set_data_root(std::string dir);
    // Back to --data-root or the built-in default.
    static void reset_data_root();

    // OK with the absolute file-system path, or INVALID_PARAMETER with the reason.
    static Error resolve(std::string_view path, std::string& absolute, std::string* reason = nullptr);
    static bool is_valid_path(std::string_view path, std::string* reason = nullptr);
    // A valid path with something of the kind there.
    static bool exists(std::string_view path, FileKind kind = FileKind::FILE);
    // Whole file as text; a missing file (FILE_NOT_FOUND) is told apart from an empty one (OK, "").
    // Something that is not a regular file is CANT_OPEN; a file over max_bytes is CANT_READ,
    // refused before it is read.
    static TextRead read_text(std::string_view path, size_t max_bytes = PACKAGED_FILE_MAX_BYTES);
    // The same for bytes shared read-only. A small file read here is kept (up to RECENT_FILES_BUDGET
    // in all) for the next read of that file alone, so a digest check and the decoding after it share
    // one read; a file whose size, change time or inode has changed since is read again.
    static BytesRead read_bytes(std::string_view path, size_t max_bytes = PACKAGED_FILE_MAX_BYTES);
    static constexpr size_t RECENT_FILES_BUDGET = size_t(1) << 20;
    static constexpr size_t RECENT_FILE_MAX = size_t(256) << 10;  // larger files are not kept
    static void forget_recent_files();

    // Whether the file name ends with the kind's extension (always true for FILE, TEXT, DIRECTORY).
    static bool has_kind_extension(std::string_view path, FileKind kind);
};

}  // namespace kel
