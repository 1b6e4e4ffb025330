#pragma once
// atomic_save: replaces a record file so that a failure at any step leaves the old content intact.
//
//  1. create the file's folder with its parents (already existing is fine)
//  2. remove a stale "<file>.tmp" (a link there included), create it anew (never through a link),
//     write it, flush (fflush + fsync), check the error state, close
//  3. rename the temporary file over the file; on success fsync the folder
//  4. where that rename fails and the file exists: remove a stale "<file>.bak", move the file to
//     "<file>.bak", promote the temporary file, then remove the backup; if the promotion fails the
//     backup is moved back
// Answers OK or the code of the failing step. On failure the temporary file is removed.
// Once the new content is in place the save counts as done: a failed fsync of the folder or a
// failed removal of the backup is only logged as a warning (a leftover backup is harmless, since
// loaders restore it only when the file itself is missing). Renames and removals act on the
// entries themselves, so a link at the file or its backup is moved or removed, never followed.
#include <string>
#include <string_view>

#include "engine/core/error.h"
#include "engine/io/file_system.h"

namespace kel {

Error atomic_save(FileSystem& fs, const std::string& path, std::string_view bytes);

// "<path>.tmp" and "<path>.bak", the two neighbours a save may leave for a moment.
std::string temp_path_of(const std::string& path);
std::string backup_path_of(const std::string& path);

}  // namespace kel
