#pragma once
// read_file_bounded: reads a whole file from outside (a record file, packaged data, an input
// timeline) without trusting it. It opens without blocking, so a FIFO cannot hang the reader;
// refuses anything that is not a regular file (a folder, a FIFO, a device); and refuses a file over
// its cap before reading it, and again if it grows while being read, so memory stays bounded.
#include <cstddef>
#include <string>

#include "engine/core/error.h"

namespace kel {

// Caps by kind of file.
inline constexpr size_t RECORD_FILE_MAX_BYTES = size_t(1) << 20;      // 1 MiB
inline constexpr size_t PACKAGED_FILE_MAX_BYTES = size_t(16) << 20;   // 16 MiB
inline constexpr size_t PACKAGED_SOUND_MAX_BYTES = size_t(64) << 20;  // 64 MiB
inline constexpr size_t INPUT_TIMELINE_MAX_BYTES = size_t(16) << 20;  // 16 MiB

// Whether a link at the file's own path is followed (packaged data checks its links itself) or
// refused as "a symbolic link" (the user's record files, which are never read through a link).
enum class Links { FOLLOW, REFUSE };

// OK with the bytes in out; else out is empty, problem says why ("not a regular file", "symlink
// loop", "a symbolic link", "larger than the 1 MiB limit", ...) and the code is FILE_NOT_FOUND,
// CANT_OPEN (not a regular file, a loop, a refused link, no permission), FILE_CORRUPT (over the
// cap) or CANT_READ.
Error read_file_bounded(const std::string& path, size_t max_bytes, std::string& out,
                        std::string* problem = nullptr, Links links = Links::FOLLOW);

// "1 MiB", "16 MiB", "512 bytes": a cap for a message.
std::string describe_size(size_t bytes);

}  // namespace kel
